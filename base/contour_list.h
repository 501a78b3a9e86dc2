// Storage for the contour and boundary lists.
//
// A tracing sizes each list for the most entries its walks could write, and every entry it
// covers is written before anything reads it. Growing a std::vector would zero that whole
// capacity first: on a noise image that was more work than the walks, and it made every page
// resident although most of them are never written. Entries here start uninitialised instead;
// the pages a tracing does not reach stay unmapped.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  // Without arguments an element is left as the storage held it; with them it is built as usual.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const UninitialisedAllocator<T>&, const UninitialisedAllocator<U>&) noexcept {
  return true;
}

using ContourList = std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>>;
