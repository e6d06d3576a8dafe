// Calls of other libraries that cut and paste ask, with what holds when no library
// answers them: composite-file mode off, every inheritance switch on, no drawing-defined
// hatch pattern usable and no system pattern needing an element, no text class
// refused, nesting refused at level 99, no line style above the header's, width code 0,
// no text split (no text fix), no dimension type and no dimension fix, no hidden-line
// record and a hidden-line style present, no composite detail table entry.
#include "src/kqgp2/ctpst/outside_calls.h"

#include <cstring>

// Each call in its optional form, declared by its layer: the hatch patterns (kq/kqarf.h),
// the utilities (kq/kqut_optional.h), the store's width (kq/kqvmi.h), the
// second parts library (platform/dm/parts2_optional.h), the text kinds (platform/os/sys.h).
#include "kq/kqarf.h"
#include "kq/kqut_optional.h"
#include "platform/dm/parts2_optional.h"
#include "platform/os/sys.h"

#include "kq/kqvmi.h"

namespace ctpst::outside {

int32_t composite_mode() { return ::C_fkflcm_gtcmpmod ? ::C_fkflcm_gtcmpmod() : 0; }

int32_t pattern_number(const int32_t* hatch) {
  if (::C_arf_getpatno) return ::C_arf_getpatno(hatch);
  int32_t w = 0;
  if (C_mgqry_retrve_l(hatch, 1, 0, &w) != 0) return 0;
  return w & 0xffff;
}

int32_t pattern_check(int32_t number, int32_t* definition) {
  int32_t def[2] = {0, 0}, status = 1;
  if (::C_arf_chkpat2) ::C_arf_chkpat2(number, def, &status);
  if (definition) {
    definition[0] = def[0];
    definition[1] = def[1];
  }
  return status;
}

int32_t make_user_block(int32_t words, const int32_t* data, const char* name, int32_t* block) {
  return ::C_arf_mkupblk2 ? ::C_arf_mkupblk2(words, data, name, block) : 0;
}
int32_t pattern_by_new_name(const char* name, int32_t* number) {
  return ::C_arf_chknpat ? ::C_arf_chknpat(name, number) : 0;
}
int32_t pattern_by_name(const char* name, int32_t* number) {
  return ::C_arf_chkpname ? ::C_arf_chkpname(name, number) : 0;
}
int32_t system_pattern_needed(int32_t number) { return ::C_arf_chkpat ? ::C_arf_chkpat(number) : 0; }
int32_t system_block(int32_t number, int32_t* block) {
  return ::C_arf_mkspblk ? ::C_arf_mkspblk(number, block) : 0;
}
void store_pattern(const int32_t* block, int32_t words, int32_t* element) {
  element[0] = element[1] = 0;
  if (::C_arfl_ptstelm) ::C_arfl_ptstelm(3111, block, words, element);
}

int32_t text_class(int32_t sgt) { return ::NLS_code_aspstxiu ? ::NLS_code_aspstxiu(sgt) : 0; }
int32_t inherit(int32_t which) { return ::C_styl2_gtinhert ? ::C_styl2_gtinhert(which) : 1; }

int32_t get_style(const int32_t* e, int32_t* style, double* scale) {
  *style = 0;
  *scale = 1;
  return ::C_styl2_getstyl ? ::C_styl2_getstyl(e, style, scale) : 0;
}
int32_t set_style(const int32_t* e, int32_t style, double scale) {
  return ::C_styl2_chgstyl ? ::C_styl2_chgstyl(e, style, scale) : 0;
}
int32_t get_width(const int32_t* e, int32_t* code, int32_t* third, double* first) {
  *code = 0;
  *third = 0;
  *first = 0;
  return ::C_mgqry_getwdth ? ::C_mgqry_getwdth(e, code, third, first) : 0;
}
int32_t set_width(const int32_t* e, int32_t code, int32_t third, double first) {
  return ::C_styl2_chgwdth ? ::C_styl2_chgwdth(e, code, third, first) : 0;
}

int32_t split_text(const int32_t* annotation, TextSplit* t) {
  if (!::C_cptxt_brktxt) return 1;
  int32_t status = 1;
  ::C_cptxt_brktxt(1, annotation, &t->a, t->layout, &t->c, &t->n, t->text, &status);
  return status;
}
int32_t rewrite_text(const int32_t* annotation, TextSplit* t) {
  if (!::C_cptxt_modtxt) return 0;
  int32_t status = 0;
  ::C_cptxt_modtxt(1, annotation, &t->a, t->layout, &t->c, &t->n, t->text, &status);
  return status;
}

int32_t dimension_type(const int32_t* annotation) {
  return ::C_utdim_gt5dimgt ? ::C_utdim_gt5dimgt(annotation) : 0;
}
void dimension_fix(const int32_t* annotation) {
  if (::C_utdim_ansmod) ::C_utdim_ansmod(annotation);
}

int32_t hidden_length(const int32_t* e, int32_t* length) {
  *length = 0;
  return ::C_parts_adsublen ? ::C_parts_adsublen(e, 1, 5101, length) : 0;
}
int32_t hidden_get(const int32_t* e, int32_t* pairs) {
  return ::C_parts_gethdinf ? ::C_parts_gethdinf(e, pairs) : 0;
}
int32_t hidden_set(const int32_t* e, int32_t count, const int32_t* pairs) {
  return ::C_parts_sethdinf ? ::C_parts_sethdinf(e, count, pairs) : 0;
}
int32_t hidden_style(int32_t model) { return ::C_parts_gethdsty ? ::C_parts_gethdsty(model) : 0; }
int32_t set_hidden_style(int32_t style) { return ::C_parts_sethdsty ? ::C_parts_sethdsty(style) : 0; }

int32_t detail_table_get(int32_t op, int32_t* pair, int32_t* a, int32_t* b) {
  return ::C_fkflcm_gtdtlary ? ::C_fkflcm_gtdtlary(op, pair, a, b) : 1;
}
int32_t detail_table_set(int32_t op, int32_t* pair, int32_t* a, int32_t n) {
  return ::C_fkflcm_stdtlary ? ::C_fkflcm_stdtlary(op, pair, a, n) : 1;
}

// The nesting check refuses before the 100 levels of DITSV are full, whatever it is told.
int32_t nesting_refused(int32_t depth) {
  if (depth >= 99) return 1;
  return ::C_cel_ckdtnst ? ::C_cel_ckdtnst(1, depth) : 0;
}
int32_t detail_count_check(int32_t count) {
  if (::C_cel_ckdtcnt) return ::C_cel_ckdtcnt(129, count);
  return count > 4000 ? 11 : 0;
}

}  // namespace ctpst::outside
