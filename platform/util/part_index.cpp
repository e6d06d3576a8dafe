/*
 * part_index.cpp - the part index and the view and detail information records of the
 * cell library.
 *
 * Part index: per model, the header-table slot of each part header, indexed by
 * (header position - 1) / 12. The array is the library's own (no address is kept in
 * the AVWDTL block); callers reach it through C_cel_adpaidx and kq_cel_gtpaidx /
 * kq_cel_stpaidx. Information records: per model and container position, 8 words for
 * a view and 16 for a detail, created zero on their first write.
 */
#include <array>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"

namespace {
// The tables live as long as the process (models may be closed by exit handlers that
// run after the destructors of statics made later).
std::map<int32_t, std::vector<int32_t>>& index_of() {
  static auto* m = new std::map<int32_t, std::vector<int32_t>>;
  return *m;
}
using Info = std::array<int32_t, 16>;
std::map<std::pair<int32_t, int32_t>, Info>& info(int kind) {
  static auto* v = new std::map<std::pair<int32_t, int32_t>, Info>;
  static auto* d = new std::map<std::pair<int32_t, int32_t>, Info>;
  return kind == 0 ? *v : *d;
}
bool slot_of(int32_t position, size_t* at) {
  if (position < 1 || (position - 1) % 12 != 0) return false;
  *at = static_cast<size_t>((position - 1) / 12);
  return true;
}
int32_t get_info(int kind, int32_t words, int32_t mode, int32_t index, int32_t* record, int32_t* status) {
  int32_t st = 1;
  if (record != nullptr) {
    for (int32_t i = 0; i < words; ++i) record[i] = 0;
    if (mode == 0 && kind == 0) {
      // The index-th active view (1-based) of the current model.
      int32_t position = 0;
      if (index >= 1 && kq_cel_value(MD.current, 0, index - 1, &position) == 0) {
        record[0] = position;
        record[1] = index;
        st = 0;
      }
    } else if (mode == 1) {
      auto it = info(kind).find({MD.current, index});
      if (it != info(kind).end()) {
        for (int32_t i = 0; i < words; ++i) record[i] = it->second[static_cast<size_t>(i)];
        st = 0;
      }
    }
  }
  if (status != nullptr) *status = st;
  return st;
}
int32_t put_info(int kind, int32_t words, int32_t mode, int32_t index, const int32_t* record, int32_t* status) {
  int32_t st = 1;
  if (record != nullptr && mode == 1 && index > 0 && MD.current != 0) {
    try {
      Info& r = info(kind)[{MD.current, index}];
      for (int32_t i = 0; i < words; ++i) r[static_cast<size_t>(i)] = record[i];
      st = 0;
    } catch (const std::bad_alloc&) {
    }
  }
  if (status != nullptr) *status = st;
  return st;
}
}  // namespace

KQ_EXPORT int32_t C_cel_adpaidx(int32_t slot, const int32_t* header) {
  size_t at = 0;
  if (header == nullptr || header[0] < 1 || !slot_of(header[1], &at) || kq_inject_hit("C_cel_adpaidx")) return 1;
  try {
    auto& v = index_of()[header[0]];
    if (v.size() <= at) v.resize(at + 1, 0);
    v[at] = slot;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

KQ_EXPORT int32_t kq_cel_gtpaidx(int32_t model, int32_t position) {
  size_t at = 0;
  auto it = index_of().find(model);
  if (it == index_of().end() || !slot_of(position, &at) || at >= it->second.size()) return 0;
  return it->second[at];
}

KQ_EXPORT void kq_cel_stpaidx(int32_t model, int32_t position, int32_t slot) {
  size_t at = 0;
  auto it = index_of().find(model);
  if (it == index_of().end() || !slot_of(position, &at) || at >= it->second.size()) return;
  it->second[at] = slot;
}

KQ_EXPORT void kq_cel_lowpaidx(int32_t model, const int32_t* positions, int32_t count) {
  auto it = index_of().find(model);
  if (it == index_of().end() || positions == nullptr) return;
  auto& v = it->second;
  for (int32_t i = 0; i < count; ++i) {
    size_t at = 0;
    if (slot_of(positions[i], &at) && at < v.size()) --v[at];
  }
}

KQ_EXPORT void kq_cel_frpaidx(int32_t model) {
  index_of().erase(model);
  for (int kind = 0; kind < 2; ++kind) {
    auto& m = info(kind);
    for (auto it = m.begin(); it != m.end();) it = it->first.first == model ? m.erase(it) : std::next(it);
  }
}

KQ_EXPORT int32_t C_cel_gtavinf(int32_t mode, int32_t index, int32_t* record, int32_t* status) {
  return get_info(0, 8, mode, index, record, status);
}
KQ_EXPORT int32_t C_cel_adavinf(int32_t mode, int32_t index, const int32_t* record, int32_t* status) {
  return put_info(0, 8, mode, index, record, status);
}
KQ_EXPORT int32_t C_cel_gtdtinf(int32_t mode, int32_t index, int32_t* record, int32_t* status) {
  return get_info(1, 16, mode, index, record, status);
}
KQ_EXPORT int32_t C_cel_addtinf(int32_t mode, int32_t index, const int32_t* record, int32_t* status) {
  return put_info(1, 16, mode, index, record, status);
}
