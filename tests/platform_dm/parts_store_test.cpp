// The parts libraries, catalogue parts and table formats kept in the drawing manager's
// store: the commands that add them, the readers of the parts windows on them, the
// list right, damaged rows, and the upgrade of a version-3 store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_bom.h"
#include "platform/dm/parts_libraries.h"
#include "tests/platform_dm/dm_fixture.h"

namespace {

using kqtest::StoreTest;

// Joins four bytes, high byte first, whatever the host's own order: 00 00 00 15 gives 21. Each
// byte is widened to uint32_t before its shift, since a first byte of 0x80 or more shifted by 24
// would not fit a signed int.
int32_t word_be(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

// Every test starts from the same store: 60 libraries, 23 parts in LIB07 alone and two formats.
// The tests write these counts and positions out as numbers, so a change to the seed has to be
// followed through all of them.
class PartsStore : public StoreTest {
 public:
  void SetUp() override {
    std::string d = kqtest::standard_description();
    // The two-digit number keeps every name at five bytes. The backslash holds the blank inside
    // one word, so the description of LIB60 reads back as "Library 60".
    for (int i = 1; i <= 60; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "library LIB%02d LG LU Library\\ %d\n", i, i);
      d += line;
    }
    // Odd numbers get kind 11 and even ones 21, and the drawing id repeats the number (P7 is 11
    // with DW7), so a test can work out a whole entry from its position.
    for (int i = 1; i <= 23; ++i) d += "catalogue LIB07 P" + std::to_string(i) + (i % 2 ? " 11" : " 21") + " DW" + std::to_string(i) + "\n";
    d += "format PARTS-LIST 10000 1001 10001\nformat SECOND 1001 0\n";
    build(d);
    // The list right alone is enough for every reader used here; with no rights at all they answer
    // KQ_PARTS2_NO_RIGHT.
    const int32_t list_right = 0;
    kq_drm_logon(&list_right, 1);
  }
  void TearDown() override {
    // The rights are dropped before the base class takes the store down, so the next test does not
    // begin with this one's.
    kq_drm_logon(nullptr, 0);
    StoreTest::TearDown();
  }

  // One kqdmadmin command on the connected store: 0 or 1 with the message.
  int32_t admin(const std::string& line, std::string* message = nullptr) {
    std::string m;
    // The command goes through the client's own connection, the one behind the readers that the
    // tests call next. The result is handed back unchecked because some tests expect a refusal.
    const int32_t rc = kqdm::admin::run_command(kqdm::state().db, root.string(), kqdm::admin::split_words(line), &m);
    if (message != nullptr) *message = m;
    return rc;
  }
  // Writes to the database file over a second connection, past the checks of the commands, so it
  // can leave rows that no command would add. A failed ASSERT_EQ leaves only this helper; the
  // calling test goes on.
  void change(const std::string& sql) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(c);
  }
};

TEST_F(PartsStore, SixtyLibrariesAreReadTwentyFiveTwentyFiveAndTen) {
  int32_t n = 0;
  ASSERT_EQ(C_parts_gtlibcnt(&n), 0);
  EXPECT_EQ(n, 60);
  std::vector<unsigned char> recs(784 * 25);
  const struct {
    // Positions count from 1 and both ends are included. The last page asks for 51 to 75, but the
    // libraries stop at 60, so it gives 60 - 51 + 1 = 10 records and still answers 0.
    int32_t from, to, count;
  } pages[] = {{1, 25, 25}, {26, 50, 25}, {51, 75, 10}};
  for (const auto& p : pages) {
    int32_t count = -1;
    ASSERT_EQ(C_parts_gtlibdt(p.from, p.to, &count, recs.data()), 0) << p.from;
    ASSERT_EQ(count, p.count) << p.from;
    for (int32_t i = 0; i < count; ++i) {
      char name[9];
      std::snprintf(name, sizeof name, "LIB%02d   ", p.from + i);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs.data()) + 784 * i, 8), name);
      // Group and owner stand side by side from byte 48, blank-filled to four and six bytes.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs.data()) + 784 * i + 48, 10), "LG  LU    ");
    }
  }
  // A page that starts past the end is an error here, unlike one that only runs over it. The
  // catalogue reader differs: its 24 to 30 of 23 parts answers 0 with none found.
  int32_t count = -1;
  EXPECT_EQ(C_parts_gtlibdt(61, 70, &count, recs.data()), 1) << "past the last library";
  EXPECT_EQ(count, 0);
  unsigned char one[784];
  ASSERT_EQ(C_parts_getlibdt(60, one), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(one) + 8, 11), "Library 60 ");
  EXPECT_EQ(C_parts_getlibdt(0, one), 1);
}

