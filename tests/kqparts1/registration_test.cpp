// Registration of a drawing's parts into a parts library through the staged filing:
// the catalogue record's bytes, the add pass in batches, the commit steps, the cancel
// (also with the library volume gone), and a part id the library already holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/keyin_checks.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/catalogue_passes.h"
#include "tests/kqparts1/part_struct_fixture.h"
#include "tests/platform_os/fresh_root.h"
#include "tests/support/pg_server.h"

namespace kqtest {
namespace {

const char kDwg[21] = "LIBDWG01";

class Registration : public PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    kq_parts2_libraries_reset();
    kq_parts_catalogue_passes_reset();
    kq_parts_filing_reset();
    std::memset(&lib_, ' ', sizeof lib_);
    std::memcpy(lib_.name, "LIBA", 4);
    std::memcpy(lib_.group, "G1", 2);
    std::memcpy(lib_.user, "U1", 2);
    lib_.count = 0;
    ASSERT_EQ(kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib_)), libraries_before_ + 1);
    std::vector<int32_t> all;
    for (int32_t p = 0; p <= 14; ++p) all.push_back(p);
    kq_drm_logon(all.data(), static_cast<int32_t>(all.size()));
    kq_drm_set_volume(1, 2, 0);
    model();
    v_ = container(3005);
  }
  void TearDown() override {
    kq_fail_clear();
    kq_drm_logon(nullptr, 0);
    kq_parts2_libraries_reset();
    PartStructTest::TearDown();
  }
  int32_t step(int32_t s, int32_t mode = 1, const char* id = kDwg) {
    raw_ = count_ = 0;
    pid_ = PartsPartId{};
    return C_parts_filepa(s, MD.current, 1, &lib_, mode, 0, id, &raw_, &pid_, &count_, e1_, e2_);
  }
  // Committed entries by number and sub: drawing ids, in catalogue order.
  static std::map<std::string, std::string> committed(int32_t* tagged = nullptr) {
    std::map<std::string, std::string> out;
    if (tagged != nullptr) *tagged = 0;
    const char blanks[21] = "                    ";
    for (int32_t from = 1;; from += 10) {
      std::vector<unsigned char> page(KQ_PAR_CATALOGUE * 10);
      int32_t n = 0;
      EXPECT_EQ(C_par_gfndpid("", "LIBA", "", "", "", from, from + 9, ' ', blanks, &n, page.data()), 0);
      for (int32_t i = 0; i < n; ++i) {
        const unsigned char* r = page.data() + KQ_PAR_CATALOGUE * i;
        if (r[12] >= 0xE0) {
          if (tagged != nullptr) ++*tagged;
          continue;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 32, 20), std::string(20, '\0'));
        out[std::string(reinterpret_cast<const char*>(r) + 52, 20)] +=
            std::string(reinterpret_cast<const char*>(r) + 12, strnlen(reinterpret_cast<const char*>(r) + 12, 20)) +
            ";";
      }
      if (n < 10) return out;
    }
  }
  static std::string id(const char* num, const char* sub) {
    std::string s(20, ' ');
    std::memcpy(s.data(), num, std::strlen(num));
    std::memcpy(s.data() + 16, sub, std::strlen(sub));
    return s;
  }
  void seed(const char* dwg, const char* num, const char* sub) {
    unsigned char key[40] = {};
    std::memcpy(key, dwg, std::strlen(dwg));
    PartsPartId pid{};
    std::memcpy(pid.number, num, std::strlen(num));
    std::memcpy(pid.sub, sub, std::strlen(sub));
    pid.number_length = static_cast<int32_t>(std::strlen(num));
    pid.sub_length = static_cast<int32_t>(std::strlen(sub));
    char desc[256];
    std::memset(desc, ' ', sizeof desc);
    unsigned char rec[KQ_PAR_CATALOGUE];
    kq_parts_catalogue_record(11, 0, 1, key, pid, desc, rec);
    int32_t st = -1;
    ASSERT_EQ(C_par_gaddinf("", "LIBA", "", "", "", 2, 1, rec, &st), 0);
  }
  std::vector<Part> locals(int n, const char* prefix = "P") {
    std::vector<Part> out;
    for (int i = 1; i <= n; ++i) {
      out.push_back(part(10, v_, i));
      set_id(out.back(), (prefix + std::to_string(i)).c_str(), "A");
    }
    return out;
  }
  void commit() {
    for (const int32_t s : {41, 73, 75, 64, 72, 66, 67, 91, 81}) ASSERT_EQ(step(s), 0) << "step " << s;
  }

  // The oracle of the registrations (RandomRegistrationsKeepTheCatalogueConsistent).
  void random_registrations() {
    std::mt19937 rng(62);
    seed("OTHERDWG", "R1", "A");
    seed("OTHERDWG", "R2", "B");
    std::vector<Part> all;
    const auto raw_entries = [] {
      std::vector<unsigned char> out;
      const char blanks[21] = "                    ";
      for (int32_t from = 1;; from += 10) {
        std::vector<unsigned char> page(KQ_PAR_CATALOGUE * 10);
        int32_t n = 0;
        EXPECT_EQ(C_par_gfndpid("", "LIBA", "", "", "", from, from + 9, ' ', blanks, &n, page.data()), 0);
        out.insert(out.end(), page.begin(), page.begin() + KQ_PAR_CATALOGUE * n);
        if (n < 10) return out;
      }
    };
    bool took_from_other = false;
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const auto before = committed();
      const auto before_bytes = raw_entries();
      std::vector<int32_t> kinds_before;
      for (const Part& p : all) kinds_before.push_back(C_mgqry_getsgt(p.e.ep()));
      const int fresh = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < fresh; ++i) {
        all.push_back(part(10, v_, static_cast<double>(all.size())));
        const std::string num = "R" + std::to_string(rng() % 6);
        set_id(all.back(), num.c_str(), rng() % 2 ? "A" : "B");
        kinds_before.push_back(10);
      }
      const int outcome = static_cast<int>(rng() % 3);  // 0 commit, 1 cancel, 2 failed add
      if (outcome == 2) kq_fail_next("C_par_gaddinf", 60);
      int32_t rc = step(21);
      if (outcome == 2) {
        if (rc == 5001) rc = step(22, 2);  // the look-up stopped the pass before any add
        EXPECT_EQ(rc, 5003);
        kq_fail_clear();
      } else {
        if (rc == 5001) rc = step(22, 2);
        ASSERT_EQ(rc, 0);
        if (outcome == 0) {
          commit();
        } else {
          ASSERT_EQ(step(92), 0);
        }
      }
      EXPECT_EQ(C_mltmi_mifind(7001), 0);
      int32_t tagged = -1;
      const auto after = committed(&tagged);
      EXPECT_EQ(tagged, 0);
      if (outcome != 0) {
        EXPECT_EQ(raw_entries(), before_bytes);
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(C_mgqry_getsgt(all[i].e.ep()), kinds_before[i]);
        continue;
      }
      std::map<std::string, std::string> want;
      for (const auto& [k, dwgs] : before) {
        std::string kept;
        for (std::size_t at = 0; at < dwgs.size();) {
          const std::size_t end = dwgs.find(';', at);
          const std::string d = dwgs.substr(at, end - at);
          if (d != kDwg) kept += d + ";";
          at = end + 1;
        }
        if (!kept.empty()) want[k] = kept;
      }
      for (const Part& p : all) {
        PartsPartId pid{};
        ASSERT_EQ(C_parts_gtpartid(3, p.e.ep(), &pid), 0);
        std::string k(20, ' ');
        std::memcpy(k.data(), pid.number, static_cast<std::size_t>(pid.number_length));
        std::memcpy(k.data() + 16, pid.sub, static_cast<std::size_t>(pid.sub_length));
        const auto held = before.find(k);
        took_from_other = took_from_other || (held != before.end() && held->second.find("OTHERDWG;") != std::string::npos);
        want[k] = std::string(kDwg) + ";";
        EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
        // The global import reads the part from the drawing its lookup names: this one.
        char key40[40] = {};
        ASSERT_EQ(kq::parts::cmd::catalogue_drawing(1, "LIBA    ", "G1  ", "U1    ", pid, false, key40), 0);
        EXPECT_EQ(std::string(key40, strnlen(key40, 20)), kDwg);
      }
      EXPECT_EQ(after, want);
    }
    EXPECT_TRUE(took_from_other) << "no round replaced an id another drawing held";
  }

  PartsLibrary lib_{};
  int32_t libraries_before_ = 0;  // the libraries of the product folder's store
  El v_;
  int32_t raw_ = 0, count_ = 0, e1_[2] = {0, 0}, e2_[2] = {0, 0};
  PartsPartId pid_{};
};

