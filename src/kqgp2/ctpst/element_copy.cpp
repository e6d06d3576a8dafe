/*
 * element_copy.cpp - one element from the cut model into the active model: the types
 * never copied, the plain copy moved from the cut frame to the paste frame, the
 * annotation copied with its components (composite curves re-pointed at the copies of
 * the elements they name), the copy without a move, and the attributes shared in the
 * target.
 */
#include <algorithm>
#include <unordered_map>

#include "kq/kqctpst.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "src/kqgp2/ctpst/copy_map.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/ctpst/outside_calls.h"

namespace ctpst {
namespace {

bool never_copied(int32_t gt, int32_t sgt) {
  switch (gt) {
    case 991: case 992: case 993: case 999: case 1999: case 2999: case 3999:
    case 3008: case 3009: case 3011: case 3012: case 3013: case 3030: case 3031: case 3032:
    case 3131: case 2003:
      return true;
    case 15:
      return sgt == 2;
    default:
      return false;
  }
}

bool annotation_type(int32_t gt) {
  return gt == 3014 || gt == 3015 || gt == 3016 || (gt >= 3018 && gt <= 3021) ||
         (gt >= 9000 && gt <= 9500);
}

void erase(const int32_t* e) {
  int32_t st = 0;
  C_mgers_erasee(e, &st);
}

// Copies e into the target (the active model's store target), no move: 0 or the code.
int32_t plain_copy(const int32_t* source, int32_t* out) {
  int32_t st = 0;
  int32_t scratch[2] = {0, 0};
  C_mgcrt_cpcpels(source, scratch, out, &st);
  return st;
}

std::unordered_map<int32_t, int32_t>& the_map() {
  static std::unordered_map<int32_t, int32_t> m;
  return m;
}

int32_t sy(int w) { return SYDTA.w[w]; }
void set_sy(int w, int32_t v) { SYDTA.w[w] = v; }
constexpr int kMaxsym = 0, kNsym = 1, kCursym = 2, kFreesym = 3, kSymhdr = 16, kSymlen = 17;

// In use: a reference, or a sheet pair with a positive number.
bool entry_used(int32_t j) {
  return C_meqry_gtssydat(j, 1) != 0 || (C_meqry_gtssydat(j, 2) >= 0 && C_meqry_gtssydat(j, 3) > 0);
}

}  // namespace

void map_clear() { the_map().clear(); }
void map_put(int32_t cut_pos, int32_t new_pos) { the_map()[cut_pos] = new_pos; }
int32_t map_get(int32_t cut_pos) {
  auto it = the_map().find(cut_pos);
  return it == the_map().end() ? 0 : it->second;
}

}  // namespace ctpst

using namespace ctpst;