TEST_F(PartsStore, TheCatalogueComesInBatchesOfTenWithKindAndLevelBigEndian) {
  int32_t n = 0;
  // The names are blank-filled to their full widths here; the calls below pass them short and
  // reach the same library.
  ASSERT_EQ(C_par_gqrypcnt("", "LIB07   ", "", "LG  ", "LU    ", &n), 0);
  EXPECT_EQ(n, 23);
  ASSERT_EQ(C_par_gqrypcnt("", "LIB08   ", "", "LG  ", "LU    ", &n), 0);
  EXPECT_EQ(n, 0) << "a library without parts";
  EXPECT_EQ(C_par_gqrypcnt("", "NOSUCH  ", "", "LG  ", "LU    ", &n), 1);
  std::vector<unsigned char> recs(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
  const struct {
    // One call gives at most KQ_PAR_BATCH entries, so 11 to 30 stops after ten, at position 20.
    // From 21 there are 23 - 21 + 1 = 3 left.
    int32_t from, to, found;
  } batches[] = {{1, 10, 10}, {11, 30, 10}, {21, 30, 3}, {24, 30, 0}};
  for (const auto& b : batches) {
    int32_t found = -1;
    // With a blank as the wildcard, a key of twenty blanks matches every entry.
    ASSERT_EQ(C_par_gfndpid("", "LIB07", "", "LG", "LU", b.from, b.to, ' ', "                    ", &found, recs.data()),
              0);
    ASSERT_EQ(found, b.found) << b.from;
    for (int32_t i = 0; i < found; ++i) {
      const unsigned char* r = recs.data() + KQ_PAR_CATALOGUE * i;
      const int32_t pos = b.from + i;
      EXPECT_EQ(word_be(r), pos % 2 ? 11 : 21) << pos;
      EXPECT_EQ(word_be(r + 8), 1) << pos;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 52, 16).substr(0, ("P" + std::to_string(pos)).size()),
                "P" + std::to_string(pos));
      // This string is built up to the first zero byte, so it also shows that the drawing id is
      // closed by a zero and not filled with blanks.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 12), "DW" + std::to_string(pos));
    }
  }
  kq_par_set_unreachable("LIB07", 1);
  EXPECT_EQ(C_par_gqrypcnt("", "LIB07", "", "", "", &n), KQ_PAR_UNREACHABLE);
  // Taken back so that the mark is not left set on LIB07 for a later test.
  kq_par_set_unreachable("LIB07", 0);
}

TEST_F(PartsStore, FormatsAreStoreRows) {
  int32_t n = 0;
  ASSERT_EQ(C_parts_gtbomcnt(&n), 0);
  EXPECT_EQ(n, 2);
  std::vector<unsigned char> f(KQ_BOM_FORMAT * 3);
  // Three formats are asked for and two exist: that is a short answer, not an error.
  int32_t loaded = -1;
  ASSERT_EQ(C_parts_gtbomdt(1, 3, &loaded, f.data()), 0);
  ASSERT_EQ(loaded, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data()) + 150, "PARTS-LIST");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data()) + KQ_BOM_FORMAT + 150, "SECOND");
  // The columns start at byte 2224, 24 bytes apart, each with its code first, so the third is at
  // 2224 + 48 = 2272. These integers are in the host's byte order, unlike the words of a catalogue
  // entry, hence the plain memcpy.
  int32_t columns = 0, code = 0;
  std::memcpy(&columns, f.data() + 2216, 4);
  std::memcpy(&code, f.data() + 2224 + 24 * 2, 4);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(code, 10001);
}