TEST(CatalogueRecord, BytesOfARecordAndTheSwap) {
  unsigned char key[40] = {};
  key[0] = 0xE0;
  std::memcpy(key + 1, "hostname      0000a", 19);
  std::memcpy(key + 20, "LIBDWG01", 8);
  PartsPartId pid{};
  std::memcpy(pid.number, "P1", 2);
  std::memcpy(pid.sub, "A", 1);
  pid.number_length = 2;
  pid.sub_length = 1;
  char desc[256];
  std::memset(desc, ' ', sizeof desc);
  std::memcpy(desc, "BOLT      M8   ", 15);
  unsigned char r[KQ_PAR_CATALOGUE];
  kq_parts_catalogue_record(11, 2, 1, key, pid, desc, r);
  // struct.pack('>3i', 11, 2, 1), then the key, the id blank padded, the block, blanks.
  const unsigned char ints[12] = {0, 0, 0, 11, 0, 0, 0, 2, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(r, ints, 12), 0);
  EXPECT_EQ(std::memcmp(r + 12, key, 40), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r) + 52, 20), "P1              A   ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r) + 72, 15), "BOLT      M8   ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r) + 87, 253), std::string(253, ' '));
  EXPECT_EQ(C_parts_lib_swapbyte(0x0000000B), 0x0B000000);
  EXPECT_EQ(C_parts_lib_swapbyte(static_cast<int32_t>(0x80000001u)), 0x01000080);
}

// Stamps of live processes never meet: pids past five digits and hosts sharing 14
// characters keep apart; the short forms stay as they were.
TEST(CatalogueRecord, ProcessStampsOfLiveProcessesDiffer) {
  const struct {
    const char* host;
    long pid;
    const char* want;
  } cases[] = {{"hostA", 1, "hostA         00001"}, {"hostA", 99999, "hostA         99999"},
               {"exactly14chars", 42, "exactly14chars00042"}};
  for (const auto& c : cases) {
    char out[20];
    kq_parts_stamp(c.host, c.pid, out);
    EXPECT_STREQ(out, c.want);
  }
  std::set<std::string> seen;
  const char* hosts[] = {"build-server-01.example", "build-server-02.example", "hostA"};
  const long pids[] = {1, 12345, 100000, 112345, 212345, 4194303};
  for (const char* h : hosts)
    for (const long p : pids) {
      char out[20];
      kq_parts_stamp(h, p, out);
      EXPECT_EQ(std::strlen(out), 19u);
      EXPECT_TRUE(seen.insert(out).second) << out;
    }
}

TEST_F(Registration, ElevenLocalPartsAreRegisteredAndCommitted) {
  seed("OTHERDWG", "Q1", "");
  seed(kDwg, "OLD", "");  // the drawing's entry of an earlier filing
  const std::vector<Part> parts = locals(11);
  ASSERT_EQ(step(21), 0);
  EXPECT_EQ(count_, 11);
  EXPECT_NE(C_mltmi_mifind(7001), 0) << "the backup model lives until the close";
  int32_t tagged = 0;
  EXPECT_EQ(committed(&tagged).size(), 2u);
  EXPECT_EQ(tagged, 11) << "pending until the commit";
  commit();
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  std::map<std::string, std::string> want{{id("Q1", ""), "OTHERDWG;"}};
  for (int i = 1; i <= 11; ++i) want[id(("P" + std::to_string(i)).c_str(), "A")] = "LIBDWG01;";
  EXPECT_EQ(committed(&tagged), want);
  EXPECT_EQ(tagged, 0);
  for (const Part& p : parts) {
    EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
    char name[8];
    ASSERT_EQ(C_parts_gtlibnam(p.e.ep(), name), 0);
    EXPECT_EQ(std::string(name, 8), "LIBA    ");
  }
}

TEST_F(Registration, ACancelLeavesTheCatalogueAndTheModelAsTheyWere) {
  for (const bool volume_gone : {false, true}) {
    seed("OTHERDWG", "Q1", "");
    const auto before = committed();
    const std::vector<Part> parts = locals(3, volume_gone ? "V" : "C");
    ASSERT_EQ(step(21), 0);
    if (volume_gone) kq_drm_set_volume(1, 4, 0);
    EXPECT_EQ(step(92), volume_gone ? 2001 : 0);
    EXPECT_EQ(C_mltmi_mifind(7001), 0) << "closed even without the volume";
    for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10) << "local again";
    kq_drm_set_volume(1, 2, 0);
    if (volume_gone) {
      ASSERT_EQ(step(92), 0) << "the catalogue side once the volume is back";
    }
    int32_t tagged = -1;
    EXPECT_EQ(committed(&tagged), before);
    EXPECT_EQ(tagged, 0);
  }
}

TEST_F(Registration, AnIdTheLibraryHoldsStopsTheAddPassAndIsReplacedInModeTwo) {
  seed("OTHERDWG", "P2", "B");
  const std::vector<Part> parts = locals(3);
  ASSERT_EQ(step(21), 5001);
  EXPECT_EQ(std::string(pid_.number, 2), "P2");
  EXPECT_EQ(e1_[1], parts[1].e.p) << "the part in question";
  ASSERT_EQ(step(22, 2), 0);
  commit();
  int32_t tagged = -1;
  const auto got = committed(&tagged);
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(got.at(id("P2", "B")), "OTHERDWG;") << "another drawing's entry is never changed";
  EXPECT_EQ(got.at(id("P2", "A")), "LIBDWG01;");
  EXPECT_EQ(got.at(id("P1", "A")), "LIBDWG01;");
  EXPECT_EQ(got.at(id("P3", "A")), "LIBDWG01;");
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
}

// Random registrations into one library: new local parts with ids from a small pool
// (some held by another drawing), the globals of earlier rounds carried along, then a
// commit, a cancel or a failed add; a part whose number the library holds takes the
// replace pass (mode 2). The plain map: a commit gives the entries before less this
// drawing's, and each part id of the drawing then held by this drawing alone (a
// replace takes the id from every holder); a cancel and a failure give the catalogue
// back byte for byte; nothing stays tagged; the parts are global just when committed.
TEST_F(Registration, RandomRegistrationsKeepTheCatalogueConsistent) { random_registrations(); }

// A commit step whose catalogue call fails says so and leaves its entries tagged; run
// again, it commits them.
TEST_F(Registration, AFailedCommitStepIsReportedAndCanBeRunAgain) {
  locals(2);
  ASSERT_EQ(step(21), 0);
  for (const int32_t s : {41, 73, 75, 64, 72, 66}) ASSERT_EQ(step(s), 0);
  kq_fail_next("C_par_grepdwg", 60);
  EXPECT_EQ(step(67), 5003) << "the new entries are not committed";
  int32_t tagged = -1;
  EXPECT_TRUE(committed(&tagged).empty());
  EXPECT_EQ(tagged, 2);
  ASSERT_EQ(step(67), 0);
  EXPECT_EQ(count_, 2);
  for (const int32_t s : {91, 81}) ASSERT_EQ(step(s), 0);
  EXPECT_EQ(committed(&tagged).size(), 2u);
  EXPECT_EQ(tagged, 0);
}