// Finds or makes the entry (a, b) of the current (target) model's symbol table: 0, 90
// the table is full, 100 it could not grow. The table grows by up to 20 words at a time,
// up to 4 maxsym + 2 words.
KQ_EXPORT int32_t C_ctpst_cpstarts(const int32_t* a, const int32_t* b, int32_t* entry,
                                   int32_t* result) {
  int32_t st = 0;
  bool found = false;
  for (int32_t i = 0; i < sy(kNsym); ++i)
    if (C_meqry_gtssydat(i, 2) == *a && C_meqry_gtssydat(i, 3) == *b) {
      set_sy(kCursym, i + 1);
      found = true;
      break;
    }
  if (!found) {
    int32_t fit = (sy(kSymlen) - 2) / 4;
    if (sy(kFreesym) > sy(kMaxsym)) {
      st = 90;
    } else if (sy(kFreesym) > fit) {
      int32_t table[2] = {0, 0};
      int32_t newlen = std::min(sy(kMaxsym) * 4 + 2, sy(kSymlen) + 20);
      int32_t added = newlen - sy(kSymlen);
      if (C_meqry_getmdlh(3004, table) != 0 || added <= 0) {
        st = 100;
      } else {
        int32_t have = C_mgqry_getdleng(table);
        if (C_mgcrt_expdata(2, table, added, have, &st) != 0) st = 100;
      }
      if (st == 0) {
        set_sy(kCursym, sy(kFreesym));
        set_sy(kFreesym, sy(kFreesym) + 1);
        set_sy(kNsym, sy(kCursym));
        set_sy(kSymlen, newlen);
        set_sy(kSymhdr, table[1]);
      }
    } else {
      set_sy(kCursym, sy(kFreesym));
      set_sy(kFreesym, sy(kCursym) + 1);
      while (sy(kFreesym) <= sy(kNsym) && entry_used(sy(kFreesym) - 1)) set_sy(kFreesym, sy(kFreesym) + 1);
      set_sy(kNsym, std::max(sy(kNsym), sy(kCursym)));
    }
    if (st == 0) {
      C_merpl_ptssydat(sy(kCursym) - 1, 2, *a);
      C_merpl_ptssydat(sy(kCursym) - 1, 3, *b);
    }
  }
  if (entry) *entry = st == 0 ? sy(kCursym) : 0;
  if (result) *result = st;
  return st;
}

// Attaches to copy the attribute elements source carries, each as an equal attribute
// element of the copy's model, shared with every other carrier there.
KQ_EXPORT int32_t C_ctpst_cpcpyatr(const int32_t* source, const int32_t* copy, int32_t* result) {
  int32_t st = 1;
  C_mgqry_ptrchk(source, &st);
  if (st == 0) C_mgqry_ptrchk(copy, &st);
  if (st != 0) {
    if (result) *result = st;
    return st;
  }
  int32_t n = C_meqry_attcnt(source);
  C_mltmi_micrnt(copy[0]);  // the lookup and the new attribute elements are the copy's model's
  for (int32_t i = 1; i <= n && st == 0; ++i) {
    int32_t att[2] = {0, 0};
    if (C_meqry_getatt(source, 1, i, att) != 0) continue;
    int32_t number = 0, kind = 0, length = 0, owners = 0;
    char text[4097] = {};
    if (C_meqry_attqry(att, &number, &kind, text, &length, &owners) != 0) continue;
    int32_t found[2] = {0, 0};
    if (C_meqry_fndatt(number, kind, text, length, found) != 0 || found[1] == 0) {
      const int32_t none[2] = {0, 0};
      C_mecrt_makatt(none, number, text, length, kind, found, &st);
      if (st != 0) break;
    }
    C_merpl_addatt(found, 1, 256, copy, &st);
  }
  if (result) *result = st;
  return st;
}

