// KQPARTS1: the content of a part made from a ditto, a symbol or an annotation
// (C_parts_mnconst): mirroring what a mirrored element showed, copying an annotation's
// texts without its variable texts, and the annotation's display.
#include <cstdint>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/part_struct_internal.h"

namespace {

using namespace kq::parts::cmd;
using kq::parts::detail::ContextSave;
using kq::parts::detail::TargetSave;

constexpr int32_t kGtDitto = 2001, kGtText = 1000, kGtAnnotation = 3018, kGtPlacement = 2000, kVariable = 4,
                  kHdrPlacement = 24, kMostMembers = 100000;

bool annotation_type(int32_t t) { return t == 3015 || t == 3016 || (t >= 3018 && t <= 3021); }

// The frame the members of the part are kept in: its header's placement element
// (header data word 24), identity without one.
void member_frame(const int32_t* pe, double* placement) {
  const double identity[5] = {0, 0, 1, 0, 1};
  std::memcpy(placement, identity, sizeof identity);
  int32_t h[2] = {pe[0], C_meqry_getpahdr(pe)}, w = 0;
  if (!alive(h) || C_mgqry_getdleng(h) <= kHdrPlacement) return;
  C_mgqry_retrve_l(h, 1, kHdrPlacement, &w);
  const int32_t pl[2] = {pe[0], w};
  if (w != 0 && alive(pl) && C_mgqry_getgt(pl) == kGtPlacement && C_mgqry_getdleng(pl) >= 10)
    C_mgqry_retrve(pl, 5, 0, placement);
}

// An element reflected about the placement's axis: the line through its origin P in
// its direction, in the normal form (a, b, c) of the line through P and P + direction.
void elmflip(const double* placement, const int32_t* e) {
  double p[2], q[2], line[5] = {0, 0, 0, 0, 0};  // the line record: normal form and the two ends
  C_geom_v2sto(placement, p);
  q[0] = p[0] + placement[2], q[1] = p[1] + placement[3];
  int32_t st = 0;
  C_geom_ptlpt(p, q, line, &st);
  if (st != 0) return;
  const double a = line[0], b = line[1], c = line[2], theta = C_func1_atanx(a, -b);
  const double record[7] = {a * c, b * c, b, -a, 1.0, theta, 2 * theta};
  C_fkgp1_flpelm(0, record, e, &st);
}

// The text of a text or annotation-type element: itself or the annotation's text
// (spttxt), else the first member that is a text; (0, 0) none.
void text_of(const int32_t* e, int32_t t, int32_t* text) {
  text[0] = text[1] = 0;
  int32_t st = 1;
  if (t == kGtText || t == kGtAnnotation) {
    C_cptxt_spttxt(e, text, &st);
    return;
  }
  for (int32_t i = 1; i <= kMostMembers; ++i) {
    int32_t m[2] = {0, 0};
    if (C_meqry_getmem(e, 1, i, m) != 0 || m[1] == 0) return;
    if (C_mgqry_getgt(m) == kGtText) {
      text[0] = m[0], text[1] = m[1];
      return;
    }
  }
}

// A text's parameter record mirrored: a ditto's first-character offset (float at byte
// 12) becomes -(2 x width + offset); otherwise the character direction (floats at bytes
// 4 and 8) turns round and a plain text's angle (tenths of a degree at byte 20) gains
// 180 degrees.
void mirror_text(int32_t source_type, int32_t owner_type, const int32_t* text) {
  int32_t rec[6] = {}, st = 1;
  C_cptxt_brktxt(2, text, rec, nullptr, nullptr, nullptr, nullptr, &st);
  if (st != 0) return;
  float f[4];
  std::memcpy(f, rec, sizeof f);
  if (source_type == kGtDitto) {
    f[3] = -(2 * f[0] + f[3]);
  } else {
    f[1] = -f[1], f[2] = -f[2];
    if (owner_type == kGtText) {
      rec[5] += 1800;
      if (rec[5] >= 3600) rec[5] -= 3600;
    }
  }
  std::memcpy(rec, f, sizeof f);
  if (owner_type == 3015 && RCSSR.w[1] == 1) return;
  C_cptxt_modtxt(2, text, rec, nullptr, nullptr, nullptr, nullptr, &st);
}

}  // namespace