// The calls of the whole filing's commit (mode 2, after the pass's five leftover
// deletions): renames 1-5 set aside (41), deletions 6 and 7 the drawing's old entries
// and the dif family (73, 75), rename 6 the dup family (64), deletion 8 the parked
// entries (72), renames 7 and 8 the rep and new families (66, 67), deletions 9 and 10
// the completion (91), which only deletes again what 72 and 75 deleted: a failure
// there leaves the commit done.
const struct CommitCall {
  const char* fn;
  int n;
  bool left;  // the commit is not done when this call fails
} kCommitCalls[] = {{"C_par_grepdwg", 1, true}, {"C_par_grepdwg", 2, true},  {"C_par_grepdwg", 3, true},
                    {"C_par_grepdwg", 4, true}, {"C_par_grepdwg", 5, true},  {"C_par_gdeldwg", 6, true},
                    {"C_par_gdeldwg", 7, true}, {"C_par_grepdwg", 6, true},  {"C_par_gdeldwg", 8, true},
                    {"C_par_grepdwg", 7, true}, {"C_par_grepdwg", 8, true},  {"C_par_gdeldwg", 9, false},
                    {"C_par_gdeldwg", 10, false}};

// A failure at each catalogue call of the whole filing's commit, after the library
// drawing is filed: without a journal the rest of the commit is kept under the stamp
// it ran with, which the process then retires; the next add step (of another
// registration, here cancelled) finishes it first instead of deleting those entries as
// its own leftovers. Every part of the filed drawing is then named by its entry: P1.A
// and P2.A new, Q1.A replaced (the other drawing's entry of the id gone), Q1.B of the
// other drawing left alone, the drawing's entry OLD of an earlier filing gone.
TEST_F(Registration, ACommitThatFailsIsFinishedByTheNextAddStep) {
  for (const auto& [fn, n, left] : kCommitCalls) {
    SCOPED_TRACE(std::string(fn) + " " + std::to_string(n));
    kq_parts2_libraries_reset();
    ASSERT_EQ(kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib_)), 1);
    seed("OTHERDWG", "Q1", "A");
    seed("OTHERDWG", "Q1", "B");
    seed(kDwg, "OLD", "");
    std::vector<Part> parts = locals(2);
    parts.push_back(part(10, v_, 9));
    set_id(parts.back(), "Q1", "A");
    char stamp[20], later[20];
    C_parts_unique(1, stamp);
    kq_fail_next("C_drm_flfilen", 0);
    kq_fail_nth(fn, n, 60);
    EXPECT_EQ(step(0, 2), left ? 5003 : 0) << "the commit is left for later";
    C_parts_unique(1, later);
    EXPECT_EQ(std::string(stamp) != std::string(later), left) << "the stamp of the kept entries is retired";
    kq_fail_clear();
    // Another registration: its add step finishes the kept commit first.
    const Part next = part(10, v_, 20);
    set_id(next, "N1", "A");
    ASSERT_EQ(step(21), 0);
    ASSERT_EQ(step(92), 0);
    int32_t tagged = -1;
    EXPECT_EQ(committed(&tagged), (std::map<std::string, std::string>{{id("P1", "A"), "LIBDWG01;"},
                                                                      {id("P2", "A"), "LIBDWG01;"},
                                                                      {id("Q1", "A"), "LIBDWG01;"},
                                                                      {id("Q1", "B"), "OTHERDWG;"}}));
    EXPECT_EQ(tagged, 0);
    for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
    EXPECT_EQ(C_mgqry_getsgt(next.e.ep()), 10);
    for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
    kq::parts::cmd::erase_part(next.e.ep());
  }
}

// The same on the drawing manager's store, where the journal holds the registration:
// a failing commit call hands the rest to the journal's forward recovery at once (the
// filing then answers 0); when that fails too and the process ends before a later add
// step, the next process's first catalogue call carries it forward. Either way the
// entries are those of the commit done whole.
//
// On a server (the run of these tests on the server store, KQ_TEST_PG_DIR) the store
// is a fresh database of the run's cluster built from the bundled description, which
// the product folder's KQSERVER names.
class RegistrationInStore : public Registration {
 protected:
  void SetUp() override {
    root_ = std::make_unique<FreshRoot>(true);
    ASSERT_TRUE(root_->dm_open());
    if (server_run()) {
      open_on_server(PgCluster::get());
      if (IsSkipped() || HasFatalFailure()) return;
    }
    libraries_before_ = 3;  // STD, ELEC and MECH
    Registration::SetUp();
  }
  void TearDown() override {
    Registration::TearDown();
    root_.reset();
  }
  // Moves the product folder's store onto a new database of cluster and opens it there.
  void open_on_server(PgCluster& cluster) {
    KQ_NEED_SERVER_OF(&cluster);
    uri_ = cluster.fresh_database();
    ASSERT_FALSE(uri_.empty());
    IDM_idm_system_kqsocket(2);
    ASSERT_EQ(build_server_store(uri_, root_->path().string(), root_->read("dm/example.kqdm")), "");
    point_root_at(root_->path(), uri_);
    ASSERT_EQ(IDMINI_idm_initial(), 1) << IDMINI_idm_initial_reason();
    ASSERT_TRUE(kqdm::on_server(kqdm::state().db));
  }
  std::unique_ptr<FreshRoot> root_;
  std::string uri_;  // the server's store, else ""
};

// The oracle on the drawing manager's store.
TEST_F(RegistrationInStore, RandomRegistrationsKeepTheCatalogueConsistent) { random_registrations(); }

TEST_F(RegistrationInStore, ACommitThatFailsIsFinishedByTheJournal) {
  int round = 0;
  for (const bool process_ends : {false, true})
    for (const auto& [fn, n, left] : kCommitCalls) {
      SCOPED_TRACE(std::string(fn) + " " + std::to_string(n) + (process_ends ? ", the process ends" : ""));
      const std::string r = "R" + std::to_string(round++) + "-";
      const std::string dwg = "LIBD" + r;
      seed("OTHERDWG", (r + "Q1").c_str(), "A");
      seed("OTHERDWG", (r + "Q1").c_str(), "B");
      seed(dwg.c_str(), (r + "OLD").c_str(), "");
      std::vector<Part> parts = locals(2, (r + "P").c_str());
      parts.push_back(part(10, v_, 9));
      set_id(parts.back(), (r + "Q1").c_str(), "A");
      if (!process_ends) {
        kq_fail_nth(fn, n, 60);
        EXPECT_EQ(step(0, 2, dwg.c_str()), 0) << "the journal finished the commit";
        kq_fail_clear();
      } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          IDM_idm_system_kqsocket(2);  // a connection of its own to the store
          IDM_idm_system_kqsocket(1);
          kq_fail_nth(fn, n, 60);
          kq_fail_nth("kq_par_commit_filed", 2, 0);  // the first is the add step's look
          ::_exit(step(0, 2, dwg.c_str()) == (left ? 5003 : 0) ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the commit was left to the journal";
        EXPECT_EQ(kq_par_journal_count(), left ? 1 : 0);
        kq_par_journal_reset();
      }
      int32_t tagged = -1;
      std::map<std::string, std::string> got;
      for (const auto& [k, d] : committed(&tagged))
        if (k.compare(0, r.size(), r) == 0) got[k] = d;
      const std::string d = dwg + ";";
      EXPECT_EQ(got, (std::map<std::string, std::string>{{id((r + "P1").c_str(), "A"), d},
                                                         {id((r + "P2").c_str(), "A"), d},
                                                         {id((r + "Q1").c_str(), "A"), d},
                                                         {id((r + "Q1").c_str(), "B"), "OTHERDWG;"}}));
      EXPECT_EQ(tagged, 0);
      EXPECT_EQ(kq_par_journal_count(), 0);
      for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
    }
}

