// kqhost end to end: a registration whose process is killed in the middle of the whole
// staged filing, then kqhost run again on the same product root. The next process's
// first catalogue call carries the registration forward as the commit when the library
// drawing was filed before the kill, and rolls it back as the cancel when it was not;
// either way the journal is empty after it and nothing is left pending. A drawing filed
// under another id than the one registered takes the entries to the filed id, even
// when the kill comes before the entries were renamed to it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a session on the root; the shell stays to report the status the host ended with
// (128 + the signal for a killed process).
std::string run_host(const FreshRoot& root, const std::string& session, int* ended) {
  int status = -1;
  std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                            "/bin/kqhost '" + session + "' '" + root.path().string() +
                                            "'; echo \"host ended $?\"",
                                        &status);
  const std::size_t at = out.rfind("host ended ");
  *ended = at == std::string::npos ? -1 : std::stoi(out.substr(at + 11));
  return out;
}

struct CrashCase {
  const char* name;
  const char* tail;       // the lines put in place of the example's from its crash line
                          // on, or nullptr for the example as it stands
  bool filed;             // the library drawing was filed before the kill
  const char* recovered;  // the trace line of the recovery
  const char* entries;    // the catalogue after the recovery
};

}  // namespace

TEST(HostSession, AKilledRegistrationIsResolvedByTheNextProcess) {
  const CrashCase cases[] = {
      {"killed after the filing", nullptr, true, "recovered forward",
       "  entry P1.A LIBDWG01\n  entry P2.A LIBDWG01\nfilepa-entries -> 0 count 2\n"},
      {"killed at the filing's door", "crash C_drm_flfilen 1\nfilepa 0 current 1 LIBDWG01\n", false,
       "recovered back", "filepa-entries -> 0 count 0\n"},
      // Registered as OLDDWG01, filed as NEWDWG01, killed at the id pair's rename: the
      // entries follow the drawing to the id it was filed by.
      {"killed before the rename to the filed id",
       "filepa 11 current 1 OLDDWG01\nfilepa 14 current 1 OLDDWG01\nfilepa 21 current 1 OLDDWG01\n"
       "filepa 23 current 1 OLDDWG01\ndwg-file 1 G1 U1 NEWDWG01\nfilepa 24 current 1 OLDDWG01\n"
       "crash C_par_grepdwg 1\nfilepa 51 current 1 OLDDWG01/NEWDWG01\n",
       true, "recovered forward", "  entry P1.A NEWDWG01\n  entry P2.A NEWDWG01\nfilepa-entries -> 0 count 2\n"},
  };
  const std::string example = std::string(KQ_SOURCE_DIR) + "/examples/parts_register_crash.kqs";
  const std::string recover = std::string(KQ_SOURCE_DIR) + "/examples/parts_register_recover.kqs";
  const std::string text = read_text(example);
  const std::string crash_line = "\ncrash C_par_grepdwg 1\n";
  const std::size_t tail_at = text.find(crash_line);
  ASSERT_NE(tail_at, std::string::npos) << "the example arms the crash after the filing";
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRoot root(true);
    std::string session = example;
    if (c.tail != nullptr) {
      session = (root.path() / "crash.kqs").string();
      std::ofstream(session) << text.substr(0, tail_at + 1) << c.tail;
    }
    int ended = -1;
    const std::string killed = run_host(root, session, &ended);
    EXPECT_EQ(ended, 128 + 9) << "the registration's process ends by SIGKILL\n---\n" << killed;
    EXPECT_NE(killed.find("registrations pending 0\n"), std::string::npos) << killed;
    EXPECT_EQ(killed.find("dwg drawing file written: 0") != std::string::npos, c.filed) << killed;
    EXPECT_EQ(killed.find("not reached"), std::string::npos) << killed;

    const std::string next = run_host(root, recover, &ended);
    ASSERT_EQ(ended, 0) << next;
    // In order: one registration in the journal, resolved by the first catalogue call,
    // the catalogue after it, the journal empty.
    const char* expected[] = {"registrations pending 1\n", c.recovered, c.entries, "registrations pending 0\n"};
    std::size_t at = 0;
    for (const char* e : expected) {
      const std::size_t found = next.find(e, at);
      ASSERT_NE(found, std::string::npos) << e << "\n---\n" << next;
      at = found + 1;
    }
    EXPECT_EQ(next.find("pending\n"), std::string::npos) << "nothing left tagged\n---\n" << next;
  }
}
