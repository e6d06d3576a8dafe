// KQPARTS1: a called drawing's own parts as the drawing manager lists them for the tree
// of another drawing (kq_parts_drawing_items, the lister of kq_parts2_set_lister).
//
// The whole model is walked as the model tree walks it (each view, then each detail,
// its parts in tree order, C_parts_gtnestp2 into chain 0); each valid part gives one
// record: the position of its part element in the called model, its level, kind and
// id, and the description laid out by its library (record 2 for a local part, the
// part's own library for a global one, whose name the record carries), or the
// reference index of a reference part. Chain 0 is cleared afterwards and the tree's
// saved page forgotten: the called model's number is given out again once it closes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/kqparts_core.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/lists/lists_internal.h"

using namespace kq::parts;

namespace {

void fill_item(const int32_t element[2], int32_t kind, int32_t level, PartsItem* item) {
  std::memset(item, 0, sizeof *item);
  item->position = element[1];
  item->level = level;
  item->kind = kind;
  C_parts_gtpartid(3, element, &item->id);
  if (kind == kReference) {
    C_parts_gtrefidx(element, &item->reference);
    return;
  }
  PartsLibrary lib = lists::library_record2();
  if (kind == kGlobal || kind == kGlobalParametric) {
    PartsLibrary found{};
    if (C_parts_srlibdt(element, reinterpret_cast<unsigned char*>(&found)) == 0) {
      lib = found;
      std::memcpy(item->library, found.name, sizeof item->library);
    }
  }
  PartsDescription desc{};
  if (C_parts_gtdesc(1, element, &desc) == kOk) C_parts_descdata(&lib, &desc, item->description);
}

}  // namespace

KQ_EXPORT int32_t kq_parts_drawing_items(int32_t model, unsigned char** records, int32_t* count) {
  if (records == nullptr || count == nullptr) return kBadArgument;
  *records = nullptr;
  *count = 0;
  if (const int32_t r = C_parts_gtnestp2(4, model, 0); r != kOk) return r;
  std::vector<PartsItem> items;
  for (int32_t h = C_parts_gethead(0); h != 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr || r->pos == 0) break;
    const int32_t header[2] = {model, r->pos};
    const int32_t element[2] = {model, C_meqry_getpaptr(header)};
    int32_t kind = 0;
    if (element[1] != 0 && C_parts_ckpakind(element, &kind) == kOk) {
      items.emplace_back();
      fill_item(element, kind, r->level, &items.back());
    }
    h = r->next;
  }
  C_parts_clrarea(1);
  kq_parts_lists_forget();
  if (items.empty()) return kOk;
  auto* out = static_cast<unsigned char*>(std::malloc(KQ_PARTS2_ITEM * items.size()));
  if (out == nullptr) return kSystem;
  for (std::size_t i = 0; i < items.size(); ++i) std::memcpy(out + KQ_PARTS2_ITEM * i, &items[i], KQ_PARTS2_ITEM);
  *records = out;
  *count = static_cast<int32_t>(items.size());
  return kOk;
}
