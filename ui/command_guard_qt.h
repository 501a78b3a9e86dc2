// Where the window's commands enter the operations. Memory running out under an operation
// (or a step refused for want of it) ends that operation here, with a message box, before
// the exception reaches Qt: Qt's own frames must not be unwound, they would leak and leave a
// widget half-way through its event. The operation has already left its document whole
// (operations/memory_guard.h).
#pragma once

#include <new>
#include <utility>

// The message box for an operation given up, then every view and open panel shown afresh.
void ReportFailedCommand(const std::bad_alloc& failure);

template <class Operation>
void RunCommand(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const std::bad_alloc& failure) {
    ReportFailedCommand(failure);
  }
}

// A slot that runs `operation` with the signal's arguments as a command. It takes as many of
// the signal's arguments as the operation does, as a lambda connected directly would.
template <class Operation>
auto Command(Operation operation) {
  return [operation](auto&&... args) -> decltype(operation(std::forward<decltype(args)>(args)...), void()) {
    RunCommand([&] { operation(std::forward<decltype(args)>(args)...); });
  };
}
