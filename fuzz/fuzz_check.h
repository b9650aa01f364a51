// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant ends the run with a message: libFuzzer then saves the input, and the
// corpus replay of the normal build fails. Unlike assert, it stays on in Release builds. A
// failed message cannot be reported anywhere, and the abort comes all the same.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      (void)std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)