// Runs act at the door of the n-th traced call whose line holds text, before that call
// goes on (kills the server, as a crash, or arms failures): the trace's echo, an
// unbuffered stream of this process, sees each line as it is made.
class AtTheDoor {
 public:
  AtTheDoor(std::string text, int n, std::function<bool()> act) : text_(std::move(text)), n_(n), act_(std::move(act)) {
    cookie_io_functions_t io{};
    io.write = [](void* self, const char* bytes, size_t size) -> ssize_t {
      static_cast<AtTheDoor*>(self)->take(bytes, size);
      return static_cast<ssize_t>(size);
    };
    echo_ = ::fopencookie(this, "w", io);
    std::setvbuf(echo_, nullptr, _IONBF, 0);
    kq_trace_set_echo(echo_);
  }
  ~AtTheDoor() {
    kq_trace_set_echo(nullptr);
    std::fclose(echo_);
  }
  AtTheDoor(const AtTheDoor&) = delete;
  AtTheDoor& operator=(const AtTheDoor&) = delete;
  bool done() const { return done_; }

 private:
  void take(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (bytes[i] != '\n') {
        line_ += bytes[i];
        continue;
      }
      if (!done_ && line_.find(text_) != std::string::npos && --n_ == 0) done_ = act_();
      line_.clear();
    }
  }
  std::string text_, line_;
  int n_;
  std::function<bool()> act_;
  bool done_ = false;
  FILE* echo_ = nullptr;
};

// The drawing's filing fails and so does every catalogue call of the cancel (the store
// out of reach), so the entries stay pending under the process's stamp; parts of this
// drawing and the parked entry another drawing held of the same id. The next
// registration of the process, of another drawing, files its own part only: the
// failed one's entries are cancelled first, none of them becomes that drawing's, the
// parked entry is back under its drawing, and nothing stays tagged or pending.
TEST_F(RegistrationInStore, ACancelThatCannotReachTheCatalogueLeavesNoEntryToTheNextDrawing) {
  seed("OTHERDWG", "C-Q1", "A");
  seed("LIBDC-", "C-OLD", "");
  std::vector<Part> parts = locals(3, "C-P");
  parts.push_back(part(10, v_, 30));
  set_id(parts.back(), "C-Q1", "A");
  const auto before = committed();
  {
    AtTheDoor fail("C_drm_flfilen(", 1, [] {
      kq_fail_next("C_drm_flfilen", 300);
      for (int i = 0; i < 20; ++i) {
        kq_fail_next("C_par_grepdwg", 0);
        kq_fail_next("C_par_gdeldwg", 0);
      }
      return true;
    });
    EXPECT_EQ(step(0, 2, "LIBDC-"), 2060);
    ASSERT_TRUE(fail.done());
  }
  kq_fail_clear();
  int32_t tagged = -1;
  auto parked = before;
  parked.erase(id("C-Q1", "A"));
  EXPECT_EQ(committed(&tagged), parked) << "the other drawing's entry is still parked";
  EXPECT_GT(tagged, 0) << "the cancel left the entries pending";
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);

  const Part next = part(10, v_, 40);
  set_id(next, "C-N1", "A");
  for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
  EXPECT_EQ(step(0, 1, "LIBDC2-"), 0);
  auto want = before;
  want[id("C-N1", "A")] = "LIBDC2-;";
  EXPECT_EQ(committed(&tagged), want);
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(kq_par_journal_count(), 0);
  kq::parts::cmd::erase_part(next.e.ep());
}

// The server stopped in the middle of a registration (the whole filing in mode 2, the
// library drawing filed on the server): at a batch of the add pass, at the drawing's
// filing, and at calls of the commit. The filing answers the catalogue's failure and
// the store's last failure is the lost server (141); nothing the server had not
// committed is kept. After the server's restart the same process goes on without a
// restart of its own: its next registration's add step finishes what the journal holds
// (a commit whose drawing was filed), and the catalogue is then the old one (stopped
// before the drawing was filed) or the new one (after), as the oracle checks: nothing
// tagged, no pending registration, the other drawing's entry of an id kept or replaced
// as a whole commit leaves it.
class RegistrationOnAStoppingServer : public RegistrationInStore {
 protected:
  void SetUp() override {
    root_ = std::make_unique<FreshRoot>(true);
    ASSERT_TRUE(root_->dm_open());
    cluster_ = PgCluster::own();
    open_on_server(*cluster_);
    if (IsSkipped() || HasFatalFailure()) return;
    libraries_before_ = 3;
    Registration::SetUp();
  }
  void TearDown() override {
    if (cluster_ != nullptr && cluster_->ok()) cluster_->start();
    RegistrationInStore::TearDown();
  }
  PgCluster* cluster_ = nullptr;
};

TEST_F(RegistrationOnAStoppingServer, TheCatalogueIsOldOrNewAndTheNextRegistrationWorks) {
  const struct {
    const char* call;
    int n;
    bool filed;      // the library drawing was filed before the stop
    int32_t answer;  // the filing's
  } cases[] = {{"C_par_gdeldwg(", 2, false, 5003},  // the add step's deletion of leftovers
               {"C_par_gaddinf(", 2, false, 5003},  // the add pass's second batch
               {"C_drm_flfilen(", 1, false, 2060},  // the drawing's filing: the cancel cannot reach the catalogue
               {"C_par_grepdwg(", 1, true, 5003},   // the commit's first set-aside
               {"C_par_gdeldwg(", 7, true, 5003}};  // the commit's deletion of the dif family
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.n));
    const std::string r = "S" + std::to_string(round++) + "-";
    const std::string dwg = "LIBD" + r;
    seed("OTHERDWG", (r + "Q1").c_str(), "A");
    seed(dwg.c_str(), (r + "OLD").c_str(), "");
    std::vector<Part> parts = locals(11, (r + "P").c_str());  // two batches of the add pass
    parts.push_back(part(10, v_, 30));
    set_id(parts.back(), (r + "Q1").c_str(), "A");
    const auto before = committed();
    {
      AtTheDoor stop(c.call, c.n, [this] { return cluster_->kill(); });
      EXPECT_EQ(step(0, 2, dwg.c_str()), c.answer) << "the catalogue's failure, or the drawing's";
      ASSERT_TRUE(stop.done());
    }
    EXPECT_EQ(kqdm::StoreCall::failure_code(), 141) << "the server is gone";
    ASSERT_TRUE(cluster_->start());
    // The next registration of the process (cancelled) finishes or drops what was left.
    const Part next = part(10, v_, 40);
    set_id(next, (r + "N1").c_str(), "A");
    int32_t rc = step(21);
    if (rc == 5001) rc = step(22, 2);  // a local part's id the library holds: the replace pass
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(step(92), 0);
    int32_t tagged = -1;
    const auto after = committed(&tagged);
    EXPECT_EQ(tagged, 0);
    EXPECT_EQ(kq_par_journal_count(), 0);
    auto want = before;
    if (c.filed) {
      want.erase(id((r + "OLD").c_str(), ""));
      for (int i = 1; i <= 11; ++i) want[id((r + "P" + std::to_string(i)).c_str(), "A")] = dwg + ";";
      want[id((r + "Q1").c_str(), "A")] = dwg + ";";
    }
    EXPECT_EQ(after, want) << (c.filed ? "the new catalogue" : "the old catalogue");
    for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), c.filed ? 11 : 10);
    for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
    kq::parts::cmd::erase_part(next.e.ep());
  }
}

