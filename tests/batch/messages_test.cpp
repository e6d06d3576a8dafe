// Batch messages, the log, the work file and the result-code tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "batch/run_helper.h"
#include "platform_dm/dm_fixture.h"
#include "src/batch/dwgflag/dwgflag.h"
#include "src/batch/dwgpurge/dwgpurge.h"
#include "src/batch/dwgretitle/dwgretitle.h"

namespace {

// Checks the batch programs' message texts, the conversion of result codes into messages and exit
// statuses, the log and the file functions. Message tables are compared whole in both languages,
// which KQ_XLANG selects. A drawing manager code becomes a result, and the result gives a message
// number and an exit status. The log tests share a fixture that installs dwgflag's keywords,
// because the usage list and the parameter echo are made from them, and captures both the console
// and the log file. Language, clock and log are process-wide settings, so tests set them before
// use and put several back.
struct Expected {
  int32_t number;
  const char* english;
  const char* japanese;  // UTF-8; the program holds Shift-JIS
};

// The common message table, as the system shows it.
const Expected kCommon[] = {
    {1, " User-ID,Password USE MODE", " ユーザーID,パスワードを使用するモ－ドです"},
    {2, " Invalid User-ID", " ユーザーIDが無効です"},
    {3, " Invalid Password", " パスワードが無効です"},
    {11, " Permission is not defined in privilege", " プリビリッジ・ファイルに権限が未登録です"},
    {12, " Privilege file is not correct", " プリビリッジ・ファイルが異常です"},
    {13, " Logon-ID is not Master User-ID", " ログオンIDがマスターユーザーIDではありません"},
    {21, " Has not been connected with network", " NETWORKに接続されていません"},
    {22, " Not support KQ-Server", " 処理不可のKQサーバーです"},
    {23, " KQ-Server execution error", " KQサーバー実行エラー"},
    {24, " Host name is invalid", " ホスト名の指定が無効です"},
    {31, " Profile file is not correct", " 環境設定ファイルが異常です"},
    {32, " User in use by another workstation", " 他のステーション(プロセス)が同じユーザーを使用中です"},
    {33, " File open error", " ファイルをオープンできません"},
    {34, " File read error", " ファイルを読み込めません"},
    {35, " File write error", " ファイルに書き込めません"},
    {36, " Permission error", " アクセス権がありません"},
    {37, " File or path not found", " ファイル名またはパスが存在しません"},
    {38, " Invalid DOS file", " DOSファイルが異常です"},
    {39, " Request File not found", " リクエスト・ファイルが見つかりません"},
    {40, " Parameter file is invalid", " パラメータ・ファイルの指定が無効です"},
    {41, " Message file is invalid", " メッセージ・ファイルの指定が無効です"},
    {42, " KQ-Server File I/O Error", " KQ-Server ファイル入出力エラー"},
    {51, " Volume not found or invalid volume", " 区画が存在しないか又は、不当な区画です"},
    {52, " Group not found or invalid group", " グループが存在しないか又は、不当なグループです"},
    {53, " User not found or invalid user", " ユーザーが存在しないか又は、不当なユーザーです"},
    {54, " Group or User not found", " グループ又はユーザーが存在しません"},
    {61, " Drawing File not found", " 図面が見つかりません"},
    {62, " Read only", " 読み込み専用属性です"},
    {63, " Password is already set", " パスワードがセットされています"},
    {64, " Already Locked flag", " ロック属性です"},
    {65, " Already exist", " 同じ名前の図面が既に存在します"},
    {66, " Protected", " 図面保護属性が付加されています"},
    {67, " Invalid drawing type specified", " 指定されたモデルの種別は無効です"},
    {68, " Bad drawing", " 不良図面です"},
    {69, " Overflow file limit", " 図面登録の制限値を越えました"},
    {70, " Drawing name is invalid", " 図面名が不適切です"},
    {71, " Insufficient disk space", " ディスク空間が足りません"},
    {72, " The device is not ready", " デバイスの準備ができていません"},
    {73, " The device is protected", " デバイスは現在書き込み禁止になっています"},
    {74, " Continue ? <Y/N> ", " 継続しますか? <Y/N> "},
    {75, " If floppy disk, change to new one", " フロッピー・ディスクの場合は交換して下さい"},
    {76, " Insufficient memory", " メモリーが足りません"},
    {77, " Module not found", " 実行モジュールが見つかりません"},
    {81, " Parameter input error", " パラメーターの入力が正しくありません"},
    {82, " e.g. [ ]-Default,( )-Abbreviation", " 入力例 [ ]-省略可,( )-短縮形"},
    {83, " Impossible to create Message file", " メッセージ･ファイルを作成できません"},
    {84, " No duplicate name for Message file and Parameter file", " MSGとPARMで同一名のファイル指定はできません"},
    {85, " No duplicate name for Message file and Queue file", " MSGとQUEUEで同一名のファイル指定はできません"},
    {86, " No duplicate name for Parameter file and Queue file", " PARMとQUEUEで同一名のファイル指定はできません"},
    {87, " No duplicate name for DOS file and Parameter file", " DOSとPARMで同一名のファイル指定はできません"},
    {88, " No duplicate name for DOS file and Message file", " DOSとMSGで同一名のファイル指定はできません"},
    {89, " Space replacing character is invalid", " 置き換え文字の入力が正しくありません"},
    {90, " Impossible to define PARM in parameter file", " パラメータ・ファイル内のPARM指定はできません"},
    {91, " '*' and '?' can not be used as space replacing character", " '*','?'はスペース置き換え文字として使用できません"},
    {92, " No duplicate name for DOS file and Queue file", " DOSとQUEで同一名のファイル指定はできません"},
    {101, "", ""},
    {102, " Process completed", " 処理を終了しました"},
    {103, " Interrupted", " 処理を中断しました"},
    {104, " Canceled", " 処理を中止しました"},
};

const Expected kDwgflag[] = {
    {204, " Source  ", " 格納元  "},
    {207, " Drawing(s) ", " 枚の図面を読み込み専用にしました"},
    {208, " Drawing(s) ", " 枚の図面をロック状態にしました"},
    {209, " Drawing(s) ", " 枚の図面の図面保護属性を解除しました"},
    {210, " Set read only flag", " 読み込み専用にしました"},
    {211, " Set Locked flag", " ロック状態にしました"},
    {212, " Reset protected flag", " 図面保護属性を解除しました"},
    {213, " Already Read-Only flag", " 既に読み込み専用です"},
    {214, " Already Locked flag", " 既にロック状態です"},
    {215, " Already Read-Write flag", " 既に読み書き可能です"},
};

// Message numbers belong to one program's function. 204 occurs in both program tables, so a number
// has to be checked through the function of its own program.
const Expected kDwgpurge[] = {
    {201, " Drawing(s) deleted", " 枚の図面を消去しました"},
    {202, " Deleted", " 消去しました"},
    {204, " Source  ", " 格納元  "},
};

// Shift-JIS bytes turned into UTF-8 by iconv, the outside judge of the Japanese texts.
std::string cp932_to_utf8(const std::string& bytes) {
  auto dir = kqtest::make_temp_root("cp932");
  std::string in = (dir / "in").string();
  // The bytes reach iconv through a file, not through the command line, where the shell could
  // change them. The temporary stream is closed at the end of the statement, before iconv reads.
  std::ofstream(in, std::ios::binary) << bytes;
  std::string out = kqtest::shell("iconv -f CP932 -t UTF-8 '" + in + "'");
  kqtest::fs::remove_all(dir);
  return out;
}

// Joins the texts of all rows, one to a line, so that a single comparison covers a table. A null f
// stands for the common table.
std::string all_texts(const Expected* table, size_t n, DMN_MSGF f) {
  std::string joined;
  for (size_t i = 0; i < n; ++i) {
    // The buffer is not cleared between rows, so the message function has to write a terminating
    // zero even for an empty text such as number 101.
    char out[DMN_TEXT_MAX];
    if (f) f(table[i].number, out);
    else DMN_dmnbat1_dmnmsg_commonmsg(table[i].number, out);
    joined += std::string(out) + "\n";
  }
  return joined;
}

// The array is taken by reference so that N comes from its type, and a row added to a table is
// checked without a count to change. The expected text is built in the same way as all_texts
// builds the real one, with a newline after each row.
template <size_t N>
void check_table(const Expected (&table)[N], DMN_MSGF f) {
  ::setenv("KQ_XLANG", "12", 1);
  // The call makes the new KQ_XLANG take effect, so it has to follow the setenv.
  DMN_dmnbat1_dmnmsg_setlang(0);
  std::string english = all_texts(table, N, f), want;
  for (const Expected& e : table) want += std::string(e.english) + "\n";
  EXPECT_EQ(english, want);
  // Both codes select Japanese, which getlang reports as language 2.
  for (int code : {10, 11}) {
    ::setenv("KQ_XLANG", std::to_string(code).c_str(), 1);
    DMN_dmnbat1_dmnmsg_setlang(0);
    EXPECT_EQ(DMN_dmnbat1_dmnmsg_getlang(), 2);
    std::string sjis = all_texts(table, N, f);
    std::string wantj;
    for (const Expected& e : table) wantj += std::string(e.japanese) + "\n";
    EXPECT_EQ(cp932_to_utf8(sjis), wantj) << "language code " << code;
  }
  ::setenv("KQ_XLANG", "12", 1);
  // Leaves English selected in the environment and in the library for the tests that run
  // afterwards.
  DMN_dmnbat1_dmnmsg_setlang(0);
}

}  // namespace

