// C_utdim_gt5dimgt: the dimension kind recorded in a linear or length dimension (types
// 3015 and 3016): data word 2 names the kind of dimension it stands for (3015, 3016,
// 3019, 3020 or 3021), 0 when it names none. Any other element, a word naming no
// dimension type, or data too short give 0.
#include "kq/kqdim.h"
#include "kq/kqvmi.h"

KQ_EXPORT int32_t C_utdim_gt5dimgt(const int32_t* element) {
  int32_t st = 1;
  if (element == nullptr) return 0;
  C_mgqry_ptrchk(element, &st);
  if (st != 0) return 0;
  const int32_t gt = C_mgqry_getgt(element);
  if (gt != 3015 && gt != 3016) return 0;
  int32_t kind = 0;
  if (C_mgqry_getdleng(element) < 3 || C_mgqry_retrve_l(element, 1, 2, &kind) != 0) return 0;
  const bool named = kind == 3015 || kind == 3016 || (kind >= 3019 && kind <= 3021);
  return named ? kind : 0;
}
