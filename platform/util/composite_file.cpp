/*
 * composite_file.cpp - the composite-file mode and the composite file's detail table
 * (the filing library's C_fkflcm_ calls) as far as cut and paste ask them.
 *
 * The mode is 0 (off) until kq_fkflcm_setcmpmod sets it. The detail table holds pairs
 * (detail position in the composite file's source, detail position in the drawing) with
 * a use count each, entered by kq_fkflcm_putdtl:
 *   C_fkflcm_gtdtlary(2, &pair, &a, &b)  starts a look-up: pair, a and b 0; 0
 *   C_fkflcm_gtdtlary(1, &pair, entry, &n)  the entry of source position pair[1]: entry =
 *                                        (source, drawing position), n its use count; 0,
 *                                        or 1 when the table has no such entry
 *   C_fkflcm_stdtlary(1, &pair, entry, n)  the use count of the entry of pair[1] = n; 0 or 1
 */
#include <cstdint>
#include <map>
#include <utility>

#include "kq/kqut.h"

namespace {
int32_t g_mode = 0;
std::map<int32_t, std::pair<int32_t, int32_t>>& table() {  // source -> (drawing, uses)
  static std::map<int32_t, std::pair<int32_t, int32_t>> t;
  return t;
}
}  // namespace

KQ_EXPORT int32_t C_fkflcm_gtcmpmod(void) { return g_mode; }

KQ_EXPORT void kq_fkflcm_setcmpmod(int32_t mode) { g_mode = mode; }

KQ_EXPORT int32_t kq_fkflcm_putdtl(int32_t source, int32_t drawing) {
  if (source <= 0) return 1;
  if (drawing <= 0) {
    table().erase(source);
    return 0;
  }
  table()[source] = {drawing, 0};
  return 0;
}

KQ_EXPORT int32_t kq_fkflcm_dtluses(int32_t source) {
  auto it = table().find(source);
  return it == table().end() ? -1 : it->second.second;
}

KQ_EXPORT void kq_fkflcm_cleardtl(void) { table().clear(); }

KQ_EXPORT int32_t C_fkflcm_gtdtlary(int32_t op, int32_t* pair, int32_t* a, int32_t* b) {
  if (pair == nullptr || a == nullptr || b == nullptr) return 1;
  if (op == 2) {
    pair[0] = pair[1] = 0;
    *a = *b = 0;
    return 0;
  }
  if (op != 1) return 1;
  auto it = table().find(pair[1]);
  if (it == table().end()) return 1;
  a[0] = it->first;
  a[1] = it->second.first;
  *b = it->second.second;
  return 0;
}

KQ_EXPORT int32_t C_fkflcm_stdtlary(int32_t op, int32_t* pair, int32_t* /*entry*/, int32_t n) {
  if (op != 1 || pair == nullptr) return 1;
  auto it = table().find(pair[1]);
  if (it == table().end()) return 1;
  it->second.second = n;
  return 0;
}
