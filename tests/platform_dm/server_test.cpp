// The drawing manager's store on a server: choosing it by KQSERVER, refusing what names
// no usable server, one workstation per account, and a server that stops and comes back.
// These need the server: they run on a private cluster of their own (the stop and kill
// tests stop it), fail under CI=true when none can be started and are skipped elsewhere.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dm/drawing_calls.h"
#include "tests/platform_dm/dm_fixture.h"

namespace {

using kqtest::PgCluster;

int32_t last_error() {
  int32_t c = -1;
  IDM_idm_idmerr_get_error(&c);
  return c;
}

bool logon(const char* id, const char* pw) {
  IDM_LOGON rec{};
  std::snprintf(rec.userid, sizeof rec.userid, "%s", id);
  std::snprintf(rec.password, sizeof rec.password, "%s", pw);
  return IDM_idm_system_setprivilege(&rec) == 1;
}

class ServerStore : public ::testing::Test {
 public:
  kqtest::fs::path root;
  std::string uri;
  PgCluster* cluster = nullptr;

  void SetUp() override {
    cluster = PgCluster::own();
    KQ_NEED_SERVER_OF(cluster);
    root = kqtest::make_temp_root("dmsrv");
    uri = cluster->fresh_database();
    ASSERT_FALSE(uri.empty());
    ASSERT_EQ(kqtest::build_server_store(uri, root.string(), kqtest::standard_description()), "");
    kqtest::point_root_at(root, uri);
    ::setenv("KQ_ROOT", root.c_str(), 1);
    ::unsetenv("KQ_DM_DATABASE");
  }
  void TearDown() override {
    IDM_idm_system_kqsocket(2);
    if (cluster != nullptr && cluster->ok()) cluster->start();  // a test that stopped it
    std::error_code ec;
    kqtest::fs::remove_all(root, ec);
  }
  void open() {
    ASSERT_EQ(IDMINI_idm_initial(), 1) << IDMINI_idm_initial_reason();
    ASSERT_EQ(IDM_idm_system_kqsocket(1), 1);
  }
  // The number of drawings the store holds, on a connection of its own.
  int drawings(const std::string& where = "1 = 1") {
    return std::atoi(kqtest::server_first_column(uri, "SELECT count(*) FROM drawings WHERE " + where).c_str());
  }
};

// A child process that logs on as id and waits until it is killed; its pid once the
// log-on answered (its answer through the pipe: 1 logged on, else the error code).
pid_t holder(const char* id, const char* pw, int32_t* answer) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int32_t a = IDMINI_idm_initial() == 1 && logon(id, pw) ? 1 : last_error();
    if (::write(fds[1], &a, sizeof a) != sizeof a) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  *answer = 0;
  if (::read(fds[0], answer, sizeof *answer) != sizeof *answer) *answer = -1;
  ::close(fds[0]);
  return pid;
}

