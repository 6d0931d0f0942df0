#pragma once

// The few checks the Windows tests need, without a framework: each failed check prints
// where and what, and main returns finish() as the exit code.

#include <cstdio>
#include <string>

namespace check {
inline int failures = 0;
inline const char *current = "";

inline void that(bool ok, const char *what, const char *file, int line, const std::string &detail = {})
{
    if (ok)
        return;
    ++failures;
    std::fprintf(stderr, "FAIL %s: %s:%d: %s%s%s\n", current, file, line, what, detail.empty() ? "" : " -- ",
                 detail.c_str());
    std::fflush(stderr);
}

// Runs one named case.
template<typename Case>
void run(const char *name, Case &&body)
{
    current = name;
    const int before = failures;
    body();
    std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", name);
    std::fflush(stdout);
}

inline int finish()
{
    std::printf("%s: %d failed\n", failures ? "FAILED" : "OK", failures);
    return failures ? 1 : 0;
}
} // namespace check

#define CHECK(condition) ::check::that((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected)                                                                                     \
  [&](const auto &got, const auto &want) {                                                                             \
  ::check::that(got == want, #actual " == " #expected, __FILE__, __LINE__,                                             \
                "got " + std::to_string(got) + ", expected " + std::to_string(want));                                  \
  }((actual), (expected))