TEST_F(PartsStore, AnAccountWithoutTheListRightSeesNothing) {
  kq_drm_logon(nullptr, 0);
  // The counts start at -1 because a refused reader must still set its count to 0; one left alone
  // would pull the sum checked below under zero.
  int32_t n = -1, found = -1, loaded = -1;
  std::vector<unsigned char> buf(KQ_BOM_FORMAT, 0xEE);
  EXPECT_EQ(C_parts_gtlibcnt(&n), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(C_parts_gtlibdt(1, 3, &n, buf.data()), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(C_parts_getlibdt(1, buf.data()), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(C_par_gqrypcnt("", "LIB07", "", "", "", &n), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 1, 10, ' ', "", &found, buf.data()), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(C_parts_gtbomcnt(&n), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(C_parts_gtbomdt(1, 1, &loaded, buf.data()), KQ_PARTS2_NO_RIGHT);
  EXPECT_EQ(n + found + loaded, 0);
  EXPECT_EQ(buf, std::vector<unsigned char>(KQ_BOM_FORMAT, 0xEE)) << "nothing written";
}

// Rows changed behind the store's back: a short library record, a catalogue part of
// another kind, a short format. The reader of each gives KQ_PARTS2_BAD_ROW and writes
// nothing; the rows before them still read.
TEST_F(PartsStore, DamagedRowsGiveTheReadersCodeAndNothingIsWritten) {
  // The cast is needed because names are stored as blobs and SQLite never finds a text equal to a
  // blob: without it the update would succeed and change no row.
  change("UPDATE parts_libraries SET record = zeroblob(700) WHERE name = CAST('LIB30' AS BLOB)");
  change("UPDATE catalogue_parts SET kind = 12 WHERE seq = 15");
  change("UPDATE bom_formats SET record = substr(record, 1, 3000) WHERE seq = 2");
  std::vector<unsigned char> buf(784 * 25, 0xEE);
  const std::vector<unsigned char> untouched = buf;
  int32_t count = -1;
  // LIB30 is the fifth record of this page, so the four good ones ahead of it must not reach the
  // buffer either.
  EXPECT_EQ(C_parts_gtlibdt(26, 50, &count, buf.data()), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(C_parts_getlibdt(30, buf.data()), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 11, 20, ' ', "", &count, buf.data()), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(C_parts_gtbomdt(1, 2, &count, buf.data()), KQ_PARTS2_BAD_ROW);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(buf, untouched);
  // Both of these pages end before the damage: 25 is short of library 30, and 10 is short of part
  // 15.
  ASSERT_EQ(C_parts_gtlibdt(1, 25, &count, buf.data()), 0);
  EXPECT_EQ(count, 25);
  ASSERT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 1, 10, ' ', "", &count, buf.data()), 0);
  EXPECT_EQ(count, 10);
}

TEST_F(PartsStore, CommandsRefuseBadWordsAndAddNothing) {
  const char* bad[] = {
      "library TOOLONGNAME LG LU",        // a name of 9 bytes
      "library LIB99 GROUP LU",           // a group of 5
      "library LIB01 LG LU",              // a name already there
      "library LIB98 LG LU T 0:4:Size",   // a field before the description
      "library LIB98 LG LU T 250:8:Size", // a field past its end
      "catalogue LIB07 P99 12",           // not a global part's kind
      "catalogue NOSUCH P99 11",          // no such library
      "catalogue LIB07 PART-NUMBER-TOO-LONG 11",
      "format NAME",                      // no column
      "format NAME 10000 x",              // a column that is no number
  };
  // The three row counts as one string, "60/23/2" for the seeded store, so a row added to any of
  // the tables shows in one comparison.
  const std::string before = query("SELECT count(*) FROM parts_libraries") + "/" +
                             query("SELECT count(*) FROM catalogue_parts") + "/" + query("SELECT count(*) FROM bom_formats");
  for (const char* line : bad) {
    std::string message;
    EXPECT_EQ(admin(line, &message), 1) << line;
    EXPECT_FALSE(message.empty()) << line;
  }
  // This refusal also comes before the second count, so a format stored in part would be noticed.
  std::string many = "format MANY";
  for (int i = 0; i < 59; ++i) many += " 1001";
  EXPECT_EQ(admin(many), 1) << "59 columns";
  EXPECT_EQ(query("SELECT count(*) FROM parts_libraries") + "/" + query("SELECT count(*) FROM catalogue_parts") + "/" +
                query("SELECT count(*) FROM bom_formats"),
            before);
  // Good ones are numbered on.
  ASSERT_EQ(admin("catalogue LIB07 P24 11"), 0);
  // A field is given as start:length:title.
  ASSERT_EQ(admin("library LIB61 LG LU Fields 1:8:Size 9:12:Material"), 0);
  int32_t n = 0;
  ASSERT_EQ(C_par_gqrypcnt("", "LIB07", "", "", "", &n), 0);
  EXPECT_EQ(n, 24);
  unsigned char rec[784];
  ASSERT_EQ(C_parts_getlibdt(61, rec), 0);
  int32_t fields = 0, start = 0, length = 0;
  // The field count is at byte 60 and the fields follow from 64, 32 bytes each: start, length at
  // 4, title at 12. The second field, Material, therefore begins at 96.
  std::memcpy(&fields, rec + 60, 4);
  std::memcpy(&start, rec + 64 + 32, 4);
  std::memcpy(&length, rec + 64 + 36, 4);
  EXPECT_EQ(fields, 2);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec) + 64 + 32 + 12, 8), "Material");
}

