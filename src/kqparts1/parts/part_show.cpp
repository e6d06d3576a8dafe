// KQPARTS1: whether an element is shown together with every part that holds it.
//
// The holder of an element is its owner (C_mgqry_getvwptr). While the holder is a part
// header, the part element that places the header (C_meqry_getpaptr, constant time)
// must be shown too, and its own holder is looked at next. A view, a detail, any other
// container or the top of the model ends the climb. A part element is shown when its
// show bit is set and the part is not blanked (part-show bit).
#include "kq/kqparts_core.h"
#include "kq/kqvmi.h"

using namespace kq::parts;

namespace {

constexpr int32_t kView = 3005;
constexpr int32_t kDetail = 3007;
// Parts nest at most 100 levels; the bound also ends a climb through a broken link.
constexpr int32_t kMaxLevels = 128;

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

}  // namespace

KQ_EXPORT int32_t C_parts_chkshopa(const int32_t* element) {
  if (element == nullptr || !live(element)) return 0;
  if (C_mgqry_getshob(element) == 0) return 0;
  int32_t e[2] = {element[0], element[1]};
  for (int32_t level = 0; level < kMaxLevels; ++level) {
    int32_t holder[2] = {e[0], C_mgqry_getvwptr(e)};
    if (holder[1] <= 0 || !live(holder)) return 1;
    const int32_t gt = C_mgqry_getgt(holder);
    if (gt == kView || gt == kDetail || gt != kPartHeaderType) return 1;
    int32_t part[2] = {holder[0], C_meqry_getpaptr(holder)};
    if (part[1] <= 0 || !live(part)) return 1;
    if (C_mgqry_getshob(part) == 0 || C_mgqry_getpsho(part) != 0) return 0;
    e[0] = part[0];
    e[1] = part[1];
  }
  return 1;
}
