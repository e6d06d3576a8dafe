// dwgflag, dwgpurge and dwgretitle run as processes of their own against a fresh copy
// of the bundled example store: console and message-file output, exit status, and the
// store afterwards.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <thread>

#include "batch/run_helper.h"
#include "platform_dm/dm_fixture.h"

namespace {

namespace fs = kqtest::fs;
using kqtest::RunResult;
using kqtest::RunRequest;

const std::string kAdmin = "ID=ADMIN,KQADMIN";

class Programs : public ::testing::Test {
 protected:
  fs::path root, work;
  std::string db;

  void SetUp() override {
    root = kqtest::make_temp_root("root");
    work = kqtest::make_temp_root("work");
    fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive);
    db = (root / "kqdm.db").string();
  }
  void TearDown() override {
    if (fs::exists(db)) {
      EXPECT_EQ(sql("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(sql("PRAGMA foreign_key_check"), "");
    }
    fs::remove_all(root);
    fs::remove_all(work);
  }

  RunResult run(const std::string& program, std::vector<std::string> args, const std::string& input = "",
                std::vector<std::string> env = {}) {
    RunRequest s;
    s.program = program;
    s.args = std::move(args);
    s.input = input;
    s.cwd = work.string();
    s.env = {"KQ_ROOT=" + root.string(), "KQ_XLANG=12", "KQ_DM_NOW=0", "TZ=UTC"};
    for (auto& e : env) s.env.push_back(e);
    return kqtest::run_program(s);
  }
  RunResult admin(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), root.string());
    return run("kqdmadmin", args, input);
  }
  // Makes sure the store exists (the first run of any program builds it).
  void store() {
    if (!fs::exists(db)) {
      ASSERT_EQ(admin({"init"}).status, 0);
    }
  }

  // Rows of a query (columns joined by ",", rows by "|").
  std::string sql(const std::string& q) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(c, q.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        if (!out.empty()) out += "|";
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
          const unsigned char* t = sqlite3_column_text(s, i);
          out += (i ? "," : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
      }
    }
    sqlite3_finalize(s);
    sqlite3_close(c);
    return out;
  }
  // Runs statements on the store from outside the programs (a hand edit, a damage).
  void sql_write(const std::string& q) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(c, q.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
    sqlite3_close(c);
  }
  // name,protect of every drawing of a user, by name.
  std::string drawings(const char* grp, const char* usr) {
    return sql(std::string("SELECT rtrim(CAST(name AS TEXT)), protect FROM drawings WHERE grp = CAST('") + grp +
               "' AS BLOB) AND usr = CAST('" + usr + "' AS BLOB) ORDER BY name");
  }
  std::string snapshot() { return sql("SELECT dwg_id, hex(name), protect FROM drawings ORDER BY dwg_id"); }
  std::string file(const char* name, const std::string& text) {
    std::string p = (work / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

size_t occurrences(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

const char* kTitle = " COMMAND-->DWGFLAG V4.0    Thu Jan  1 00:00:00 1970\n\n\n";

}  // namespace

TEST_F(Programs, DwgflagFlagsTheMatchingDrawingsReadOnly) {
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kTitle) +
                       " FROM   = V1:G1,U1\n"
                       " BY     = D\n"
                       " OPT    = RO\n"
                       " MSG    = \n"
                       " ID     = ADMIN\n"
                       " DM     = \n"
                       " DWG    = A*\n"
                       "\n"
                       "V1  :G1  ,U1    :A1  Set read only flag\n"
                       "V1  :G1  ,U1    :A2  Set read only flag\n"
                       "\n"
                       " 2 Drawing(s) \n");
  EXPECT_EQ(drawings("G1", "U1"), "A1,3|A2,3|B1,1|PLAN            SH1,1|SAFE1,4|\x90}\x96\xCA" "1,1");
  // Checked once more with the sqlite3 shell.
  EXPECT_EQ(kqtest::shell("sqlite3 '" + db +
                          "' \"SELECT rtrim(CAST(name AS TEXT)) || '=' || protect FROM drawings WHERE protect = 3 "
                          "ORDER BY name\""),
            "A1=3\nA2=3\nC2=3\n");
  r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
  EXPECT_EQ(r.status, 104);  // nothing done: the last error is "already so"
  EXPECT_NE(r.out.find("V1  :G1  ,U1    :A1  Already Read-Only flag\nV1  :G1  ,U1    :A2  Already Read-Only flag\n\n"
                       " 0 Drawing(s) \n"),
            std::string::npos)
      << r.out;
  r = run("dwgflag", {"FROM=V1:G1,U1", "BY=U", "OPT=RW", kAdmin});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(occurrences(r.out, " Reset protected flag"), 3u);  // A1, A2 and SAFE1
  EXPECT_EQ(occurrences(r.out, " Already Read-Write flag"), 3u);
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE protect != 1"), "1");  // C2 of U3
}

