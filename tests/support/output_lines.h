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

}  // namespace kqtest

#endif