void end(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

TEST_F(ServerStore, KqserverChoosesTheServerAndItsRowsAreThere) {
  open();
  EXPECT_EQ(kqdm::state().server, uri);
  EXPECT_TRUE(kqdm::on_server(kqdm::state().db));
  EXPECT_EQ(IDM_idm_vvtbl_vvfind("V1"), 1);
  ASSERT_TRUE(logon("ADMIN", "SECRET"));
  IDM_DWGREC r = kqtest::StoreTest::owner("G1", "U1");
  IDM_SELECTOR sel{};
  int32_t total = 0;
  ASSERT_EQ(IDM_idm_model_listm(&r, &sel, &total), 1);
  EXPECT_EQ(total, 251);
  IDM_idm_model_listc();
}

// A write the server refuses inside a transaction (an existing key) leaves the
// transaction usable, as the embedded store's statement rollback does, whether it came
// as a prepared statement or as text: the writes before and after it are committed.
// Inside a RefusalEndsWork scope the writes take no savepoint of their own: the caller's
// rollback to its savepoint undoes the scope's writes and the transaction goes on.
TEST_F(ServerStore, ARefusedWriteLeavesTheTransactionUsable) {
  open();
  kqdm::Db* db = kqdm::state().db;
  const auto insert = [&](bool text, const char* key) {
    if (text)
      return kqdm::exec(db, (std::string("INSERT INTO config VALUES('") + key + "', 'v')").c_str());
    kqdm::Stmt s(db, "INSERT INTO config VALUES(?, 'v')");
    s.text(1, key);
    const int rc = s.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "as text" : "prepared");
    const std::string k = text ? "t" : "p";
    ASSERT_EQ(kqdm::exec(db, "BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_EQ(insert(text, (k + "1").c_str()), SQLITE_OK);
    EXPECT_EQ(kqdm::changes(db), 1);
    EXPECT_EQ(insert(text, (k + "1").c_str()) & 0xFF, SQLITE_CONSTRAINT);
    EXPECT_EQ(insert(text, (k + "2").c_str()), SQLITE_OK);
    ASSERT_EQ(kqdm::exec(db, "SAVEPOINT whole"), SQLITE_OK);
    {
      kqdm::RefusalEndsWork scope(db);
      EXPECT_EQ(insert(text, (k + "3").c_str()), SQLITE_OK);
      EXPECT_EQ(insert(text, (k + "3").c_str()) & 0xFF, SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(kqdm::exec(db, "ROLLBACK TO whole"), SQLITE_OK);
    EXPECT_EQ(kqdm::exec(db, "RELEASE whole"), SQLITE_OK);
    EXPECT_EQ(insert(text, (k + "4").c_str()), SQLITE_OK);
    ASSERT_EQ(kqdm::exec(db, "COMMIT"), SQLITE_OK);
    EXPECT_EQ(kqtest::server_first_column(uri, "SELECT key FROM config WHERE key LIKE '" + k + "_' ORDER BY key"),
              k + "1|" + k + "2|" + k + "4");
  }
}

TEST_F(ServerStore, AUserLoggedOnAtOneWorkstationIsRefusedAtASecondUntilTheHolderEnds) {
  open();
  int32_t answer = 0;
  const pid_t first = holder("ADMIN", "SECRET", &answer);
  ASSERT_GT(first, 0);
  ASSERT_EQ(answer, 1);
  EXPECT_FALSE(logon("ADMIN", "SECRET"));
  EXPECT_EQ(last_error(), kqdm::kInUse);  // 109: " User in use by another workstation"
  EXPECT_TRUE(logon("BOB", "X"));         // another account is free
  end(first);                             // killed: the server ends its session and lock
  EXPECT_TRUE(logon("ADMIN", "SECRET"));
  // A log-off (the connection closed) frees it too.
  const pid_t second = holder("ADMIN", "SECRET", &answer);
  EXPECT_EQ(answer, kqdm::kInUse);
  end(second);
  IDM_idm_system_kqsocket(2);
  const pid_t third = holder("ADMIN", "SECRET", &answer);
  EXPECT_EQ(answer, 1);
  end(third);
}

TEST_F(ServerStore, KqserverValuesThatNameNoUsableServerAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string value;
    int32_t code;
    const char* reason;  // a part of the start-up's reason
  } cases[] = {
      {"myserver", kqdm::kBadHost, "neither the bundled value"},
      {"postgresql://kq:Secret1@localhost/kq", kqdm::kBadHost, "password"},
      {"postgresql:///kq?host=/tmp&password=Secret1", kqdm::kBadHost, "password"},
      {"postgresql://[::1", kqdm::kBadHost, "not a URI"},
      {"postgresql:///kq?host=/nonexistent-kq-folder", kqdm::kNotConnected, "cannot be reached"},
  };
  const std::string before = kqtest::server_first_column(uri, "SELECT count(*) FROM config");
  for (const Case& c : cases) {
    kqtest::point_root_at(root, c.value);
    EXPECT_EQ(IDMINI_idm_initial(), 0) << c.value;
    EXPECT_EQ(last_error(), c.code) << c.value;
    const std::string reason = IDMINI_idm_initial_reason();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find("Secret1"), std::string::npos) << reason;  // no password is ever shown
  }
  // The bundled value is the embedded store again.
  kqtest::point_root_at(root, "kqserver");
  EXPECT_EQ(IDMINI_idm_initial(), 0);
  EXPECT_EQ(last_error(), kqdm::kBadConfig);  // no kqdm.db and nothing to build it from
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM config"), before);
}

TEST_F(ServerStore, AWrongPasswordIsARefusedLogInThatNeverShowsThePassword) {
  // A role that must give its password on the socket, which the password file gives.
  kqdm::Db* db = nullptr;
  std::string why;
  ASSERT_EQ(kqdm::server::connect(uri, &db, &why), 0) << why;
  ASSERT_EQ(kqdm::exec(db, "CREATE ROLE kqpw LOGIN PASSWORD 'Right1'"), SQLITE_OK);
  ASSERT_EQ(kqdm::exec(db, "GRANT ALL ON ALL TABLES IN SCHEMA public TO kqpw"), SQLITE_OK);
  kqdm::close_db(db);
  const kqtest::fs::path hba = kqtest::fs::path(cluster->dir()) / "data" / "pg_hba.conf";
  std::string rules;
  {
    std::ifstream in(hba);
    std::stringstream ss;
    ss << in.rdbuf();
    rules = ss.str();
  }
  std::ofstream(hba) << "local all kqpw scram-sha-256\n" << rules;
  ASSERT_TRUE(cluster->reload());
  const std::string name = uri.substr(std::strlen("postgresql:///"), uri.find('?') - std::strlen("postgresql:///"));
  const std::string as_kqpw = "postgresql://kqpw@/" + name + "?host=" + cluster->dir();
  const kqtest::fs::path pgpass = root / "pgpass";
  std::ofstream(pgpass) << "*:*:*:kqpw:Wrong1\n";
  kqtest::fs::permissions(pgpass, kqtest::fs::perms::owner_read | kqtest::fs::perms::owner_write);
  ::setenv("PGPASSFILE", pgpass.c_str(), 1);
  kqtest::point_root_at(root, as_kqpw);
  EXPECT_EQ(IDMINI_idm_initial(), 0);
  EXPECT_EQ(last_error(), kqdm::kServerError);  // " KQ-Server execution error"
  const std::string reason = IDMINI_idm_initial_reason();
  EXPECT_NE(reason.find("refused the log-in"), std::string::npos) << reason;
  EXPECT_EQ(reason.find("Wrong1"), std::string::npos) << reason;
  std::ofstream(pgpass) << "*:*:*:kqpw:Right1\n";
  EXPECT_EQ(IDMINI_idm_initial(), 1) << IDMINI_idm_initial_reason();
  IDM_idm_system_kqsocket(2);
  ::unsetenv("PGPASSFILE");
  std::ofstream(hba) << rules;
  cluster->reload();
}

TEST_F(ServerStore, AServerOfAnotherSchemaVersionIsRefused) {
  kqdm::Db* db = nullptr;
  std::string why;
  ASSERT_EQ(kqdm::server::connect(uri, &db, &why), 0) << why;
  ASSERT_EQ(kqdm::exec(db, "UPDATE kq_schema SET version = 99"), SQLITE_OK);
  kqdm::close_db(db);
  EXPECT_EQ(IDMINI_idm_initial(), 0);
  EXPECT_EQ(last_error(), kqdm::kStoreUnusable);
  EXPECT_NE(std::string(IDMINI_idm_initial_reason()).find("schema version 99"), std::string::npos);
}

TEST_F(ServerStore, AStoppedServerIsNotConnectedAndTheNextCallAfterItsRestartWorks) {
  open();
  ASSERT_TRUE(logon("ADMIN", "SECRET"));
  int32_t mode = -1;
  ASSERT_EQ(IDM_idm_system_chkprivilege(&mode), 1);
  ASSERT_TRUE(cluster->stop());
  EXPECT_EQ(IDM_idm_system_chkprivilege(&mode), 0);
  EXPECT_EQ(last_error(), kqdm::kNotConnected);  // 141: " Has not been connected with network"
  ASSERT_TRUE(cluster->start());
  EXPECT_EQ(IDM_idm_system_chkprivilege(&mode), 1);  // the connection is made again
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(kqdm::state().account, "ADMIN");  // and the log-on taken again
  int32_t answer = 0;
  const pid_t other = holder("ADMIN", "SECRET", &answer);
  EXPECT_EQ(answer, kqdm::kInUse);
  end(other);
}

namespace {
PgCluster* g_cluster = nullptr;
std::vector<int32_t> g_codes;
// Kills the server (as a crash) while the second drawing of the operation is judged.
int32_t killing_judge(void*, int32_t, int32_t, int32_t, int32_t* code) {
  g_codes.push_back(*code);
  if (g_codes.size() == 2) g_cluster->kill();
  return *code == 0 ? 1 : 0;
}
}  // namespace

TEST_F(ServerStore, AServerKilledInAFlaggingLosesNoCommittedDrawingAndHalfWritesNone) {
  open();
  ASSERT_TRUE(logon("ADMIN", "SECRET"));
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 1);
  IDM_PNFIELDS f{};
  kqdm::default_fields(&f);
  IDM_idm_idmmem_allocate(&list, 3);
  const char* names[] = {"A000", "A001", "A002"};
  for (int i = 0; i < 3; ++i) {
    IDM_DWGREC r = kqtest::StoreTest::owner("G1", "U1");
    IDM_idm1_idmstr_filldwgname(names[i], &f, r.name);
    std::memcpy(static_cast<char*>(list.entries) + i * sizeof r, &r, sizeof r);
  }
  list.count = 3;
  g_cluster = cluster;
  g_codes.clear();
  EXPECT_EQ(IDM_idm_model_updateflags(&list, 4, 1, killing_judge), 0);
  IDM_idm_idmmem_free(&list);
  // Each drawing is committed before it is judged: the third met the server gone (141,
  // " Has not been connected with network"), and the call stopped there.
  EXPECT_EQ(g_codes, (std::vector<int32_t>{0, 0, kqdm::kNotConnected}));
  EXPECT_EQ(last_error(), kqdm::kNotConnected);
  ASSERT_TRUE(cluster->start());
  // What was committed before the server died is kept; nothing after it is half-done,
  // and the store answers the next call.
  EXPECT_EQ(drawings("protect = 4"), 2);
  EXPECT_EQ(drawings(), 252);
  int32_t mode = -1;
  EXPECT_EQ(IDM_idm_system_chkprivilege(&mode), 1);
}

namespace {
// Drawing images: the model's number is its image's one byte; a filing may kill the
// server once the image is made (in the middle of the filing, before its row's commit).
std::string g_decoded;
bool g_kill_in_filing = false;
int32_t encode_model(int32_t model, unsigned char** bytes, int32_t* length) {
  if (g_kill_in_filing) g_cluster->kill();
  *bytes = static_cast<unsigned char*>(std::malloc(4096));
  std::memset(*bytes, model, 4096);
  *length = 4096;
  return 0;
}
int32_t decode_model(const unsigned char* bytes, int32_t length, int32_t* model) {
  g_decoded.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  *model = 9;
  return 0;
}
int32_t make_model() { return 9; }
void close_model(int32_t) {}
int32_t replace_answer(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 2; }
}  // namespace

// The server killed in the middle of a filing (the image made, the row not yet
// committed): the filing answers 300 and the store's failure is the lost server (141);
// the drawing keeps its earlier image whole, no image row is left beside it, and after
// the server's restart the same process calls the drawing and files it again.
TEST_F(ServerStore, AServerKilledInTheMiddleOfAFilingKeepsTheDrawingWhole) {
  open();
  ASSERT_TRUE(logon("ADMIN", "SECRET"));
  kq_drm_set_volume(1, 3, 0);
  kq_drm_set_model_io(encode_model, decode_model);
  kq_drm_set_model_maker(make_model, close_model);
  g_cluster = cluster;
  const auto call = [] {
    int32_t model = 0, scratch = 0;
    g_decoded.clear();
    const int32_t rc = C_dwgut_dwgcall(0, 1, "G1", "U1", "FILED-DRAWING       ", 2048, nullptr, &model, &scratch);
    if (rc == 0) C_dwgut_dwgclose(model);
    return rc == 0 && !g_decoded.empty() ? static_cast<int>(static_cast<unsigned char>(g_decoded[0])) : -rc;
  };
  const auto images = [&] {
    return kqtest::server_first_column(uri, "SELECT count(*) FROM drawing_images") + " " +
           kqtest::server_first_column(uri, "SELECT count(*) FROM drawing_rows r JOIN drawing_images i ON "
                                            "i.vol_no = r.vol_no AND i.file = r.file");
  };
  ASSERT_EQ(C_drm_flfilen(1, 1, "G1", "U1", "FILED-DRAWING", 0, replace_answer), 0);
  ASSERT_EQ(call(), 1);
  g_kill_in_filing = true;
  EXPECT_EQ(C_drm_flfilen(2, 1, "G1", "U1", "FILED-DRAWING", 0, replace_answer), 300);
  g_kill_in_filing = false;
  EXPECT_EQ(kqdm::StoreCall::failure_code(), kqdm::kNotConnected);
  ASSERT_TRUE(cluster->start());
  EXPECT_EQ(call(), 1) << "the earlier image";
  EXPECT_EQ(images(), "1 1") << "one image, the one the row names";
  EXPECT_EQ(C_drm_flfilen(3, 1, "G1", "U1", "FILED-DRAWING", 0, replace_answer), 0);
  EXPECT_EQ(call(), 3);
  EXPECT_EQ(images(), "1 1");
  kq_drm_reset();
}

namespace {
// Runs a batch program on the product root: its exit status and its output.
int batch(const kqtest::fs::path& root, const std::string& words, std::string* out) {
  const std::string cmd = "KQ_ROOT='" + root.string() + "' " KQ_BINARY_DIR "/bin/dwgflag " + words + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  out->clear();
  if (p == nullptr) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) *out += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST_F(ServerStore, TheBatchProgramsReportAServerGoneAndAValueNamingNoneAsThemselves) {
  kqtest::fs::create_directories(root / "v1");
  std::string out;
  const std::string words = "FROM=V1:G1,U1 DWG=A000 ID=ADMIN,SECRET";
  EXPECT_EQ(batch(root, words, &out), 0) << out;
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT protect FROM drawings WHERE dwg_id = 1"), "3");
  ASSERT_TRUE(cluster->stop());
  EXPECT_EQ(batch(root, words, &out), 200) << out;
  EXPECT_NE(out.find(" Has not been connected with network"), std::string::npos) << out;
  ASSERT_TRUE(cluster->start());
  EXPECT_EQ(batch(root, "FROM=V1:G1,U1 DWG=A001 ID=ADMIN,SECRET", &out), 0) << out;
  kqtest::point_root_at(root, "postgresql://kq:Secret1@localhost/kq");
  EXPECT_EQ(batch(root, words, &out), 104) << out;
  EXPECT_NE(out.find(" Host name is invalid"), std::string::npos) << out;
  EXPECT_EQ(out.find("Secret1"), std::string::npos) << out;
}

namespace {
// A workstation's session: files `n` drawings by name into the shared store and calls
// each back into a new model, which it closes again.
std::string office_session(int ws, int n) {
  std::string s = "dm-open\nmodel-open\nview\ntarget 1\nstore-part 10\ndm-volume 1 3 0\ndm-logon 0 1 4\n";
  char line[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line,
                  "dwg-file 1 GRP1 USER01 W%d-D%03d\ndwg-call 1 1 GRP1 USER01 W%d-D%03d\ndwg-close 2\n", ws, i, ws, i);
    s += line;
  }
  return s;
}

// Starts `command` in the background: its pid (its output into file `log`).
pid_t start(const std::string& command, const kqtest::fs::path& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", ("{ " + command + "; } >'" + log.string() + "' 2>&1").c_str(), nullptr);
    ::_exit(127);
  }
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int occurrences(const kqtest::fs::path& file, const std::string& what) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

// Three workstations on one server at once, each filing and calling drawings through
// kqhost while a batch program flags and renames drawings of the shared store; a fourth
// is killed (SIGKILL) in the middle of its filings. Every report matches the store,
// nothing is lost or twice there, and every row names a whole image.
TEST_F(ServerStore, ThreeWorkstationsFileCallFlagAndRenameAtOnceAndAKilledOneLeavesNothingHalfDone) {
  constexpr int kDrawings = 100;  // each: 100 filings and 100 calls
  std::vector<kqtest::fs::path> ws;
  for (int k = 1; k <= 4; ++k) {
    ws.push_back(root / ("ws" + std::to_string(k)));
    kqtest::point_root_at(ws.back(), uri);
    kqtest::fs::create_directories(ws.back() / "v1");
    std::ofstream(ws.back() / "office.kqs") << office_session(k, k == 4 ? 1000 : kDrawings);
  }
  const std::string host = KQ_BINARY_DIR "/bin/kqhost ";
  const std::string batch = KQ_BINARY_DIR "/bin/";
  std::vector<pid_t> sessions;
  for (int k = 0; k < 4; ++k)
    sessions.push_back(start(host + "'" + (ws[k] / "office.kqs").string() + "' '" + ws[k].string() + "'", ws[k] / "session.log"));
  // One account a workstation: an account is used by one workstation at a time.
  {
    kqdm::Db* db = nullptr;
    std::string why;
    ASSERT_EQ(kqdm::server::connect(uri, &db, &why), 0) << why;
    for (const char* line : {"account ANN HASH", "grant ANN V1 * * 31", "account CAT HASH", "grant CAT V1 * * 31"}) {
      std::string text = line;
      if (const size_t at = text.find("HASH"); at != std::string::npos) text.replace(at, 4, kqtest::hash_of("P"));
      ASSERT_EQ(kqdm::admin::run_command(db, root.string(), kqdm::admin::split_words(text), &why), 0) << why;
    }
    kqdm::close_db(db);
  }
  const char* flags[] = {"A1* ID=ADMIN,SECRET", "A2* ID=ANN,P", "A0* ID=CAT,P"};
  const char* renames[] = {"FROM=V1:G1,U1 DWG=B1 NAME=B2 ID=ADMIN,SECRET", "FROM=V1:G2,U3 DWG=C1 NAME=C9 ID=BOB,X", nullptr};
  std::vector<pid_t> runs;
  for (int k = 0; k < 3; ++k) {
    const std::string env = "KQ_ROOT='" + ws[k].string() + "' ";
    std::string cmd = env + batch + "dwgflag FROM=V1:G1,U1 DWG=" + flags[k];
    if (renames[k] != nullptr) cmd += " && " + env + batch + "dwgretitle " + renames[k];
    runs.push_back(start(cmd, ws[k] / "batch.log"));
  }
  ::usleep(1500 * 1000);
  ::kill(sessions[3], SIGKILL);  // the fourth workstation dies in the middle of its filings
  finish(sessions[3]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(finish(sessions[k]), 0) << k;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(finish(runs[k]), 0) << k << ": " << (ws[k] / "batch.log");
  // Every filing and call of the three reported done, and the store holds each drawing once.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(occurrences(ws[k] / "session.log", "dwg-file -> 0 "), kDrawings) << k;
    EXPECT_EQ(occurrences(ws[k] / "session.log", "dwg-call -> 0 "), kDrawings) << k;
    EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawing_names WHERE dwg LIKE 'W" +
                                                   std::to_string(k + 1) + "-%'"),
              std::to_string(kDrawings));
  }
  // The killed workstation's filings are there whole or not at all: each of its reports
  // of a filing done (those its output got out before the kill) is a drawing of the
  // store, and no row names an image that is not there, nor is an image left that no
  // row names.
  const int killed_done = occurrences(ws[3] / "session.log", "dwg-file -> 0 ");
  const int killed_rows = std::atoi(kqtest::server_first_column(
      uri, "SELECT count(*) FROM drawing_names n JOIN drawing_rows r ON r.b = -1 AND r.c = n.vol_no AND r.d = n.n "
           "WHERE n.dwg LIKE 'W4-%' AND r.file IS NOT NULL").c_str());
  EXPECT_GE(killed_rows, killed_done);
  EXPECT_GT(killed_rows, 0);
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawing_rows r WHERE r.file IS NOT NULL AND NOT EXISTS "
                                             "(SELECT 1 FROM drawing_images i WHERE i.vol_no = r.vol_no AND i.file = r.file)"),
            "0");
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawing_images i WHERE NOT EXISTS "
                                             "(SELECT 1 FROM drawing_rows r WHERE r.vol_no = i.vol_no AND r.file = i.file)"),
            "0");
  // The batch programs: every A drawing read-only, the two renamed, the counts as reported.
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawings WHERE protect = 3"), "250");
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawings"), "252");
  EXPECT_EQ(kqtest::server_first_column(uri, "SELECT count(*) FROM drawings WHERE substr(name, 1, 2) IN ('B2', 'C9')"), "2");
  EXPECT_EQ(occurrences(ws[0] / "batch.log", " 100 Drawing(s)"), 1);
  EXPECT_EQ(occurrences(ws[1] / "batch.log", " 50 Drawing(s)"), 1);
  EXPECT_EQ(occurrences(ws[2] / "batch.log", " 100 Drawing(s)"), 1);
}
