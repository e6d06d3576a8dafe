// The parts catalogue's writers on the drawing manager's store and in memory: adds with
// the per-record "already there" answer, renames and deletions by tag and stamp, the
// committed form, the search by part id, and that a refused call writes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "tests/platform_dm/dm_fixture.h"

namespace {

using Rec = std::array<unsigned char, KQ_PAR_CATALOGUE>;
using Key = std::array<unsigned char, 40>;

const char kStamp[] = "hostA         00001";  // 19 bytes

Key key(unsigned char tag, const char* id, const char* stamp = kStamp) {
  Key k{};
  if (tag != 0) {
    k[0] = tag;
    std::memcpy(k.data() + 1, stamp, 19);
    if (id != nullptr) std::memcpy(k.data() + 20, id, std::min<std::size_t>(std::strlen(id), 20));
  } else {
    std::memcpy(k.data(), id, std::min<std::size_t>(std::strlen(id), 20));
  }
  return k;
}

Rec record(int32_t kind, const Key& k, const char* num, const char* sub, const char* desc = "") {
  Rec r;
  r.fill(' ');
  const int32_t words[3] = {kind, 2, 1};
  for (int i = 0; i < 3; ++i) {
    const uint32_t u = static_cast<uint32_t>(words[i]);
    for (int b = 0; b < 4; ++b) r[4 * i + b] = static_cast<unsigned char>(u >> (24 - 8 * b));
  }
  std::memcpy(r.data() + 12, k.data(), 40);
  std::memcpy(r.data() + 52, num, std::strlen(num));
  std::memcpy(r.data() + 68, sub, std::strlen(sub));
  std::memcpy(r.data() + 72, desc, std::strlen(desc));
  return r;
}

std::string text(const Rec& r, std::size_t at, std::size_t n) { return std::string(reinterpret_cast<const char*>(r.data()) + at, n); }

// Every entry of library LIBA in catalogue order, paging by ten as the readers do.
std::vector<Rec> entries() {
  std::vector<Rec> all;
  const char blanks[21] = "                    ";
  for (int32_t from = 1;; from += KQ_PAR_BATCH) {
    std::vector<unsigned char> page(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
    int32_t n = 0;
    EXPECT_EQ(C_par_gfndpid("", "LIBA", "", "LG", "LU", from, from + 9, ' ', blanks, &n, page.data()), 0);
    for (int32_t i = 0; i < n; ++i) {
      Rec r;
      std::memcpy(r.data(), page.data() + KQ_PAR_CATALOGUE * i, KQ_PAR_CATALOGUE);
      all.push_back(r);
    }
    if (n < KQ_PAR_BATCH) return all;
  }
}

int32_t add(int32_t op, const std::vector<Rec>& recs, std::vector<int32_t>* status) {
  std::vector<unsigned char> buf;
  for (const Rec& r : recs) buf.insert(buf.end(), r.begin(), r.end());
  status->assign(recs.size(), -1);
  return C_par_gaddinf("", "LIBA", "", "LG", "LU", op, static_cast<int32_t>(recs.size()), buf.data(), status->data());
}
int32_t ren(const Key& from, const Key& to, int32_t* count) {
  return C_par_grepdwg("", "LIBA", "", "LG", "LU", from.data(), to.data(), count);
}
int32_t del(const Key& k, int32_t* count) { return C_par_gdeldwg("", "LIBA", "", "LG", "LU", k.data(), count); }

// The catalogue through one registration: the seeded committed entries of two
// drawings, then the calls a filing makes.
void run_registration(bool commit) {
  const Rec other = record(11, key(0, "OTHERDWG"), "P9", "A", "kept");
  const Rec old_own = record(11, key(0, "LIBDWG01"), "P2", "", "old");
  std::vector<int32_t> st;
  ASSERT_EQ(add(2, {other, old_own}, &st), 0);
  const std::vector<Rec> before = entries();
  ASSERT_EQ(before.size(), 2u);

  // Two new parts, one whose id another drawing holds committed (5001, not added).
  ASSERT_EQ(add(1, {record(11, key(0xE0, "LIBDWG01"), "P1", "A"), record(11, key(0xE0, "LIBDWG01"), "P9", "A"),
                    record(21, key(0xE0, "LIBDWG01"), "P3", "")},
                &st),
            0);
  EXPECT_EQ(st, (std::vector<int32_t>{0, KQ_PAR_PRESENT, 0}));
  // The replace stage parks the other drawing's entry (the park moves it into the tmp
  // family, in its place) and writes its own.
  Rec park = other;
  const Key parked = key(0xF7, "OTHERDWG");
  std::memcpy(park.data() + 12, parked.data(), 40);
  ASSERT_EQ(add(2, {park}, &st), 0);
  ASSERT_EQ(add(3, {record(11, key(0xE1, "LIBDWG01"), "P9", "A", "new")}, &st), 0);
  EXPECT_EQ(st, std::vector<int32_t>{0});
  EXPECT_EQ(entries().size(), 5u);
  EXPECT_EQ(entries()[0], park) << "the parked entry keeps its place";

  int32_t count = -1;
  // Set aside every pending family (the commit's and the cancel's first act).
  int32_t moved = 0;
  for (const unsigned char tag : {0xEF, 0xEE, 0xE1, 0xE0, 0xE7}) {
    ASSERT_EQ(ren(key(tag, "LIBDWG01"), key(static_cast<unsigned char>(tag + 0x10), "LIBDWG01"), &count), 0);
    moved += count;
  }
  EXPECT_EQ(moved, 3) << "the two new entries and the re-registration";
  if (commit) {
    ASSERT_EQ(del(key(0, "LIBDWG01"), &count), 0);
    EXPECT_EQ(count, 1) << "the drawing's old committed entry";
    ASSERT_EQ(ren(key(0xF1, "LIBDWG01"), Key{}, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(ren(key(0xF0, "LIBDWG01"), Key{}, &count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(del(key(0xF7, nullptr), &count), 0);
    EXPECT_EQ(count, 1);
    std::map<std::string, std::string> got;  // number and sub -> key
    for (const Rec& r : entries()) got[text(r, 52, 20)] += text(r, 12, 40);
    const std::string own = std::string("LIBDWG01") + std::string(32, '\0');
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"P1              A   ", own},
                                                        {"P3                  ", own},
                                                        {"P9              A   ", own}}))
        << "the replaced id once, under the drawing that registered it";
  } else {
    ASSERT_EQ(ren(key(0xF7, "OTHERDWG"), Key{}, &count), 0);
    EXPECT_EQ(count, 1);
    // Restoring the park gives the other drawing's entry back once, not twice.
    for (const unsigned char tag : {0xFF, 0xFE, 0xF1, 0xF0}) ASSERT_EQ(del(key(tag, nullptr), &count), 0);
    EXPECT_EQ(entries(), before) << "a cancel leaves the catalogue byte for byte as it was";
  }
}

class CatalogueStore : public kqtest::StoreTest {
 public:
  void SetUp() override {
    build(kqtest::standard_description() + "library LIBA LG LU Library\\ A\n");
    const int32_t rights[] = {0, KQ_PAR_WRITE};
    kq_drm_logon(rights, 2);
  }
  void TearDown() override {
    kq_drm_logon(nullptr, 0);
    kq_fail_clear();
    StoreTest::TearDown();
  }
};

TEST_F(CatalogueStore, CommitLeavesOthersAndThisFilingsEntries) { run_registration(true); }
TEST_F(CatalogueStore, CancelLeavesTheCatalogueAsItWas) { run_registration(false); }

// A registering process killed at a catalogue call: the next process's first catalogue
// call finds the catalogue as before (the drawing not filed) or as the commit leaves it
// (filed), nothing tagged and no pending registration left.
TEST_F(CatalogueStore, AProcessKilledInARegistrationIsRecoveredByTheNext) {
  const Rec other = record(11, key(0, "OTHERDWG"), "P9", "A", "kept");
  std::vector<int32_t> st;
  ASSERT_EQ(add(2, {other, record(11, key(0, "LIBDWG01"), "P2", "", "old")}, &st), 0);
  const std::vector<Rec> before = entries();
  struct Case {
    const char* what;
    const char* function;
    int32_t call;
    bool filed;
  } cases[] = {
      {"in the add pass", "C_par_gaddinf", 2, false},
      {"while setting aside", "C_par_grepdwg", 3, false},
      {"after the filing, before the old entries go", "C_par_gdeldwg", 1, true},
      {"after the first restore", "C_par_grepdwg", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kq_crash_at(c.function, c.call);
      std::vector<int32_t> s;
      int32_t n = 0;
      add(1, {record(11, key(0xE0, "LIBDWG01"), "P1", "A"), record(21, key(0xE0, "LIBDWG01"), "P3", "")}, &s);
      Rec park = other;
      std::memcpy(park.data() + 12, key(0xF7, "OTHERDWG").data(), 40);
      add(2, {park}, &s);
      add(3, {record(11, key(0xE1, "LIBDWG01"), "P9", "A", "new")}, &s);
      for (const unsigned char tag : {0xEF, 0xEE, 0xE1, 0xE0, 0xE7})
        ren(key(tag, "LIBDWG01"), key(static_cast<unsigned char>(tag + 0x10), "LIBDWG01"), &n);
      if (c.filed) kq_par_journal_filed();
      del(key(0, "LIBDWG01"), &n);
      ren(key(0xF1, "LIBDWG01"), Key{}, &n);
      ren(key(0xF0, "LIBDWG01"), Key{}, &n);
      ::_exit(3);  // not reached: every case is killed first
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(kq_par_journal_count(), 1) << "the dead process's registration is pending";
    kq_par_journal_reset();
    const std::vector<Rec> after = entries();  // this process's first catalogue call
    EXPECT_EQ(kq_par_journal_count(), 0);
    for (const Rec& r : after) EXPECT_LT(r[12], 0xE0) << "nothing tagged";
    if (!c.filed) {
      EXPECT_EQ(after, before) << "back: the catalogue byte for byte as before";
      continue;
    }
    std::map<std::string, std::string> got;
    for (const Rec& r : after) got[text(r, 52, 20)] = text(r, 12, 20) + "|" + text(r, 72, 4);
    const std::string p1 = std::string("P1") + std::string(14, ' ') + "A   ";
    const std::string p3 = std::string("P3") + std::string(18, ' ');
    const std::string p9 = std::string("P9") + std::string(14, ' ') + "A   ";
    ASSERT_EQ(got.size(), 3u) << "the old P2 of LIBDWG01 gone";
    EXPECT_EQ(got[p1].substr(0, 8), "LIBDWG01");
    EXPECT_EQ(got[p3].substr(0, 8), "LIBDWG01");
    EXPECT_EQ(got[p9], std::string("LIBDWG01") + std::string(12, '\0') + "|new ") << "the re-registered P9";
    // Back to the seeded catalogue for the next case.
    for (const Rec& r : after) {
      int32_t n = 0;
      Key k{};
      std::memcpy(k.data(), r.data() + 12, 20);
      if (text(r, 12, 8) == "LIBDWG01") del(k, &n);
    }
    if (entries().empty()) {
      ASSERT_EQ(add(2, {other}, &st), 0);  // replaced by the registration
    }
    ASSERT_EQ(add(2, {record(11, key(0, "LIBDWG01"), "P2", "", "old")}, &st), 0);
    ASSERT_EQ(entries().size(), 2u);
  }
}

// A registering process run one step at a time by the test: it reads a step number
// from its pipe, runs that step of one registration (its stamp, its library drawing,
// one part) and answers the step's result; it ends when the pipe closes.
class Registrar {
 public:
  Registrar(const char* stamp, const char* dwg, const char* part) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      // A connection of its own to the store.
      IDM_idm_system_kqsocket(2);
      IDM_idm_system_kqsocket(1);
      int32_t step = 0;
      while (::read(down[0], &step, 4) == 4) {
        const int32_t rc = run(step, stamp, dwg, part);
        if (::write(up[1], &rc, 4) != 4) break;
      }
      ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~Registrar() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  // Runs step n in the process: its result, -1 when the process is gone.
  int32_t step(int32_t n) {
    int32_t rc = -1;
    if (::write(to_, &n, 4) != 4 || ::read(from_, &rc, 4) != 4) return -1;
    return rc;
  }
  enum { kAdd, kSetAside, kFiled, kDropOld, kCommit, kSteps };

 private:
  static int32_t run(int32_t step, const char* stamp, const char* dwg, const char* part) {
    std::vector<int32_t> st;
    int32_t n = 0;
    switch (step) {
      case kAdd: return add(1, {record(11, key(0xE0, dwg, stamp), part, "A")}, &st);
      case kSetAside: return ren(key(0xE0, dwg, stamp), key(0xF0, dwg, stamp), &n);
      case kFiled: return kq_par_journal_filed();
      case kDropOld: return del(key(0, dwg), &n);
      case kCommit: return ren(key(0xF0, dwg, stamp), Key{}, &n);
      default: return 1;
    }
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

// Two processes registering into one library at once, their steps in turn: different
// library drawings keep apart and both end committed; a registration of the library
// drawing another live process is registering is refused whole until that one ends.
TEST_F(CatalogueStore, TwoLiveRegistrationsIntoOneLibrary) {
  std::vector<int32_t> st;
  ASSERT_EQ(add(2, {record(11, key(0, "LIBDWG01"), "P0", "A", "old")}, &st), 0);
  {
    Registrar a("hostA         00011", "LIBDWG01", "P1"), b("hostA         00012", "LIBDWG02", "P2");
    for (int32_t s = Registrar::kAdd; s < Registrar::kSteps; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(a.step(s), 0);
      EXPECT_EQ(b.step(s), 0);
    }
  }
  std::map<std::string, std::string> got;
  for (const Rec& r : entries()) got[text(r, 52, 2)] += text(r, 12, 8);
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"P1", "LIBDWG01"}, {"P2", "LIBDWG02"}}));
  EXPECT_EQ(kq_par_journal_count(), 0);

  // The same library drawing: the second's first write is refused and writes nothing.
  {
    Registrar a("hostA         00013", "LIBDWG01", "P3"), c("hostA         00014", "LIBDWG01", "P4");
    ASSERT_EQ(a.step(Registrar::kAdd), 0);
    const std::vector<Rec> pending = entries();
    EXPECT_EQ(c.step(Registrar::kAdd), KQ_PAR_BUSY);
    EXPECT_EQ(entries(), pending);
    EXPECT_EQ(kq_par_journal_count(), 1);
    for (int32_t s = Registrar::kSetAside; s < Registrar::kSteps; ++s) EXPECT_EQ(a.step(s), 0);
    for (int32_t s = Registrar::kAdd; s < Registrar::kSteps; ++s) EXPECT_EQ(c.step(s), 0) << "after the first, " << s;
  }
  got.clear();
  for (const Rec& r : entries()) got[text(r, 52, 2)] += text(r, 12, 8);
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"P2", "LIBDWG02"}, {"P4", "LIBDWG01"}}))
      << "the library drawing's entries are the last registration's";
  EXPECT_EQ(kq_par_journal_count(), 0);
}

