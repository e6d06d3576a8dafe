/*
 * element_copy.cpp - one element from the cut model into the active model: the types
 * never copied, the plain copy moved from the cut frame to the paste frame, the
 * annotation copied with its components (composite curves re-pointed at the copies of
 * the elements they name), the copy without a move, and the attributes shared in the
 * target.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The copies by element number of the cut model (header position 12 (n - 1) + 1 is
// element n), 0 for none; any other position, which no element has, goes to the map.
struct CopyMap {
  std::vector<int32_t> by_number;
  std::unordered_map<int32_t, int32_t> other;
};
CopyMap& the_map() {
  static CopyMap m;
  return m;
}
bool numbered(int32_t pos) { return pos >= 1 && (pos - 1) % 12 == 0; }

int32_t sy(int w) { return SYDTA.w[w]; }
void set_sy(int w, int32_t v) { SYDTA.w[w] = v; }
constexpr int kMaxsym = 0, kNsym = 1, kCursym = 2, kFreesym = 3, kSymhdr = 16, kSymlen = 17;

// In use: a reference, or a sheet pair with a positive number.
bool entry_used(int32_t j) {
  return C_meqry_gtssydat(j, 1) != 0 || (C_meqry_gtssydat(j, 2) >= 0 && C_meqry_gtssydat(j, 3) > 0);
}

}  // namespace

void map_clear() {
  the_map().by_number.clear();  // keeps its room for the next paste
  the_map().other.clear();
}
void map_put(int32_t cut_pos, int32_t new_pos) {
  CopyMap& m = the_map();
  if (!numbered(cut_pos)) {
    m.other[cut_pos] = new_pos;
    return;
  }
  const size_t n = static_cast<size_t>((cut_pos - 1) / 12);
  if (n >= m.by_number.size()) m.by_number.resize(std::max(n + 1, 2 * m.by_number.size()), 0);
  m.by_number[n] = new_pos;
}
int32_t map_get(int32_t cut_pos) {
  const CopyMap& m = the_map();
  if (numbered(cut_pos)) {
    const size_t n = static_cast<size_t>((cut_pos - 1) / 12);
    return n < m.by_number.size() ? m.by_number[n] : 0;
  }
  auto it = m.other.find(cut_pos);
  return it == m.other.end() ? 0 : it->second;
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
    char text[KQ_ATTRIBUTE_TEXT_MAX + 1] = {};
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

namespace ctpst {
namespace {

struct El2 {
  int32_t p[2] = {0, 0};
  int32_t gt = 0, sgt = 0, len = 0;
};

int32_t header_of(const int32_t* e, int32_t* gt, int32_t* sgt, int32_t* len) {
  int32_t show = 0;
  return C_mgqry_gethdr(e, gt, sgt, &show, len);
}

// The hidden-line record (5101) of source written to copy, and the target model given
// the hidden-line style 9 when it has none: composite-file mode only.
int32_t copy_hidden_lines(const int32_t* source, const int32_t* copy) {
  int32_t n = 0;
  int32_t st = outside::hidden_length(source, &n);
  if (st != 0) return st;
  int32_t entries = n > 1 ? (n - 1) / 2 : 0;
  if (entries > 0) {
    constexpr int32_t kFixed = 1000;
    std::vector<int32_t> area;
    try {
      area.assign(2 * static_cast<size_t>(std::max(entries, kFixed)), 0);
    } catch (...) {
      return 2;
    }
    int32_t count = outside::hidden_get(source, area.data());
    if (count == -6) return 2;
    if (count < 0 || count > entries) return 150;  // never more than the area holds
    int32_t r = outside::hidden_set(copy, count, area.data());
    if (r == -9) return 100;
    if (r != 0) return 150;
  }
  if (outside::hidden_style(copy[0]) < 0) {
    int32_t r = outside::set_hidden_style(9);
    if (r == -6) return 100;
    if (r != 0) return 150;
  }
  return 0;
}

// What the copy of one element takes over beyond its header and data: the sub type of a
// point (0), a curve's last two words, a symbol's table entry, the attributes, a line
// style from 200 up, width 100 and the hidden-line record. 0 or the failure code.
int32_t finish_copy(const int32_t* source, int32_t* out) {
  int32_t gt = 0, sgt = 0, len = 0, st = 0;
  header_of(source, &gt, &sgt, &len);
  int32_t parent[2] = {0, 0};
  if (gt == 1) {
    C_mgrpl_chgsgt(out, 0);
  } else if (C_mgqry_getpar(source, 1, 1, parent) == 0 && parent[1] != 0) {
    int32_t pg = 0, ps = 0, pl = 0;
    header_of(parent, &pg, &ps, &pl);
    if (pg == 3011 && ps == 2) C_mgrpl_chgsgt(out, 0);
  }
  if (gt == 15 && (sgt == 0 || sgt == 1 || sgt == 4) && len >= 2) {
    // The curve's members and, in the store's layout, its offset-curve count: a copy
    // counts only the offset curves pasted onto it (C_merpl_addosp).
    int32_t zero[2] = {0, 0};
    C_mgrpl_replce_l(out, 2, len - 2, zero);
    C_merpl_chgoffsp(out, 0, 0);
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
    if (st != 0) return st;
    C_merpl_chsymidx(out, k);
    C_merpl_adscnt(out, 1);
  }
  if (outside::inherit(4) != 0) {
    int32_t a = 0;
    C_ctpst_cpcpyatr(source, out, &a);
    if (a != 0) return a == 100 ? 100 : 150;
  }
  if (gt < 2 || gt > 21) return 0;
  if (outside::inherit(0) != 0) {
    int32_t style = 0;
    double scale = 1;
    if (outside::get_style(source, &style, &scale) != 0) return 150;
    if (style >= 200) {
      int32_t r = outside::set_style(out, style, scale);
      if (r != 0) return r == 100 ? 100 : 150;
    }
  }
  if (outside::inherit(2) != 0) {
    int32_t code = 0, third = 0;
    double first = 0;
    if (outside::get_width(source, &code, &third, &first) != 0) return 150;
    if (code == 100) {
      int32_t r = outside::set_width(out, code, third, first);
      if (r != 0) return r == 100 ? 100 : (r == 1 ? 130 : 150);
    }
  }
  if (outside::composite_mode() == 1) return copy_hidden_lines(source, out);
  return 0;
}

// A hatch's pattern in the target: a drawing-defined pattern (100-199) whose definition
// passes the check is defined again in the target under its name and the copy takes the
// number that name has there; a system pattern that needs a pattern element gets one.
int32_t carry_pattern(const int32_t* source, const int32_t* copy) {
  int32_t p = outside::pattern_number(source);
  int32_t r = 0;
  if (p >= 100 && p <= 199) {
    int32_t def[2] = {0, 0};
    if (outside::pattern_check(p, def) != 0) return 0;  // keeps its number
    int32_t ok = 1;
    C_mgqry_ptrchk(def, &ok);
    int32_t n = ok == 0 ? C_mgqry_getdleng(def) : 0;
    if (n < 4) return 150;  // no definition to carry
    std::vector<int32_t> data(static_cast<size_t>(n), 0);
    C_mgqry_retrve_l(def, n, 0, data.data());
    char name[9] = {};
    std::memcpy(name, &data[2], 8);
    C_mltmi_micrnt(copy[0]);
    int32_t block = 0, number = 0;
    r = outside::make_user_block(n - 4, data.data() + 4, name, &block);
    if (r == 3) r = outside::pattern_by_new_name(name, &number);
    if (r != 0) return r;
    r = outside::pattern_by_name(name, &number);
    if (r != 3) return r;
    int32_t w0 = 0;
    C_mgqry_retrve_l(copy, 1, 0, &w0);
    if ((w0 & 0xffff) != (number & 0xffff)) {
      w0 = static_cast<int32_t>((static_cast<uint32_t>(w0) & 0xffff0000u) | (static_cast<uint32_t>(number) & 0xffffu));
      C_mgrpl_replce_l(copy, 1, 0, &w0);
    }
    return 0;
  }
  if (outside::system_pattern_needed(p) != 0) {
    C_mltmi_micrnt(copy[0]);
    int32_t block[256] = {};
    int32_t n = outside::system_block(p, block);
    if (n < 0 || n > 256) return 150;
    int32_t element[2] = {0, 0};
    outside::store_pattern(block, n, element);
    int32_t ok = 1;
    C_mgqry_ptrchk(element, &ok);
    if (ok != 0) return 150;
    if (C_merpl_stptrn(p, element, &r) != 0 || r != 0) return 150;
  }
  return 0;
}

// Pairs each component of the annotation's copy with its source component: the same
// type, sub type and data length, taken in order (the store copies the owned tree in its
// order). A copy component without a source keeps p (0, 0) on the source side.
std::vector<std::pair<El2, El2>> component_pairs(const int32_t* source, const int32_t* copy) {
  std::vector<El2> from, to;
  for (const int32_t* e : {source, copy}) {
    std::vector<El2>& list = e == source ? from : to;
    for (int32_t i = 0;; ++i) {
      El2 m{};
      if (C_meqry_splchk(e, i, m.p) != 0 || m.p[1] == 0) break;
      header_of(m.p, &m.gt, &m.sgt, &m.len);
      list.push_back(m);
    }
  }
  std::vector<std::pair<El2, El2>> out;
  std::vector<bool> used(from.size(), false);
  size_t start = 0;
  for (const El2& c : to) {
    El2 match{};
    for (size_t k = start; k < from.size(); ++k) {
      if (used[k] || from[k].gt != c.gt || from[k].sgt != c.sgt || from[k].len != c.len) continue;
      used[k] = true;
      match = from[k];
      while (start < from.size() && used[start]) ++start;
      break;
    }
    out.emplace_back(match, c);
  }
  return out;
}

bool dimension_fix_wanted(const int32_t* source, int32_t gt, int32_t sgt) {
  if ((gt == 3016 || gt == 3020) && (sgt <= 11 || sgt >= 27)) return true;
  return (sgt == 7 || sgt == 8) && outside::dimension_type(source) == 3021;
}

void erase_annotation(int32_t* out) {
  erase(out);
  out[0] = out[1] = 0;
}

// The annotation copy: the annotation with its components, the inheritance of the
// annotation, each component finished like a single copy, composite curves naming the
// copies of the elements they named, the rest moved; then the text and dimension fixes.
int32_t copy_annotation(const double* from, const double* to, const int32_t* source,
                        int32_t gt, int32_t sgt, int32_t* out) {
  outside::TextSplit text;
  bool text_fix = false;
  double spread = 0;
  if (gt == 3018 && sgt == 1 && outside::split_text(source, &text) == 0) {
    text_fix = true;
    spread = text.layout[4] - text.layout[2];
  }
  bool dim_fix = dimension_fix_wanted(source, gt, sgt);
  int32_t st = plain_copy(source, out);
  if (st != 0) return st;
  st = C_ctpst_cptrelm_inherit(source, out);
  if (st != 0) {
    erase_annotation(out);
    return st;
  }
  for (const auto& [sm, cm] : component_pairs(source, out)) {
    int32_t copy[2] = {cm.p[0], cm.p[1]}, w = 0;
    st = sm.p[1] != 0 ? finish_copy(sm.p, copy) : 0;
    if (st != 0) {
      erase_annotation(out);
      return st;
    }
    if (cm.gt == 15 && cm.sgt == 2) {
      int32_t old = 0;
      C_mgqry_retrve_l(copy, 1, 10, &old);
      int32_t now = map_get(old);
      int32_t named[2] = {out[0], now}, ok = 1;
      if (now != 0) C_mgqry_ptrchk(named, &ok);
      if (now == 0 || ok != 0) {  // names nothing in the target: no half annotation
        erase_annotation(out);
        return 150;
      }
      C_mgrpl_replce_l(copy, 1, 10, &now);
      int32_t ng = 0, ns = 0, nl = 0;
      header_of(named, &ng, &ns, &nl);
      if (ng == 15 && (ns == 0 || ns == 1 || ns == 4)) {  // counted on a curve it offsets
        int32_t r = 0;
        if (C_merpl_addosp(copy, &r) != 0 || r != 0) {
          erase_annotation(out);
          return 150;
        }
      }
    } else {
      C_geom_telem(from, to, copy);
      C_mgrpl_fixelm(copy, &w);
    }
  }
  C_geom_telem(from, to, out);
  if (text_fix && outside::split_text(out, &text) == 0) {
    double ratio = from[4] != 0 ? to[4] / from[4] : 1;
    text.layout[4] = text.layout[2] + spread * ratio;
    text.layout[5] = text.layout[3];
    KANJI.w[8] = KANJI.w[7];
    C_mltmi_micrnt(out[0]);
    outside::rewrite_text(out, &text);
  }
  if (dim_fix) outside::dimension_fix(out);
  return 0;
}

}  // namespace
}  // namespace ctpst

// Line width, colour and attributes of an annotation's copy: 0 or the code of the
// style, width or attribute service.
KQ_EXPORT int32_t C_ctpst_cptrelm_inherit(const int32_t* source, const int32_t* copy) {
  int32_t gt = 0, sgt = 0, len = 0, style = 0;
  double scale = 1;
  header_of(copy, &gt, &sgt, &len);
  int32_t st = outside::get_style(source, &style, &scale);
  if (st != 0) return st;
  int32_t code = 0, third = 0;
  double first = 0;
  auto target_width = [&] {
    bool plain = gt == 2 || gt == 3 || gt == 15 || gt == 21;
    if (style != 8 && (plain || (gt == 3018 && sgt == 4 && LWLS2.w[1] == 100))) {
      code = LWLS2.w[1];
      first = LWLS2.w[4];
      third = LWLS2.w[2];  // LWLS2 word 5 (the second value) has no place in the width call
    }
  };
  bool thin = outside::inherit(1) != 0, wide = outside::inherit(2) != 0;
  if (thin || wide) {
    st = outside::get_width(source, &code, &third, &first);
    if (st != 0) return st;
    bool keep = (wide && code == 100) || (thin && code >= 0 && code <= 12);
    if (!keep) {
      code = third = 0;
      first = 0;
      target_width();
    }
  } else {
    target_width();
  }
  st = outside::set_width(copy, code, third, first);
  if (st != 0) return st;
  C_mgrpl_chghcolr(copy, outside::inherit(3) != 0 ? C_mgqry_gethcolr(source) : MODAL.w[0]);
  if (outside::inherit(4) != 0) C_ctpst_cpcpyatr(source, copy, &st);
  return st;
}

// Copies source into the active model without moving it: 0, 2 memory, 90 symbol table
// full, 100 model full, 130 width, 150 style, attribute or hidden-line record, or the
// creation code; a copy that fails after its creation is erased again.
KQ_EXPORT int32_t C_ctpst_cpcpelt(const int32_t* source, int32_t* /*buffer*/, int32_t* out,
                                  int32_t* result) {
  int32_t st = 1;
  if (out) out[0] = out[1] = 0;
  C_mgqry_ptrchk(source, &st);
  if (st == 0 && out == nullptr) st = 150;
  if (st == 0) st = plain_copy(source, out);
  if (st == 0) {
    st = finish_copy(source, out);
    if (st != 0) {
      erase(out);
      out[0] = out[1] = 0;
    }
  }
  if (result) *result = st;
  return st;
}

// Copies one element from the cut frame to the paste frame. mode 1 allows dittos.
KQ_EXPORT int32_t C_ctpst_cptrelm(int32_t mode, const double* from, const double* to,
                                  const int32_t* source, int32_t* out, int32_t* result) {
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
  int32_t gt = 0, sgt = 0, len = 0;
  header_of(source, &gt, &sgt, &len);
  if (never_copied(gt, sgt)) {
    *result = 0;
    return 0;
  }
  if (gt == 2001 && mode == 0) {
    *result = 1;
    return 1;
  }
  int32_t res = 0;
  if (annotation_type(gt)) {
    res = copy_annotation(from, to, source, gt, sgt, out);
  } else {
    res = C_ctpst_cpcpelt(source, nullptr, out, &res);
    if (res == 0) {
      C_merpl_telems(from, to, out);
      int32_t w = 0;
      if (gt == 3) C_mgrpl_fixelm(out, &w);
      if (gt == 2110) {
        res = carry_pattern(source, out);
        C_mltmi_micrnt(source[0]);
        if (res != 0) {
          erase(out);
          out[0] = out[1] = 0;
        }
      }
    }
  }
  *result = res;
  return res;
}
