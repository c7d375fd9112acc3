#pragma once
// Forced into every source of the engine and the game (tamsel_forbid_host_calls
// in cmake/TamselLayers.cmake): files, the environment, the clock, randomness,
// other programs and the process's end are reached through host/ only, so that
// paths go through the path layer, headless runs keep their fake clock and
// seeded random numbers, and shutdown stays orderly. A direct call of one of
// these functions does not compile; the error names the call. host/ itself is
// compiled without this header.

// The headers that declare them come first, so that the macros below touch
// only the calls written after them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#define fopen(...) fopen_is_for_host_only
#define freopen(...) freopen_is_for_host_only
#define open(...) open_is_for_host_only
#define openat(...) openat_is_for_host_only
#define creat(...) creat_is_for_host_only
#define opendir(...) opendir_is_for_host_only
#define getenv(...) getenv_is_for_host_only
#define secure_getenv(...) secure_getenv_is_for_host_only
#define setenv(...) setenv_is_for_host_only
#define time(...) time_is_for_host_only
#define gettimeofday(...) gettimeofday_is_for_host_only
#define clock_gettime(...) clock_gettime_is_for_host_only
#define rand(...) rand_is_for_host_only
#define srand(...) srand_is_for_host_only
#define random(...) random_is_for_host_only
#define srandom(...) srandom_is_for_host_only
#define system(...) system_is_for_host_only
#define popen(...) popen_is_for_host_only
#define exit(...) exit_is_for_host_only
#define _Exit(...) _Exit_is_for_host_only
#define quick_exit(...) quick_exit_is_for_host_only
