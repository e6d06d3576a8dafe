// KQMLT transfer buffer: the outside calls of the element writer, the element reader and
// the symbol copy, asked before use.
//
// Each call belongs to a layer a process may not hold yet (KQUT4 cell records, KQPARTS2
// switches and hidden-line records, KQUT1 sub-group walk, style and width changes,
// KQNLS text kinds, KQTY1 hatch patterns, KQDTL symbol-page service, KQSY symbol
// library). The references are weak; a wrapper calls the layer when it is there and
// otherwise answers as an absent layer would: switches off, nothing changed, no pattern
// block, no symbol library page, an empty temporary group. The symbol-page service is
// the one exception with behaviour of its own while it is absent: a table of the
// entries handed over (op 0 sizes it, op 1 stores fields 1 to 3 of entry k, ops 2 and 3
// give its sheet pair), so that symbols keep their sheet pair through a transfer.
#include <cstddef>
#include <cstring>
#include <vector>

#include "src/kqmlt/trans/transfer_writer.h"

namespace {

struct SheetEntry {
  int32_t f[3] = {0, 0, 0};
};
std::vector<SheetEntry> g_sheet;

int32_t own_spgsno(int32_t op, int32_t k, int32_t* x) {
  if (x == nullptr) return 1;
  switch (op) {
    case 0:
      if (k < 0 || k > 100000) return 1;
      try {
        g_sheet.assign(static_cast<size_t>(k), SheetEntry{});
      } catch (...) {
        return 1;
      }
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

}  // namespace

namespace kq::trans::outside {

int32_t C_cel_gtcelcnt(void) {
  if (::C_cel_gtcelcnt != nullptr) return ::C_cel_gtcelcnt();
  return 0;
}

void C_cel_clcelinf(int32_t op, void* record) {
  if (::C_cel_clcelinf != nullptr) {
    ::C_cel_clcelinf(op, record);
    return;
  }
  (void)op;
  if (record != nullptr) std::memset(record, 0, 608);
}

int32_t kq_cel_fndcel(int32_t position) {
  if (::kq_cel_fndcel != nullptr) return ::kq_cel_fndcel(position);
  // Without the cell library's lookup: the cells from the first, up to the first one
  // not re-created.
  const int32_t n = C_cel_gtcelcnt();
  for (int32_t i = 0; i < n; ++i) {
    int32_t rec[152] = {};
    if (::C_cel_edcelinf(1, i, rec) != 0 || rec[1] == 0) break;
    if (rec[0] == position) return rec[1];
  }
  return 0;
}

int32_t C_cel_adcelinf(const void* record) {
  if (::C_cel_adcelinf != nullptr) return ::C_cel_adcelinf(record);
  (void)record;
  return 0;
}

void C_cel_frcelall(void) {
  if (::C_cel_frcelall != nullptr) {
    ::C_cel_frcelall();
    return;
  }
}

int32_t C_parts_gttranfl(void) {
  if (::C_parts_gttranfl != nullptr) return ::C_parts_gttranfl();
  return 0;
}

int32_t C_parts_gtgrptrn(void) {
  if (::C_parts_gtgrptrn != nullptr) return ::C_parts_gtgrptrn();
  return 0;
}

int32_t C_parts_gteditpa(void) {
  if (::C_parts_gteditpa != nullptr) return ::C_parts_gteditpa();
  return 0;
}

int32_t C_parts_gtcopypa(void) {
  if (::C_parts_gtcopypa != nullptr) return ::C_parts_gtcopypa();
  return 0;
}

int32_t C_parts_gtshrdpa(void) {
  if (::C_parts_gtshrdpa != nullptr) return ::C_parts_gtshrdpa();
  return 0;
}

int32_t C_parts_sethdinf(const int32_t* element, int32_t value, const int32_t* pairs) {
  if (::C_parts_sethdinf != nullptr) return ::C_parts_sethdinf(element, value, pairs);
  (void)element;
  (void)pairs;
  return value;
}

int32_t C_parts_gethdsty(int32_t model) {
  if (::C_parts_gethdsty != nullptr) return ::C_parts_gethdsty(model);
  (void)model;
  return 0;
}

int32_t C_parts_sethdsty(int32_t style) {
  if (::C_parts_sethdsty != nullptr) return ::C_parts_sethdsty(style);
  (void)style;
  return 0;
}

void C_parts_sttoppar(int32_t on) {
  if (::C_parts_sttoppar != nullptr) {
    ::C_parts_sttoppar(on);
    return;
  }
  (void)on;
}

int32_t C_group_sbnxttmp(const int32_t* previous, int32_t* next) {
  if (::C_group_sbnxttmp != nullptr) return ::C_group_sbnxttmp(previous, next);
  (void)previous;
  if (next != nullptr) next[0] = next[1] = 0;
  return 1;
}

int32_t C_styl2_chgstyl(const int32_t* element, int32_t style, double scale) {
  if (::C_styl2_chgstyl != nullptr) return ::C_styl2_chgstyl(element, style, scale);
  (void)element;
  (void)style;
  (void)scale;
  return 0;
}

int32_t C_styl2_chgwdth(const int32_t* element, int32_t kind, int32_t third, double width) {
  if (::C_styl2_chgwdth != nullptr) return ::C_styl2_chgwdth(element, kind, third, width);
  (void)element;
  (void)kind;
  (void)third;
  (void)width;
  return 0;
}

int32_t C_styl2_gtinhert(int32_t which) {
  if (::C_styl2_gtinhert != nullptr) return ::C_styl2_gtinhert(which);
  (void)which;
  return 1;
}

int32_t NLS_code_aspstxiu(int32_t sgt) {
  if (::NLS_code_aspstxiu != nullptr) return ::NLS_code_aspstxiu(sgt);
  (void)sgt;
  return 0;
}

int32_t NLS_code_aspstxdm(int32_t kind) {
  if (::NLS_code_aspstxdm != nullptr) return ::NLS_code_aspstxdm(kind);
  (void)kind;
  return 0;
}

int32_t NLS_code_asptxsgt(int32_t kind) {
  if (::NLS_code_asptxsgt != nullptr) return ::NLS_code_asptxsgt(kind);
  (void)kind;
  return 0;
}

int32_t C_arf_chkpat(int32_t number) {
  if (::C_arf_chkpat != nullptr) return ::C_arf_chkpat(number);
  (void)number;
  return 0;
}

int32_t C_arf_mkspblk(int32_t number, int32_t* block) {
  if (::C_arf_mkspblk != nullptr) return ::C_arf_mkspblk(number, block);
  (void)number;
  (void)block;
  return 0;
}

void C_arfl_ptstelm(int32_t gt, const int32_t* block, int32_t count, int32_t* pattern) {
  if (::C_arfl_ptstelm != nullptr) {
    ::C_arfl_ptstelm(gt, block, count, pattern);
    return;
  }
  (void)gt;
  (void)block;
  (void)count;
  if (pattern != nullptr) pattern[0] = pattern[1] = 0;
}

int32_t C_arf_mkupblk2(int32_t words, const int32_t* data, const char* name, int32_t* out) {
  if (::C_arf_mkupblk2 != nullptr) return ::C_arf_mkupblk2(words, data, name, out);
  (void)words;
  (void)data;
  (void)name;
  if (out != nullptr) *out = 0;
  return 0;
}

int32_t C_arf_chknpat(const char* name, int32_t* number) {
  if (::C_arf_chknpat != nullptr) return ::C_arf_chknpat(name, number);
  (void)name;
  if (number != nullptr) *number = 0;
  return 0;
}

int32_t C_arf_chgpnum(const char* name, const int32_t* element) {
  if (::C_arf_chgpnum != nullptr) return ::C_arf_chgpnum(name, element);
  (void)name;
  (void)element;
  return 0;
}

int32_t C_fkdt1_spgsno(int32_t op, int32_t k, int32_t* x) {
  if (::C_fkdt1_spgsno != nullptr) return ::C_fkdt1_spgsno(op, k, x);
  return own_spgsno(op, k, x);
}

void C_fksy2_symchk(int32_t op, const char* name, const int32_t* page, const int32_t* number,
                    int32_t* result) {
  if (::C_fksy2_symchk != nullptr) {
    ::C_fksy2_symchk(op, name, page, number, result);
    return;
  }
  (void)op;
  (void)name;
  (void)page;
  (void)number;
  if (result != nullptr) *result = 0;
}

void C_fksy1_qryspg(int32_t op, const int32_t* page, const int32_t* number, const char* name,
                    int32_t* celbase, int32_t* status) {
  if (::C_fksy1_qryspg != nullptr) {
    ::C_fksy1_qryspg(op, page, number, name, celbase, status);
    return;
  }
  (void)op;
  (void)page;
  (void)number;
  (void)name;
  (void)celbase;
  if (status != nullptr) *status = 1;
}

void C_fksy1_getsy2(int32_t op, int32_t vol, int32_t grp, int32_t usr, const char* name,
                    int32_t* model, int32_t* status) {
  if (::C_fksy1_getsy2 != nullptr) {
    ::C_fksy1_getsy2(op, vol, grp, usr, name, model, status);
    return;
  }
  (void)op;
  (void)vol;
  (void)grp;
  (void)usr;
  (void)name;
  if (model != nullptr) *model = 0;
  if (status != nullptr) *status = 300;
}

void C_fksy1_starts(const int32_t* page, const int32_t* number, int32_t* symbol,
                    int32_t* index, int32_t* status) {
  if (::C_fksy1_starts != nullptr) {
    ::C_fksy1_starts(page, number, symbol, index, status);
    return;
  }
  (void)page;
  (void)number;
  if (symbol != nullptr) symbol[0] = symbol[1] = 0;
  if (index != nullptr) *index = 0;
  if (status != nullptr) *status = 90;
}

void C_fksy1_stcrtsym(int32_t on) {
  if (::C_fksy1_stcrtsym != nullptr) {
    ::C_fksy1_stcrtsym(on);
    return;
  }
  (void)on;
}

}  // namespace kq::trans::outside
