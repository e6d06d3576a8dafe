// KQMLT transfer buffer: least stand-ins for the outside calls of the element writer,
// the element reader and the symbol copy that no layer provides yet.
//
//   KQPARTS2  switches (all off), hidden-line record and style (accepted), top part
//   KQUT1     the temporary sub-group walk (empty), style and width changes (done),
//             inheritance switches (on)
//   KQNLS     text kinds (single-byte; nothing skipped)
//   KQTY1     hatch patterns (no standard pattern blocks; a user pattern is accepted
//             and its number kept)
//   KQDTL     the symbol-page service: a table of entries, each the three fields handed
//             over (op 0 sizes it, op 1 stores entry k, ops 2 and 3 give the sheet pair)
//   KQSY      the symbol library (no library drawing: no page, no read)
//
// Every definition is weak: the layer that owns the call replaces it by defining it.
#include <cstddef>
#include <vector>

#include "src/kqmlt/trans/transfer_writer.h"

#define KQ_STANDIN extern "C" __attribute__((weak, visibility("default")))

namespace {
struct SheetEntry {
  int32_t f[3] = {0, 0, 0};
};
std::vector<SheetEntry> g_sheet;
}  // namespace

KQ_STANDIN int32_t C_parts_gttranfl(void) { return 0; }
KQ_STANDIN int32_t C_parts_gtgrptrn(void) { return 0; }
KQ_STANDIN int32_t C_parts_gteditpa(void) { return 0; }
KQ_STANDIN int32_t C_parts_gtcopypa(void) { return 0; }
KQ_STANDIN int32_t C_parts_gtshrdpa(void) { return 0; }
KQ_STANDIN int32_t C_parts_sethdinf(const int32_t*, int32_t value, const int32_t*) { return value; }
KQ_STANDIN int32_t C_parts_gethdsty(int32_t) { return 0; }
KQ_STANDIN int32_t C_parts_sethdsty(int32_t) { return 0; }
KQ_STANDIN void C_parts_sttoppar(int32_t) {}

KQ_STANDIN int32_t C_group_sbnxttmp(const int32_t*, int32_t* next) {
  if (next != nullptr) next[0] = next[1] = 0;
  return 1;
}
KQ_STANDIN int32_t C_styl2_chgstyl(const int32_t*, int32_t, double) { return 0; }
KQ_STANDIN int32_t C_styl2_chgwdth(const int32_t*, int32_t, int32_t, double) { return 0; }
KQ_STANDIN int32_t C_styl2_gtinhert(int32_t) { return 1; }

KQ_STANDIN int32_t NLS_code_aspstxiu(int32_t) { return 0; }
KQ_STANDIN int32_t NLS_code_aspstxdm(int32_t) { return 0; }
KQ_STANDIN int32_t NLS_code_asptxsgt(int32_t) { return 0; }

KQ_STANDIN int32_t C_arf_chkpat(int32_t) { return 0; }
KQ_STANDIN int32_t C_arf_mkspblk(int32_t, int32_t*) { return 0; }
KQ_STANDIN void C_arfl_ptstelm(int32_t, const int32_t*, int32_t, int32_t* pattern) {
  if (pattern != nullptr) pattern[0] = pattern[1] = 0;
}
KQ_STANDIN int32_t C_arf_mkupblk2(int32_t, const int32_t*, const char*, int32_t* out) {
  if (out != nullptr) *out = 0;
  return 0;
}
KQ_STANDIN int32_t C_arf_chknpat(const char*, int32_t* number) {
  if (number != nullptr) *number = 0;
  return 0;
}
KQ_STANDIN int32_t C_arf_chgpnum(const char*, const int32_t*) { return 0; }

KQ_STANDIN int32_t C_fkdt1_spgsno(int32_t op, int32_t k, int32_t* x) {
  if (x == nullptr) return 1;
  switch (op) {
    case 0:
      if (k < 0 || k > 100000) return 1;
      g_sheet.assign(static_cast<size_t>(k), SheetEntry{});
      return 0;
    case 1:
      if (k < 0 || static_cast<size_t>(k) >= g_sheet.size()) return 1;
      for (int i = 0; i < 3; ++i) g_sheet[static_cast<size_t>(k)].f[i] = x[i];
      return 0;
    case 2: case 3:
      if (k < 0 || static_cast<size_t>(k) >= g_sheet.size()) {
        x[0] = x[1] = 0;
        return 1;
      }
      x[0] = g_sheet[static_cast<size_t>(k)].f[0];
      x[1] = g_sheet[static_cast<size_t>(k)].f[1];
      return 0;
    default:
      return 0;
  }
}

KQ_STANDIN void C_fksy2_symchk(int32_t, const char*, const int32_t*, const int32_t*,
                               int32_t* result) {
  if (result != nullptr) *result = 0;
}
KQ_STANDIN void C_fksy1_qryspg(int32_t, const int32_t*, const int32_t*, const char*, int32_t*,
                               int32_t* status) {
  if (status != nullptr) *status = 1;
}
KQ_STANDIN void C_fksy1_getsy2(int32_t, int32_t, int32_t, int32_t, const char*, int32_t* model,
                               int32_t* status) {
  if (model != nullptr) *model = 0;
  if (status != nullptr) *status = 300;
}
KQ_STANDIN void C_fksy1_starts(const int32_t*, const int32_t*, int32_t* symbol, int32_t* index,
                               int32_t* status) {
  if (symbol != nullptr) symbol[0] = symbol[1] = 0;
  if (index != nullptr) *index = 0;
  if (status != nullptr) *status = 90;
}
KQ_STANDIN void C_fksy1_stcrtsym(int32_t) {}