// Copies source into the active model without moving it: 0 or the creation code.
KQ_EXPORT int32_t C_ctpst_cpcpelt(const int32_t* source, int32_t* /*buffer*/, int32_t* out,
                                  int32_t* result) {
  int32_t st = 1;
  if (out) out[0] = out[1] = 0;
  C_mgqry_ptrchk(source, &st);
  if (st == 0) st = plain_copy(source, out);
  if (st == 0) {
    int32_t gt = 0, sgt = 0, show = 0, len = 0;
    C_mgqry_gethdr(source, &gt, &sgt, &show, &len);
    int32_t parent[2] = {0, 0};
    if (gt == 1) C_mgrpl_chgsgt(out, 0);
    else if (C_mgqry_getpar(source, 1, 1, parent) == 0 && parent[1] != 0) {
      int32_t pg = 0, ps = 0;
      C_mgqry_gethdr(parent, &pg, &ps, &show, &len);
      if (pg == 3011 && ps == 2) C_mgrpl_chgsgt(out, 0);
    }
    if (gt == 15 && (sgt == 0 || sgt == 1 || sgt == 4) && len >= 2) {
      int32_t zero[2] = {0, 0};
      C_mgrpl_replce_l(out, 2, len - 2, zero);
    }
    if (gt == 2002 && (sgt == 0 || sgt == 1)) {
      // The symbol's entry in the target's table: found by its sheet pair, else made.
      int32_t target_model = out[0];
      int32_t k = C_meqry_gtsymidx(source), a = 0, b = 0;
      C_mltmi_micrnt(source[0]);
      if (k >= 1) {
        a = C_meqry_gtssydat(k - 1, 2);
        b = C_meqry_gtssydat(k - 1, 3);
      }
      C_mltmi_micrnt(target_model);
      int32_t x = 0, y = 0, found = 1;
      C_meqry_qrysym(3, &k, &x, &a, &b, &y, &found);
      if (found != 0) {
        cw(kSymnew) = 1;
        C_ctpst_cpstarts(&a, &b, &k, &st);
      }
      if (st == 0) {
        C_merpl_chsymidx(out, k);
        C_merpl_adscnt(out, 1);
      } else {
        erase(out);
        out[0] = out[1] = 0;
      }
    }
    if (st == 0 && outside::inherit(4) != 0) {
      int32_t a = 0;
      C_ctpst_cpcpyatr(source, out, &a);
      if (a != 0) {
        erase(out);
        out[0] = out[1] = 0;
        st = a == 100 ? 100 : 150;
      }
    }
  }
  if (result) *result = st;
  return st;
}

// Copies one element from the cut frame to the paste frame. mode 1 allows dittos.
KQ_EXPORT int32_t C_ctpst_cptrelm(int32_t mode, const double* from, const double* to,
                                  const int32_t* source, int32_t* out, int32_t* result) {
  int32_t res = 0;
  out[0] = out[1] = 0;
  int32_t owner_type = 0, flag = 0;
  int32_t st = 1;
  C_mgqry_ptrchk(source, &st);
  if (st != 0) {
    *result = 150;
    return 150;
  }
  C_meqry_cmpchk(source, &owner_type, &flag);
  if (flag != 0) {  // a component comes with its owner
    *result = 0;
    return 0;
  }
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(source, &gt, &sgt, &show, &len);
  if (never_copied(gt, sgt)) {
    *result = 0;
    return 0;
  }
  if (gt == 2001 && mode == 0) {
    *result = 1;
    return 1;
  }
  res = C_ctpst_cpcpelt(source, nullptr, out, &res);
  if (res != 0) {
    *result = res;
    return res;
  }
  if (annotation_type(gt)) {
    // Colour: the source's when inherited, else the current colour.
    if (outside::inherit(3) == 0) C_mgrpl_chghcolr(out, MODAL.w[0]);
    // Components: composite curves name the copy of their element; the rest move.
    for (int32_t i = 0;; ++i) {
      int32_t mem[2] = {0, 0}, w = 0;
      if (C_meqry_splchk(out, i, mem) != 0) break;
      int32_t mg = 0, ms = 0, ml = 0;
      C_mgqry_gethdr(mem, &mg, &ms, &show, &ml);
      if (mg == 15 && ms == 2) {
        int32_t old = 0;
        C_mgqry_retrve_l(mem, 1, 10, &old);
        int32_t now = map_get(old);
        int32_t named[2] = {out[0], now}, ok = 1;
        if (now != 0) C_mgqry_ptrchk(named, &ok);
        if (now == 0 || ok != 0) {  // names nothing in the target: no half annotation
          erase(out);
          out[0] = out[1] = 0;
          *result = 150;
          return 150;
        }
        C_mgrpl_replce_l(mem, 1, 10, &now);
      } else {
        C_geom_telem(from, to, mem);
        C_mgrpl_fixelm(mem, &w);
      }
    }
    C_geom_telem(from, to, out);
  } else {
    C_merpl_telems(from, to, out);
    int32_t w = 0;
    if (gt == 3) C_mgrpl_fixelm(out, &w);
  }
  *result = 0;
  return 0;
}
