// Store: the identifying names of views.
//
// A view carries a short identifying name (two characters show in the first message
// line), kept among the view's records in its own data block (view_records.h), so that
// it goes wherever the view's data go (a model save, a copy, the drawing file) and a
// view made later in an erased view's record starts without one.
//
//   C_meqry_vuid, kq_store_set_view_name
#include <cstring>

#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"
#include "platform/store/view_records.h"

using namespace kqs::views;

// Op 2: the view's name into text (kNameBytes bytes, blank padded) and its used length;
// 0, or 1 when the element is not a live view (text blank, length 0) or op is not 2.
KQ_EXPORT int32_t C_meqry_vuid(int32_t op, const int32_t* view, char* text, int32_t* length) {
  if (text != nullptr) std::memset(text, ' ', kNameBytes);
  if (length != nullptr) *length = 0;
  const kqs::Ep v = kqs::live(view);
  if (op != 2 || !is_view(v)) return 1;
  const int32_t* w = record(v, kHasName);
  if (w == nullptr) return 0;
  char name[kNameBytes];
  std::memcpy(name, w, sizeof name);
  const int32_t used = static_cast<int32_t>(strnlen(name, sizeof name));
  if (text != nullptr) std::memcpy(text, name, static_cast<size_t>(used));
  if (length != nullptr) *length = used;
  return 0;
}

// 0; 1 when the element is not a live view or name is null; 100 when the model has no
// room for the view's records.
KQ_EXPORT int32_t kq_store_set_view_name(const int32_t* view, const char* name) {
  const kqs::Ep v = kqs::live(view);
  if (!is_view(v) || name == nullptr) return 1;
  int32_t st = kqs::kOk;
  int32_t* w = records_for_write(v, &st);
  if (w == nullptr) return st;
  char bytes[kNameBytes] = {};
  std::memcpy(bytes, name, strnlen(name, sizeof bytes));
  std::memcpy(w + kNameWord, bytes, sizeof bytes);
  w[kBitsWord] |= kHasName;
  return kqs::kOk;
}
