// Points the log, settings, data and temporary folders of a test run into its sandbox
// (ORX_TEST_SANDBOX, set by the build for each test executable; one sub-folder per process),
// so no test touches the user's files or another test's. Values already set in the environment are kept.
#pragma once

void orx_prepare_test_environment();