// A store of version 3 (before the parts rows) gains the three tables in one step when
// it is opened, keeps its drawings, and takes libraries afterwards.
TEST(Client, AThirdVersionStoreGainsThePartsTablesAndKeepsItsData) {
  auto root = kqtest::make_temp_root("upgrade3");
  const std::string db = (root / "kqdm.db").string();
  ASSERT_EQ(kqdm::create_store(db, root.string(),
                               "volume 1 V1 DEV1 v1\ngroup V1 G1\nowner V1 G1 U1\ndrawing V1 G1 U1 A1\n", nullptr),
            0);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  // Turns a newly created store back into one of version 3: the parts tables go, the version
  // number is lowered, and the note marks the drawing so that its survival can be checked.
  ASSERT_EQ(sqlite3_exec(h,
                         "DROP TABLE parts_libraries; DROP TABLE catalogue_parts; DROP TABLE bom_formats;"
                         "UPDATE drawings SET note = CAST('kept' AS BLOB); PRAGMA user_version = 3",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  ::setenv("KQ_ROOT", root.c_str(), 1);
  ::unsetenv("KQ_DM_DATABASE");
  // Opening the store is what upgrades it, so the environment has to name this root first. Success
  // is 1 here, where the readers answer 0.
  ASSERT_EQ(IDMINI_idm_initial(), 1);
  const int32_t list_right = 0;
  kq_drm_logon(&list_right, 1);
  int32_t n = -1;
  // An answer of 0 with no libraries means the table is there and empty, before any command has
  // had a chance to write to it.
  EXPECT_EQ(C_parts_gtlibcnt(&n), 0);
  EXPECT_EQ(n, 0);
  std::string message;
  EXPECT_EQ(kqdm::admin::run_command(kqdm::state().db, root.string(), kqdm::admin::split_words("library STD LG LU"),
                                     &message),
            0)
      << message;
  EXPECT_EQ(C_parts_gtlibcnt(&n), 0);
  EXPECT_EQ(n, 1);
  kq_drm_logon(nullptr, 0);
  IDM_idm_system_kqsocket(2);
  // Gives the first column of the first row, read over a connection of its own. A statement that
  // cannot be prepared, as on a table that does not exist, gives an empty string.
  auto ask = [&](const char* sql) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(c, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(c);
    return out;
  };
  EXPECT_EQ(ask("PRAGMA user_version"), "4");
  EXPECT_EQ(ask("SELECT count(*) || ' ' || CAST(note AS TEXT) FROM drawings"), "1 kept");
  // Two counts of 0 joined together; a table still absent would add nothing and leave the string
  // shorter.
  EXPECT_EQ(ask("SELECT count(*) FROM catalogue_parts") + ask("SELECT count(*) FROM bom_formats"), "00");
  EXPECT_EQ(ask("PRAGMA integrity_check"), "ok");
  kqtest::fs::remove_all(root);
}

}  // namespace

// A catalogue part with a sub number and a drawing id of any bytes (given in hex, as a
// tagged entry holds them) is found by its number and sub number byte for byte, the
// wildcard standing for any byte; bad words add nothing.
TEST_F(PartsStore, ACatalogueSubNumberAndHexIdAreStoredAndFound) {
  // The last word is the drawing id in hex, two digits to a byte: F0445747 is the byte F0 followed
  // by DWG.
  ASSERT_EQ(admin("catalogue LIB07 K1 11 - - S1 F0445747"), 0);
  std::string m;
  // The sub number has four bytes, so seven do not fit. The lines after it fail on an odd count of
  // hex digits, on letters that are not hex, and on a word too many.
  EXPECT_EQ(admin("catalogue LIB07 K2 11 - - TOOLONG", &m), 1) << m;
  EXPECT_EQ(admin("catalogue LIB07 K2 11 - - S1 ABC", &m), 1) << m;
  EXPECT_EQ(admin("catalogue LIB07 K2 11 - - S1 ZZ", &m), 1) << m;
  EXPECT_EQ(admin("catalogue LIB07 K2 11 - - S1 00 extra", &m), 1) << m;
  int32_t n = 0;
  ASSERT_EQ(C_par_gqrypcnt("", "LIB07", "", "", "", &n), 0);
  EXPECT_EQ(n, 24) << "the 23 seeded parts and K1";
  std::vector<unsigned char> recs(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
  int32_t found = 0;
  // The key is the number blank-filled to sixteen bytes, then the sub number to four. With * as
  // the wildcard the blanks must match as blanks.
  ASSERT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 1, 10, '*', "K1              S1  ", &found, recs.data()), 0);
  ASSERT_EQ(found, 1);
  // The literal is split because a hex escape would take the D as a further digit. The explicit
  // length of 5 keeps the zero byte, which shows the id zero-filled after its four bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs.data()) + 12, 5), std::string("\xF0" "DWG\0", 5));
  ASSERT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 1, 10, '*', "K*              S*  ", &found, recs.data()), 0);
  EXPECT_EQ(found, 1) << "the wildcard stands for one byte";
  ASSERT_EQ(C_par_gfndpid("", "LIB07", "", "", "", 1, 10, '*', "K1              S2  ", &found, recs.data()), 0);
  EXPECT_EQ(found, 0) << "one byte apart";
}
