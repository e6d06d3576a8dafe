// Checks of a session's printed output for the tests.
#ifndef KQ_TESTS_SUPPORT_OUTPUT_LINES_H
#define KQ_TESTS_SUPPORT_OUTPUT_LINES_H

#include <gtest/gtest.h>

#include <string>

namespace kqtest {

// Each of `lines` stands in `out`, each after the one found before it; a line not found
// fails (with the whole output) and the next is looked for after the last one found.
template <typename Lines>
void expect_in_order(const std::string& out, const Lines& lines) {
  size_t from = 0;
  for (const char* line : lines) {
    const size_t at = out.find(line, from);
    EXPECT_NE(at, std::string::npos) << line << "\n" << out;
    if (at != std::string::npos) from = at;
  }
}

// Each of `lines` stands somewhere in `out` (a line not found fails, with the output).
template <typename Lines>
void expect_all(const std::string& out, const Lines& lines) {
  for (const char* e : lines) EXPECT_NE(out.find(e), std::string::npos) << e << "\n---\n" << out;
}

// The first of `lines` that does not stand in `out` after the one before it (each looked
// for from just after where the one before it starts), or null when all do; *at is
// where the search for the missing one began. The caller asserts on it, so that the
// test stops at the first line missing.
template <typename Lines>
const char* first_missing_in_order(const std::string& out, const Lines& lines, size_t* at) {
  *at = 0;
  for (const char* e : lines) {
    const size_t found = out.find(e, *at);
    if (found == std::string::npos) return e;
    *at = found + 1;
  }
  return nullptr;
}

}  // namespace kqtest

#endif
