// The one starting point of every test, in tilvax_tests and tilvax_gui_tests alike: the state
// a freshly started program has. test_base.cpp installs a GoogleTest listener that, before
// each test's fixture is built, resets
//   - the session (ResetSession: the settings and everything an operation remembers),
//   - the installed hooks (no shell at all, as before a window or a recorder installs one),
//   - the current document (none),
// and, after the test, fails it if it left CurrentDocument set: whatever the pointer named is
// gone by then (destroying a document does not clear it; a window does), and the next read of
// it would be a use after free. So fixtures and plain TEST()s alike start clean, in any order,
// and no fixture repeats these resets. A document that the test or an operation (Open, Paste,
// Reload, Acquire) may make current is a ClosingDoc or CurrentDoc (test_support.h), which
// clears the pointer when it goes.
#pragma once

// The reset described above; the listener calls it before and after every test.
void ResetProcessState();
