// KQPARTS1: the catalogue records of a library registration and the passes that send
// them (the check, add and replace passes of the staged filing).
//
//   kq_parts_catalogue_record  one 340-byte record, blank filled, ints big-endian
//   C_parts_lib_swapbyte       a word with its four bytes reversed
//   C_parts_adid2lib           one pass over the parts that may be registered
//
// A pass lists the parts of the current model (nest list, then the hunt with mask
// 0x2b), puts the global parts first, and sends one record per part in batches of at
// most 10 with operation 1; each local part the catalogue accepts becomes a global
// part of the library; the add and replace passes run their catalogue calls in one
// transaction of the store (kq_par_pass_begin/end). The replace stage parks the
// committed entries that a
// re-registration replaces (tag 0xF7: the catalogue moves each into the tmp family, so
// the commit deletes it and a cancel brings it back in place) and writes this filing's
// entries beside them. A failing call of the replace stage fails the pass (the filing
// then cancels). The resume state (add_1st_flg, add_2nd_ptr) lives from an add pass to
// the next.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/parts/catalogue_passes.h"

namespace {

constexpr int32_t kHuntMask = 0x2b;
int32_t add_1st_flg = 0;
int32_t add_2nd_ptr[2] = {0, 0};

struct Texts {
  char name[9] = {}, group[5] = {}, user[7] = {};
};

Texts texts_of(const PartsLibrary& lib) {
  Texts t;
  std::memcpy(t.name, lib.name, 8);
  std::memcpy(t.group, lib.group, 4);
  std::memcpy(t.user, lib.user, 6);
  return t;
}

struct Batch {
  std::vector<unsigned char> records;
  std::vector<int32_t> global;
  std::vector<std::array<int32_t, 2>> elements;
  int32_t n() const { return static_cast<int32_t>(global.size()); }
  unsigned char* at(int32_t i) { return records.data() + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i); }
  void clear() {
    records.clear();
    global.clear();
    elements.clear();
  }
};

struct Pass {
  const char* vcr1;
  const char* vcr2;
  const PartsLibrary& lib;
  Texts t;
  int32_t pass, mode;
  char stamp[20];
};

int32_t fetch(const Pass& p, char wild, const char key[20], int32_t first, int32_t* n, unsigned char* list) {
  return C_par_gfndpid(p.vcr1, p.t.name, p.vcr2, p.t.group, p.t.user, first, first + KQ_PAR_BATCH - 1, wild, key, n,
                       list);
}

void search_key(const unsigned char* id20, int32_t mask, char* wild, char key[20]) {
  std::memcpy(key, id20, 20);
  char both[21] = {};
  std::memcpy(both, id20, 20);
  *wild = C_parts_fnwilchr(both);
  if (mask == 1) std::memset(key + 16, *wild, 4);
}

// 1 when the catalogue holds an entry for the id that tagged accepts: 0 committed
// entries, 1 pending or set-aside ones of a global part (0xEE, 0xFF, 0xEF) of any
// process. A failed look-up counts as not found.
int32_t find(const Pass& p, int32_t mask, int32_t tagged, const unsigned char* id20) {
  char wild = ' ', key[20];
  search_key(id20, mask, &wild, key);
  std::vector<unsigned char> list(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
  for (int32_t first = 1;; first += KQ_PAR_BATCH) {
    int32_t n = 0;
    if (fetch(p, wild, key, first, &n, list.data()) != 0 || n == 0) return 0;
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* r = list.data() + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i);
      const unsigned char tag = r[12];
      char id[21] = {};
      std::memcpy(id, r + 12, 20);
      if (tagged == 0 ? C_parts_chkdwgid(id) == 0 : (tag == 0xEE || tag == 0xFF || tag == 0xEF)) return 1;
    }
  }
}

void set_key(unsigned char* r, unsigned char tag, const char* stamp, const unsigned char* id20) {
  r[12] = tag;
  std::memcpy(r + 13, stamp, 19);
  std::memcpy(r + 32, id20, 20);
}

int32_t send1(const Pass& p, int32_t op, unsigned char* r) {
  int32_t st = 0;
  return C_par_gaddinf(p.vcr1, p.t.name, p.vcr2, p.t.group, p.t.user, op, 1, r, &st);
}

// The committed entries of the record's number (any sub number), page by page.
std::vector<std::vector<unsigned char>> committed_of(const Pass& p, const unsigned char* rec) {
  std::vector<std::vector<unsigned char>> out;
  char wild = ' ', key[20];
  search_key(rec + 52, 1, &wild, key);
  std::vector<unsigned char> list(KQ_PAR_CATALOGUE * KQ_PAR_BATCH);
  for (int32_t first = 1;; first += KQ_PAR_BATCH) {
    int32_t n = 0;
    if (fetch(p, wild, key, first, &n, list.data()) != 0 || n == 0) return out;
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* r = list.data() + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i);
      char id[21] = {};
      std::memcpy(id, r + 12, 20);
      if (C_parts_chkdwgid(id) == 0) out.emplace_back(r, r + KQ_PAR_CATALOGUE);
    }
  }
}