TEST(Messages, CommonTextsInBothLanguages) {
  check_table(kCommon, nullptr);
  // The buffer starts as "x" so that an empty string afterwards proves that the function wrote to
  // it.
  char out[DMN_TEXT_MAX] = "x";
  DMN_dmnbat1_dmnmsg_commonmsg(5, out);  // a number the table does not hold
  EXPECT_STREQ(out, "");
}

TEST(Messages, ProgramTextsInBothLanguages) {
  check_table(kDwgflag, DMN_dmnbat1_setmsg_message);
  check_table(kDwgpurge, DMN_dmnbat1_delmsg_message);
  char out[DMN_TEXT_MAX];
  // 216 is one past the last row of dwgflag's table.
  DMN_dmnbat1_setmsg_message(216, out);
  EXPECT_STREQ(out, "");
}

TEST(ResultCodes, DrawingManagerCodesBecomeResultsMessagesAndExitStatuses) {
  // Most known codes become 1000 plus the code: 212 gives 1212, which gives message 61 and exit
  // status 104. Code 190 gives 1187 instead. Codes with no result of their own, such as 164, 999
  // and -1, give 0, which has message 0 and exit status 104.
  struct Case {
    int32_t idm, result, message, exit;
  } cases[] = {
      {190, 1187, 31, 150}, {187, 0, 0, 104}, {1, 0, 0, 104},     {0, 1000, 0, 104},  {254, 1254, 0, 104},
      {255, 1255, 0, 100},  {183, 1183, 3, 100}, {182, 1182, 2, 100}, {108, 1108, 71, 10}, {120, 1120, 72, 10},
      {121, 1121, 73, 10},  {141, 1141, 21, 200}, {109, 1109, 32, 210}, {212, 1212, 61, 104}, {243, 1243, 62, 104},
      {252, 1252, 65, 104}, {106, 1106, 36, 104}, {164, 0, 0, 104},    {999, 0, 0, 104},   {-1, 0, 0, 104},
  };
  for (const Case& c : cases) {
    int32_t r = DMN_dmnbat1_dmnrcode_idmapi(c.idm);
    EXPECT_EQ(r, c.result) << c.idm;
    EXPECT_EQ(DMN_dmnbat1_dmnrcode_dmnmsg(r), c.message) << c.idm;
    EXPECT_EQ(DMN_dmnbat1_dmnrcode_exit(r), c.exit) << c.idm;
  }
  // These results are put in directly, without a drawing manager code. Result 1 is success and the
  // only one here with exit status 0. The keyword parser's results appear too: 2011, for a PARM
  // inside a parameter file, leads to message 90, and 2006, for an unreadable one, to message 40
  // and exit status 103.
  struct Own {
    int32_t result, message, exit;
  } own[] = {{1, 0, 0},        {2009, 41, 101}, {2011, 90, 104}, {2000, 1, 100}, {2007, 89, 102}, {2013, 91, 102},
             {2006, 40, 103},  {2010, 39, 106}, {1102, 33, 106}, {1104, 35, 106}, {1200, 51, 104}, {1203, 52, 100},
             {1206, 53, 100},  {1103, 34, 104}, {104, 0, 104},   {2002, 85, 104}, {1189, 31, 150}};
  for (const Own& c : own) {
    EXPECT_EQ(DMN_dmnbat1_dmnrcode_dmnmsg(c.result), c.message) << c.result;
    EXPECT_EQ(DMN_dmnbat1_dmnrcode_exit(c.result), c.exit) << c.result;
  }
  // dwgretitle has exit statuses of its own: 1243 and 1252 give 109 here but 104 in the common
  // function, while 1212 gives 104 in both.
  struct Retitle {
    int32_t result, exit;
  } retitle[] = {{1243, 109}, {1246, 109}, {1249, 109}, {1252, 109}, {1253, 109}, {1212, 104}, {1, 0}};
  for (const Retitle& c : retitle) EXPECT_EQ(DMN_dmnbat1_dwgretitle_exit(c.result), c.exit) << c.result;
}

