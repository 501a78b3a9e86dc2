#include "tests/test_base.h"

#include <gtest/gtest.h>

#include "document/current_document.h"
#include "model/shell.h"
#include "operations/session.h"

void ResetProcessState() {
  ResetSession();
  InstallShell(ShellHooks{});
  CurrentDocument = nullptr;
}

namespace {

class FreshStatePerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { ResetProcessState(); }
  // Listeners hear OnTestEnd in reverse order, so this runs before the result is printed and
  // a failure here counts against the test that left the pointer behind.
  void OnTestEnd(const testing::TestInfo&) override {
    EXPECT_EQ(CurrentDocument, nullptr) << "the test left CurrentDocument naming a document that is gone";
    ResetProcessState();
  }
};

// Installed while the executable starts, before main runs the tests, so that both test
// programs (one with GoogleTest's own main, one with a Qt main) get it without asking.
const bool FreshStateInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
  return true;
}();

}  // namespace
