// Drawing manager stand-in: log-on accounts and rights.
//
// The store's config key "passmode" says whether user id and password are required
// (1) or the operating-system account is taken over (0: the login name, upper-cased and
// cut to 8 characters, mapped to an account through accounts.os_login). Passwords are
// kept only as salted yescrypt hashes of their upper-cased form; the stand-in never
// keeps or hands back a clear password, so the current log-on comes back with an empty
// password. Rights are privilege rows (account, volume, group or all, user or all) with
// bits 1 list, 2 write, 4 flag, 8 delete, 16 rename; every operation asks the store.
//
// On a server an account is used by one workstation at a time: the log-on takes the
// account's session-level advisory lock on the process's connection, so a second
// process is refused with 109 (" User in use by another workstation") until the holder
// logs off (kqsocket(2) ends its connection) or its process ends, whatever ends it;
// no row is written that a killed process could leave behind.
//
//   IDM_idm_system_chkprivilege, _getprivilege, _setprivilege, _getprivmode
#include <crypt.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>

#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"

namespace kqdm {

namespace {

std::string os_login() {
  struct passwd pw {};
  struct passwd* res = nullptr;
  char buf[1024];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) != 0 || !res) return {};
  std::string name = upper_sjis(res->pw_name);
  if (name.size() > 8) name.resize(8);
  return name;
}

std::string os_account() {
  Stmt q(state().db, "SELECT user_id FROM accounts WHERE os_login = ?");
  q.text(1, os_login());
  return q.row() ? q.col_blob(0) : std::string();
}

}  // namespace

std::string current_account() {
  State& st = state();
  if (!st.account.empty()) return st.account;
  if (st.db && config_int("passmode", 1) == 0) return os_account();
  return {};
}

int32_t rights_on(Db* db, const std::string& account, int32_t vol, std::string_view grp, std::string_view usr) {
  if (account.empty()) return 0;
  Stmt q(db,
         "SELECT rights FROM privileges WHERE user_id = ? AND vol_no = ? "
         "AND (grp = ? OR grp = x'') AND (usr = ? OR usr = x'')");
  q.blob(1, account).integer(2, vol).blob(3, grp).blob(4, usr);
  int32_t rights = 0;
  while (q.row()) rights |= static_cast<int32_t>(q.col_int(0));
  return rights;
}

std::string hash_password(std::string_view upper_password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt)) return {};
  struct crypt_data data {};
  std::string pw(upper_password);
  const char* h = crypt_rn(pw.c_str(), salt, &data, sizeof data);
  std::string out = h && h[0] != '*' ? h : "";
  explicit_bzero(&data, sizeof data);
  return out;
}

bool check_password(std::string_view upper_password, const std::string& hash) {
  if (hash.empty()) return false;
  struct crypt_data data {};
  std::string pw(upper_password);
  const char* h = crypt_rn(pw.c_str(), hash.c_str(), &data, sizeof data);
  bool ok = h && h[0] != '*' && std::strlen(h) == hash.size();
  if (ok) {
    unsigned diff = 0;  // compare without an early exit
    for (size_t i = 0; i < hash.size(); ++i) diff |= static_cast<unsigned>(h[i] ^ hash[i]);
    ok = diff == 0;
  }
  explicit_bzero(&data, sizeof data);
  explicit_bzero(pw.data(), pw.size());
  return ok;
}

}  // namespace kqdm

using namespace kqdm;

// mode: 0 = no user-id/password mode, 1 = user id and password required.
KQ_EXPORT int32_t IDM_idm_system_chkprivilege(int32_t* mode) {
  if (!state().db) {
    set_error(state().initialised ? kNotConnected : kNotInitialised);
    return 0;
  }
  StoreCall call;
  const int32_t passmode = config_int("passmode", 1);
  if (call.failed()) return call.fail();
  if (mode) *mode = passmode == 0 ? 0 : 1;
  return 1;
}

// The current log-on: the account logged on, or in mode 0 the account of the
// operating-system login. The password field is always empty.
KQ_EXPORT int32_t IDM_idm_system_getprivilege(IDM_LOGON* rec) {
  if (!rec) return set_error(kBadUser), 0;
  std::memset(rec, 0, sizeof *rec);
  if (!state().db) {
    set_error(kNotConnected);
    return 0;
  }
  StoreCall call;
  std::string id = current_account();
  if (call.failed()) return call.fail();
  if (id.empty()) {
    set_error(kBadUser);
    return 0;
  }
  if (on_server(state().db) && !server::lock_account(state().db, id)) {
    set_error(call.failed() ? StoreCall::failure_code() : kInUse);
    return 0;
  }
  std::snprintf(rec->userid, sizeof rec->userid, "%.8s", id.c_str());
  state().account = id;
  state().priv_mode = 1;
  return 1;
}

// Logs on with user id and password (compared upper-cased). 1, else the reason:
// 182 no such account, 183 wrong password, 180 no privilege at all.
KQ_EXPORT int32_t IDM_idm_system_setprivilege(const IDM_LOGON* rec) {
  State& st = state();
  if (!rec) return set_error(kBadUser), 0;
  if (!st.db) {
    set_error(st.initialised ? kNotConnected : kNotInitialised);
    return 0;
  }
  StoreCall call;
  std::string id = upper_sjis(field_text(rec->userid, 8));
  std::string pw = upper_sjis(field_text(rec->password, 8));
  Stmt q(st.db, "SELECT pw_hash, priv_mode FROM accounts WHERE user_id = ?");
  q.blob(1, id);
  const bool found = !id.empty() && q.row();
  if (call.failed()) {
    explicit_bzero(pw.data(), pw.size());
    return call.fail();
  }
  if (!found) {
    explicit_bzero(pw.data(), pw.size());
    set_error(kBadUser);
    return 0;
  }
  std::string hash = q.col_text(0);
  int32_t mode = static_cast<int32_t>(q.col_int(1));
  bool ok = check_password(pw, hash);
  explicit_bzero(pw.data(), pw.size());
  if (!ok) {
    set_error(kBadPassword);
    return 0;
  }
  Stmt any(st.db, "SELECT 1 FROM privileges WHERE user_id = ? LIMIT 1");
  any.blob(1, id);
  const bool some = any.row();
  if (call.failed()) return call.fail();
  if (!some) {
    set_error(kNoPrivilege);
    return 0;
  }
  if (on_server(st.db) && !server::lock_account(st.db, id)) {
    set_error(call.failed() ? StoreCall::failure_code() : kInUse);
    return 0;
  }
  st.account = id;
  st.priv_mode = mode;
  return 1;
}

KQ_EXPORT int32_t IDM_idm_system_getprivmode(int32_t* mode) {
  if (mode) *mode = state().priv_mode;
  return 1;
}