TEST_F(Programs, BadInputGivesItsErrorAndChangesNothing) {
  store();
  std::string before = snapshot();
  std::string prm = file("a.prm", "DWG=A1\n");
  std::string inner = file("inner.prm", "DWG=A2\n");
  std::string nested = file("nested.prm", "PARM=" + inner + "\n");
  std::string binary = file("binary.prm", std::string("DWG=A1\n\x01\x02\0\xFF\n", 11));
  std::string que = file("q.que", "R\t0\tV1\tG1\tU1\tA*\n");
  // Values too long to hold: on the command line and as a 1 MB line of a parameter file.
  std::string huge = file("huge.prm", "OPT=" + std::string(1 << 20, 'R') + "\n");
  const std::string long_opt = "OPT=RW" + std::string(122, 'W');
  const std::string fifo = (work / "parm.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* text;  // in the output
  } cases[] = {
      {"dwgflag", {}, 104, "[QUE=request file name]"},
      {"dwgflag", {"FROM=V1:G1,U1", "QUE=" + que, kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"DWG=A1", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"QUE=" + que, "DWG=X", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "OPT=XX", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "BY=X", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=VOLUME1:G1,U1", "DWG=A1", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=" + std::string(36, 'A'), "DWG=A1", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "ID=ADMINISTR,X"}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "MSG=log.txt,F,P60", kAdmin}, 101, " Message file is invalid"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "MSG=log.txt,X", kAdmin}, 101, " Message file is invalid"},
      {"dwgflag", {"PARM=" + prm, "MSG=" + prm, "FROM=V1:G1,U1", kAdmin}, 104,
       " No duplicate name for Message file and Parameter file"},
      {"dwgflag", {"QUE=" + que, "MSG=" + (work / "." / "q.que").string(), kAdmin}, 104,
       " No duplicate name for Message file and Queue file"},
      {"dwgpurge", {"QUE=q.que", "MSG=" + que, kAdmin}, 104, " No duplicate name for Message file and Queue file"},
      {"dwgflag", {"PARM=" + que, "QUE=" + que, kAdmin}, 104, " No duplicate name for Parameter file and Queue file"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "DM=*", kAdmin}, 102,
       " '*' and '?' can not be used as space replacing character"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "DM=:", kAdmin}, 102, " Space replacing character is invalid"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "DM=__", kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"PARM=" + (work / "none.prm").string(), "FROM=V1:G1,U1", kAdmin}, 103,
       " Parameter file is invalid"},
      {"dwgflag", {"PARM=" + binary, "FROM=V1:G1,U1", kAdmin}, 103, " Parameter file is invalid"},
      // Parameter files that are not regular files never end, or wait for a writer:
      // refused, not read for ever.
      {"dwgflag", {"PARM=/dev/zero", "FROM=V1:G1,U1", kAdmin}, 103, " Parameter file is invalid"},
      {"dwgflag", {"PARM=" + work.string(), "FROM=V1:G1,U1", kAdmin}, 103, " Parameter file is invalid"},
      {"dwgpurge", {"PARM=" + fifo, "FROM=V1:G1,U1", kAdmin}, 103, " Parameter file is invalid"},
      {"dwgpurge", {"PARM=" + nested, "FROM=V1:G1,U1", kAdmin}, 104, " Impossible to define PARM in parameter file"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=A1", "ID=ADMIN,WRONG"}, 100, " Invalid Password"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=A1", "ID=NOBODY,X"}, 100, " Invalid User-ID"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=A1"}, 100, " User-ID,Password USE MODE"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=A1", "MSG=" + (work / "no" / "log.txt").string(), kAdmin}, 101,
       " Impossible to create Message file"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A*", long_opt, kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A*", "OPT=RW", long_opt, kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"FROM=V1:G1,U1", "DWG=A*", "PARM=" + huge, kAdmin}, 104, " Parameter input error"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=" + std::string(128, 'A'), kAdmin}, 104, " Parameter input error"},
      {"dwgflag", {"PARM=" + std::string(128, 'p'), "FROM=V1:G1,U1", kAdmin}, 103, " Parameter file is invalid"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=*", kAdmin}, 104, " Drawing name is invalid"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=A?", kAdmin}, 104, " Drawing name is invalid"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", kAdmin}, 104, "NAME(NM)=new drawing name"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=ABCDEFGHIJKLMNOPQ", kAdmin}, 104, " Drawing name is invalid"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=A,B,C", kAdmin}, 104, " Drawing name is invalid"},
      {"dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=A1'--", "ID=GUEST,GUEST"}, 104, " Permission error"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=A*", "ID=GUEST,GUEST"}, 104, "V1  :G1  ,U1    :A1  Permission error"},
      {"dwgpurge", {"FROM=V1:G1,U1", "DWG=O'NEIL", "DWG=%", "DWG=A_", "DWG=\xA4", kAdmin}, 104,
       "V1  :G1  ,U1    :%  Drawing File not found"},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.program, c.args);
    std::string words;
    for (auto& a : c.args) words += a + " ";
    EXPECT_EQ(r.status, c.status) << c.program << " " << words << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.program << " " << words << "\n" << r.out;
    EXPECT_EQ(snapshot(), before) << c.program << " " << words;
  }
  EXPECT_EQ(kqtest::read_file(que), "R\t0\tV1\tG1\tU1\tA*\n");  // the request file was never truncated
}

TEST_F(Programs, DwgpurgeDeletesEveryDrawingOfAUserPageByPage) {
  store();
  std::string many;
  for (int i = 0; i < 250; ++i) many += "drawing V1 G1 U2 N" + std::to_string(1000 + i) + "\n";
  ASSERT_EQ(admin({"load", file("many.kqdm", many)}).status, 0);
  RunResult r = run("dwgpurge", {"FROM=V1:G1,U2", "BY=U", kAdmin});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(occurrences(r.out, " Deleted\n"), 250u);
  EXPECT_NE(r.out.find("\n 250 Drawing(s) deleted\n"), std::string::npos);
  EXPECT_EQ(drawings("G1", "U2"), "");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(root / "volumes" / "v1")) files += e.path().extension() == ".DWG";
  EXPECT_EQ(files, 8u);  // the example's own drawings on V1
  r = run("dwgpurge", {"FROM=V1:G1,U2", "BY=U", kAdmin});
  EXPECT_EQ(r.status, 104);
  EXPECT_NE(r.out.find("\n Drawing File not found\n\n\n 0 Drawing(s) deleted\n"), std::string::npos) << r.out;
  // A group walk passes the empty user over without a word.
  r = run("dwgflag", {"FROM=V1:G1", "BY=G", "OPT=LK", kAdmin});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 5 Drawing(s) "), std::string::npos) << r.out;
}