// A committed key starts with the library drawing's id, and its first byte must be one
// a plain name starts with (printable ASCII or half-width kana): an id starting with a
// Shift-JIS lead byte, a control byte, 127-160 or 224-255 would leave every entry
// tagged, the parts global in a drawing no entry names. The whole filing refuses such
// an id with the drawing-id error before anything is written, as do the rename to the
// id filed by (51) and the set-aside before the commit (41); an id of half-width kana
// or any printable first byte is registered.
TEST_F(Registration, ADrawingIdACommittedKeyCannotStartWithIsRefused) {
  const struct {
    const char* id;
    bool refused;
  } cases[] = {{"\x88\x9f" "DWG", true}, {"\x81\x40", true}, {"\x9f\xfc", true}, {"\xe0\x40X", true},
               {"\xfc\x40", true},       {"\x80" "A", true},  {"\xa0" "A", true},  {"\xfd" "A", true},
               {"\x7f" "A", true},        {"\x1f" "A", true},  {"", true},         {"\xb1\xb2" "DWG", false},
               {"~DWG", false},           {" DWG", false}};
  seed("OTHERDWG", "Q1", "");
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("first byte ") + std::to_string(static_cast<unsigned char>(c.id[0])));
    const auto before = committed();
    const std::string prefix = "K" + std::to_string(round++) + "-";
    const std::vector<Part> parts = locals(2, prefix.c_str());
    if (!c.refused) kq_fail_next("C_drm_flfilen", 0);
    kq_trace_clear();
    EXPECT_EQ(step(0, 1, c.id), c.refused ? 2005 : 0);
    kq_fail_clear();
    if (c.refused) {
      EXPECT_LT(kq_trace_find("C_par_", 0), 0) << "no catalogue call";
      EXPECT_LT(kq_trace_find("C_drm_flfilen(", 0), 0) << "nothing filed";
    }
    int32_t tagged = -1;
    const auto after = committed(&tagged);
    EXPECT_EQ(tagged, 0);
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
    if (c.refused) {
      EXPECT_EQ(after, before);
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
    } else {
      for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(after.at(id((prefix + std::to_string(i)).c_str(), "A")), std::string(c.id) + ";");
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
    }
    for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
  }
  // The single steps where the id becomes the drawing's.
  char pair[41] = {};
  std::memcpy(pair, kDwg, std::strlen(kDwg));
  std::memcpy(pair + 20, "\x88\x9f", 2);
  EXPECT_EQ(step(51, 1, pair), 2005);
  EXPECT_EQ(step(41, 1, pair + 20), 2005);
}

// The add pass's catalogue calls are one transaction of the store: a pass whose
// transaction cannot be committed keeps nothing of it (the filing cancels: the parts
// local again), and a process killed in the middle of the pass (after its first batch
// was sent) leaves the catalogue as it was, with nothing for the journal to resolve.
TEST_F(RegistrationInStore, TheAddPassIsOneTransaction) {
  seed("OTHERDWG", "Q1", "");
  const auto before = committed();
  const std::vector<Part> parts = locals(12);
  kq_fail_next("kq_par_pass_end", 0);
  EXPECT_EQ(step(21), 5003);
  int32_t tagged = -1;
  EXPECT_EQ(committed(&tagged), before);
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(kq_par_journal_count(), 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IDM_idm_system_kqsocket(2);
    IDM_idm_system_kqsocket(1);
    kq_crash_at("C_par_gaddinf", 2);  // the second batch of ten
    step(21);
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(kq_par_journal_count(), 0) << "nothing of the pass was committed";
  kq_par_journal_reset();
  EXPECT_EQ(committed(&tagged), before);
  EXPECT_EQ(tagged, 0);
}

// Registering again a drawing whose global parts the library holds: when the replace
// stage cannot park or rewrite an entry, the registration is cancelled instead of
// reaching the commit that deletes the drawing's committed entries.
TEST_F(Registration, AFailedReplaceStageCallCancelsAndKeepsTheCommittedEntries) {
  locals(2);
  ASSERT_EQ(step(21), 0);
  commit();
  const auto before = committed();
  ASSERT_EQ(before.size(), 2u);
  for (const int32_t n : {2, 3}) {  // the park (op 2), then the rewrite (op 3)
    kq_fail_nth("C_par_gaddinf", n, 60);
    EXPECT_EQ(step(21), 5003) << n;
    kq_fail_clear();
    int32_t tagged = -1;
    EXPECT_EQ(committed(&tagged), before) << n;
    EXPECT_EQ(tagged, 0);
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
  }
  ASSERT_EQ(step(21), 0) << "without a failure the re-registration goes through";
  commit();
  EXPECT_EQ(committed(), before);
}

// The whole filing in one call: the checks, the pass of the registration mode, the
// library drawing filed by its name, then the commit; a filing that fails cancels
// everything (in mode 2 too: its backup puts the parts back to local); a clash changes
// nothing.
TEST_F(Registration, TheWholeFilingInOneCall) {
  struct Case {
    const char* what;
    int32_t mode;
    bool filed, clash;
    int32_t result, raw;
  } cases[] = {{"filed", 1, true, false, 0, 0},
               {"filing refused", 1, false, false, 2060, 300},
               {"filing refused, replace pass", 2, false, false, 2060, 300},
               {"two parts with one id", 1, true, true, 2032, 0}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seed("OTHERDWG", "Q1", "");
    const auto before = committed();
    const std::string prefix = "S" + std::to_string(round++) + "-";
    std::vector<Part> parts = locals(3, prefix.c_str());
    if (c.clash) set_id(parts[2], (prefix + "1").c_str(), "A");
    if (c.filed) kq_fail_next("C_drm_flfilen", 0);
    kq_trace_clear();
    EXPECT_EQ(step(0, c.mode), c.result);
    EXPECT_EQ(raw_, c.raw);
    EXPECT_EQ(C_mltmi_mifind(7001), 0);
    int32_t tagged = -1;
    const auto after = committed(&tagged);
    EXPECT_EQ(tagged, 0);
    if (c.result == 0) {
      EXPECT_EQ(count_, 3);
      EXPECT_GE(kq_trace_find("C_drm_flfilen(", 0), 0);
      auto want = before;
      for (int i = 1; i <= 3; ++i) want[id((prefix + std::to_string(i)).c_str(), "A")] = "LIBDWG01;";
      EXPECT_EQ(after, want);
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
    } else {
      EXPECT_EQ(after, before);
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10) << "local as before";
    }
    kq_fail_clear();
    for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
  }
}

TEST_F(Registration, RefusalsChangeNothing) {
  seed("OTHERDWG", "Q1", "");
  const auto before = committed();
  const std::vector<Part> parts = locals(2);
  const int32_t list_only = 0;
  kq_drm_logon(&list_only, 1);
  EXPECT_EQ(step(21), 2038);
  std::vector<int32_t> all;
  for (int32_t p = 0; p <= 14; ++p) all.push_back(p);
  kq_drm_logon(all.data(), static_cast<int32_t>(all.size()));
  kq_fail_next("C_par_gaddinf", 60);
  EXPECT_EQ(step(21), 5003) << "a failed add is cancelled";
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
  kq_drm_set_volume(1, 4, 0);
  EXPECT_EQ(step(21), 2001);
  EXPECT_EQ(step(41), 2001);
  kq_drm_set_volume(1, 2, 0);
  EXPECT_EQ(step(7), 0) << "a step off the table does nothing";
  EXPECT_EQ(committed(), before);
}

