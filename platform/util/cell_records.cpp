/*
 * cell_records.cpp - per-model cell records of the utility library: active-view
 * records, detail records and active-detail records, kept under the model number,
 * and the part index rebuilt from them.
 *
 * Model save and restore copy these records from the giving model to the receiving
 * one (first argument receives) and release them; the records themselves are opaque
 * integers here. A copy replaces the receiver's records of that kind. Each copy and
 * the part-index rebuild can be made to fail by injection (result 1, nothing changed).
 */
#include <array>
#include <map>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"

namespace {
struct CellRecords {
  std::array<std::vector<int32_t>, 3> kinds;  // 0 active view, 1 detail, 2 active detail
};
// The records live as long as the process: models are closed by exit handlers that
// run after the destructors of statics made later.
std::map<int32_t, CellRecords>& records() {
  static auto* r = new std::map<int32_t, CellRecords>;
  return *r;
}
void drop_kind(int32_t model, int kind) {
  auto it = records().find(model);
  if (it == records().end()) return;
  it->second.kinds[kind].clear();
  bool empty = true;
  for (auto& k : it->second.kinds) empty = empty && k.empty();
  if (empty) records().erase(it);
}
int32_t copy_kind(int32_t to, int32_t from, int kind, const char* call) {
  if (kq_inject_hit(call)) return 1;
  std::vector<int32_t> src;
  auto it = records().find(from);
  if (it != records().end()) src = it->second.kinds[kind];
  drop_kind(to, kind);
  if (!src.empty()) records()[to].kinds[kind] = src;
  return 0;
}
}  // namespace

KQ_EXPORT void C_cel_frcel(int32_t model) {
  records().erase(model);
  kq_cel_frpaidx(model);
}
KQ_EXPORT int32_t C_cel_cpavall(int32_t to, int32_t from) {
  return copy_kind(to, from, 0, "C_cel_cpavall");
}
KQ_EXPORT int32_t C_cel_cpdtall(int32_t to, int32_t from) {
  return copy_kind(to, from, 1, "C_cel_cpdtall");
}
KQ_EXPORT void C_cel_fravall(int32_t model) { drop_kind(model, 0); }
KQ_EXPORT void C_cel_frdtall(int32_t model) { drop_kind(model, 1); }
KQ_EXPORT void C_cel_fravdt(int32_t model) { drop_kind(model, 2); }
KQ_EXPORT int32_t C_cel_mkpaidx(int32_t /*model*/) {
  return kq_inject_hit("C_cel_mkpaidx") ? 1 : 0;
}

KQ_EXPORT int32_t kq_cel_add(int32_t model, int32_t kind, int32_t value) {
  if (kind < 0 || kind > 2) return 1;
  records()[model].kinds[kind].push_back(value);
  return 0;
}
KQ_EXPORT int32_t kq_cel_count(int32_t model, int32_t kind) {
  auto it = records().find(model);
  if (it == records().end() || kind < 0 || kind > 2) return 0;
  return static_cast<int32_t>(it->second.kinds[kind].size());
}
KQ_EXPORT int32_t kq_cel_value(int32_t model, int32_t kind, int32_t index, int32_t* value) {
  auto it = records().find(model);
  if (it == records().end() || kind < 0 || kind > 2 || index < 0 || value == nullptr) return 1;
  const std::vector<int32_t>& v = it->second.kinds[kind];
  if (static_cast<size_t>(index) >= v.size()) return 1;
  *value = v[static_cast<size_t>(index)];
  return 0;
}
// The active views of the current model: each active-view record holds the view's
// element position. A record of mode 0 is (word 0 the view's element position, word 1
// its number 1..n); names are the store's (C_meqry_vuid).
KQ_EXPORT int32_t C_cel_gtavcnt(int32_t* count) {
  if (count != nullptr) *count = 0;
  if (count == nullptr || MD.current == 0 || kq_inject_hit("C_cel_gtavcnt")) return 1;
  *count = kq_cel_count(MD.current, 0);
  return 0;
}
KQ_EXPORT int32_t kq_cel_total(void) {
  int32_t n = 0;
  for (auto& [m, r] : records())
    for (auto& k : r.kinds) n += static_cast<int32_t>(k.size());
  return n;
}