// The entries of LIBA as the store holds them, in catalogue order (seq), read by a
// connection of the test's own (to the embedded store's file db, or the server of uri):
// the order every listing must keep.
std::vector<Rec> stored_entries(const std::string& db, const std::string& uri = "") {
  std::vector<Rec> out;
  if (!uri.empty()) {
    kqdm::Db* s = nullptr;
    std::string why;
    if (kqdm::server::connect(uri, &s, &why) != 0) return out;
    {
      kqdm::Stmt q(s, "SELECT record, kind, level FROM catalogue_parts WHERE library = CAST('LIBA' AS BLOB) ORDER BY seq");
      while (q.row()) {
        Rec r{};
        const std::string bytes = q.col_blob(0);
        std::memcpy(r.data(), bytes.data(), std::min<std::size_t>(bytes.size(), KQ_PAR_CATALOGUE));
        for (const int at : {0, 8}) {
          const auto v = static_cast<uint32_t>(q.col_int(at == 0 ? 1 : 2));
          for (int b = 0; b < 4; ++b) r[at + b] = static_cast<unsigned char>(v >> (24 - 8 * b));
        }
        out.push_back(r);
      }
    }
    kqdm::close_db(s);
    return out;
  }
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(c, "SELECT record, kind, level FROM catalogue_parts WHERE library = CAST('LIBA' AS BLOB) ORDER BY seq",
                     -1, &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW) {
    Rec r{};
    std::memcpy(r.data(), sqlite3_column_blob(q, 0), std::min<int>(sqlite3_column_bytes(q, 0), KQ_PAR_CATALOGUE));
    for (const int at : {0, 8}) {
      const auto v = static_cast<uint32_t>(sqlite3_column_int64(q, at == 0 ? 1 : 2));
      for (int b = 0; b < 4; ++b) r[at + b] = static_cast<unsigned char>(v >> (24 - 8 * b));
    }
    out.push_back(r);
  }
  sqlite3_finalize(q);
  sqlite3_close(c);
  return out;
}