// The replace stage of a local part re-registered in mode 2 writes, beside the parked
// copies (0xF7) of the committed entries of its part number, a rewrite (op 3) only of an
// entry with its exact id that another drawing holds (0xFE, under this filing's drawing
// id) and only while no entry of this drawing has been met: an entry of this drawing is
// parked and replaced by the part's own record (0xE1), never written again as 0xFF.
// The catalogue's entries of the number after the replace pass, by tag and drawing id.
TEST_F(Registration, TheReplaceStageOfALocalPartRewritesOnlyWhatItStandsFor) {
  struct Case {
    const char* what;
    // The committed entries of number P1 (drawing, sub number) in catalogue order; the
    // catalogue holds an id once, so one drawing at most holds P1.A.
    std::vector<std::pair<const char*, const char*>> held;
    std::multiset<std::string> want;  // tag:drawing id of the tagged entries of P1
  } cases[] = {
      {"this drawing's own entry", {{kDwg, "A"}}, {"F7:LIBDWG01", "E1:LIBDWG01"}},
      {"another drawing's entry", {{"OTHERDWG", "A"}}, {"F7:OTHERDWG", "FE:LIBDWG01", "E1:LIBDWG01"}},
      {"another drawing's, then this drawing's under another sub number",
       {{"OTHERDWG", "A"}, {kDwg, "B"}},
       {"F7:OTHERDWG", "FE:LIBDWG01", "F7:LIBDWG01", "E1:LIBDWG01"}},
      {"this drawing's under another sub number, then another drawing's",
       {{kDwg, "B"}, {"OTHERDWG", "A"}},
       {"F7:LIBDWG01", "F7:OTHERDWG", "E1:LIBDWG01"}},
      // Another drawing's entry of another sub number is another part: a park would
      // delete it at the commit, so it is left alone.
      {"the number under another sub number too",
       {{kDwg, "B"}, {"OTHERDWG", "C"}, {kDwg, "A"}},
       {"F7:LIBDWG01", "F7:LIBDWG01", "E1:LIBDWG01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kq_parts2_libraries_reset();
    kq_parts_catalogue_passes_reset();
    ASSERT_EQ(kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib_)), 1);
    for (const auto& [dwg, sub] : c.held) seed(dwg, "P1", sub);
    const std::vector<Part> parts = locals(1);
    ASSERT_EQ(step(21, 2), 5001);
    ASSERT_EQ(step(22, 2), 0);
    std::multiset<std::string> got;
    const char key[21] = "P1              ****";
    for (int32_t from = 1;; from += 10) {
      std::vector<unsigned char> page(KQ_PAR_CATALOGUE * 10);
      int32_t n = 0;
      ASSERT_EQ(C_par_gfndpid("", "LIBA", "", "", "", from, from + 9, '*', key, &n, page.data()), 0);
      for (int32_t i = 0; i < n; ++i) {
        const unsigned char* r = page.data() + KQ_PAR_CATALOGUE * i;
        if (r[12] < 0xE0) continue;
        char tag[4];
        std::snprintf(tag, sizeof tag, "%02X", r[12]);
        got.insert(std::string(tag) + ":" +
                   std::string(reinterpret_cast<const char*>(r) + 32, strnlen(reinterpret_cast<const char*>(r) + 32, 20)));
      }
      if (n < 10) break;
    }
    EXPECT_EQ(got, c.want);
    ASSERT_EQ(step(92, 2), 0);
    for (const Part& p : parts) kq::parts::cmd::erase_part(p.e.ep());
  }
}

// The element delete before filing: the model check, the pack the filing may ask for,
// the compatibility delete when something may need it; a failure is 600 and the
// cancel then gives back the catalogue and the model.
TEST_F(Registration, TheElementDeleteBeforeFiling) {
  struct Case {
    const char* what;
    int32_t pack, always_delete;
    const char* fail;
    int32_t want;
  } cases[] = {
      {"nothing needed", 0, 0, nullptr, 0},
      {"packed first", 1, 0, nullptr, 0},
      {"model check fails", 0, 0, "C_mgqry_mdlchk", 600},
      {"compatibility delete runs", 0, 1, nullptr, 0},
      {"compatibility delete fails", 0, 1, "C_cmpat_drmfldl", 600},
  };
  seed("OTHERDWG", "Q1", "");
  const auto before = committed();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Part> parts = locals(2, ("E" + std::to_string(n++)).c_str());
    ASSERT_EQ(step(21), 0);
    KQPF2.w[26] = c.pack;
    KQPF3.w[71] = c.always_delete;
    if (c.fail != nullptr && std::strcmp(c.fail, "C_mgqry_mdlchk") == 0) kq_inject_fail(c.fail, 0);
    else if (c.fail != nullptr) kq_fail_next(c.fail, 7);
    EXPECT_EQ(step(23), c.want);
    kq_inject_clear();
    kq_fail_clear();
    KQPF2.w[26] = KQPF3.w[71] = 0;
    for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11) << "made global by the add pass";
    EXPECT_EQ(step(24), 0);
    EXPECT_EQ(step(92), 0);
    for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10) << "local again after the cancel";
    int32_t tagged = -1;
    EXPECT_EQ(committed(&tagged), before);
    EXPECT_EQ(tagged, 0);
    for (const Part& p : parts) C_mgers_erasee(p.e.ep(), &tagged);
  }
}

// ---- the registration command: the user's answers between the filing steps ----

using namespace kq::parts::cmd;

std::string g_filed;
int32_t g_file_result = 0;
int32_t g_list_result = 0;
int32_t g_files = 0;

class RegistrationCommand : public Registration {
 protected:
  void SetUp() override {
    Registration::SetUp();
    kq_dialogue_reset();
    g_filed.clear();
    g_file_result = g_list_result = g_files = 0;
    RegistrationHooks h;
    h.libraries = [] { return g_list_result; };
    h.file = [](int32_t, const char*, const char*, const char* id20, PartsDwgCallback, int32_t* raw) {
      ++g_files;
      g_filed.assign(id20, strnlen(id20, 20));
      *raw = 0;
      return g_file_result;
    };
    kq_parts_regparts_hooks(&h);
    std::memcpy(PARTSLIB.b + kq::parts::kPartsLibRecord1, &lib_, sizeof lib_);
    const int32_t volume = 1;
    std::memcpy(PARTSLIB.b + kq::parts::kPartsLibVolume, &volume, 4);
    char id[20] = {};
    std::memcpy(id, kDwg, std::strlen(kDwg));
    C_parts_paglval(21, 4, id);
    const unsigned char v = 3;
    C_parts_paglval(21, 1, const_cast<unsigned char*>(&v));
    C_parts_paglval(21, 2, const_cast<char*>("SG  "));
    C_parts_paglval(21, 3, const_cast<char*>("SU    "));
  }
  void TearDown() override {
    kq_parts_regparts_hooks(nullptr);
    kq_attn_clear();
    Registration::TearDown();
  }
  static void push(int32_t kind, const char* text = "", int32_t number = 0) {
    kq_attention a{};
    a.kind = kind;
    a.number = number;
    std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
  }
  // The key-in as the menu's wait delivers it.
  static void keyed(const char* text) {
    push(KQ_ATTN_KEYIN, text);
    int32_t rec[8] = {};
    DLM_attn_attn(0x4, rec);
  }
  static void expect_source_values_back() {
    unsigned char v = 0;
    char g[4], u[6];
    C_parts_paglval(31, 1, &v);
    C_parts_paglval(31, 2, g);
    C_parts_paglval(31, 3, u);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(std::string(g, 4), "SG  ");
    EXPECT_EQ(std::string(u, 6), "SU    ");
  }
};

