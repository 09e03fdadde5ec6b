// Points the log, settings, data and temporary folders of a test run into its sandbox
// (ORX_TEST_SANDBOX, set by the build for each test executable; one sub-folder per process),
// so no test touches the user's files or another test's. The settings, data and temporary
// folders always point there; other values already set in the environment are kept.
#pragma once

#include <functional>

void orx_prepare_test_environment();

// ctest runs each test in a process of its own; a whole test program run in one process (a
// debugger, a sanitizer run) would otherwise hand one test's saved settings to the next. With
// this, each test starts from the empty settings store a fresh process has.
void orx_fresh_settings_per_test();

// Work to do once every test of the process has run, before the process's statics go: the
// test mains call orx_run_tests_done() after RUN_ALL_TESTS (a QApplication kept across tests
// is deleted there, not left to the leak check).
void orx_on_tests_done(std::function<void()> fn);
void orx_run_tests_done();
