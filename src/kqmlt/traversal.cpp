/*
 * traversal.cpp - the traversal setting: which models a display or a search visits.
 *
 * Functions: C_mltmi_miinit, C_mltmi_mitrvs, C_mltmi_mitrve, C_mltmi_mistrv,
 * C_mltmi_migtrv, C_mltmi_mifkfl.
 *
 * MIMG1 words 1-1004 hold the setting: mode (0 explicit list, 1 active model, 2 active
 * model and its family, 3 current model), direction of mode 2, show-class filter (a
 * model passes when its show class equals the filter, or the filter is 2), count and
 * the explicit list of up to 1000 models. The family of a model: the other open models
 * with the same parent and a level of 1 to 200. Commands push the setting before they
 * change it and pop it before they return, on a stack of 50 settings kept here.
 */
#include <cstring>

#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"
#include "platform/util/block_words.h"
#include "src/kqmlt/model_records.h"

namespace {

constexpr int kStackDepth = 50;
constexpr int kSettingWords = 1004;  // MIMG1 words 1-1004
int g_svlvl = 0;
int32_t g_svdata[kStackDepth][kSettingWords];

bool passes(int32_t model, int32_t filter) {
  return filter == 2 || kqmlt::rec_w(model, 2) == filter;
}

}  // namespace

KQ_EXPORT int32_t C_mltmi_miinit(void) {
  MIMG1.w[1] = 1;
  MIMG1.w[2] = 0;
  MIMG1.w[3] = 1;
  MIMG1.w[4] = 0;
  MIMG1.w[1005] = MODEL.w[18];
  MIMG1.w[1006] = MODEL.w[19];
  return 0;
}

KQ_EXPORT int32_t C_mltmi_mitrvs(int32_t mode, int32_t direction, int32_t filter) {
  MIMG1.w[1] = mode;
  MIMG1.w[2] = direction;
  MIMG1.w[3] = filter;
  if (mode == 1) C_pdu_selmask(1, 1, 1);
  else C_pdu_selmask(0, 0, 0);
  return 0;
}

// Sets an explicit list of count (0-1000) models; a count outside that range is
// refused with 1 and nothing changes.
KQ_EXPORT int32_t C_mltmi_mitrve(int32_t count, const int32_t* list) {
  if (count < 0 || count > 1000 || (count > 0 && list == nullptr)) return 1;
  MIMG1.w[1] = 0;
  MIMG1.w[4] = count;
  if (count > 0) std::memcpy(&MIMG1.w[5], list, static_cast<size_t>(count) * 4);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_mistrv(int32_t op) {
  if (op == 0) {
    g_svlvl = 0;
  } else if (op == 1) {
    if (g_svlvl >= kStackDepth) return 1;
    std::memcpy(g_svdata[g_svlvl], &MIMG1.w[1], sizeof g_svdata[0]);
    ++g_svlvl;
    C_pdu_selcnt(1);
  } else if (op == 2) {
    if (g_svlvl <= 0) return 1;
    --g_svlvl;
    std::memcpy(&MIMG1.w[1], g_svdata[g_svlvl], sizeof g_svdata[0]);
    C_pdu_selcnt(2);
  }
  return 0;
}

KQ_EXPORT int32_t C_mltmi_migtrv(int32_t* list) {
  if (list == nullptr) return 0;
  int32_t n = 0;
  int32_t filter = MIMG1.w[3];
  switch (MIMG1.w[1]) {
    case 0: {
      int32_t count = MIMG1.w[4];
      if (count < 0) count = 0;
      if (count > 1000) count = 1000;
      for (int32_t k = 0; k < count; ++k) list[n++] = MIMG1.w[5 + k];
      break;
    }
    case 1: {
      int32_t a = MD.w[3];
      if (kq_md_valid(a) && passes(a, filter)) list[n++] = a;
      break;
    }
    case 2: {
      int32_t a = MD.w[3];
      if (!kq_md_valid(a)) break;
      int32_t parent = kqmlt::rec_w(a, 1);
      auto family = [&](int32_t level) {
        for (int32_t m = 1; m <= MD.w[0] && m <= 1000; ++m) {
          if (m == a || !kq_md_valid(m)) continue;
          if (kqmlt::rec_w(m, 1) == parent && kqmlt::rec_w(m, 3) == level && passes(m, filter))
            list[n++] = m;
        }
      };
      bool active_first = MIMG1.w[2] == 0;
      if (active_first && passes(a, filter)) list[n++] = a;
      if (parent != 0) {
        if (active_first)
          for (int32_t level = 1; level <= 200; ++level) family(level);
        else
          for (int32_t level = 200; level >= 1; --level) family(level);
      }
      if (!active_first && passes(a, filter)) list[n++] = a;
      break;
    }
    case 3: {
      int32_t c = MD.w[2];
      if (kq_md_valid(c) && passes(c, filter)) list[n++] = c;
      break;
    }
    default:
      break;
  }
  return n;
}

KQ_EXPORT int32_t C_mltmi_mifkfl(void) {
  int32_t a = MD.w[3];
  if (kq_md_valid(a) && kqmlt::rec_w(a, 1) != a) C_mltmi_miclos(a);
  const int32_t v[9] = {1, 1, 1, 1, MIMG1.w[1005], MIMG1.w[1006], 1, 2, 0};
  for (int k = 0; k < 9; ++k) MIMG3.w[1 + k] = v[k];
  return 0;
}