constexpr uint32_t kDone = 0x11C00000u | 342, kFailed = 0x11C00000u | 91;

TEST_F(RegistrationCommand, OutcomesOfTheFilingAndTheLibraryList) {
  // Each case registers three new local parts of the drawing; the catalogue before
  // holds another drawing's entry and this drawing's entry of an earlier filing.
  struct Case {
    const char* what;
    int32_t list, file;
    bool yes;  // YES at the drawing-id prompt (else the end key)
    int32_t result;
    uint32_t kept;
    bool committed;
  } cases[] = {
      {"filed", 0, 0, true, 0, kDone, true},
      {"filing failed", 0, 2100, true, 2100, kFailed, false},
      {"end key at the drawing id", 0, 0, false, 6, kFailed, false},
      {"no library chosen", 3001, 0, true, 0, 0, false},
      {"library list failed", 2100, 0, true, 2100, 0, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seed("OTHERDWG", "Q1", "");
    seed(kDwg, ("OLD" + std::to_string(round)).c_str(), "");
    const auto before = committed();
    const std::vector<Part> parts = locals(3, ("R" + std::to_string(round++)).c_str());
    g_list_result = c.list;
    g_file_result = c.file;
    push(c.yes ? KQ_ATTN_YES : KQ_ATTN_FKEY);
    uint32_t message = 0;
    EXPECT_EQ(C_parts_regparts(0, &message), c.result);
    EXPECT_EQ(message, c.kept);
    int32_t tagged = -1;
    const auto after = committed(&tagged);
    EXPECT_EQ(tagged, 0);
    if (c.committed) {
      EXPECT_EQ(g_filed, kDwg);
      std::map<std::string, std::string> want{{id("Q1", ""), "OTHERDWG;"}};
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
      for (int i = 1; i <= 3; ++i)
        want[id(("R" + std::to_string(round - 1) + std::to_string(i)).c_str(), "A")] = "LIBDWG01;";
      EXPECT_EQ(after, want);
    } else {
      EXPECT_EQ(after, before);
      for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
    }
    EXPECT_EQ(C_mltmi_mifind(7001), 0) << "the backup model is closed";
    expect_source_values_back();
    // the next case starts from a fresh drawing and library
    TearDown();
    SetUp();
  }
}

// An id another drawing holds: the answer chooses the replace mode (field 4) and YES
// runs the replace pass; the end key cancels. A drawing id keyed in anew files the
// entries under the new id, the old drawing's entries stay.
TEST_F(RegistrationCommand, AnIdAlreadyThereAndANewDrawingId) {
  seed("OTHERDWG", "P2", "B");
  auto before = committed();
  std::vector<Part> parts = locals(3);
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_regparts(0, &message), 6);
  EXPECT_EQ(message, kFailed);
  EXPECT_EQ(committed(), before);
  EXPECT_EQ(g_files, 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
  expect_source_values_back();

  kq_attention m{};
  m.kind = KQ_ATTN_MENU;
  m.object = 4;
  m.number = 2;
  kq_attn_push(&m);
  push(KQ_ATTN_YES);             // replace
  push(KQ_ATTN_KEYIN, "libdwg02");  // the drawing id, upper-cased
  EXPECT_EQ(C_parts_regparts(0, &message), 0);
  EXPECT_EQ(message, kDone);
  EXPECT_EQ(g_filed.substr(0, 8), "LIBDWG02");
  int32_t tagged = -1;
  const auto got = committed(&tagged);
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(got.at(id("P2", "B")), "OTHERDWG;") << "another drawing's entry is never changed";
  for (const char* n : {"P1", "P2", "P3"}) EXPECT_EQ(got.at(id(n, "A")).substr(0, 8), "LIBDWG02") << n;
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
  expect_source_values_back();
}

// The drawing id as the key-in leaves it, seeded or keyed, must be one the entries can
// be committed under: a first byte that is a Shift-JIS lead byte is refused with the
// drawing-id error (2005, message 25/430) before the drawing is filed, and the
// registration is cancelled; a keyed id that is refused can be keyed again.
TEST_F(RegistrationCommand, ADrawingIdStartingWithALeadByteIsRefusedAtTheKeyIn) {
  const std::vector<Part> parts = locals(2);
  char seeded[20] = {};
  std::memcpy(seeded, "\x88\x9f" "DWG", 5);
  C_parts_paglval(21, 4, seeded);
  push(KQ_ATTN_YES);
  uint32_t message = 0;
  kq_trace_clear();
  EXPECT_EQ(C_parts_regparts(0, &message), 2005);
  EXPECT_GE(kq_trace_find("430", 0), 0);
  EXPECT_EQ(message, kFailed);
  EXPECT_EQ(g_files, 0) << "nothing filed";
  int32_t tagged = -1;
  EXPECT_TRUE(committed(&tagged).empty());
  EXPECT_EQ(tagged, 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);

  push(KQ_ATTN_KEYIN, "\xe0\x40" "DWG");
  push(KQ_ATTN_KEYIN, "libdwg03");
  EXPECT_EQ(C_parts_regparts(0, &message), 0);
  EXPECT_EQ(message, kDone);
  EXPECT_EQ(g_filed.substr(0, 8), "LIBDWG03");
  EXPECT_EQ(g_files, 1);
  for (const char* n : {"P1", "P2"}) EXPECT_EQ(committed().at(id(n, "A")).substr(0, 8), "LIBDWG03") << n;
}

// A commit rename that fails is a failed registration, not a success: the status and
// 7/91, never 7/342.
TEST_F(RegistrationCommand, AFailedCommitStepIsNotReportedAsDone) {
  locals(2);
  push(KQ_ATTN_YES);
  kq_fail_next("C_par_grepdwg", 60);
  uint32_t message = 0;
  EXPECT_NE(C_parts_regparts(0, &message), 0);
  EXPECT_EQ(message, kFailed);
  EXPECT_EQ(g_files, 1);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
}

// A library drawing another live process is registering: the catalogue refuses the
// first write (KQ_PAR_BUSY), the add pass cancels, and the command shows the failed
// pass's message; nothing is written, nothing filed, the parts stay local.
TEST_F(RegistrationCommand, ALibraryDrawingAnotherProcessRegistersIsRefused) {
  const std::vector<Part> parts = locals(2);
  kq_fail_next("C_par_gaddinf", KQ_PAR_BUSY);
  push(KQ_ATTN_YES);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_regparts(0, &message), 5003);
  EXPECT_EQ(message, 0x11C00000u | 90);
  int32_t tagged = -1;
  EXPECT_TRUE(committed(&tagged).empty());
  EXPECT_EQ(tagged, 0);
  EXPECT_EQ(g_files, 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 10);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  expect_source_values_back();
  kq_attn_clear();
}

// The chosen parts: a selection without local parts asks once; the end key ends the
// registration before anything is written.
TEST_F(RegistrationCommand, AnEmptySelectionAsksFirst) {
  locals(2);
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_regparts(1, &message), 6);
  EXPECT_TRUE(committed().empty());
  EXPECT_EQ(g_files, 0);
  expect_source_values_back();
}

// ---- the export menu ----

TEST_F(RegistrationCommand, TheExportMenuRefusesWithoutTheGlobalLibraryOrParts) {
  uint32_t message = 0;
  PARTSSYS.w[0] = 0;
  locals(1);
  EXPECT_EQ(C_parts_mnexport(&message), 10);
  EXPECT_EQ(message, 0x11C00000u | 100);
  TearDown();
  SetUp();
  PARTSSYS.w[0] = 0x40;
  message = 0;
  EXPECT_EQ(C_parts_mnexport(&message), 28);
  EXPECT_EQ(message, 0x11C00000u | 26);
}