namespace kq::parts::cmd {

void C_parts_doconst_flip(int32_t source_type, const int32_t* pe) {
  const int32_t header[2] = {pe[0], C_meqry_getpahdr(pe)};
  if (!alive(header)) return;
  double placement[5];
  member_frame(pe, placement);
  ContextSave context;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
  C_meqry_stnexte(header);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_mgqry_nexte(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    int32_t owner_type = 0, member = 0;
    C_meqry_cmpchk(e, &owner_type, &member);
    if (member >= 1) continue;  // moved with the composite that owns it
    const int32_t t = C_mgqry_getgt(e);
    if (t == kGtText || annotation_type(t)) {
      int32_t text[2];
      text_of(e, t, text);
      if (text[1] != 0) mirror_text(source_type, t, text);
    }
    elmflip(placement, e);
  }
  C_mgoper_rsttrv(2);
}

int32_t C_parts_doconst_copyvtxt(const int32_t* annotation, const int32_t* pe) {
  const int32_t header[2] = {pe[0], C_meqry_getpahdr(pe)};
  if (!alive(header)) return 100;
  // The annotation's texts stand where the annotation shows them; the part's members
  // are kept in their own frame, which the part element places: each copy goes from
  // the one to the other.
  double placement[5] = {0, 0, 1, 0, 1}, frame[5];
  C_mgqry_retrve(pe, 5, 0, placement);
  member_frame(pe, frame);
  ContextSave context;
  TargetSave target;
  C_mecrt_ststoelm(header);
  int32_t st = 0;
  for (int32_t i = 1; i <= kMostMembers; ++i) {
    int32_t m[2] = {0, 0};
    if (C_meqry_getmem(annotation, 1, i, m) != 0 || m[1] == 0) break;
    if (C_mgqry_getgt(m) != kGtText) continue;  // the annotation's symbol came with the copy
    int32_t pair[2] = {0, 0}, n = 0, split = 1;
    char text[260] = {};
    C_cptxt_brktxt(0, m, pair, nullptr, nullptr, &n, text, &split);
    if (split != 0) break;
    if (pair[1] == kVariable) {
      C_mgrpl_sho(2, m);
      continue;
    }
    double at[2] = {0, 0};  // the text's position (data words 3-6)
    int32_t w[4] = {};
    C_mgqry_retrve_l(m, 4, 3, w);
    std::memcpy(at, w, sizeof at);
    int32_t made[2] = {0, 0}, params[6] = {};
    kq_text_params(m, params);
    C_cptxt_maktxt(0, pair, at, params, n, text, made, &st);
    if (st != 0) break;
    kq_text_set_params(made, params);
    int32_t moved[2] = {0, 0};
    C_mgrpl_trelem(10, placement, frame, made, moved, &st);
    if (st != 0) break;
    int32_t words[10] = {}, length = 0;
    if (C_mgqry_retrvh(m, words, &length) == 0) st = C_mgrpl_replch(made, words);
    if (st != 0) break;
  }
  return st;
}

void C_parts_doconst_shovtsym(int32_t mode, const int32_t* annotation) {
  if (mode != 3) {
    C_meers_setutl(annotation, mode);
    return;
  }
  C_meers_setutl(annotation, 6);
  C_meers_setutl(annotation, 3);
  for (int32_t i = 1; i <= kMostMembers; ++i) {
    int32_t m[2] = {0, 0};
    if (C_meqry_getmem(annotation, 1, i, m) != 0 || m[1] == 0) break;
    if (C_mgqry_getgt(m) == kGtText && C_mgqry_getsgt(m) == kVariable) {
      C_mgrpl_sho(1, m);
      C_disp_bright(2, m);
    }
  }
}

}  // namespace kq::parts::cmd
