// KQPARTS1: part kinds, classes and the pointer checks of part elements and headers.
//
//   C_parts_ckphkind / ckpakind   the kind of a part header / part element
//   C_parts_ckphclas / ckpaclas   its class (1 local, 2 global, 3 reference, 0 none)
//   C_parts_ckphptr / ckpaptr     from a header to its part element and back
//
// A pointer the store does not know as a live element is answered with 1 before its
// type is read. The checks never show a message: the caller decides.
#include "kq/kqparts_core.h"
#include "kq/kqvmi.h"

using namespace kq::parts;

namespace {

// 0 and the kind, or the failure code (1, or `wrong` for another type or sub type).
int32_t check(const int32_t* p, int32_t type, int32_t wrong, int32_t* kind) {
  if (p == nullptr) return kBadPointer;
  int32_t status = 1;
  C_mgqry_ptrchk(p, &status);
  if (status != 0) return kBadPointer;
  if (C_mgqry_getgt(p) != type) return wrong;
  const int32_t k = C_mgqry_getsgt(p);
  if (kind_class(k) == 0) return wrong;
  *kind = k;
  return kOk;
}

}  // namespace

KQ_EXPORT int32_t C_parts_ckphkind(const int32_t* header, int32_t* kind) {
  int32_t k = 0;
  if (kind != nullptr) *kind = 0;
  const int32_t rc = check(header, kPartHeaderType, kNotPartHeader, &k);
  if (rc == kOk && kind != nullptr) *kind = k;
  return rc;
}

KQ_EXPORT int32_t C_parts_ckpakind(const int32_t* element, int32_t* kind) {
  int32_t k = 0;
  const int32_t rc = check(element, kPartElementType, kNotPartElement, &k);
  if (rc == kOk && kind != nullptr) *kind = k;
  return rc;
}

KQ_EXPORT int32_t C_parts_ckphclas(const int32_t* header) {
  int32_t k = 0;
  return C_parts_ckphkind(header, &k) == kOk ? kind_class(k) : 0;
}

KQ_EXPORT int32_t C_parts_ckpaclas(const int32_t* element) {
  int32_t k = 0;
  return C_parts_ckpakind(element, &k) == kOk ? kind_class(k) : 0;
}

KQ_EXPORT int32_t C_parts_ckphptr(const int32_t* header, int32_t* element) {
  int32_t k = 0;
  const int32_t rc = C_parts_ckphkind(header, &k);
  if (rc != kOk) return rc;
  if (element != nullptr) {
    element[0] = header[0];
    element[1] = C_meqry_getpaptr(header);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_ckpaptr(const int32_t* element, int32_t* header) {
  int32_t k = 0;
  const int32_t rc = C_parts_ckpakind(element, &k);
  if (rc != kOk) return rc;
  if (header != nullptr) {
    header[0] = element[0];
    header[1] = C_meqry_getpahdr(element);
  }
  return kOk;
}
