// kqhost end to end: a registration whose process is killed in the middle of the whole
// staged filing, then kqhost run again on the same product root. The next process's
// first catalogue call carries the registration forward as the commit when the library
// drawing was filed before the kill, and rolls it back as the cancel when it was not;
// either way the journal is empty after it and nothing is left pending, and the library
// drawing holds exactly the parts its entries name. A drawing filed under another id
// than the one registered takes the entries to the filed id, even when the kill comes
// before the entries were renamed to it. A re-registration that files the library
// drawing over is killed at each of its commit steps. kqdmadmin lists the dead
// process's registration and resolves it as well.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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
  std::string tail;       // the lines put in place of the example's from its crash line
                          // on, or empty for the example as it stands
  bool filed;             // the library drawing was filed before the kill
  const char* recovered;  // the trace line of the recovery
  const char* entries;    // the catalogue after the recovery
  const char* drawing;    // what the library drawing holds, as library-check says it
  bool admin = false;     // resolved by kqdmadmin recover before the next process
};

// A first registration of P1.A, P2.A and P3.A as LIBDWG01, P2 erased, and the
// re-registration that files the library drawing over killed at call n of fn.
std::string reregistration(const char* fn, int n) {
  return std::string("part-create 10 1 80 0 0 1\npart-number 121 P3.A\nfilepa 0 current 1 LIBDWG01\n") +
         "part-erase 1 85\ncrash " + fn + " " + std::to_string(n) + "\nfilepa 0 current 2 LIBDWG01 1\n";
}

const char kTwo[] = "  entry P1.A LIBDWG01\n  entry P2.A LIBDWG01\nfilepa-entries -> 0 count 2\n";
const char kOld[] = "P1.A LIBDWG01\n  entry P2.A LIBDWG01\n  entry P3.A LIBDWG01\nfilepa-entries -> 0 count 3\n";
const char kNew[] = "P1.A LIBDWG01\n  entry P3.A LIBDWG01\nfilepa-entries -> 0 count 2\n";

}  // namespace

