// C_fkdm1_dminfo: the information record of a dimension (types 3015, 3016, 3019, 3020,
// 3021). Mode 4 gives its first double: data double 0, the dimension's value; a negative
// value marks a dimension whose text is shown without control characters. 0, or 1 for
// another mode, another element or data too short (the double then 0).
#include <cstring>

#include "kq/kqdim.h"
#include "kq/kqvmi.h"

KQ_EXPORT int32_t C_fkdm1_dminfo(int32_t mode, const int32_t* element, double* information) {
  if (information != nullptr) information[0] = 0.0;
  if (mode != 4 || element == nullptr || information == nullptr) return 1;
  int32_t st = 1;
  C_mgqry_ptrchk(element, &st);
  if (st != 0) return 1;
  const int32_t gt = C_mgqry_getgt(element);
  if (gt != 3015 && gt != 3016 && (gt < 3019 || gt > 3021)) return 1;
  if (C_mgqry_getdleng(element) < 2) return 1;
  return C_mgqry_retrve(element, 1, 0, information) == 0 ? 0 : 1;
}