namespace {

// Gives each log test a temporary directory, English messages and dwgflag's keywords with their
// start values, and puts the log back to the console at the end.
class Log : public ::testing::Test {
 protected:
  kqtest::fs::path dir;
  void SetUp() override {
    dir = kqtest::make_temp_root("log");
    ::setenv("KQ_XLANG", "12", 1);
    DMN_dmnbat1_setparm_settbl();
    DMN_dmnbat1_setparm_init();
    DMN_dmnbat1_setparm_default();
  }
  void TearDown() override {
    // The log is stopped before its directory is removed, then started again in console mode
    // without a program message function, so the next test does not inherit this one's file or
    // function.
    DMN_dmnbat1_dmnlog_term();
    char none[4] = "";
    DMN_dmnbat1_dmnlog_init(1, 1, nullptr, none);
    DMN_dmnbat1_setparm_term();
    kqtest::fs::remove_all(dir);
  }
  // Starts the log in mode, runs f, stops it; gives what went to stdout and to the file.
  template <class F>
  std::pair<std::string, std::string> logged(int32_t mode, F f) {
    // All calls in one test use the same file. A start in mode 2 or 3 begins it afresh unless bit
    // 16 is added, which is how a test can look at appending.
    std::string name = (dir / "msg.txt").string();
    char buf[1100];
    // The log's start takes a writable buffer, so the name is copied out of the string.
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    ::testing::internal::CaptureStdout();
    // Capturing begins before the log starts, so anything the start itself prints is part of the
    // result as well.
    EXPECT_EQ(DMN_dmnbat1_dmnlog_init(mode, 1, DMN_dmnbat1_setmsg_message, buf), 1);
    f();
    // The log is stopped before the file is read, so that everything written has reached it.
    DMN_dmnbat1_dmnlog_term();
    std::string out = ::testing::internal::GetCapturedStdout();
    return {out, kqtest::read_file(name)};
  }
};

}  // namespace

