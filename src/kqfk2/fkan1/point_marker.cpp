// The temporary marker of the stepping analyzers: a circle of radius 0 at the point
// shown, made at the first point, moved to each next one, highlighted, and always
// erased when the stepping ends.
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {
constexpr int32_t kMaskAcknowledge = 0x200000;
}

int32_t PointMarker::place(const double* point) {
  static const int32_t kHeader[8] = {3, 0, 1, 1, 0, 0, 0, 0};
  static double data[5] = {0.0, 0.0, 0.0, 0.0, 6.283185307179586};
  if (ep[1] == 0) {
    data[0] = point[0];
    data[1] = point[1];
    int32_t scratch = 0, status = 0;
    C_mgcrt_stoelt(kHeader, 5, data, &scratch, ep, &status);
    if (status != 0 || ep[1] == 0) {
      ep[0] = ep[1] = 0;
      return status != 0 ? status : 100;
    }
  } else {
    SSR_ssr_ssr(5, 1, ep, nullptr);
    C_mgrpl_replce(ep, 2, 0, point);
  }
  SSR_ssr_ssr(5, 0, ep, nullptr);
  C_disp_bright(2, ep);
  return 0;
}

bool PointMarker::picked(const int32_t* e) const { return ep[1] != 0 && e[0] == ep[0] && e[1] == ep[1]; }

void PointMarker::erase() {
  if (ep[1] == 0) return;
  C_disp_bright(3, ep);
  SSR_ssr_ssr(5, 1, ep, nullptr);
  int32_t status = 0;
  C_mgers_erasee(ep, &status);
  ep[0] = ep[1] = 0;
}

int32_t model_full_acknowledged() {
  DLM_msg_pcmsg(8);
  DLM_msg_clrfld(1);
  int32_t record[8] = {};
  const int32_t kind = DLM_attn_attn(kMaskAcknowledge, record);
  DLM_msg_clrlin(3);
  return kind;
}
