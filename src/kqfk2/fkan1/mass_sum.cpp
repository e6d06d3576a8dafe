// The sum of mass notes: the user picks up to 60 mass data lines already in the
// drawing; each note's moments about its centroid are moved to the model origin and
// added, and the total is written as a new mass note without an ID (so that it is
// never taken as a note itself). The final values come from the mass integrals' final
// step over the totals array of the mass work state.
//
//   C_fkan1_masssum   the sub-command (menu 9 of the mass command)
//   mass_add          one note's values into the sums
//
// The sums keep one copy taken before each addition, so the yes key steps back once.
#include <cstring>
#include <string>

#include "kq/kqgp1.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"

namespace {

constexpr int32_t kMaxNotes = 60;
constexpr int32_t kGtText = 1000;
constexpr int32_t kGtPoint = 1;

// Where the total goes and its writing: 0 written (or the model full), 5 or 6.
int32_t mass_total(double* sums, double* work, double* totals) {
  DLM_msg_pcmsg(218);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 0);
  for (;;) {
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(3, record);
    double point[2] = {0.0, 0.0};
    int32_t havelabel = 0;
    if (kind == KQ_ATTN_POINT) {
      DLM_attn_ind(point);
    } else if (kind == KQ_ATTN_PICK) {
      int32_t e[2] = {0, 0}, type[2] = {0, 0};
      DLM_attn_select(e, type, nullptr, nullptr, point);
      if (e[1] == 0) continue;
      const int32_t gt = C_mgqry_getgt(e);
      if (gt == kGtPoint) {
        C_mgqry_retrve(e, 2, 0, point);
      } else {
        double v[14];
        char text[260] = {};
        int32_t n = 0, status = 1;
        if (gt != kGtText || C_mgqry_getsgt(e) != 0) continue;
        C_cptxt_brktxt(3, e, nullptr, nullptr, nullptr, &n, text, &status);
        if (status != 0 || kq_mass_scan(text, n, v) != 14) continue;
        int32_t words[4];
        C_mgqry_retrve_l(e, 4, 3, words);
        std::memcpy(point, words, sizeof point);
        point[1] -= kq_mass_pitch();
        havelabel = 1;
      }
    } else if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1) return KQ_ATTN_MENU;
      continue;
    } else if (kind == KQ_ATTN_FKEY) {
      return KQ_ATTN_FKEY;
    } else {
      continue;
    }
    // The sums are a computation of their own, taken about the model origin.
    C_fkan1_mp_segc_init();
    std::memcpy(totals, sums, 14 * sizeof(double));
    C_fkan1_mp_segc_compute(work);
    int32_t header[2], data[2];
    kq_mass_write_note(havelabel, kq_mass_data_line(work, 0), point, header, data);
    DLM_menu_enabled(0, -1, 1, -2);
    std::memset(sums, 0, 14 * sizeof(double));
    return 0;
  }
}

}  // namespace

void mass_add(const double* values, double* sums) {
  double v[14];
  std::memcpy(v, values, sizeof v);
  const double wt = v[kMassWt], x = v[kMassXbar], y = v[kMassYbar], z = v[kMassZbar];
  v[kMassIxx] += wt * (y * y + z * z);
  v[kMassIyy] += wt * (x * x + z * z);
  v[kMassIzz] += wt * (x * x + y * y);
  v[kMassPxy] += wt * x * y;
  v[kMassPxz] += wt * x * z;
  v[kMassPyz] += wt * y * z;
  for (int i = kMassXbar; i <= kMassZbar; ++i) v[i] *= wt;
  for (int i = 0; i < 14; ++i) sums[i] += v[i];
}

int32_t C_fkan1_masssum(double* totals) {
  double sums[14] = {}, previous[14] = {}, work[14] = {};
  int32_t n = 0, k = 0;
  bool stepped_back = false;
  int32_t last[2] = {0, 0};
  DLM_menu_enabled(0, -1, 1, -2);
  DLM_msg_clrlin(10);
  int32_t result = 0;
  for (;;) {
    int32_t mask = 9;
    if (stepped_back) {
      DLM_msg_pcmsg(k == 2 ? 212 : 215);
      mask = 1;
    } else if (n < kMaxNotes) {
      DLM_msg_pcmsg(215 + k);
      if (k == 0) mask = 1;
    } else {
      DLM_msg_pcmsg(228);
      DLM_msg_pcmsg(227);
      mask = 8;
    }
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 0);
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(mask, record);
    DLM_msg_clrlin(10);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2] = {0, 0};
      double at[2];
      int32_t type[2];
      DLM_attn_select(e, type, nullptr, nullptr, at);
      double v[14];
      if (n >= kMaxNotes || !kq_mass_picked_line(e, v)) continue;
      if (last[1] != 0) C_disp_compbr(1, last);
      last[0] = e[0], last[1] = e[1];
      C_disp_compbr(2, last);
      std::memcpy(previous, sums, sizeof sums);
      mass_add(v, sums);
      ++n;
      if (k < 2) ++k;
      if (k == 2) DLM_menu_enabled(1, -1, 1, -2);
      stepped_back = false;
    } else if (kind == KQ_ATTN_YES && n > 0 && !stepped_back) {
      if (last[1] != 0) C_disp_compbr(1, last);
      last[0] = last[1] = 0;
      if (n < 3) --k;
      std::memcpy(sums, previous, sizeof sums);
      --n;
      if (n == 1) DLM_menu_enabled(0, -1, 1, -2);
      stepped_back = true;
    } else if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1) {
        result = KQ_ATTN_MENU;
        break;
      }
      if (field == 1 && n >= 2) {
        result = mass_total(sums, work, totals);
        break;
      }
    } else if (kind == KQ_ATTN_FKEY) {
      result = KQ_ATTN_FKEY;
      break;
    }
  }
  if (last[1] != 0) C_disp_compbr(1, last);
  return result;
}