TEST_F(Programs, TwoRunsAtOnceShareTheStore) {
  store();
  std::string many;
  for (int i = 0; i < 250; ++i) many += "drawing V1 G1 U2 N" + std::to_string(1000 + i) + "\n";
  ASSERT_EQ(admin({"load", file("many.kqdm", many)}).status, 0);
  RunResult a, b;
  std::thread ta([&] { a = run("dwgpurge", {"FROM=V1:G1,U2", "BY=U", kAdmin}); });
  std::thread tb([&] { b = run("dwgpurge", {"FROM=V1:G1,U2", "BY=U", kAdmin}); });
  ta.join();
  tb.join();
  // Every drawing is deleted exactly once; a run that comes second finds it gone, and
  // neither run meets a busy store.
  EXPECT_EQ(occurrences(a.out, " Deleted\n") + occurrences(b.out, " Deleted\n"), 250u);
  for (const RunResult* r : {&a, &b}) {
    EXPECT_TRUE(r->status == 0 || r->status == 104) << r->out;
    EXPECT_EQ(r->out.find("KQ-Server"), std::string::npos) << r->out;
  }
  EXPECT_EQ(drawings("G1", "U2"), "");
}

TEST_F(Programs, MissingSourcesAreErrorsNotSuccess) {
  store();
  std::string before = snapshot();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"FROM=V1:G9", "BY=G", kAdmin}, 100, "\n Group not found or invalid group\n"},
      {{"FROM=V1:G1,U9", "BY=U", kAdmin}, 100, " User not found or invalid user\n"},
      {{"FROM=V1:G1", "BY=U", kAdmin}, 100, "\n User not found or invalid user\n"},
      {{"FROM=ZZ:G1,U1", "BY=U", kAdmin}, 104, "\n Volume not found or invalid volume\n"},
      {{"FROM=V2:G9", "BY=G", "ID=GUEST,GUEST"}, 104, " Permission error\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run("dwgpurge", c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args[0] << "\n" << r.out;
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Programs, RequestFilesWalkTheirEntries) {
  std::string que = file("walk.que",
                         "R\t0\tV1\tG1\tU1\tA*\n"
                         "R\t0\tV1\t\tU1\tB*\n"      // the group is the previous entry's
                         "R\t1\tV1\tG2\tU3\tC1\n"    // passed over
                         "R\t0\tZZ\tG1\tU1\tX\n"     // no such volume
                         "R\t0\tV1\tG2\t*\t\n"       // every user of G2
                         "R\t0\tV2\t*\t\t\n");       // every group of V2
  RunResult r = run("dwgflag", {"QUE=" + que, kAdmin});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" QUE    = " + que + "\n"), std::string::npos);
  EXPECT_NE(r.out.find(" Source  ZZ  :G1  ,U1    \n\n Volume not found or invalid volume\n\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("V1  :G2  ,U3    :C2  Already Read-Only flag"), std::string::npos);
  EXPECT_NE(r.out.find("V2  :G9  ,U9    :X1  Set read only flag"), std::string::npos);
  EXPECT_NE(r.out.find("\n 5 Drawing(s) \n"), std::string::npos) << r.out;
  EXPECT_EQ(drawings("G1", "U1"), "A1,3|A2,3|B1,3|PLAN            SH1,1|SAFE1,4|\x90}\x96\xCA" "1,1");
  EXPECT_EQ(drawings("G2", "U3"), "C1,3|C2,3");
  // The same walk written by the request writer of the drawing manager reads the same.
  r = run("dwgpurge", {"QUE=" + file("none.que", ""), kAdmin});
  EXPECT_EQ(r.status, 104);  // nothing recorded, nothing done
}

TEST_F(Programs, ARequestFileThatBreaksIsAFailureEvenAfterADrawingWasDone) {
  std::string que = file("broken.que", "R\t0\tV1\tG1\tU1\tA1\nR\t0\tV1\tG1\tU1\tTHIS_NAME_IS_FAR_TOO_LONG\n"
                                       "R\t0\tV1\tG1\tU1\tA2\n");
  RunResult r = run("dwgflag", {"QUE=" + que, kAdmin});
  EXPECT_EQ(r.status, 104);  // 1103: requests were left undone
  EXPECT_NE(r.out.find("A1  Set read only flag\n\n File read error\n\n 1 Drawing(s) \n"), std::string::npos)
      << r.out;
  EXPECT_EQ(drawings("G1", "U1").substr(0, 10), "A1,3|A2,1|");
}

TEST_F(Programs, DwgretitleRenamesOneDrawing) {
  store();
  ASSERT_EQ(admin({"drawing", "V1", "G1", "U1", "A\\x20B"}).status, 0);
  RunResult r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=B1", "NAME=NEW", kAdmin});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nV1  :G1  ,U1    :B1  has been changed to NEW\n\n"), std::string::npos) << r.out;
  r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=NEW", "NAME=A1", kAdmin});
  EXPECT_EQ(r.status, 109);
  EXPECT_NE(r.out.find(":NEW  Already exist\n"), std::string::npos) << r.out;
  r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=SAFE1", "NAME=S2", kAdmin});
  EXPECT_EQ(r.status, 109);
  EXPECT_NE(r.out.find(":SAFE1  Already Locked flag\n"), std::string::npos) << r.out;
  r = run("dwgretitle", {"FROM=V1:G1,U1", "DM=_", "DWG=A_B", "NAME=A_C", kAdmin});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(":A B  has been changed to A C\n"), std::string::npos) << r.out;
  r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=GONE", "NAME=X", kAdmin});
  EXPECT_EQ(r.status, 104);
  EXPECT_NE(r.out.find(":GONE  Drawing File not found\n"), std::string::npos) << r.out;
  EXPECT_EQ(drawings("G1", "U1"), "A C,1|A1,1|A2,1|NEW,1|PLAN            SH1,1|SAFE1,4|\x90}\x96\xCA" "1,1");
}

