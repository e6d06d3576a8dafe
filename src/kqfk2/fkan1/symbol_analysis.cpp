// Symbol analysis: the symbol's entry in the model's symbol-sheet table, its turn angle
// against the view's axis, its size, the flag row, and its placing point in the view's
// frame and in three dimensions. A symbol of a symbol annotation then steps through the
// annotation's texts.
#include <cstring>

#include "kq/kqcurve.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kSymbolTable = 3004;

// Entry n (from 1) of the symbol-sheet table: four words; false when there is no table
// or no such entry.
bool table_entry(int32_t n, int32_t* entry) {
  int32_t table[2] = {0, 0};
  if (n < 1 || C_meqry_getmdlh(kSymbolTable, table) != 0 || table[1] == 0) return false;
  int32_t hdr[10] = {}, length = 0;
  if (C_mgqry_retrvh(table, hdr, &length) != 0) return false;
  const int64_t first = 4 * (static_cast<int64_t>(n) - 1);
  if (first + 4 > length) return false;
  return C_mgqry_retrve_l(table, 4, static_cast<int32_t>(first), entry) == 0;
}

}  // namespace

int32_t C_fkan1_anusym(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  double data[5];
  int32_t words[2] = {0, 0};
  if (C_mgqry_retrve(e, 5, 0, data) != 0 || C_mgqry_retrve_l(e, 2, 10, words) != 0) return 0;
  int32_t entry[4] = {};
  const bool has_entry = table_entry(words[1], entry);
  double turn = C_func1_atanx(data[3], data[2]) - C_func1_atanx(axis[3], axis[2]), degrees = 0;
  int32_t dms[3] = {};
  C_func1_angcvt(1, &turn, &degrees, dms);
  {
    Rows rows;
    if (has_entry) {
      rows.integer(70, 104, entry[1]);
      rows.integer(71, 105, entry[2]);
    }
    rows.dms(16, dms);
    rows.number(39, 109, data[4] / axis[4]);
    if (words[0] == 1) rows.blank(8);
    rows.frame_point(axis, data);
    rows.space_point(pax, pvu, data);
  }
  int32_t owner[2] = {0, 0}, pair[2] = {0, 0};
  if (C_meqry_cmpown(e, owner, pair) == 0 && owner[1] != 0 && !(owner[0] == e[0] && owner[1] == e[1]) &&
      pair[0] == 3018 && pair[1] == 5)
    return C_fkan1_anmsgvtx(owner);
  return 0;
}
