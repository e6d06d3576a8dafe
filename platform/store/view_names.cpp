// Store: the identifying names of views.
//
// A view carries a short identifying name (two characters show in the first message
// line). The store keeps them by element; C_meqry_vuid(2, ...) reads one, a set-up
// call gives one. Erasing or closing does not forget a name here: a name is read only
// through a live view element.
//
//   C_meqry_vuid, kq_store_set_view_name
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"

namespace {

std::map<std::pair<int32_t, int32_t>, std::string>& names() {
  static std::map<std::pair<int32_t, int32_t>, std::string> n;
  return n;
}

constexpr size_t kNameBytes = 8;

bool is_view(const int32_t* view) {
  return view != nullptr && kqs::live_at(view[0], view[1]) && kqs::gt_of(view[0], view[1]) == kqs::kGtView;
}

}  // namespace

// Op 2: the view's name into text (kNameBytes bytes, blank padded) and its used length;
// 0, or 1 when the element is not a live view (text blank, length 0) or op is not 2.
KQ_EXPORT int32_t C_meqry_vuid(int32_t op, const int32_t* view, char* text, int32_t* length) {
  if (text != nullptr) std::memset(text, ' ', kNameBytes);
  if (length != nullptr) *length = 0;
  if (op != 2 || !is_view(view)) return 1;
  const auto it = names().find({view[0], view[1]});
  if (it == names().end()) return 0;
  if (text != nullptr) std::memcpy(text, it->second.data(), it->second.size());
  if (length != nullptr) *length = static_cast<int32_t>(it->second.size());
  return 0;
}

KQ_EXPORT int32_t kq_store_set_view_name(const int32_t* view, const char* name) {
  if (!is_view(view) || name == nullptr) return 1;
  names()[{view[0], view[1]}] = std::string(name, strnlen(name, kNameBytes));
  return 0;
}