// One page of a listing: records from..to of those key20 matches.
std::vector<Rec> page(int32_t from, int32_t to, char wild, const char* key20, int32_t* rc) {
  std::vector<unsigned char> buf(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
  int32_t n = -1;
  *rc = C_par_gfndpid("", "LIBA", "", "LG", "LU", from, to, wild, key20, &n, buf.data());
  std::vector<Rec> out(static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(out[i].data(), buf.data() + KQ_PAR_CATALOGUE * i, KQ_PAR_CATALOGUE);
  return out;
}

// Listings page by page (and windows at random places) on random catalogues, against
// the store's rows in catalogue order read directly: every entry for a blank or empty
// key, the matching ones for a key with wildcards, the count; and after the catalogue
// changes between two pages (this process's writers, another connection), the pages
// read what the store holds then.
TEST_F(CatalogueStore, ListingsKeepTheCatalogueOrderOnRandomCatalogues) {
  std::mt19937 rng(88);
  const char blanks[21] = "                    ";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int entries = 5 + static_cast<int>(rng() % 120);
    for (int i = 0; i < entries; ++i) {
      const std::string num = "P" + std::to_string(rng() % 40);
      const std::string sub(1, static_cast<char>('A' + rng() % 3));
      std::vector<int32_t> st;
      const Key k = rng() % 4 == 0 ? key(0xE0, "LIBDWG01") : key(0, ("D" + std::to_string(rng() % 5)).c_str());
      add(2, {record(rng() % 2 ? 11 : 21, k, num.c_str(), sub.c_str())}, &st);
    }
    int32_t count = 0;
    for (int i = 0; i < 3; ++i)  // gaps in the catalogue's positions
      del(key(0, ("D" + std::to_string(rng() % 5)).c_str()), &count);
    const auto plain = [&](const char* k20, char wild) {
      std::vector<Rec> want;
      for (const Rec& r : stored_entries(db, uri)) {
        bool match = true;
        for (int i = 0; k20[0] != '\0' && i < 20; ++i) match = match && (k20[i] == wild || k20[i] == static_cast<char>(r[52 + i]));
        if (match) want.push_back(r);
      }
      return want;
    };
    struct Listing {
      const char* key20;
      char wild;
    } listings[] = {{blanks, ' '}, {"", '*'}, {"P1**************A   ", '*'}, {"****************B   ", '*'}};
    for (const Listing& l : listings) {
      SCOPED_TRACE(std::string("key '") + l.key20 + "'");
      const std::vector<Rec> want = plain(l.key20, l.wild);
      std::vector<Rec> got;
      int32_t rc = 0;
      for (int32_t from = 1;; from += KQ_PAR_BATCH) {
        const std::vector<Rec> p = page(from, from + KQ_PAR_BATCH - 1, l.wild, l.key20, &rc);
        ASSERT_EQ(rc, 0);
        got.insert(got.end(), p.begin(), p.end());
        if (p.size() < KQ_PAR_BATCH) break;
      }
      EXPECT_EQ(got, want);
      for (int w = 0; w < 8; ++w) {
        const int32_t from = 1 + static_cast<int32_t>(rng() % (want.size() + 3));
        const int32_t to = from + static_cast<int32_t>(rng() % 14);
        const std::vector<Rec> p = page(from, to, l.wild, l.key20, &rc);
        ASSERT_EQ(rc, 0);
        std::vector<Rec> expect;
        for (int32_t i = from; i <= to && i <= static_cast<int32_t>(want.size()) && expect.size() < KQ_PAR_BATCH; ++i)
          expect.push_back(want[static_cast<std::size_t>(i) - 1]);
        EXPECT_EQ(p, expect) << from << ".." << to;
      }
    }
    int32_t n = -1;
    ASSERT_EQ(C_par_gqrypcnt("", "LIBA", "", "LG", "LU", &n), 0);
    EXPECT_EQ(n, static_cast<int32_t>(stored_entries(db, uri).size()));
    // A change between two pages: a writer of this process, then another connection.
    int32_t rc = 0;
    page(1, 10, ' ', blanks, &rc);
    std::vector<int32_t> st;
    add(2, {record(11, key(0, "D9"), "Z1", "A")}, &st);
    const std::vector<Rec> added = plain(blanks, ' ');
    EXPECT_EQ(page(1, 10, ' ', blanks, &rc),
              std::vector<Rec>(added.begin(), added.begin() + std::min<std::size_t>(10, added.size())));
    EXPECT_EQ(page(static_cast<int32_t>(added.size()), static_cast<int32_t>(added.size()), ' ', blanks, &rc),
              std::vector<Rec>(added.end() - 1, added.end()))
        << "the entry added last";
    ASSERT_EQ(elsewhere("DELETE FROM catalogue_parts WHERE seq = (SELECT min(seq) FROM catalogue_parts)"), SQLITE_OK);
    const std::vector<Rec> now = plain(blanks, ' ');
    EXPECT_EQ(page(1, 10, ' ', blanks, &rc), std::vector<Rec>(now.begin(), now.begin() + std::min<std::size_t>(10, now.size())));
    ASSERT_EQ(C_par_gqrypcnt("", "LIBA", "", "LG", "LU", &n), 0);
    EXPECT_EQ(n, static_cast<int32_t>(now.size()));
    for (const Rec& r : now) {  // empty the catalogue for the next round
      Key k{};
      std::memcpy(k.data(), r.data() + 12, 20);
      del(k, &count);
    }
  }
}

TEST(CatalogueMemory, CommitAndCancelWithoutAStore) {
  for (const bool commit : {true, false}) {
    kq_parts2_libraries_reset();
    unsigned char lib[784];
    std::memset(lib, ' ', sizeof lib);
    std::memcpy(lib, "LIBA", 4);
    ASSERT_EQ(kq_parts2_add_library(lib), 1);
    const int32_t rights[] = {0, KQ_PAR_WRITE};
    kq_drm_logon(rights, 2);
    run_registration(commit);
    kq_drm_logon(nullptr, 0);
  }
  kq_parts2_libraries_reset();
}

TEST_F(CatalogueStore, SearchByPartIdFindsPendingEntriesToo) {
  std::vector<int32_t> st;
  ASSERT_EQ(add(1, {record(11, key(0xE0, "D1"), "P1", "A"), record(11, key(0, "D2"), "P1", "B"),
                    record(11, key(0, "D2"), "P10", "A")},
                &st),
            0);
  struct Case {
    const char* key20;
    char wild;
    int32_t found;
  } cases[] = {{"P1              ****", '*', 2}, {"P1              A   ", '*', 1}, {"P1*             A   ", '*', 2}};
  for (const Case& c : cases) {
    std::vector<unsigned char> page(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
    int32_t n = -1;
    ASSERT_EQ(C_par_gfndpid("", "LIBA", "", "LG", "LU", 1, 10, c.wild, c.key20, &n, page.data()), 0);
    EXPECT_EQ(n, c.found) << c.key20;
  }
  // The number is committed now: a second add of P1/B is refused, P1/C (same number)
  // is added (the number-only rule is the registration's, not the catalogue's).
  ASSERT_EQ(add(1, {record(11, key(0xE0, "D1"), "P1", "B"), record(11, key(0xE0, "D1"), "P1", "C")}, &st), 0);
  EXPECT_EQ(st, (std::vector<int32_t>{KQ_PAR_PRESENT, 0}));
}

TEST_F(CatalogueStore, RefusedCallsWriteNothing) {
  std::vector<int32_t> st;
  ASSERT_EQ(add(1, {record(11, key(0xE0, "D1"), "P1", "A")}, &st), 0);
  const std::vector<Rec> before = entries();
  int32_t count = -1;
  EXPECT_EQ(add(1, {record(11, key(0xE0, "D1"), "P2", ""), record(10, key(0xE0, "D1"), "P3", "")}, &st),
            KQ_PARTS2_BAD_ROW)
      << "a local kind in the batch";
  EXPECT_EQ(ren(key(0, "D1"), key(0xF0, "D1"), &count), 1) << "a committed key is never renamed";
  EXPECT_EQ(ren(key(0xE0, "D1"), key(0, "D2"), &count), 1) << "nor renamed into another drawing's committed form";
  EXPECT_EQ(del(Key{}, &count), 1);
  ASSERT_EQ(add(2, {record(11, key(0xE0, nullptr), "P6", "")}, &st), 0);
  EXPECT_EQ(ren(key(0xE0, nullptr), Key{}, &count), 0);
  EXPECT_EQ(count, 1) << "only D1's entry has a drawing id to commit under";
  ASSERT_EQ(del(key(0xE0, nullptr), &count), 0);
  EXPECT_EQ(count, 1) << "the entry without a drawing id is still tagged";
  ASSERT_EQ(del(key(0, "D1"), &count), 0);
  ASSERT_EQ(add(1, {record(11, key(0xE0, "D1"), "P1", "A")}, &st), 0);
  std::vector<unsigned char> eleven(KQ_PAR_CATALOGUE * 11, ' ');
  std::vector<int32_t> st11(11);
  EXPECT_EQ(C_par_gaddinf("", "LIBA", "", "LG", "LU", 1, 11, eleven.data(), st11.data()), 1);
  EXPECT_EQ(C_par_gaddinf("", "LIBA", "", "LG", "LU", 4, 1, eleven.data(), st11.data()), 1);
  EXPECT_EQ(C_par_gaddinf("", "NOSUCH", "", "LG", "LU", 1, 1, record(11, key(0xE0, "D1"), "P4", "").data(),
                          st11.data()),
            1);
  const int32_t list_only = 0;
  kq_drm_logon(&list_only, 1);
  EXPECT_EQ(del(key(0xE0, nullptr), &count), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(add(1, {record(11, key(0xE0, "D1"), "P5", "")}, &st), KQ_PARTS2_NO_RIGHT);
  kq_fail_next("C_par_grepdwg", 0);
  const int32_t rights[] = {0, KQ_PAR_WRITE};
  kq_drm_logon(rights, 2);
  EXPECT_EQ(ren(key(0xE0, "D1"), key(0xF0, "D1"), &count), 1);
  EXPECT_EQ(entries(), before);
  // A damaged row makes every writer fail whole.
  std::string m;
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  ASSERT_EQ(sqlite3_exec(c, "INSERT INTO catalogue_parts VALUES(CAST('LIBA' AS BLOB), 99, 11, 1, x'00')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(c);
  EXPECT_EQ(ren(key(0xE0, "D1"), key(0xF0, "D1"), &count), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(query("SELECT count(*) FROM catalogue_parts WHERE substr(record, 13, 1) = x'f0'"), "0");
}

}  // namespace
