// kqhost: transfer actions: carry a view, a detail or a part of one model into another
// through the transfer buffer, as a person would watch the transfer end to end.
//
//   transfer FROM POS TO [ROTATE_DEGREES]
//       writes container POS of model FROM into a new transfer buffer (one cell), keeps
//       it, makes a new container of the same type in model TO and reads the cell into
//       it; prints each step's status, the storage in use ("TRANS_PROC" and
//       "TRANS_V3SIM" of the host's environment), the pages of both streams, the new
//       container's position and the number of elements it holds. With ROTATE_DEGREES
//       the source axis is turned by that angle, so the elements arrive turned back by
//       it in the transfer frame; the source model is left as it was.
//
// The new container takes the source container's type and data words. The source and
// target models stay as they are after the action (the current model is TO).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqtrans.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::Args;
using kq::host::Context;

constexpr double kPi = 3.14159265358979323846;

int32_t count_members(const int32_t* container) {
  C_mgoper_rstrvs();
  C_meqry_stnexte(container);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, n = 0;
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    ++n;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return n;
}

}  // namespace

KQ_HOST_ACTION(transfer, "transfer FROM POS TO [ROTATE_DEGREES]",
               "carries a view, detail or part of one model into another") {
  if (args.size() < 3) return ctx.fail("need FROM POS TO");
  long long from = 0, pos = 0, to = 0;
  double degrees = 0.0;
  if (!kq::host::parse_int(args[0], from) || !kq::host::parse_int(args[1], pos) ||
      !kq::host::parse_int(args[2], to) ||
      (args.size() > 3 && !kq::host::parse_double(args[3], degrees))) {
    return ctx.fail("bad number");
  }
  if (C_mltmi_micrnt(static_cast<int32_t>(from)) != 0) return ctx.fail("no model %lld", from);
  const int32_t src[2] = {static_cast<int32_t>(from), static_cast<int32_t>(pos)};
  int32_t st = 1;
  C_mgqry_ptrchk(src, &st);
  if (st != 0) return ctx.fail("no element %lld/%lld", from, pos);
  int32_t hdr[10] = {}, len = 0;
  C_mgqry_retrvh(src, hdr, &len);
  std::vector<int32_t> words(static_cast<size_t>(len > 0 ? len : 0));
  if (len > 0) C_mgqry_retrve_l(src, len, 0, words.data());
  int32_t count_before = count_members(src);

  int32_t saved_axis[12] = {};
  C_meoper_ptrax(1, saved_axis);
  if (degrees != 0.0) {
    int32_t axis[12] = {};
    double frame[5] = {0.0, 0.0, std::cos(degrees * kPi / 180.0),
                       std::sin(degrees * kPi / 180.0), 1.0};
    std::memcpy(axis + 2, frame, sizeof frame);
    C_meoper_ptrax(3, axis);
  }
  int32_t cell = 0;
  int32_t s_open = C_trans_mbxopen(1);
  int32_t s_mark = s_open == 0 ? C_trans_mbxmark(&cell) : -1;
  C_meqry_stnexte(src);
  int32_t s_put = s_mark == 0 ? C_trans_mbxput(1, src) : -1;
  int32_t hpages = IOBF2.hpages, dpages = IOBF2.dpages, kind = IOBF2.store;
  int32_t s_keep = C_trans_mbxclose(s_put == 0 ? 2 : 1);
  C_meoper_ptrax(3, saved_axis);
  ctx.say("storage: %s", IOBF2.v3sim == 1 ? "lazy files" : kind == 2 ? "work files" : "memory");
  ctx.say("write: open %d mark %d put %d keep %d (pages %d header, %d data)", s_open, s_mark,
          s_put, s_keep, hpages, dpages);
  if (s_open != 0 || s_mark != 0 || s_put != 0 || s_keep != 0) return ctx.fail("write failed");

  if (C_mltmi_micrnt(static_cast<int32_t>(to)) != 0) return ctx.fail("no model %lld", to);
  const int32_t top[2] = {static_cast<int32_t>(to), 0};
  C_mecrt_ststoelm(top);
  int32_t dst[2] = {0, 0}, scratch[2] = {0, 0};
  C_mgcrt_stoelm_l(hdr, len, words.data(), scratch, dst, &st);
  if (st != 0) return ctx.fail("new container: store status %d", st);
  C_mecrt_ststoelm(dst);
  int32_t s_ropen = C_trans_mbxopen(2);
  cell = 0;
  C_trans_mbxskip(&cell);
  int32_t s_get = s_ropen == 0 && cell == 1 ? C_trans_mbxget(1, dst) : -1;
  int32_t s_close = C_trans_mbxclose(1);
  C_mecrt_ststoelm(top);
  ctx.say("read: open %d get %d close %d", s_ropen, s_get, s_close);
  ctx.say("container %d/%d: %d elements (source %d)", dst[0], dst[1], count_members(dst),
          count_before);
  return (s_ropen == 0 && s_get == 0 && s_close == 0) ? 0 : ctx.fail("read failed");
}
