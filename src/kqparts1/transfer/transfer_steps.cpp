// KQPARTS1: the steps the part transfer and the copy of a part share
// (transfer_internal.h): failure injection of a step, the detail-sheet set-up, the
// container test, a part element's placement and a cell's attribute record kept and
// written back.
#include <cstdio>
#include <cstring>

#include "kq/kqparts1_transfer.h"
#include "kq/kqtrans.h"
#include "kq/kqut.h"
#include "src/kqparts1/transfer/transfer_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace kq::parts::transfer {

bool inject(const char* step) {
  char name[64];
  std::snprintf(name, sizeof name, "C_parts_transfer:%s", step);
  return kq_inject_hit(name) != 0;
}

int32_t detail_sheet_setup() {
  if (inject("dtsset")) return kStatusFailed;
  const int32_t st = C_trans_dtsset();
  return st == 1 ? kOk : st;
}

bool is_container(int32_t type) { return type == kGtView || type == kGtDetail || type == kGtTop || type == kPartHeaderType; }

void read_placement(const int32_t* pe, double* placement) {
  const double identity[5] = {0, 0, 1, 0, 1};
  std::memcpy(placement, identity, sizeof identity);
  int32_t w[10] = {};
  if (valid(pe) && C_mgqry_retrve_l(pe, 10, 0, w) == 0) std::memcpy(placement, w, 5 * sizeof(double));
}

void keep_attributes(Cell* c, const int32_t* header) {
  PartsAttributes rec{};
  int32_t mask = 0;
  if (C_parts_getadta(kAllRecords, header, &rec, &mask) != 0) mask = 0;
  c->w[kMaskWord] = mask;
  std::memcpy(&c->w[kAttrWord], &rec, sizeof rec);
}

int32_t write_attributes(const Cell& c, const int32_t* header, int32_t mask) {
  if (mask == 0) return kOk;
  PartsAttributes rec{};
  std::memcpy(&rec, &c.w[kAttrWord], sizeof rec);
  int32_t out_mask = 0;
  return C_parts_setadta(mask, header, rec, &out_mask) == 0 ? kOk : kStatusFailed;
}

}  // namespace kq::parts::transfer