TEST_F(Programs, TheDeviceQuestionTakesYNAndTheEndOfInputAsN) {
  struct Case {
    std::string input;
    size_t questions;
    int status;
    const char* summary;
    const char* after;  // A1, A2, B1
  } cases[] = {
      {"X\nY\n", 2, 0, " 3 Drawing(s) ", "A1,3|A2,3|B1,3"},
      {std::string(5000, 'x') + "\ny\n", 2, 0, " 3 Drawing(s) ", "A1,3|A2,3|B1,3"},
      {"N\n", 1, 0, " 1 Drawing(s) ", "A1,3|A2,1|B1,1"},
      {"", 1, 0, " 1 Drawing(s) ", "A1,3|A2,1|B1,1"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    store();
    ASSERT_EQ(admin({"fault", "V1", "A2", "120", "1"}).status, 0);
    RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", "DWG=B*", kAdmin}, c.input);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(occurrences(r.out, " The device is not ready\n"), 1u) << r.out;
    EXPECT_EQ(occurrences(r.out, " Continue ? <Y/N>  "), c.questions) << r.out;
    EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
    EXPECT_EQ(drawings("G1", "U1").substr(0, 14), c.after) << c.input.substr(0, 8);
  }
}

TEST_F(Programs, AKilledRunLeavesDoneDrawingsDoneAndTheRestUntouched) {
  store();
  ASSERT_EQ(admin({"fault", "V1", "B1", "121", "1"}).status, 0);
  RunRequest s;
  s.program = "dwgpurge";
  s.args = {"FROM=V1:G1,U1", "BY=U", kAdmin};
  s.env = {"KQ_ROOT=" + root.string(), "KQ_XLANG=12"};
  s.cwd = work.string();
  s.keep_input_open = true;  // the run waits for the answer, and is killed there
  s.kill_when = " Continue ? <Y/N> ";
  RunResult r = kqtest::run_program(s);
  EXPECT_EQ(r.status, -SIGKILL);
  EXPECT_NE(r.out.find(":A1  Deleted\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" The device is protected\n"), std::string::npos) << r.out;
  EXPECT_EQ(drawings("G1", "U1"), "B1,1|PLAN            SH1,1|SAFE1,4|\x90}\x96\xCA" "1,1");
  // Nothing of the dead run holds the store: the next run works.
  r = run("dwgpurge", {"FROM=V1:G1,U1", "DWG=B1", kAdmin});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(drawings("G1", "U1").substr(0, 5), "PLAN ");
}

TEST_F(Programs, MessageFilesAndThePasswordStayingSecret) {
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=B1", kAdmin, "MSG=out.txt,F"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  std::string file_only = kqtest::read_file((work / "out.txt").string());
  EXPECT_NE(file_only.find(" MSG    = out.txt,F\n"), std::string::npos) << file_only;
  EXPECT_NE(file_only.find(":B1  Set read only flag\n\n 1 Drawing(s) \n"), std::string::npos) << file_only;
  r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=B1", "OPT=RW", kAdmin, "MSG=both.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(kqtest::read_file((work / "both.txt").string()), r.out);
  for (const std::string& text : {file_only, r.out}) EXPECT_EQ(text.find("KQADMIN"), std::string::npos);
  EXPECT_EQ(kqtest::shell("grep -rl KQADMIN '" + work.string() + "' '" + db + "'"), "");
}

TEST_F(Programs, JapaneseRunsWriteShiftJis) {
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin, "MSG=ja.txt"}, "", {"KQ_XLANG=11"});
  EXPECT_EQ(r.status, 0);
  std::string utf8 = kqtest::shell("iconv -f CP932 -t UTF-8 '" + (work / "ja.txt").string() + "'");
  EXPECT_NE(utf8.find("V1  :G1  ,U1    :A1  読み込み専用にしました\n"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("\n 2 枚の図面を読み込み専用にしました\n"), std::string::npos) << utf8;
  r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", "OPT=RW", kAdmin}, "", {"KQ_XLANG=10"});
  utf8 = kqtest::shell("printf '%s' '" + r.out + "' | iconv -f CP932 -t UTF-8");
  EXPECT_NE(utf8.find(" 2 枚の図面の図面保護属性を解除しました"), std::string::npos) << utf8;
  // A double-byte drawing name keyed in EUC-JP finds the Shift-JIS drawing.
  std::string euc = kqtest::shell("printf '図面*' | iconv -f UTF-8 -t EUC-JP");
  r = run("dwgpurge", {"FROM=V1:G1,U1", "DWG=" + euc, kAdmin});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE hex(name) LIKE '907D96CA%'"), "0");
}

TEST_F(Programs, WithoutAStoreTheClientDoesNotStart) {
  fs::remove(root / "dm" / "example.kqdm");
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
  EXPECT_EQ(r.status, 150);
  EXPECT_EQ(r.out, " Profile file is not correct\n");
  EXPECT_FALSE(fs::exists(db));
}

TEST_F(Programs, WithoutPasswordModeTheLoginAccountIsTakenOver) {
  store();
  struct passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  ASSERT_EQ(admin({"config", "passmode", "0"}).status, 0);
  ASSERT_EQ(admin({"account", "OSUSER", std::string("os=") + pw->pw_name}, "ANY\n").status, 0);
  ASSERT_EQ(admin({"grant", "OSUSER", "V1", "G2", "*", "5"}).status, 0);
  RunResult r = run("dwgflag", {"FROM=V1:G2,U3", "DWG=C1", "OPT=LK"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" ID     = OSUSER\n"), std::string::npos) << r.out;
  EXPECT_EQ(drawings("G2", "U3"), "C1,4|C2,3");
  r = run("dwgpurge", {"FROM=V1:G2,U3", "DWG=C1", "ID=ADMIN,WRONG"});  // the login wins; no delete right
  EXPECT_EQ(r.status, 104);
  EXPECT_NE(r.out.find(":C1  Permission error"), std::string::npos) << r.out;
}

// An account is made only with a password the log-on can take: an empty one, one longer
// than the log-on's 8 bytes or one holding a NUL byte is refused with a message, and no
// account is made; the hash command refuses the same.
TEST_F(Programs, AccountPasswordsTheLogOnCannotTakeAreRefused) {
  store();
  struct Case {
    const char* what;
    std::string input;
    const char* message;
  } cases[] = {
      {"empty standard input", "", "no password"},
      {"an empty line", "\n", "no password"},
      {"a CR only", "\r\n", "no password"},
      {"nine bytes", "ABCDEFGHI\n", "longer than 8 bytes"},
      {"a long line", std::string(100000, 'x') + "\n", "longer than 8 bytes"},
      {"a NUL byte", std::string("AB\0CD\n", 6), "NUL byte"},
  };
  for (const Case& c : cases) {
    RunResult r = admin({"account", "NEWONE"}, c.input);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << ": " << r.out;
    EXPECT_EQ(sql("SELECT count(*) FROM accounts WHERE user_id = CAST('NEWONE' AS BLOB)"), "0") << c.what;
    r = run("kqdmadmin", {"hash"}, c.input);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
    EXPECT_EQ(r.out.find("$y$"), std::string::npos) << c.what;
  }
  // A description line with no hash makes no account either.
  RunResult r = admin({"account", "NOHASH", "master"}, "");
  EXPECT_EQ(r.status, 1);
  r = admin({"load", file("d.kqdm", "account NOHASH \"\" master\n")});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(sql("SELECT count(*) FROM accounts WHERE user_id = CAST('NOHASH' AS BLOB)"), "0");
  // Eight bytes are taken, and the account logs on with them.
  r = admin({"account", "EIGHT"}, "abcdefgh\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(admin({"grant", "EIGHT", "V1", "G1", "U1", "5"}).status, 0);
  r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A1", "ID=EIGHT,ABCDEFGH"});
  EXPECT_EQ(r.status, 0) << r.out;
}

// Files the store makes are never reached through a link at their name: a link planted
// at a drawing's predictable file name, or on the way to a volume folder, makes the call
// fail and the file it points at stays untouched. Volume folders and names that would
// lead out of the product folder are refused.
TEST_F(Programs, PlantedLinksAndPathsOutOfTheProductFolderAreRefused) {
  const fs::path outside = work / "outside.txt";
  std::ofstream(outside) << "keep me";
  fs::create_directories(root / "volumes" / "v1");
  // The first run builds the store from the bundled description: its first drawing's
  // file name is known in advance.
  fs::create_symlink(outside, root / "volumes" / "v1" / "D00000001.DWG");
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A1", kAdmin});
  EXPECT_EQ(r.status, 150) << r.out;
  EXPECT_FALSE(fs::exists(db));
  EXPECT_EQ(kqtest::read_file(outside.string()), "keep me");
  fs::remove(root / "volumes" / "v1" / "D00000001.DWG");
  store();
  // A later drawing: the link at its name fails the command, and no row is left.
  const std::string next = sql("SELECT printf('D%08d.DWG', max(dwg_id) + 1) FROM drawings");
  fs::create_symlink(outside, root / "volumes" / "v1" / next);
  r = admin({"drawing", "V1", "G1", "U1", "NEWONE"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot create"), std::string::npos) << r.out;
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE name LIKE 'NEWONE%'"), "0");
  EXPECT_EQ(kqtest::read_file(outside.string()), "keep me");
  // Volume folders and names that lead out.
  fs::create_directories(work / "elsewhere");
  fs::create_directory_symlink(work / "elsewhere", root / "volumes" / "link");
  struct Case {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"volume", "9", "V9", "DEV9", (work / "abs").string()}, "is not a folder inside the product folder"},
      {{"volume", "9", "V9", "DEV9", "../v9"}, "is not a folder inside the product folder"},
      {{"volume", "9", "V9", "DEV9", "volumes/../../v9"}, "is not a folder inside the product folder"},
      {{"volume", "9", "V9", "DEV9", "volumes/link"}, "leads out of the product folder"},
      {{"volume", "9", "V9", "DEV9", "volumes/link/deeper"}, "leads out of the product folder"},
      {{"volume", "9", "..", "DEV9", "volumes/v9"}, "cannot be a drive name"},
      {{"volume", "9", "V/9", "DEV9", "volumes/v9"}, "cannot be a drive name"},
      {{"volume", "9", "V:", "DEV9", "volumes/v9"}, "cannot be a drive name"},
  };
  for (const Case& c : cases) {
    r = admin(c.words);
    EXPECT_EQ(r.status, 1) << c.words[4] << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(sql("SELECT count(*) FROM volumes WHERE vol_no = 9"), "0");
  }
  EXPECT_FALSE(fs::exists(work / "abs"));
  EXPECT_FALSE(fs::exists(work / "elsewhere" / "deeper"));
  ASSERT_EQ(admin({"volume", "9", "V9", "DEV9", "volumes/v9"}).status, 0);
  // A volume folder swapped for a link out of the product folder is no device of
  // the store: nothing is deleted through it.
  fs::rename(root / "volumes" / "v1", root / "volumes" / "v1.real");
  fs::create_directory_symlink(work / "elsewhere", root / "volumes" / "v1");
  std::ofstream(work / "elsewhere" / "D00000001.DWG") << "not ours";
  r = run("dwgpurge", {"FROM=V1:G1,U1", "DWG=A1", kAdmin}, "N\n");
  EXPECT_NE(r.out.find(" The device is not ready"), std::string::npos) << r.out;
  EXPECT_EQ(kqtest::read_file((work / "elsewhere" / "D00000001.DWG").string()), "not ours");
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE dwg_id = 1"), "1");
}

// The message file is never written through a link at its name.
TEST_F(Programs, AMessageFileIsNeverWrittenThroughALink) {
  store();
  const fs::path outside = work / "outside.txt";
  std::ofstream(outside) << "keep me";
  fs::create_symlink(outside, work / "log.txt");
  std::string before = snapshot();
  for (const char* msg : {"MSG=log.txt", "MSG=log.txt,F"}) {
    RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A1", msg, kAdmin});
    EXPECT_EQ(r.status, 101) << r.out;
    EXPECT_NE(r.out.find(" Impossible to create Message file"), std::string::npos) << r.out;
    EXPECT_EQ(kqtest::read_file(outside.string()), "keep me");
    EXPECT_EQ(snapshot(), before);
  }
}

namespace {

// Overwrites page n (counted from 1, 4096 bytes) of a database file past its page header
// with a byte pattern, as a damaged disk would.
void damage_page(const std::string& db, int n) {
  std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(n - 1) * 4096 + 12);
  std::string junk(4096 - 12, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace

// A damaged store is the store's failure, never "not found", "no right" or "wrong
// password": every damage gives exit 150 with the store's message, and nothing else is
// reported done.
TEST_F(Programs, ADamagedStoreIsTheStoresFailure) {
  store();
  fs::copy_file(db, work / "good.db");
  const std::string root_pages = sql("SELECT group_concat(name || '=' || rootpage) FROM sqlite_master");
  auto page_of = [&](const std::string& name) {
    const std::string key = name + "=";
    size_t at = root_pages.find(key);
    return std::atoi(root_pages.c_str() + at + key.size());
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"drawings table", [&] { damage_page(db, page_of("drawings")); }},
      {"drawings index", [&] { damage_page(db, page_of("sqlite_autoindex_drawings_1")); }},
      {"accounts table", [&] { damage_page(db, page_of("accounts")); }},
      {"accounts index", [&] { damage_page(db, page_of("sqlite_autoindex_accounts_1")); }},
      {"privileges table", [&] { damage_page(db, page_of("privileges")); }},
      {"privileges index", [&] { damage_page(db, page_of("sqlite_autoindex_privileges_1")); }},
      {"truncated", [&] { fs::resize_file(db, fs::file_size(db) / 2); }},
      {"garbage", [&] { std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(20000, '\x5A'); }},
  };
  for (const Case& c : cases) {
    fs::copy_file(work / "good.db", db, fs::copy_options::overwrite_existing);
    c.damage();
    for (const char* program : {"dwgflag", "dwgpurge"}) {
      RunResult r = run(program, {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
      EXPECT_EQ(r.status, 150) << c.what << " " << program << "\n" << r.out;
      EXPECT_TRUE(r.out.find(" KQ-Server execution error") != std::string::npos ||
                  r.out.find(" Profile file is not correct") != std::string::npos)
          << c.what << "\n" << r.out;
      for (const char* wrong : {"not found", "Permission", "Invalid", "Set read only", " 1 Drawing", " 2 Drawing"})
        EXPECT_EQ(r.out.find(wrong), std::string::npos) << c.what << " " << program << "\n" << r.out;
    }
    RunResult r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=A9", kAdmin});
    EXPECT_EQ(r.status, 150) << c.what << "\n" << r.out;
  }
  fs::copy_file(work / "good.db", db, fs::copy_options::overwrite_existing);
}

// Damage met part-way through a walk stops the run there with 150: the drawings before
// it were changed and reported, none after it is touched.
TEST_F(Programs, DamageMetPartWayStopsTheRunBeforeTheNextDrawing) {
  store();
  std::string more;
  for (int i = 1; i <= 50; ++i) more += "drawing V1 G1 U1 N" + std::to_string(100 + i) + "\n";
  for (int i = 1; i <= 50; ++i) more += "drawing V1 G1 U1 P" + std::to_string(100 + i) + "\n";
  for (int i = 1; i <= 250; ++i) more += "drawing V1 G1 U1 O" + std::to_string(100 + i) + "\n";
  ASSERT_EQ(admin({"load", file("more.kqdm", more)}).status, 0);
  // The drawings' rows fill leaf pages in the order they were made; the name index that
  // the listing reads stays sound. The last leaf holds only O drawings made last, so the
  // walk (in name order) meets the damage after the N drawings and before the P ones.
  auto ids = [&](const char* first) {
    return sql(std::string("SELECT min(dwg_id) || ' AND ' || max(dwg_id) FROM drawings WHERE name >= CAST('") + first +
               "1' AS BLOB) AND name < CAST('" + first + "2' AS BLOB)");
  };
  const std::string n_ids = ids("N"), p_ids = ids("P");
  const std::string leaf = kqtest::shell("sqlite3 '" + db +
                                         "' \"SELECT pageno FROM dbstat WHERE name = 'drawings' AND pagetype = 'leaf' "
                                         "ORDER BY path DESC LIMIT 1\"");
  ASSERT_FALSE(leaf.empty()) << "the sqlite3 shell has no dbstat table";
  damage_page(db, std::atoi(leaf.c_str()));
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=*", kAdmin});
  EXPECT_EQ(r.status, 150) << r.out;
  EXPECT_EQ(occurrences(r.out, " KQ-Server execution error"), 1u) << r.out;
  EXPECT_NE(r.out.find(":N150  Set read only flag"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(":O101  Set read only flag"), std::string::npos) << r.out;
  // The line of the damaged drawing is the last one before the count.
  const size_t failed = r.out.find(" KQ-Server execution error");
  EXPECT_EQ(r.out.find("Set read only flag", failed), std::string::npos) << r.out;
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE dwg_id BETWEEN " + n_ids + " AND protect = 3"), "50");
  EXPECT_EQ(sql("SELECT count(*) FROM drawings WHERE dwg_id BETWEEN " + p_ids + " AND protect = 1"), "50");
  fs::remove(db);  // too damaged for the integrity check at the end
}

// A store that cannot be written is reported as the store's failure (the programs stop
// with 150, kqdmadmin says the store is read-only), not as a device that is not ready.
TEST_F(Programs, AReadOnlyStoreIsReportedAsSuch) {
  store();
  ASSERT_EQ(run("dwgflag", {"FROM=V1:G1,U1", "DWG=B1", kAdmin}).status, 0);  // in WAL mode now
  if (std::system(("chattr +i '" + db + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "chattr +i is not allowed here";
  const std::string before = snapshot();
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
  RunResult a = admin({"group", "V1", "G7"});
  EXPECT_EQ(std::system(("chattr -i '" + db + "'").c_str()), 0);
  EXPECT_EQ(r.status, 150) << r.out;
  EXPECT_NE(r.out.find(":A1  KQ-Server execution error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("device"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(":A2"), std::string::npos) << "the run stops at the first refused write\n" << r.out;
  EXPECT_EQ(a.status, 1);
  EXPECT_NE(a.out.find("readonly database"), std::string::npos) << a.out;
  EXPECT_EQ(snapshot(), before);
}

// kqdmadmin brings a version-3 store up to date before its command (the parts tables
// in one step, the drawings kept), adds parts rows, refuses a bad one, and shows them.
TEST_F(Programs, KqdmadminUpgradesAThirdVersionStoreAndAddsPartsRows) {
  store();
  const std::string drawings = sql("SELECT dwg_id, name FROM drawings ORDER BY dwg_id");
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c,
                           "DROP TABLE parts_libraries; DROP TABLE catalogue_parts; DROP TABLE bom_formats;"
                           "PRAGMA user_version = 3",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(c);
  }
  EXPECT_EQ(admin({"library", "TOOLS", "LG", "LU", "Hand\\ tools"}).status, 0);
  EXPECT_EQ(sql("PRAGMA user_version"), "4");
  EXPECT_EQ(sql("SELECT dwg_id, name FROM drawings ORDER BY dwg_id"), drawings);
  EXPECT_EQ(admin({"catalogue", "TOOLS", "HAMMER", "11", "DW-HAMMER"}).status, 0);
  const RunResult bad = admin({"catalogue", "TOOLS", "SAW", "30"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("KIND is 11"), std::string::npos) << bad.out;
  EXPECT_EQ(admin({"format", "SHORT", "10000", "1001"}).status, 0);
  EXPECT_EQ(sql("SELECT CAST(name AS TEXT), substr(CAST(record AS TEXT), 9, 10) FROM parts_libraries"),
            "TOOLS,Hand tools");
  EXPECT_EQ(sql("SELECT seq, kind, level, length(record) FROM catalogue_parts"), "1,11,1,340");
  const RunResult shown = admin({"show"});
  EXPECT_NE(shown.out.find("library TOOLS 1 parts\nformat 1 SHORT\n"), std::string::npos) << shown.out;
}

// Values read back from the store are checked before use: a row that breaks what the
// store's own writers keep (made here past the store's checks) is the store's failure.
// The programs stop with " KQ-Server execution error" and 150, kqdmadmin names the
// damaged table, and nothing is changed.
TEST_F(Programs, DamagedRowsAreTheStoresFailureNeverASignal) {
  store();
  fs::copy_file(db, work / "good.db");
  const char* cases[] = {
      "INSERT INTO name_fields VALUES(1, CAST('G1' AS BLOB), 1, -5, 'PN')",
      "INSERT INTO name_fields VALUES(1, CAST('G1' AS BLOB), 1, 0, 'PN')",
      "INSERT INTO name_fields VALUES(1, CAST('G1' AS BLOB), 1, 51, 'PN')",
      "INSERT INTO name_fields VALUES(1, CAST('G1' AS BLOB), 1, 1099511627776, 'PN')",
      "INSERT INTO name_fields VALUES(1, X'', 1, -1, 'PN')",
      "UPDATE volumes SET vol_no = 300 WHERE vol_no = 2",
  };
  for (const char* damage : cases) {
    fs::copy_file(work / "good.db", db, fs::copy_options::overwrite_existing);
    sql_write(std::string("PRAGMA ignore_check_constraints = 1; PRAGMA foreign_keys = 0; ") + damage);
    const std::string before = snapshot();
    RunResult r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", "NAME=A9", kAdmin});
    EXPECT_EQ(r.status, 150) << damage << "\n" << r.out;
    EXPECT_NE(r.out.find(" KQ-Server execution error"), std::string::npos) << damage << "\n" << r.out;
    EXPECT_EQ(r.out.find("has been changed"), std::string::npos) << damage << "\n" << r.out;
    r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A1", kAdmin});
    EXPECT_EQ(r.status, 150) << damage << "\n" << r.out;
    EXPECT_EQ(r.out.find("Set read only flag"), std::string::npos) << damage << "\n" << r.out;
    RunResult a = admin({"drawing V1 G1 U1 ZZ9"});
    EXPECT_EQ(a.status, 1) << damage << "\n" << a.out;
    EXPECT_NE(a.out.find("damaged"), std::string::npos) << damage << "\n" << a.out;
    EXPECT_EQ(snapshot(), before) << damage;
  }
  fs::copy_file(work / "good.db", db, fs::copy_options::overwrite_existing);
}

// A store another process holds locked is busy: the programs say so (the server's
// execution error, 150), never that the profile is not correct; kqdmadmin says it is
// locked, not that it is a store of another version.
TEST_F(Programs, AStoreLockedByAnotherProcessIsBusy) {
  store();
  sql_write("PRAGMA journal_mode = DELETE");
  const std::string before = snapshot();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE config SET value = value;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A1", kAdmin});
  RunResult a = admin({"show"});
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(r.status, 150) << r.out;
  EXPECT_NE(r.out.find(" KQ-Server execution error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Profile file"), std::string::npos) << r.out;
  EXPECT_EQ(a.status, 1) << a.out;
  EXPECT_NE(a.out.find("is locked by another process"), std::string::npos) << a.out;
  EXPECT_EQ(a.out.find("not a store of version"), std::string::npos) << a.out;
  EXPECT_EQ(snapshot(), before);
}

// A store whose files cannot be written is reported as what happened, not as a profile
// that is not correct: a link planted at its -wal, -shm or -journal file (in WAL and in
// rollback-journal mode) is never followed and gives the server's file I/O error (exit
// 200), the linked file untouched and the store unchanged; a store that cannot be built
// where its file is to be (here a folder nothing may create files in) gives the file
// write error (exit 104). kqdmadmin says the store cannot be read.
TEST_F(Programs, AStoreThatCannotBeWrittenIsReportedAsWhatHappened) {
  store();
  const fs::path victim = work / "victim";
  for (const char* mode : {"WAL", "DELETE"}) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      SCOPED_TRACE(std::string(mode) + suffix);
      const std::string before = snapshot();
      // Written last, so that its close leaves no -wal or -shm file (a read-only
      // connection's close keeps them).
      sql_write(std::string("PRAGMA journal_mode = ") + mode);
      ASSERT_FALSE(fs::exists(fs::symlink_status(db + suffix)));
      std::ofstream(victim) << "keep";
      fs::create_symlink(victim, db + suffix);
      RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin});
      RunResult a = admin({"show"});
      fs::remove(db + suffix);
      EXPECT_EQ(r.status, 200) << r.out;
      EXPECT_EQ(r.out, " KQ-Server File I/O Error\n");
      EXPECT_EQ(a.status, 1);
      EXPECT_NE(a.out.find("cannot be read"), std::string::npos) << a.out;
      EXPECT_EQ(kqtest::read_file(victim.string()), "keep");
      EXPECT_EQ(snapshot(), before);
    }
  }
  RunResult r = run("dwgflag", {"FROM=V1:G1,U1", "DWG=A*", kAdmin}, "", {"KQ_DM_DATABASE=/proc/kqdm-test.db"});
  EXPECT_EQ(r.status, 104) << r.out;
  EXPECT_EQ(r.out, " File write error\n");
}

// A new name holding a control byte is refused before any change (2008, message 70,
// exit 104): a line break in it would print a forged report line. kqdmadmin refuses it
// alike.
TEST_F(Programs, NamesHoldingAControlByteAreRefusedBeforeAnyChange) {
  store();
  const std::string before = snapshot();
  for (const char* name : {"X\nB1  Deleted", "X\rY", "A\tB", "A\x7F", "\x1B[2J"}) {
    RunResult r = run("dwgretitle", {"FROM=V1:G1,U1", "DWG=A1", std::string("NAME=") + name, kAdmin});
    EXPECT_EQ(r.status, 104) << r.out;
    EXPECT_NE(r.out.find(" Drawing name is invalid"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("has been changed"), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(), before) << name;
  }
  // kqdmadmin splits its words at blanks and control bytes; an escape carries one.
  for (const char* name : {"X\\x0AB1", "A\\x09B", "A\\x7F", "\\x1B[2J"}) {
    RunResult a = admin({"drawing", "V1", "G1", "U1", name});
    EXPECT_EQ(a.status, 1) << name << "\n" << a.out;
    EXPECT_EQ(snapshot(), before) << name;
  }
}