// Each returns 0 or the code of a catalogue call that failed: a re-registration whose
// park or rewrite is missing must not reach the commit, which deletes the drawing's
// committed entries.
//
// A local part re-registered: the committed entries it replaces are parked (the
// catalogue moves them into the tmp family: deleted at commit, back in place on a
// cancel): every entry of this drawing with the part's number, and another drawing's
// entry with the part's number and sub number, so that after the commit the id is in
// the catalogue once, under this drawing. Another drawing's entry of another sub number
// is not replaced and is left alone.
int32_t repidloc(const Pass& p, const unsigned char* rec) {
  bool own = false;
  for (auto& e : committed_of(p, rec)) {
    unsigned char id[20];
    std::memcpy(id, e.data() + 12, 20);  // a committed key is the drawing id
    const bool other = std::memcmp(id, rec + 32, 20) != 0;
    const bool exact = std::memcmp(e.data() + 52, rec + 52, 20) == 0;
    if (other && !exact) continue;
    set_key(e.data(), 0xF7, p.stamp, id);
    if (const int32_t rc = send1(p, 2, e.data()); rc != 0) return rc;
    if (other) {
      set_key(e.data(), 0xFE, p.stamp, rec + 32);
    } else {
      own = true;
      set_key(e.data(), 0xFF, p.stamp, id);
    }
    // Only an entry of the exact id that another drawing holds is written again, and
    // only while no entry of this drawing has been met (this one included): this
    // drawing's own entry is replaced by the part's record (0xE1), not kept as 0xFF.
    if (exact && !own)
      if (const int32_t rc = send1(p, 3, e.data()); rc != 0) return rc;
  }
  return 0;
}

// A global part of this library whose id the catalogue holds. This drawing's entry is
// parked and rewritten with the record (0xFF, committed by the commit). Another
// drawing's entry of the id is the library drawing the part came from: it is left as
// it is (held: 1 and that drawing's id).
int32_t repidglo(const Pass& p, const unsigned char* rec, unsigned char other_id[20], int32_t* held) {
  *held = 0;
  for (auto& e : committed_of(p, rec)) {
    if (std::memcmp(e.data() + 52, rec + 52, 20) != 0) continue;
    unsigned char id[20];
    std::memcpy(id, e.data() + 12, 20);
    if (std::memcmp(id, rec + 32, 20) != 0) {
      std::memcpy(other_id, id, 20);
      *held = 1;
      continue;
    }
    set_key(e.data(), 0xF7, p.stamp, id);
    if (const int32_t rc = send1(p, 2, e.data()); rc != 0) return rc;
    std::vector<unsigned char> mine(rec, rec + KQ_PAR_CATALOGUE);
    set_key(mine.data(), 0xFF, p.stamp, id);
    if (const int32_t rc = send1(p, 3, mine.data()); rc != 0) return rc;
  }
  return 0;
}

// Sends one batch: index the first record refused with 5001 (-1 none), count the local
// parts made global.
int32_t gaddinf(const Pass& p, Batch& b, int32_t* index, int32_t* count) {
  *index = -1;
  *count = 0;
  if (b.n() == 0) return 0;
  std::vector<int32_t> status(static_cast<std::size_t>(b.n()), 0);
  if (const int32_t rc = C_par_gaddinf(p.vcr1, p.t.name, p.vcr2, p.t.group, p.t.user, 1, b.n(), b.records.data(),
                                       status.data());
      rc != 0)
    return rc;
  int32_t result = 0;
  std::vector<unsigned char> list;
  int32_t listed = 0;
  for (int32_t i = 0; i < b.n(); ++i) {
    const bool local = b.global[static_cast<std::size_t>(i)] == 0;
    const int32_t* e = b.elements[static_cast<std::size_t>(i)].data();
    const int32_t s = status[static_cast<std::size_t>(i)];
    bool replace = false;
    if (s == 0 && local) {
      if (C_parts_chgglshp(e, p.lib.name) != 0) return 100;
      ++*count;
    } else if (s == KQ_PAR_PRESENT && local) {
      if (*index < 0) *index = i;
      if (p.pass == 1) {
        result = KQ_PAR_PRESENT;
      } else if (p.mode == 2) {
        if (C_parts_chgglshp(e, p.lib.name) != 0) return 100;
        ++*count;
        replace = true;
      }
    } else if (s == KQ_PAR_PRESENT) {
      replace = true;
    }
    if (!replace) continue;
    unsigned char* r = b.at(i);
    if (local) {
      if (const int32_t rc = repidloc(p, r); rc != 0) return rc;
      r[12] = 0xE1;
    } else {
      unsigned char other[20];
      int32_t held = 0;
      if (const int32_t rc = repidglo(p, r, other, &held); rc != 0) return rc;
      if (held == 0) continue;
      r[12] = 0xFE;
      std::memcpy(r + 32, other, 20);
    }
    list.insert(list.end(), r, r + KQ_PAR_CATALOGUE);
    ++listed;
  }
  for (int32_t at = 0; at < listed; at += KQ_PAR_BATCH) {
    const int32_t n = std::min(KQ_PAR_BATCH, listed - at);
    std::vector<int32_t> st(static_cast<std::size_t>(n));
    if (const int32_t rc = C_par_gaddinf(p.vcr1, p.t.name, p.vcr2, p.t.group, p.t.user, 3, n,
                                         list.data() + KQ_PAR_CATALOGUE * static_cast<std::size_t>(at), st.data());
        rc != 0)
      return rc;
  }
  return result;
}

