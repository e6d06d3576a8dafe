// kqhost actions of the pop-up drawing areas, the previews and the parametric library.
//
//   pop-png W FILE                      draws window W as a PNG picture (areas with
//                                       what they show)
//   preview KIND POS [MODEL]            runs preview window KIND (0x40001 the whole
//                                       drawing, 0x40002 a part) for the element at
//                                       POS of MODEL (the active model when left out)
//   hd-style                            runs the hidden-line style window and prints
//                                       the active model's style
//   area-pick W O MODEL POS             queues a pick in drawing area O of window W of
//                                       the element (MODEL, POS) (a picture: MODEL 0)
//   area-point W O X Y                  queues a point at (X, Y) in drawing area O of
//                                       window W (a move, size or frame corner)
//   pd-part POS COUNT                   marks the element at POS parametric with COUNT
//                                       constraint parameters
//   pd-param NAME VALUE [TEXTPOS]       a parameter, with the parameter text at TEXTPOS
//   pd-dim POS VALUEPOS TEXTPOS LINEPOS [angle]   a dimension of the active model
//   pd-flags NEWDIM FORM F0 F1 F2 F3 F4 F5         the next recomputation's answers
//
// Positions are header positions of the active model. Each prints what it did; only a
// malformed line fails the session.
#include <cstring>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqut_parts.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts2.h"

using namespace kq::host::part_args;

namespace {

bool int_arg(const std::string& s, int32_t& v) {
  long long x = 0;
  if (!kq::host::parse_int(s, x) || x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<int32_t>(x);
  return true;
}

int32_t in_parts_window(int32_t kind, unsigned char* request) {
  DLM_text_setblock(8);
  const int32_t r = C_parts_winadmin(kind, 0, 0, 0, 0, request);
  DLM_text_endblock(8);
  return r;
}

}  // namespace

KQ_HOST_ACTION(pop_png, "pop-png W FILE", "draws a pop-up window as a PNG picture, areas with what they show") {
  int32_t w = 0;
  if (args.size() != 2 || !int_arg(args[0], w)) return 1;
  if (kq_pop_png(w, args[1].c_str()) != 0) return ctx.fail("window %d cannot be drawn to %s", w, args[1].c_str());
  ctx.say("window %d drawn to %s", w, args[1].c_str());
  return 0;
}

KQ_HOST_ACTION(preview, "preview KIND POS [MODEL]", "runs a preview window for an element") {
  int32_t kind = 0, model = MD.active;
  int32_t e[2] = {0, 0};
  if ((args.size() != 2 && args.size() != 3) || !int_arg(args[0], kind) || !position(args[1], e) ||
      (args.size() == 3 && !int_arg(args[2], model)))
    return 1;
  e[0] = model;
  unsigned char request[532] = {};
  std::memcpy(request + 4, e, 8);
  std::memset(request + 28, ' ', 40);
  std::memset(request + 68, ' ', 16);
  std::memcpy(request + 88, &model, 4);
  const int32_t code = in_parts_window(kind, request);
  ctx.say("preview 0x%X -> %d", static_cast<unsigned>(kind), code);
  return 0;
}

KQ_HOST_ACTION(hd_style, "hd-style", "runs the hidden-line style window") {
  if (!args.empty()) return 1;
  unsigned char request[532] = {};
  const int32_t code = in_parts_window(0x4000001, request);
  ctx.say("hd-style -> %d, style %d", code, C_parts_gethdsty(MD.active));
  return 0;
}

KQ_HOST_ACTION(area_pick, "area-pick W O MODEL POS", "queues a pick in a pop-up drawing area") {
  int32_t v[4];
  if (args.size() != 4) return 1;
  for (int i = 0; i < 4; ++i)
    if (!int_arg(args[static_cast<size_t>(i)], v[i])) return 1;
  kq_attention a{};
  a.kind = KQ_ATTN_POPUP;
  a.number = v[0], a.object = v[1], a.detail = 1, a.model = v[2], a.element = v[3];
  if (kq_attn_push(&a) != 0) return ctx.fail("the attention queue is full");
  return 0;
}

KQ_HOST_ACTION(area_point, "area-point W O X Y", "queues a point in a pop-up drawing area") {
  int32_t w = 0, o = 0;
  double x = 0, y = 0;
  if (args.size() != 4 || !int_arg(args[0], w) || !int_arg(args[1], o) || !kq::host::parse_double(args[2], x) ||
      !kq::host::parse_double(args[3], y))
    return 1;
  kq_attention a{};
  a.kind = KQ_ATTN_POPUP;
  a.number = w, a.object = o, a.detail = 2, a.x = x, a.y = y;
  if (kq_attn_push(&a) != 0) return ctx.fail("the attention queue is full");
  return 0;
}

KQ_HOST_ACTION(pd_part, "pd-part POS COUNT", "marks an element parametric with a count of parameters") {
  int32_t e[2], count = 0;
  if (args.size() != 2 || !position(args[0], e) || !int_arg(args[1], count)) return 1;
  kq_pdu_mark(e, count, 1);
  ctx.say("element %d parametric, %d parameters", e[1], count);
  return 0;
}

KQ_HOST_ACTION(pd_param, "pd-param NAME VALUE [TEXTPOS]", "a parameter of the parametric library") {
  double v = 0;
  int32_t t[2] = {0, 0};
  if ((args.size() != 2 && args.size() != 3) || !kq::host::parse_double(args[1], v) ||
      (args.size() == 3 && !position(args[2], t)))
    return 1;
  if (kq_pd_param(args[0].c_str(), v, args.size() == 3 ? t : nullptr) != 0)
    return ctx.fail("parameter %s refused", args[0].c_str());
  ctx.say("parameter %s = %g", args[0].c_str(), v);
  return 0;
}

KQ_HOST_ACTION(pd_dim, "pd-dim POS VALUEPOS TEXTPOS LINEPOS [angle]", "a dimension of the parametric library") {
  int32_t d[2], v[2], t[2], l[2];
  if ((args.size() != 4 && !(args.size() == 5 && args[4] == "angle")) || !position(args[0], d) ||
      !position(args[1], v) || !position(args[2], t) || !position(args[3], l))
    return 1;
  if (kq_pd_dim(d, v, t, l, args.size() == 5 ? 1 : 0) != 0) return ctx.fail("dimension %d refused", d[1]);
  ctx.say("dimension %d", d[1]);
  return 0;
}

KQ_HOST_ACTION(pd_flags, "pd-flags NEWDIM FORM F0 F1 F2 F3 F4 F5", "the answers of the next recomputation") {
  int32_t v[8];
  if (args.size() != 8) return 1;
  for (int i = 0; i < 8; ++i)
    if (!int_arg(args[static_cast<size_t>(i)], v[i])) return 1;
  kq_pd_flags(v[0], v[1], v + 2);
  ctx.say("recomputation answers %d, form %d", v[0], v[1]);
  return 0;
}