// All parts: YES registers every local part of the drawing; the end key leaves.
TEST_F(RegistrationCommand, TheExportMenuRegistersAllParts) {
  PARTSSYS.w[0] = 0x40;
  const std::vector<Part> parts = locals(2);
  push(KQ_ATTN_YES);  // register
  push(KQ_ATTN_YES);  // the drawing id as it stands
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_mnexport(&message), 6);
  EXPECT_EQ(g_filed, kDwg);
  const auto got = committed();
  EXPECT_EQ(got.size(), 2u);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_getsgt(p.e.ep()), 11);
}

// A chosen part enters with its nested parts; chosen again it leaves, its nested parts
// stay; a part holding one with a blank id cannot be chosen (7/32) and stays out.
TEST_F(RegistrationCommand, ChoosingPartsForTheExport) {
  PARTSSYS.w[0] = 0x40;
  PARTSCOM.b[kq::parts::kPartsComSeparator] = '.';
  C_mgoper_activv(v_.ep());
  const Part outer = part(10, v_, 1);
  const Part inner = part(10, outer.h, 2);
  set_id(outer, "E1", "A");
  set_id(inner, "E2", "A");
  const Part holder = part(10, v_, 3);
  const Part blank = part(10, holder.h, 4);
  set_id(holder, "E3", "A");
  (void)blank;  // its id stays blank
  C_group_sbclrtmp();
  uint32_t message = 0;
  int32_t takeover = 1;
  keyed("E1.A");
  ASSERT_EQ(C_parts_mnexport_atnsel_atnkey(KQ_ATTN_KEYIN, &message, &takeover), 0);
  EXPECT_EQ(C_group_sbinqtmp(outer.e.ep()), 1);
  EXPECT_EQ(C_group_sbinqtmp(inner.e.ep()), 1);
  EXPECT_EQ(takeover, 0);
  keyed("E1.A");
  ASSERT_EQ(C_parts_mnexport_atnsel_atnkey(KQ_ATTN_KEYIN, &message, &takeover), 0);
  EXPECT_EQ(C_group_sbinqtmp(outer.e.ep()), 0);
  EXPECT_EQ(C_group_sbinqtmp(inner.e.ep()), 1) << "the nested part stays chosen";
  keyed("E3.A");
  EXPECT_EQ(C_parts_mnexport_atnsel_atnkey(KQ_ATTN_KEYIN, &message, &takeover), 0);
  EXPECT_EQ(message, 0x11C00000u | 32);
  EXPECT_EQ(C_group_sbinqtmp(holder.e.ep()), 0);
  keyed("NONE.A");
  EXPECT_EQ(C_parts_mnexport_atnsel_atnkey(KQ_ATTN_KEYIN, &message, &takeover), 14);
  EXPECT_EQ(message, 0x11C00000u | 26);
  C_parts_clrtmppa();
}

// The overwrite question of the filing, asked of the file utilities about the library
// drawing being filed: one to be brought in first (flag 0x02) is filed over (2) when
// it is brought in, else kept (1); any other after the notice (7/3101 for 0x08, 7/3102
// for 0x10) as the duplicate-save check answers. Other questions 0. The filer below
// asks the question as the filing does when the library drawing exists.
int32_t g_question_flags = 0, g_answer = -1;

TEST_F(RegistrationCommand, TheOverwriteQuestionAsksTheFileUtilities) {
  RegistrationHooks h;
  h.libraries = [] { return 0; };
  h.file = [](int32_t, const char*, const char*, const char*, PartsDwgCallback cb, int32_t* raw) {
    g_answer = cb(0, 0, 1, -1, 1, 1, g_question_flags);
    *raw = g_answer == 2 ? 0 : 31;
    return g_answer == 2 ? 0 : 2060;
  };
  kq_parts_regparts_hooks(&h);
  struct Case {
    int32_t flags, brought_in, dupsave;  // queued answers, -1 none
    int32_t answer;
    const char* dialog;  // shown, or nullptr
    bool committed;
  } cases[] = {
      {0x02, 0, -1, 2, nullptr, true},     {0x02, 3001, -1, 1, nullptr, false},
      {0x08, -1, 0, 2, "7/3101", true},    {0x10, -1, 1, 1, "7/3102", false},
      {0x18, -1, -1, 2, "7/3101", true},  // the standing answer: filed over
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    kq_flut_call_cb_reset();
    if (c.brought_in >= 0) kq_flut_queue_call_cb(c.brought_in);
    if (c.dupsave >= 0) kq_flut_queue_dupsave(c.dupsave);
    g_question_flags = c.flags;
    const std::vector<Part> parts = locals(1, ("W" + std::to_string(round++)).c_str());
    push(KQ_ATTN_YES);
    kq_trace_clear();
    uint32_t message = 0;
    C_parts_regparts(0, &message);
    EXPECT_EQ(g_answer, c.answer);
    // Asked about the library's drawing: its volume, owner and id.
    const char* asked = (c.flags & 0x02) != 0 ? "C_flut_call_cb(2, 1, \"G1" : "C_flut_dupsave(0, 1, \"G1";
    const int32_t at = kq_trace_find(asked, 0);
    ASSERT_GE(at, 0);
    EXPECT_NE(std::string(kq_trace_line(at)).find("\"LIBDWG01\""), std::string::npos) << kq_trace_line(at);
    EXPECT_EQ(kq_trace_find("C_flut_dupsave(", 0) >= 0, (c.flags & 0x02) == 0);
    EXPECT_EQ(kq_trace_find("dialog 7/310", 0) >= 0, c.dialog != nullptr);
    if (c.dialog != nullptr) {
      EXPECT_GE(kq_trace_find((std::string("dialog ") + c.dialog).c_str(), 0), 0);
    }
    EXPECT_EQ(message, c.committed ? kDone : kFailed);
    EXPECT_EQ(C_mgqry_getsgt(parts[0].e.ep()), c.committed ? 11 : 10);
    kq_fail_clear();
  }
  kq_flut_call_cb_reset();
  EXPECT_EQ(C_parts_regparts_callback(1, 0, 1, 0, 0, 0, 0x08), 0);
}

// Selected parts with part elements waiting in the temporary group list: the first YES
// only takes them over (the list is emptied), the second registers just those parts.
TEST_F(RegistrationCommand, TheExportMenuTakesOverTheTemporaryGroupListFirst) {
  PARTSSYS.w[0] = 0x40;
  const std::vector<Part> parts = locals(3);
  ASSERT_EQ(C_group_addtmp(parts[0].e.ep()), 0);
  ASSERT_EQ(C_group_addtmp(parts[1].e.ep()), 0);
  DLM_menu_setid(14);
  kq_menu_light(2, 2);
  push(KQ_ATTN_YES);  // take over
  push(KQ_ATTN_YES);  // register the selection
  push(KQ_ATTN_YES);  // the drawing id as it stands
  push(KQ_ATTN_FKEY);
  uint32_t message = 0;
  EXPECT_EQ(C_parts_mnexport(&message), 6);
  int32_t state = -1;
  C_group_chktmp(&state);
  EXPECT_EQ(state, 0) << "the temporary group list is emptied by the take-over";
  std::map<std::string, std::string> want{{id("P1", "A"), "LIBDWG01;"}, {id("P2", "A"), "LIBDWG01;"}};
  EXPECT_EQ(committed(), want);
  EXPECT_EQ(C_mgqry_getsgt(parts[0].e.ep()), 11);
  EXPECT_EQ(C_mgqry_getsgt(parts[1].e.ep()), 11);
  EXPECT_EQ(C_mgqry_getsgt(parts[2].e.ep()), 10) << "a part not chosen stays local";
}

}  // namespace
}  // namespace kqtest