TEST(HostSession, AKilledRegistrationIsResolvedByTheNextProcess) {
  const CrashCase cases[] = {
      {"killed after the filing", "", true, "recovered forward", kTwo, "LIBDWG01 -> same: P1.A P2.A\n"},
      {"killed at the filing's door", "crash C_drm_flfilen 1\nfilepa 0 current 1 LIBDWG01\n", false,
       "recovered back", "filepa-entries -> 0 count 0\n", "LIBDWG01 -> 2045 (not called), entries (none)\n"},
      // Registered as OLDDWG01, filed as NEWDWG01, killed at the id pair's rename: the
      // entries follow the drawing to the id it was filed by.
      {"killed before the rename to the filed id",
       "filepa 11 current 1 OLDDWG01\nfilepa 14 current 1 OLDDWG01\nfilepa 21 current 1 OLDDWG01\n"
       "filepa 23 current 1 OLDDWG01\ndwg-file 1 G1 U1 NEWDWG01\nfilepa 24 current 1 OLDDWG01\n"
       "crash C_par_grepdwg 1\nfilepa 51 current 1 OLDDWG01/NEWDWG01\n",
       true, "recovered forward", "  entry P1.A NEWDWG01\n  entry P2.A NEWDWG01\nfilepa-entries -> 0 count 2\n",
       "NEWDWG01 -> same: P1.A P2.A\n"},
      {"resolved by kqdmadmin", "", true, nullptr, kTwo, "LIBDWG01 -> same: P1.A P2.A\n", true},
  };
  // The re-registration killed before its filing (the old drawing and entries stay)
  // and at each catalogue call of its commit (the drawing filed over, P2.A gone).
  std::vector<CrashCase> all(std::begin(cases), std::end(cases));
  all.push_back({"re-registration killed at the filing's door", reregistration("C_drm_flfilen", 1), false,
                 "recovered back", kOld, "LIBDWG01 -> same: P1.A P2.A P3.A\n"});
  // The commit's calls after the kill is armed: the five leftover deletions of the add
  // pass come first; then renames 1-5 set aside (step 41), deletions 6 and 7 take the
  // drawing's old entries (73, 75), rename 6 brings the re-registered entries back to
  // committed form (64) and deletion 8 drops the parked copies (72). Nothing of the
  // registration is pending after it, so a later kill leaves nothing to resolve.
  const std::pair<const char*, int> kills[] = {{"C_par_grepdwg", 1}, {"C_par_grepdwg", 5}, {"C_par_gdeldwg", 6},
                                               {"C_par_gdeldwg", 7}, {"C_par_grepdwg", 6}, {"C_par_gdeldwg", 8}};
  for (const auto& [fn, n] : kills)
    all.push_back({"re-registration killed in its commit", reregistration(fn, n), true, "recovered forward", kNew,
                   "LIBDWG01 -> same: P1.A P3.A\n"});
  const std::string example = std::string(KQ_SOURCE_DIR) + "/examples/parts_register_crash.kqs";
  const std::string recover = std::string(KQ_SOURCE_DIR) + "/examples/parts_register_recover.kqs";
  const std::string text = read_text(example);
  const std::string crash_line = "\ncrash C_par_grepdwg 1\n";
  const std::size_t tail_at = text.find(crash_line);
  ASSERT_NE(tail_at, std::string::npos) << "the example arms the crash after the filing";
  for (const CrashCase& c : all) {
    SCOPED_TRACE(c.name + std::string(" ") + c.tail);
    FreshRoot root(true);
    std::string session = example;
    if (!c.tail.empty()) {
      session = (root.path() / "crash.kqs").string();
      std::ofstream(session) << text.substr(0, tail_at + 1) << c.tail;
    }
    int ended = -1;
    const std::string killed = run_host(root, session, &ended);
    EXPECT_EQ(ended, 128 + 9) << "the registration's process ends by SIGKILL\n---\n" << killed;
    EXPECT_NE(killed.find("registrations pending 0\n"), std::string::npos) << killed;
    // The filing of the killed registration (after the first registration's, if any).
    const std::size_t first = killed.rfind("filepa 0 -> ");
    EXPECT_EQ(killed.find("dwg drawing file written: 0", first == std::string::npos ? 0 : first) != std::string::npos,
              c.filed)
        << killed;
    EXPECT_EQ(killed.find("not reached"), std::string::npos) << killed;

    if (c.admin) {
      // kqdmadmin lists the registration, filed, and resolves it by its stamp.
      const std::string admin = std::string(KQ_BINARY_DIR) + "/bin/kqdmadmin '" + root.path().string() + "' ";
      int status = -1;
      const std::string shown = kqtest::run_command(admin + "show", &status);
      const std::size_t line = shown.find("registration ");
      ASSERT_NE(line, std::string::npos) << shown;
      EXPECT_NE(shown.find(" library LIBA drawing LIBDWG01 ", line), std::string::npos) << shown;
      EXPECT_NE(shown.find(" filed\n", line), std::string::npos) << shown;
      const std::string stamp = shown.substr(line + 13, 19);
      kqtest::run_command(admin + "recover '" + stamp + "'", &status);
      EXPECT_EQ(status, 0) << stamp;
      EXPECT_EQ(kqtest::run_command(admin + "show", &status).find("registration "), std::string::npos);
    }
    // The recovering session, asked at its end what the library drawing holds.
    const std::string drawing_id = std::string(c.drawing).substr(0, std::string(c.drawing).find(' '));
    const std::string recovering = (root.path() / "recover.kqs").string();
    std::ofstream(recovering) << read_text(recover) << "library-check " << drawing_id << "\n";
    const std::string next = run_host(root, recovering, &ended);
    ASSERT_EQ(ended, 0) << next;
    // In order: one registration in the journal, resolved by the first catalogue call,
    // the catalogue after it, the journal empty, the library drawing's parts.
    const std::string check = std::string("library-check ") + c.drawing;
    std::vector<const char*> expected = {"registrations pending 1\n", c.recovered, c.entries,
                                         "registrations pending 0\n", check.c_str()};
    if (c.admin) expected.erase(expected.begin(), expected.begin() + 2);
    std::size_t at = 0;
    for (const char* e : expected) {
      const std::size_t found = next.find(e, at);
      ASSERT_NE(found, std::string::npos) << e << "\n---\n" << next;
      at = found + 1;
    }
    EXPECT_EQ(next.find("pending\n"), std::string::npos) << "nothing left tagged\n---\n" << next;
  }
}