TEST_F(Log, ModesChooseConsoleFileOrBoth) {
  // The mode is made of bits: 1 is the console, 2 the file, and 3 both.
  auto two = logged(2, [] { DMN_dmnbat1_dmnlog_putmsg(102); });
  EXPECT_EQ(two.first, "");
  EXPECT_EQ(two.second, " Process completed\n");
  auto three = logged(3, [] {
    // Message 101 has an empty text and comes out as a bare line end, which programs can use as a
    // blank line.
    DMN_dmnbat1_dmnlog_putmsg(101);
    DMN_dmnbat1_dmnlog_putmsg(103);
  });
  EXPECT_EQ(three.first, "\n Interrupted\n");
  EXPECT_EQ(three.second, three.first);
  auto one = logged(1, [] { DMN_dmnbat1_dmnlog_putmsg(104); });
  EXPECT_EQ(one.first, " Canceled\n");
  ::setenv("KQ_XLANG", "11", 1);
  // Only the environment was changed before this call, so the start of the log must read the
  // language again.
  auto japanese = logged(2, [] { DMN_dmnbat1_dmnlog_putmsg(102); });
  // The raw bytes are compared before the conversion, which shows that the file itself holds
  // Shift-JIS and not UTF-8.
  EXPECT_EQ(japanese.second, " \x8F\x88\x97\x9D\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n");
  EXPECT_EQ(cp932_to_utf8(japanese.second), " 処理を終了しました\n");
  // Appending (mode bit 16) keeps what the file held.
  auto appended = logged(2 | 16, [] { DMN_dmnbat1_dmnlog_putmsg(103); });
  EXPECT_EQ(cp932_to_utf8(appended.second), " 処理を終了しました\n 処理を中断しました\n");
}