bool same_element(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

}  // namespace

void kq_parts_catalogue_record(int32_t kind, int32_t nchild, int32_t level, const unsigned char key[40],
                               const PartsPartId& id, const char desc[256], unsigned char out[KQ_PAR_CATALOGUE]) {
  std::memset(out, ' ', KQ_PAR_CATALOGUE);
  const int32_t words[3] = {kind, nchild, level};
  for (int i = 0; i < 3; ++i) {
    const uint32_t u = static_cast<uint32_t>(words[i]);
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<unsigned char>(u >> (24 - 8 * b));
  }
  std::memcpy(out + 12, key, 40);
  std::memcpy(out + 52, id.number, static_cast<std::size_t>(std::clamp(id.number_length, 0, 16)));
  std::memcpy(out + 68, id.sub, static_cast<std::size_t>(std::clamp(id.sub_length, 0, 4)));
  std::memcpy(out + 72, desc, 256);
}

KQ_EXPORT int32_t C_parts_lib_swapbyte(int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  return static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
}

void kq_parts_catalogue_passes_reset() {
  add_1st_flg = 0;
  add_2nd_ptr[0] = add_2nd_ptr[1] = 0;
}

KQ_EXPORT int32_t C_parts_adid2lib(int32_t whole, int32_t pass, int32_t mode, const char* vcr1, const char* vcr2,
                                   const PartsLibrary* library, const char* dwgid20, int32_t* status,
                                   unsigned char* record, int32_t* count, int32_t* element) {
  if (status != nullptr) *status = 0;
  if (count != nullptr) *count = 0;
  if (record != nullptr) std::memset(record, 0, KQ_PAR_CATALOGUE);
  if (element != nullptr) element[0] = element[1] = 0;
  if (library == nullptr || dwgid20 == nullptr || status == nullptr || record == nullptr || count == nullptr ||
      element == nullptr || (pass != 0 && pass != 10 && pass != 1 && pass != 2))
    return 212;
  Pass p{vcr1, vcr2, *library, texts_of(*library), pass, mode, {}};
  C_parts_unique(1, p.stamp);
  unsigned char id20[20] = {};
  std::memcpy(id20, dwgid20, strnlen(dwgid20, 20));
  bool resume = false;
  if (pass == 1) {
    add_2nd_ptr[0] = add_2nd_ptr[1] = 0;
    add_1st_flg = 1;
  } else if (pass == 2) {
    resume = add_1st_flg != 0;
    add_1st_flg = 0;
    if (!resume) add_2nd_ptr[0] = add_2nd_ptr[1] = 0;
  } else {
    kq_parts_catalogue_passes_reset();
  }
  const int32_t model = MD.current;
  if (C_parts_gtnestp2(4, model, 0) != 0) return 212;
  PartsPartId hid{};
  int32_t hpe[2] = {0, 0};
  const int32_t hunt = (pass == 0 || whole == 1) ? C_parts_huntdsrp(kHuntMask, &hid, hpe)
                                                 : C_parts_huntdsp2(kHuntMask, &hid, hpe);
  if (hunt != 0 && hunt != 51 && hunt != 53 && hunt != 56) {
    C_parts_clrarea(3);
    return 212;
  }
  if (hunt != 0) {
    *status = hunt;
    element[0] = hpe[0];
    element[1] = hpe[1];
  }
  if (pass == 0 || pass == 10) {
    if (hunt != 0) {
      std::memset(record + 52, ' ', 20);
      std::memcpy(record + 52, hid.number, static_cast<std::size_t>(std::clamp(hid.number_length, 0, 16)));
      std::memcpy(record + 68, hid.sub, static_cast<std::size_t>(std::clamp(hid.sub_length, 0, 4)));
    }
    C_parts_clrarea(3);
    return 0;
  }
  // Chain 1, global parts first (their order kept).
  struct Part {
    int32_t e[2];
    int32_t kind, nchild, level;
  };
  std::vector<Part> globals, locals;
  for (int32_t h = C_parts_gethead(1); h != 0; h = kq_parts_rec(h)->next) {
    const PartsAreaRecord& w = *kq_parts_rec(h);
    if (w.pos == 0) break;
    const int32_t header[2] = {model, w.pos};
    Part part{{model, C_meqry_getpaptr(header)}, 0, w.nchild, w.level};
    if (part.e[1] == 0 || C_parts_ckpakind(part.e, &part.kind) != 0 || part.kind == 30) continue;
    (part.kind == 11 || part.kind == 21 ? globals : locals).push_back(part);
  }
  C_parts_clrarea(3);
  globals.insert(globals.end(), locals.begin(), locals.end());

  // The pass's look-ups and sends in one transaction of the catalogue's store: kept when
  // the pass ends with 0 or 5001 (the entries stay pending), dropped on any failure,
  // which the filing cancels.
  if (kq_par_pass_begin() != 0) return KQ_PARTS2_STORE_FAILED;
  Batch b;
  int32_t result = 0;
  auto send = [&]() {
    int32_t index = -1, n = 0;
    const int32_t rc = gaddinf(p, b, &index, &n);
    *count += n;
    if (rc == KQ_PAR_PRESENT && index >= 0) {
      std::memcpy(element, b.elements[static_cast<std::size_t>(index)].data(), 8);
      std::memcpy(record, b.at(index), KQ_PAR_CATALOGUE);
    }
    b.clear();
    return rc;
  };
  for (const Part& part : globals) {
    if (resume) {
      if (!same_element(part.e, add_2nd_ptr)) continue;
      resume = false;
    }
    const bool global = part.kind == 11 || part.kind == 21;
    if (global) {
      char name[8];
      if (C_parts_gtlibnam(part.e, name) != 0 || std::memcmp(name, library->name, 8) != 0) continue;
    }
    PartsPartId pid{};
    if (C_parts_gtpartid(3, part.e, &pid) != 0) continue;
    PartsDescription d{};
    char desc[256];
    std::memset(desc, ' ', sizeof desc);
    if (C_parts_gtdesc(1, part.e, &d) == 0) C_parts_descdata(library, &d, desc);
    unsigned char rec[KQ_PAR_CATALOGUE];
    unsigned char key[40];
    std::memset(key, 0, sizeof key);
    key[0] = global ? 0xEF : 0xE0;
    std::memcpy(key + 1, p.stamp, 19);
    std::memcpy(key + 20, id20, 20);
    const int32_t kind = global ? part.kind : part.kind + 1;
    kq_parts_catalogue_record(kind, part.nchild, part.level, key, pid, desc, rec);
    if (!global) {
      if (mode == 1 && find(p, 1, 0, rec + 52) != 0) {
        if (pass == 2) continue;
        std::memcpy(record + 52, rec + 52, 20);
        std::memcpy(element, part.e, 8);
        const int32_t rc = send();
        result = rc == 0 || rc == KQ_PAR_PRESENT ? KQ_PAR_PRESENT : rc;
        if (rc == 0 || rc == KQ_PAR_PRESENT) {
          std::memset(record, 0, KQ_PAR_CATALOGUE);
          std::memcpy(record + 52, rec + 52, 20);
          std::memcpy(element, part.e, 8);
        }
        break;
      }
    } else {
      if (find(p, 3, 1, rec + 52) != 0) continue;
      bool twice = false;
      for (int32_t i = 0; i < b.n(); ++i)
        twice = twice || (b.global[static_cast<std::size_t>(i)] != 0 && std::memcmp(b.at(i) + 52, rec + 52, 20) == 0);
      if (twice) continue;
    }
    b.records.insert(b.records.end(), rec, rec + KQ_PAR_CATALOGUE);
    b.global.push_back(global ? 1 : 0);
    b.elements.push_back({part.e[0], part.e[1]});
    if (b.n() == KQ_PAR_BATCH) {
      result = send();
      if (result != 0) break;
    }
  }
  if (result == 0 && b.n() > 0) result = send();
  const bool keep = result == 0 || result == KQ_PAR_PRESENT;
  if (const int32_t rc = kq_par_pass_end(keep ? 1 : 0); rc != 0 && keep) result = rc;
  if (result == KQ_PAR_PRESENT) {
    add_2nd_ptr[0] = element[0];
    add_2nd_ptr[1] = element[1];
  }
  return result;
}
