// Drawing manager stand-in: a drawing's application data (KQNET) and the short-form
// data name (KQDRM1), kept in the drawing manager's store.
//
// Table apl_data (made when first used): one row per (form, key 1-4, name, data key),
// the bytes as one BLOB (kept a BLOB when a piece is appended, so lengths and offsets
// count bytes). Form 0 is the long form, form 1 the short form (keys 2 and 3
// stored as 0). Every value reaches SQL as a bound parameter. Each call is traced under
// the source "apl" with its piece size, part flag and offset, and first takes an armed
// failure under its own name (kq_fail_next / kq_fail_nth): a positive code is the
// call's result; for the reads (C_apl_getadt, C_apl_c_getadt) a code of -1 delivers no
// byte and -2 one byte less than asked, both answering 0, as a store that hands out
// short pieces would.
#include <algorithm>
#include <cstring>
#include <string>

#include "kq/kqnet.h"
#include "platform/dm/dm_internal.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"


namespace {

constexpr int32_t kBad = 1;
constexpr int32_t kStore = 2;

struct Ref {
  int32_t form, k1, k2, k3, k4, key;
  std::string name;
};

bool name_ok(const char* name) {
  return name != nullptr && std::strlen(name) <= KQ_APL_NAME_MAX;
}

kqdm::Db* table() {
  kqdm::Db* db = kqdm::state().db;
  if (db == nullptr) return nullptr;
  if (kqdm::exec(db,
                 kqdm::kAplDataTable) != 0)
    return nullptr;
  return db;
}

kqdm::Stmt& bind(kqdm::Stmt& q, const Ref& r, int first) {
  q.integer(first, r.form).integer(first + 1, r.k1).integer(first + 2, r.k2).integer(first + 3, r.k3);
  q.integer(first + 4, r.k4).blob(first + 5, r.name).integer(first + 6, r.key);
  return q;
}

constexpr const char* kWhere = "form = ? AND k1 = ? AND k2 = ? AND k3 = ? AND k4 = ? AND name = ? AND datakey = ?";

int32_t injected(const char* call, int32_t* code) {
  *code = 0;
  return kq_fail_take(call, code);
}

int32_t getlen(const char* call, const Ref& r, int32_t* length) {
  if (length) *length = 0;
  kq_trace("apl", "%s(%s)", call, r.name.c_str());
  int32_t code;
  if (injected(call, &code) && code >= 0) return code != 0 ? code : kStore;
  if (length == nullptr) return kBad;
  kqdm::Db* db = table();
  if (db == nullptr) return kStore;
  kqdm::StoreCall sc;
  kqdm::Stmt q(db, (std::string("SELECT length(CAST(bytes AS BLOB)) FROM apl_data WHERE ") + kWhere).c_str());
  bind(q, r, 1);
  const bool found = q.row();
  if (sc.failed()) return kStore;
  if (!found) return kBad;
  *length = static_cast<int32_t>(q.col_int(0));
  return 0;
}

int32_t getadt(const char* call, const Ref& r, int32_t offset, int32_t piece, void* buffer, int32_t* got) {
  if (got) *got = 0;
  kq_trace("apl", "%s(%s, offset=%d, piece=%d)", call, r.name.c_str(), offset, piece);
  int32_t code;
  int32_t shorten = 0;
  if (injected(call, &code)) {
    if (code >= 0) return code != 0 ? code : kStore;
    shorten = code;
  }
  if (got == nullptr || buffer == nullptr || offset < 0 || piece < 0) return kBad;
  kqdm::Db* db = table();
  if (db == nullptr) return kStore;
  kqdm::StoreCall sc;
  kqdm::Stmt q(db, (std::string("SELECT substr(bytes, ?, ?) FROM apl_data WHERE ") + kWhere).c_str());
  q.integer(1, int64_t(offset) + 1).integer(2, piece);
  bind(q, r, 3);
  const bool found = q.row();
  if (sc.failed()) return kStore;
  if (!found) return kBad;
  std::string bytes = q.col_blob(0);
  size_t n = std::min(bytes.size(), size_t(piece));
  if (shorten == -1) n = 0;
  else if (shorten == -2 && n > 0) --n;
  std::memcpy(buffer, bytes.data(), n);
  *got = static_cast<int32_t>(n);
  return 0;
}

int32_t putadt(const char* call, const Ref& r, int32_t part, const void* buffer, int32_t piece) {
  kq_trace("apl", "%s(%s, part=%d, piece=%d)", call, r.name.c_str(), part, piece);
  int32_t code;
  if (injected(call, &code)) return code != 0 ? code : kStore;
  if ((buffer == nullptr && piece > 0) || piece < 0 || (part != 0 && part != 1)) return kBad;
  kqdm::Db* db = table();
  if (db == nullptr) return kStore;
  kqdm::StoreCall sc;
  const std::string_view bytes(static_cast<const char*>(buffer ? buffer : ""), size_t(piece));
  if (part == 0) {
    kqdm::Stmt q(db,
                 "INSERT OR REPLACE INTO apl_data(form, k1, k2, k3, k4, name, datakey, bytes)"
                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    bind(q, r, 1).blob(8, bytes);
    q.step();
    return sc.failed() ? kStore : 0;
  }
  kqdm::Stmt q(db, (std::string("UPDATE apl_data SET bytes = CAST(bytes || ? AS BLOB) WHERE ") + kWhere).c_str());
  q.blob(1, bytes);
  bind(q, r, 2);
  q.step();
  if (sc.failed()) return kStore;
  return kqdm::changes(db) == 1 ? 0 : kBad;  // a following piece of data never started
}

int32_t deladt(const char* call, const Ref& r) {
  kq_trace("apl", "%s(%s)", call, r.name.c_str());
  int32_t code;
  if (injected(call, &code)) return code != 0 ? code : kStore;
  kqdm::Db* db = table();
  if (db == nullptr) return kStore;
  kqdm::StoreCall sc;
  kqdm::Stmt q(db, (std::string("DELETE FROM apl_data WHERE ") + kWhere).c_str());
  bind(q, r, 1);
  q.step();
  return sc.failed() ? kStore : 0;
}

// A short-form reference (the caller has converted the name with C_dwio_exosnm).
bool short_ref(int32_t k1, int32_t k4, const char* name, int32_t key, Ref* r) {
  if (!name_ok(name)) return false;
  *r = {1, k1, 0, 0, k4, key, name};
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_dwio_exosnm(int32_t op, const char* name, char* out) {
  if (out == nullptr) return 1;
  out[0] = '\0';
  if (op != 1 || !name_ok(name)) return 1;
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  }
  out[i] = '\0';
  return 0;
}

KQ_EXPORT int32_t C_apl_getlen(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t* length) {
  if (!name_ok(name)) return length ? (*length = 0, kBad) : kBad;
  return getlen("C_apl_getlen", {0, k1, k2, k3, k4, datakey, name}, length);
}
KQ_EXPORT int32_t C_apl_c_getlen(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t* length) {
  Ref r;
  if (!short_ref(k1, k4, name, datakey, &r)) return length ? (*length = 0, kBad) : kBad;
  return getlen("C_apl_c_getlen", r, length);
}
KQ_EXPORT int32_t C_apl_getadt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t offset, int32_t piece, void* buffer, int32_t* got) {
  if (!name_ok(name)) return got ? (*got = 0, kBad) : kBad;
  return getadt("C_apl_getadt", {0, k1, k2, k3, k4, datakey, name}, offset, piece, buffer, got);
}
KQ_EXPORT int32_t C_apl_c_getadt(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t offset,
                                 int32_t piece, void* buffer, int32_t* got) {
  Ref r;
  if (!short_ref(k1, k4, name, datakey, &r)) return got ? (*got = 0, kBad) : kBad;
  return getadt("C_apl_c_getadt", r, offset, piece, buffer, got);
}
KQ_EXPORT int32_t C_apl_putadt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t part, const void* buffer, int32_t piece) {
  if (!name_ok(name)) return kBad;
  return putadt("C_apl_putadt", {0, k1, k2, k3, k4, datakey, name}, part, buffer, piece);
}
KQ_EXPORT int32_t C_apl_c_putadt(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t part,
                                 const void* buffer, int32_t piece) {
  Ref r;
  if (!short_ref(k1, k4, name, datakey, &r)) return kBad;
  return putadt("C_apl_c_putadt", r, part, buffer, piece);
}
KQ_EXPORT int32_t C_apl_deladt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey) {
  if (!name_ok(name)) return kBad;
  return deladt("C_apl_deladt", {0, k1, k2, k3, k4, datakey, name});
}
KQ_EXPORT int32_t C_apl_c_deladt(int32_t k1, int32_t k4, const char* name, int32_t datakey) {
  Ref r;
  if (!short_ref(k1, k4, name, datakey, &r)) return kBad;
  return deladt("C_apl_c_deladt", r);
}
