#pragma once
// What a fuzz target asserts: a broken property is reported and aborts, so
// that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace kumo::fuzz {

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

}  // namespace kumo::fuzz