TEST_F(Log, ARestartThatCannotOpenItsFileKeepsTheConsole) {
  char bad[200];
  std::snprintf(bad, sizeof bad, "%s/no/such/folder/msg.txt", dir.c_str());
  ::testing::internal::CaptureStdout();
  char none[4] = "";
  // Starts from a working console log, so that the failing start below has something to keep.
  DMN_dmnbat1_dmnlog_init(1, 1, nullptr, none);
  // Mode 2 alone would silence the console. When the file cannot be opened the start gives 1102
  // and the console stays on, so the message about the failure can still be seen.
  EXPECT_EQ(DMN_dmnbat1_dmnlog_init(2, 1, nullptr, bad), 1102);
  DMN_dmnbat1_dmnlog_putmsg(83);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " Impossible to create Message file\n");
}

TEST_F(Log, UsageListIsByteExact) {
  // Result 0 from the keyword parser asks for the whole usage list, with one line for each keyword
  // in an order of its own, not that of the keyword numbers. Any other result, such as 2009 below,
  // prints only its message after a blank line.
  auto usage = logged(2, [] { DMN_dmnbat1_dwgflag_inputerr(0); });
  EXPECT_EQ(usage.second,
            "\n"
            " Parameter input error\n"
            "\n"
            " e.g. [ ]-Default,( )-Abbreviation\n"
            "FROM(F)=vol:group,user\n"
            "DWG(DW)=drawing name or wildcard\n"
            "[BY(B)=G/U/D]\n"
            "[ID(I)=userid,password]\n"
            "[OPT(OP)=RO/LK/RW]\n"
            "[MSG(M)=msg file name,F]\n"
            "[DM=change character to space]\n"
            "[PARM(P)=parameter file name]\n"
            "[QUE=request file name]\n");
  auto error = logged(2, [] { DMN_dmnbat1_dwgflag_inputerr(2009); });
  EXPECT_EQ(error.second, "\n Message file is invalid\n");
}

