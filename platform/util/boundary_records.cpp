/*
 * boundary_records.cpp - the boundary store of the area library: one record per
 * boundary appended to the data of a contour element.
 *
 * Record layout (words): 0 the record's length in words, 1 the boundary index i,
 * 2 the value handed over, 3 the boundary element's type (low 16 bits) and sub type
 * (high 16 bits: the span layout a curve's data are read by), 4 the number m of its data
 * words, then those m words (the outline's geometry as the store keeps it). For i = 0
 * one word is left before the record for the contour entry's first word.
 */
#include <vector>

#include "kq/kqarf.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

KQ_EXPORT int32_t C_arf_bndsto(const int32_t* contour, int32_t* offset, const int32_t* boundary, int32_t i,
                               int32_t value, const int32_t* /*part_element*/) {
  if (contour == nullptr || offset == nullptr || boundary == nullptr) return 1;
  int32_t st = 1;
  C_mgqry_ptrchk(contour, &st);
  if (st != 0) return 1;
  C_mgqry_ptrchk(boundary, &st);
  if (st != 0 || boundary[0] != contour[0]) return 1;
  const int32_t have = C_mgqry_getdleng(contour);
  int32_t at = *offset + (i == 0 ? 1 : 0);
  if (*offset < 0 || at > have + 1) return 1;
  const int32_t m = C_mgqry_getdleng(boundary);
  std::vector<int32_t> record(static_cast<size_t>(5 + m), 0);
  record[0] = 5 + m;
  record[1] = i;
  record[2] = value;
  const auto sub = static_cast<uint32_t>(C_mgqry_getsgt(boundary) & 0xFFFF);
  record[3] = (C_mgqry_getgt(boundary) & 0xFFFF) | static_cast<int32_t>(sub << 16);
  record[4] = m;
  if (m > 0 && C_mgqry_retrve_l(boundary, m, 0, record.data() + 5) != 0) return 1;
  if (kq_inject_hit("C_arf_bndsto")) return 100;
  // The words needed past the present end (the entry word included when it is new).
  const int32_t need = at + record[0] - have;
  if (need > 0) {
    int32_t result = 0;
    if (C_mgcrt_expdata(2, contour, need, have, &result) != 0 || result != 0) return 100;
  }
  if (C_mgrpl_replce_l(contour, record[0], at, record.data()) != 0) return 100;
  *offset = at + record[0];
  return 0;
}
