// kqhost end to end: sessions run on a fresh copy of the bundled product folder, the
// grammar, the registry of actions, and errors that name their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"

namespace {

// What one kqhost process left behind, as filled in by run_host: the exit code, and standard
// output and standard error merged in the order they reached the pipe. A status of -1 means that
// there was no exit code, because the command could not be started or was ended by a signal.
struct HostRun {
  int status;
  std::string out;
};

// Runs kqhost on a session text with a fresh copy of share/ as product root.
HostRun run_host(const FreshRoot& root, const std::string& session) {
  // The expected messages of the form "session.kqs:2:" rest on this fixed name. A second call with
  // the same root overwrites the file but keeps whatever else the first run left in the folder.
  auto file = root.path() / "session.kqs";
  std::ofstream(file) << session;
  std::string cmd = std::string(KQ_BINARY_DIR) + "/bin/kqhost " + file.string() + " " + root.path().string() + " 2>&1";
  HostRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  // No exit code is -1, so a test that expects 0 or 1 fails here instead of passing on empty
  // output.
  if (p == nullptr) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) r.out += buf;
  // The output is read to its end first: closing the pipe earlier could end a host that is still
  // writing with SIGPIPE. pclose then waits for the process and gives its wait status, which is
  // not yet the exit code.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

TEST(HostSession, RunsActionsAndPrintsTheTrace) {
  FreshRoot root(true);
  HostRun r = run_host(root, "# comment line\n\nreset   # reset the blocks\nlookup main VERSION\n"
                         "expect-lookup main2 \"KQSERVER\" 0 kqserver\nexpect KQRSTR 2976 w 60\n"
                         "block MDFIL 292 t\ndm-open\ncrtpath 1 KQALT.TBL\n");
  // A failing expect ends the session with status 1, so status 0 already covers the expect line;
  // only printed results need a search in the output.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("call C_raster_kqrstr(0)\n"), std::string::npos);
  EXPECT_NE(r.out.find("lookup main VERSION = \"4.00\" (4)\n"), std::string::npos);
  EXPECT_NE(r.out.find("MDFIL 292 t = C:\\KTOLVA\\KQPLOT.SCH\n"), std::string::npos);
  // The number in brackets is the length of the text: V1:\KTOLVA\KQALT.TBL has 20 characters, just
  // as 4.00 above has 4.
  EXPECT_NE(r.out.find("crtpath 1 KQALT.TBL = \"V1:\\KTOLVA\\KQALT.TBL\" (20)"), std::string::npos);
}

TEST(HostSession, ErrorsNameTheLineAndStopTheSession) {
  FreshRoot root(true);
  // Each message is a fragment to be found in the output. The block limits follow from MD's 28280
  // bytes: its last byte is 28279, a w of 4 bytes can start no later than 28276, and the 16 bytes
  // of an x no later than 28264.
  struct { std::string session; const char* message; } cases[] = {
      {"echo a\nnosuch x\necho b\n", "session.kqs:2: unknown action \"nosuch\""},
      {"block MD 28280 w\n", "session.kqs:1: MD byte 28280 (4 bytes) lies past the block's end (28280 bytes)"},
      {"set KQVER 0 t \"" + std::string(40, 'v') + "\"\n", "lies past the block's end"},
      {"set KQVER 0 t abcdef 4\n", "does not fit the field"},
      {"echo \"open\n", "session.kqs:1: unclosed quote"},
      {"expect KQRSTR 2976 w 61\n", "holds \"0\", not \"61\""},
      {"expect-trace never-shown\n", "no trace line holds"},
      // Offsets far past a block: the offset and the length are checked apart, so no
      // sum wraps and nothing is read or written outside the block.
      {"block MD 100000 t\n", "MD byte 100000 (1 bytes) lies past the block's end (28280 bytes)"},
      {"block MD 29000 t\n", "MD byte 29000 (1 bytes) lies past the block's end"},
      {"block MD 28279 t 18446744073709551615\n", "bad count"},
      {"block MD 28279 t 9223372036854775807\n", "lies past the block's end"},
      {"expect MD 100000 t x\n", "lies past the block's end"},
      {"set MD 100000 t abc\n", "lies past the block's end"},
      {"block MD 28276 x\n", "MD byte 28276 (16 bytes) lies past"},
      // Values their field cannot hold are refused, not cut.
      {"set MD 100 h 70000\n", "value 70000 does not fit the field"},
      {"set MD 100 h -32769\n", "value -32769 does not fit the field"},
      {"set MD 100 b 256\n", "value 256 does not fit the field"},
      {"set MD 100 w 0x100000000\n", "value 0x100000000 does not fit the field"},
      {"model-open\npoint 1 1\ntarget 1\n", "session.kqs:3: 1 cannot hold elements: store status 300"},
  };
  for (const auto& c : cases) {
    HostRun r = run_host(root, c.session);
    EXPECT_EQ(r.status, 1) << c.session;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Only the first session has an echo b behind its failing line, so that case is the one that
    // shows the stop.
    EXPECT_EQ(r.out.find("\nb\n"), std::string::npos) << "nothing after the failing line runs";
  }
}

TEST(HostSession, SetWritesOnlyItsField) {
  FreshRoot root(true);
  // Each set is followed by an expect, so the host does the checking and status 0 is the whole
  // result. The neighbours are read too: KQFILE byte 149 keeps its path after a write at 49, and
  // KQVER byte 6 keeps 4.00 after the six-byte field at 0 is set.
  HostRun r = run_host(root, "set KQFILE 49 t D:\\K.FNT\nexpect KQFILE 49 t D:\\K.FNT\n"
                             "expect KQFILE 149 t C:\\KTOLVA\\UHB.DAT\nset KQVER 0 t 5 6\nexpect KQVER 6 t 4.00\n"
                             "set UNITS 0 d 1.5\nexpect UNITS 0 d 1.5\nset MD 0 w 999\nexpect MD 0 w 999\n");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(HostSession, FieldsTakeEveryValueTheirTypeHolds) {
  FreshRoot root(true);
  // A field takes both the signed and the unsigned values of its width, but reads back in one way:
  // h and w signed, b unsigned. So 65535 in an h comes back as -1, and -1 in a b as 255. The last
  // two steps touch the end of MD: a w at 28276 fills bytes 28276 to 28279, and 28279 is the last
  // byte.
  HostRun r = run_host(root, "set MD 100 h 65535\nexpect MD 100 h -1\nset MD 100 h -32768\nexpect MD 100 h -32768\n"
                             "set MD 100 b -1\nexpect MD 100 b 255\nset MD 100 w 0xFFFFFFFF\nexpect MD 100 w -1\n"
                             "set MD 28276 w 7\nexpect MD 28276 w 7\nblock MD 28279 t\n");
  EXPECT_EQ(r.status, 0) << r.out;
}

// An action that fails for the store's reason ends the session with that reason, not
// with its usage.
TEST(HostSession, AStoreRefusalIsReportedAsTheStoresStatus) {
  FreshRoot root(true);
  HostRun r = run_host(root, "model-open 40 40\nline 0 0 1 1\nline 0 0 2 2\nline 0 0 3 3\nline 0 0 4 4\necho after\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("session.kqs:5: store status 100\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("usage"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after"), std::string::npos) << r.out;
  // An action that gives no reason of its own still shows its usage.
  r = run_host(root, "reset now\n");
  EXPECT_NE(r.out.find("usage: reset"), std::string::npos) << r.out;
}

TEST(HostSession, ASessionMustBeAFile) {
  FreshRoot root(true);
  // A folder, a device that never ends and one that is empty. /dev/zero shows that the host must
  // decide before reading, since reading it to the end would never return. The command is built
  // here because run_host always passes a regular file of its own.
  for (std::string path : {root.path().string(), std::string("/dev/zero"), std::string("/dev/null")}) {
    std::string cmd = std::string(KQ_BINARY_DIR) + "/bin/kqhost " + path + " " + root.path().string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    int st = pclose(p);
    // Status 2 is for a bad command line, as opposed to 1 for a session that started and failed.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << path << ": " << out;
    EXPECT_NE(out.find("is not a file"), std::string::npos) << out;
  }
}

TEST(HostSession, FailureInjectionAndAttentionsFromASession) {
  FreshRoot root(true);
  HostRun r = run_host(root, "fail SYS_file_open\nlookup main VERSION\nlookup main VERSION\n"
                         "attn point 1 2\nattn menu 4\nattn key \"a b\"\nattn bogus\n");
  // The status comes from the last line, attn bogus. The lookup that meets the injected failure
  // only prints "not found" and lets the session go on, and the three attentions before the last
  // are accepted.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("lookup main VERSION: not found\nlookup main VERSION = \"4.00\""), std::string::npos)
      << "the injected open failure hits the first lookup only:\n" << r.out;
  EXPECT_NE(r.out.find("no attention kind bogus"), std::string::npos);
}

TEST(HostSession, WordsQuotesAndComments) {
  FreshRoot root(true);
  // Blanks between words shrink to one, while quoted blanks stay. A # starts a comment only at the
  // beginning of a word, so X#Y is kept whole; likewise the apostrophe inside it's opens no quote.
  // The carriage return at the end of the third line must not reach the output.
  HostRun r = run_host(root, "echo a  b\t c\n  echo \"two  words\" # comment\necho C:\\KTOLVA\\X#Y\r\n"
                         "echo '\"A:\\P Q\" F.KQD' it's\n# whole line\nEcho_  x\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("a b c\ntwo  words\nC:\\KTOLVA\\X#Y\n\"A:\\P Q\" F.KQD it's\n"), std::string::npos)
      << "single quotes keep the double quotes and blanks\n"
      << r.out;
  EXPECT_NE(r.out.find("unknown action \"Echo_\""), std::string::npos) << "names are case-sensitive";
}

TEST(HostSession, TheMainExampleRuns) {
  FreshRoot root(true);
  std::ifstream in(std::string(KQ_SOURCE_DIR) + "/examples/startup.kqs");
  // The example is run as a copy under the name session.kqs in the fresh root, so a failure names
  // that file and not startup.kqs.
  std::string session((std::istreambuf_iterator<char>(in)), {});
  HostRun r = run_host(root, session);
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(HostSession, StartUpErrorsArePrintedAndTheHostExitsNonZero) {
  FreshRoot root(true);
  // The injected failure gives an error of kind 0, which is printed and counted while the session
  // goes on to its end. The run without dm-open below gives kind 1, which stops it.
  HostRun r = run_host(root, "dm-open\nfail SYS_file_dspace 10\nstart\necho ok\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("start-up result 0, 1 start-up errors\nstart-up error 12 kind 0\n"), std::string::npos) << r.out;
  // Every run is a new process, so the drawing manager opened by the session above is not open
  // here, although the root is the same.
  r = run_host(root, "start\necho not reached\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("start-up error 3 kind 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the system may not start (start-up result -1)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

TEST(HostSession, TheErrorExampleRuns) {
  FreshRoot root(true);
  std::ifstream in(std::string(KQ_SOURCE_DIR) + "/examples/startup_errors.kqs");
  std::string session((std::istreambuf_iterator<char>(in)), {});
  HostRun r = run_host(root, session);
  // Status 0 together with the start-up error checked next: an error of kind 0 does not fail the
  // session.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("start-up error 24 kind 0"), std::string::npos) << r.out;
}

// Actions queued to run inside a wait may start commands that wait again, one inside the
// other; past a bound the session fails at the line that started them (exit 1), not
// with the host's stack.
TEST(HostSession, NestedRunsAreBoundedAndFailTheSession) {
  FreshRoot root(true);
  std::string session = "dm-open\nstart\nmodel-open\nmodel-active 1\ntarget\n";
  // These lines only queue. The group that follows waits, takes the first queued run, and so
  // starts another group that waits in its turn, one level deeper for each entry.
  for (int i = 0; i < 30000; ++i) session += "attn run group\n";
  session += "group\necho after\n";
  HostRun r = run_host(root, session);
  // The trace of this run is long, so only its last 2000 characters are shown on failure.
  EXPECT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_NE(r.out.find("session.kqs:30006: attn run: actions nested deeper than"), std::string::npos)
      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_EQ(r.out.find("\nafter\n"), std::string::npos);
  // A few nested runs are fine.
  r = run_host(root, "dm-open\nstart\nmodel-open\nmodel-active 1\ntarget\nattn run group\nattn run group\ngroup\n"
                     "echo after\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nafter\n"), std::string::npos);
}

TEST(HostSession, IncludedSessionsRunInPlaceAndNameTheirOwnLines) {
  FreshRoot root(true);
  const auto steps = root.path() / "steps";
  std::filesystem::create_directories(steps);
  // A relative include is taken from the including file's folder, nested includes too.
  std::ofstream(steps / "inner.kqs") << "echo inner\n";
  // inner.kqs is named without its folder, so it is found only if the name is resolved against
  // steps, where outer.kqs lies. The set at the end is there for the including session to read
  // back.
  std::ofstream(steps / "outer.kqs") << "echo outer\ninclude inner.kqs\nset KQVER 0 t ab\n";
  // The expect after the include passes only if both sessions work on the same blocks: what
  // outer.kqs sets stays set when control returns.
  HostRun r = run_host(root, "echo first\ninclude steps/outer.kqs\nexpect KQVER 0 t ab\necho last\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("first\nouter\ninner\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("last\n"), std::string::npos) << "the including session goes on after the include";

  // An error inside names the included file and its line, and stops the whole session.
  std::ofstream(steps / "broken.kqs") << "echo fine\nnosuch\n";
  r = run_host(root, "include steps/broken.kqs\necho after\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("broken.kqs:2: unknown action \"nosuch\""), std::string::npos) << r.out;
  // The including line is reported as well as the failing one, so an error can be followed from
  // the included file back to the session.
  EXPECT_NE(r.out.find("session.kqs:1: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after"), std::string::npos);

  // A file that includes itself, and one that is missing, fail with a reason.
  std::ofstream(steps / "self.kqs") << "include self.kqs\n";
  r = run_host(root, "include steps/self.kqs\n");
  EXPECT_EQ(r.status, 1);
  // The message comes from the bound on depth, so a long chain of different files would meet the
  // same limit as a file that includes itself.
  EXPECT_NE(r.out.find("includes nested deeper than 16"), std::string::npos) << r.out;
  r = run_host(root, "include steps/none.kqs\n");
  // A missing include is a failure of the running session and gives 1, unlike a path on the
  // command line that is not a file, which gives 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("none.kqs could not be run"), std::string::npos) << r.out;
}