TEST_F(Log, TitleAndEchoLines) {
  ::setenv("KQ_DM_NOW", "0", 1);
  ::setenv("TZ", "UTC", 1);
  // Applies the TZ just set. With the clock held at 0 and the zone at UTC, the title line shows
  // the same date on every machine.
  tzset();
  std::vector<std::string> ws = {"FROM=V1:G1,U1", "DWG=A*", "DWG=B?", "ID=ADMIN,SECRET", "MSG=log.txt,F"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  ASSERT_EQ(DMN_dmnbat1_setparm_setparm(static_cast<int32_t>(p.size()), p.data()), 1);
  auto echo = logged(2, [] { DMN_dmnbat1_dwgflag_shoparm(); });
  ::unsetenv("KQ_DM_NOW");
  // BY and OPT show their start values, DM is printed although it is empty, and PARM and QUE do
  // not appear. A second DWG value goes on a line of its own under the first.
  EXPECT_EQ(echo.second,
            " COMMAND-->DWGFLAG V4.0    Thu Jan  1 00:00:00 1970\n\n\n"
            " FROM   = V1:G1,U1\n"
            " BY     = D\n"
            " OPT    = RO\n"
            " MSG    = log.txt,F\n"
            " ID     = ADMIN\n"
            " DM     = \n"
            " DWG    = A*\n"
            "          B?\n"
            "\n");
  // Stated apart from the layout above, so that a later change to the expected lines cannot let
  // the password into the log unnoticed.
  EXPECT_EQ(echo.second.find("SECRET"), std::string::npos);
}

// The log functions no program calls: the line counter and the page feed, plain text,
// message texts into a buffer, the option and type echo forms, file deletion, and the
// program message function's registration.
TEST_F(Log, LineCounterPageFeedTextsAndEchoForms) {
  std::vector<std::string> ws = {"FROM=V1:G1,U1", "DWG=A*", "DWG=B?", "OPT=LK"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  ASSERT_EQ(DMN_dmnbat1_setparm_setparm(static_cast<int32_t>(p.size()), p.data()), 1);
  char text[DMN_TEXT_MAX] = "";
  // Fetches the text of message 61 in advance, so that the log line can be compared with whatever
  // the table gives.
  ASSERT_EQ(DMN_dmnbat1_dmnlog_getmsg(61, text), 1);
  ASSERT_NE(text[0], 0);
  auto out = logged(2, [] {
    EXPECT_EQ(DMN_dmnbat1_dmnlog_getlineno(), 0) << "0 after the start of the log";
    // A page feed needs both a flag and a counter other than 0. Of the three calls only the last
    // one meets both, so the expected output begins with a single form feed line.
    EXPECT_EQ(DMN_dmnbat1_dmnlog_pagefeed(1), 1);  // counter 0: nothing
    DMN_dmnbat1_dmnlog_setlineno(12);
    EXPECT_EQ(DMN_dmnbat1_dmnlog_getlineno(), 12);
    EXPECT_EQ(DMN_dmnbat1_dmnlog_pagefeed(0), 1);  // flag 0: nothing
    EXPECT_EQ(DMN_dmnbat1_dmnlog_pagefeed(1), 1);  // a form feed
    EXPECT_EQ(DMN_dmnbat1_dmnlog_getlineno(), 12) << "only setlineno changes the counter";
    EXPECT_EQ(DMN_dmnbat1_dmnlog_puttext("plain text"), 1);
    EXPECT_EQ(DMN_dmnbat1_dmnlog_putmsg(61), 1);
    // 7 and 4 are keyword numbers of dwgflag's table: OPT has a single value, and DWG puts each
    // value on its own line.
    EXPECT_EQ(DMN_dmnbat1_dmnlog_shoopt(7), 1);   // OPT
    EXPECT_EQ(DMN_dmnbat1_dmnlog_shotype(4), 1);  // DWG, a list
  });
  EXPECT_EQ(out.second, std::string("\f\nplain text\n") + text + "\n OPT    = LK\n DWG    = A*\n          B?\n");
  const std::string victim = (dir / "victim").string();
  std::ofstream(victim) << "x";
  EXPECT_EQ(DMN_dmnbat1_dmnlog_delete(victim.c_str()), 1);
  EXPECT_FALSE(kqtest::fs::exists(victim));
  EXPECT_EQ(DMN_dmnbat1_dmnlog_delete(victim.c_str()), 0) << "nothing to delete";
  DMN_MSGF f = nullptr;
  // logged() registered a function when it started the log, so it is cleared first to reach the
  // state with none.
  DMN_dmnbat1_dmnmsg_setmsgf(nullptr);
  EXPECT_EQ(DMN_dmnbat1_dmnmsg_getmsgf(&f), 0) << "none registered";
  DMN_dmnbat1_dmnmsg_setmsgf(DMN_dmnbat1_setmsg_message);
  EXPECT_NE(DMN_dmnbat1_dmnmsg_getmsgf(&f), 0);
  EXPECT_EQ(f, DMN_dmnbat1_setmsg_message);
}

TEST_F(Log, WorkFilesAreCreatedExclusively) {
  ::setenv("KQ_DM_NOW", "86400", 1);  // day 2 of the year: the numbers start at 2
  ::setenv("TZ", "UTC", 1);
  tzset();
  std::string prefix = (dir / "IDM").string();
  char name[1100];
  // Takes 1000 names in a row, IDM0002.WRK to IDM1001.WRK. Starting at 2, the search finds each of
  // them in use and gives up with 0.
  for (int i = 2; i < 1002; ++i) {
    std::snprintf(name, sizeof name, "%s%04d.WRK", prefix.c_str(), i);
    std::ofstream(name) << "taken\n";
  }
  // The buffer goes in holding the prefix and comes back holding the full file name, so it is
  // filled again before each call and needs room for the longer name.
  std::snprintf(name, sizeof name, "%s", prefix.c_str());
  EXPECT_EQ(DMN_dmnbat1_fileio_wkopen(name), 0);
  std::string free_one = prefix + "0500.WRK";
  kqtest::fs::remove(free_one);
  // A link planted at a free name is not followed: its target is never created.
  std::string target = (dir / "victim").string();
  kqtest::fs::remove(prefix + "0003.WRK");
  // 0003 comes before 0500, so the search meets the link first and has to pass over it. The target
  // does not exist, and an ordinary create through the link would make it.
  kqtest::fs::create_symlink(target, prefix + "0003.WRK");
  std::snprintf(name, sizeof name, "%s", prefix.c_str());
  int32_t h = DMN_dmnbat1_fileio_wkopen(name);
  ASSERT_NE(h, 0);
  EXPECT_EQ(std::string(name), free_one);
  EXPECT_FALSE(kqtest::fs::exists(target));
  // The work file may be read and written by its owner only, with no rights for group or others.
  EXPECT_EQ(kqtest::fs::status(free_one).permissions() & kqtest::fs::perms::all, kqtest::fs::perms::owner_read | kqtest::fs::perms::owner_write);
  EXPECT_EQ(DMN_dmnbat1_fileio_write(h, "line"), 1);
  EXPECT_EQ(DMN_dmnbat1_fileio_close(h), 1);
  // Each write adds the line end itself.
  EXPECT_EQ(kqtest::read_file(free_one), "line\n");
  ::unsetenv("KQ_DM_NOW");
}

TEST_F(Log, FileLinesAreBoundedAndBinaryIsAnError) {
  std::string p = (dir / "lines.txt").string();
  // The length 3 keeps the zero byte in the last line; without it the text would end before the C.
  std::ofstream(p, std::ios::binary) << std::string(1500, 'x') << "\nA\r\nB" << std::string("\0C\n", 3);
  int32_t h = DMN_dmnbat1_fileio_open(p.c_str(), 1);
  ASSERT_NE(h, 0);
  char buf[DMN_WORD_MAX + 1];
  EXPECT_EQ(DMN_dmnbat1_fileio_read(h, buf), 1);
  // Of the 1500 characters 1024 are kept. The next read starts at the following line, not at the
  // remaining 476.
  EXPECT_EQ(std::strlen(buf), 1024u);  // the rest of the long line is dropped
  EXPECT_EQ(DMN_dmnbat1_fileio_read(h, buf), 1);
  EXPECT_STREQ(buf, "A");
  // A read gives 1 for a line, 103 for a line with a zero byte and 0 at the end. The caller must
  // tell 103 from 1, since both are nonzero.
  EXPECT_EQ(DMN_dmnbat1_fileio_read(h, buf), 103);
  EXPECT_EQ(DMN_dmnbat1_fileio_read(h, buf), 0);
  DMN_dmnbat1_fileio_close(h);
  // An open mode the function does not know gives handle 0, even though the file exists.
  EXPECT_EQ(DMN_dmnbat1_fileio_open(p.c_str(), 5), 0);
}
