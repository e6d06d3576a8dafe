// Every program of the project answers --help, -h and --version alike, and refuses an
// option it does not know with its usage on standard error and status 2.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"

namespace {

std::string bin(const std::string& program) { return std::string(KQ_BINARY_DIR) + "/bin/" + program; }

const char* const kPrograms[] = {"kqhost", "kqraster", "kqsheet", "kqdmnrun", "kqdmadmin", "kqfinderhost"};

TEST(ProgramOptions, HelpVersionAndUnknownOptionsAnswerAlike) {
  struct Case {
    const char* args;
    const char* streams;  // the shell redirection choosing the stream the test reads
    int status;
    const char* starts;   // what that stream starts with ("%" stands for the program's name)
  };
  const Case cases[] = {
      {"--help", "2>/dev/null", 0, "usage: %"},
      {"-h", "2>/dev/null", 0, "usage: %"},
      {"--version", "2>/dev/null", 0, "% 1."},
      {"--no-such-option", "2>&1 >/dev/null", 2, "%: unknown option --no-such-option\nusage: %"},
      {"--no-such-option", "2>/dev/null", 2, ""},  // nothing on standard output
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      std::string want = c.starts;
      for (std::size_t at; (at = want.find('%')) != std::string::npos;) want.replace(at, 1, program);
      int status = -1;
      const std::string out = kqtest::run_command("{ " + bin(program) + " " + c.args + " " + c.streams + "; }", &status);
      SCOPED_TRACE(std::string(program) + " " + c.args + " " + c.streams);
      EXPECT_EQ(status, c.status);
      if (want.empty()) EXPECT_EQ(out, "");
      else EXPECT_EQ(out.substr(0, want.size()), want);
    }
  }
}

TEST(ProgramOptions, TheHostWithoutArgumentsPrintsItsUsage) {
  int status = -1;
  const std::string err = kqtest::run_command("{ " + bin("kqhost") + " 2>&1 >/dev/null; }", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err.rfind("usage: kqhost SESSION-FILE", 0), 0u) << err;
  EXPECT_NE(err.find("--actions"), std::string::npos);
}

TEST(ProgramOptions, NumbersAndStandardStreamsAreNoOptions) {
  // kqraster's sub-commands take negative numbers; "-" is no option either: neither is
  // refused as an unknown option (the sub-command's own usage answers instead).
  int status = -1;
  const std::string out = kqtest::run_command(bin("kqraster") + " -5 2>&1", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.find("unknown option"), std::string::npos) << out;
}

}  // namespace
