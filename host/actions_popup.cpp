// kqhost actions of the pop-up layer and the parts windows.
//
//   display WIDTH HEIGHT                 the screen size the pop-up layer reports
//   cursor X Y                           the cursor position
//   pop make|show|close W                makes, displays or closes window W
//   pop label W O TEXT                   sets a label (object 0: the window's title)
//   pop list W O TEXT...                 adds lines at the end of a list
//   pop flag W O visible|enabled|button 0|1   sets a flag (visible 0 shows, 1 hides;
//                                        enabled 1 enables, 0 greys)
//   pop keyin W O TEXT                   sets a key-in field's text
//   wait MASK                            waits for an attention and prints it (for a
//                                        pop-up event also the event and a list's line)
//   pop-dump W                           prints the state of window W
//   pop-svg W FILE                       draws window W as an SVG picture
//   winadmin KIND [POSITION SIZE1 SIZE2] runs a parts window by its kind word
//   parts-error KIND                     the parts error dialog
//   parts-batch 0|1                      the parts library's batch mode
//
// Each prints what the call answered; only a malformed line fails the session. The
// parts actions stand for the parts entry: they hold text block 8 open while the parts
// function runs.
#include <cstring>

#include "host/session.h"
#include "kq/kqparts1.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts2.h"

namespace {

bool ints(const kq::host::Args& args, std::size_t from, std::size_t count, int32_t* out) {
  if (args.size() < from + count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    long long v = 0;
    if (!kq::host::parse_int(args[from + i], v) || v < INT32_MIN || v > INT32_MAX) return false;
    out[i] = static_cast<int32_t>(v);
  }
  return true;
}

// Runs f with text block 8 open, as the parts entry holds it.
template <typename F>
int32_t in_parts(F f) {
  DLM_text_setblock(8);
  int32_t r = f();
  DLM_text_endblock(8);
  return r;
}

}  // namespace

KQ_HOST_ACTION(display, "display WIDTH HEIGHT", "the screen size the pop-up layer reports") {
  int32_t v[2];
  if (args.size() != 2 || !ints(args, 0, 2, v) || v[0] < 1 || v[1] < 1) return 1;
  kq_pop_set_display(v[0], v[1]);
  return 0;
}

KQ_HOST_ACTION(cursor, "cursor X Y", "the cursor position the pop-up layer reports") {
  int32_t v[2];
  if (args.size() != 2 || !ints(args, 0, 2, v)) return 1;
  kq_pop_set_cursor(v[0], v[1]);
  return 0;
}

KQ_HOST_ACTION(pop, "pop make|show|close W | label|keyin W O TEXT | list W O TEXT... | flag W O NAME 0|1",
               "works a pop-up window or object") {
  if (args.empty()) return 1;
  const std::string& op = args[0];
  int32_t v[2];
  int32_t r = 0;
  if (op == "make" || op == "show" || op == "close") {
    if (args.size() != 2 || !ints(args, 1, 1, v)) return ctx.fail("pop %s needs a window number", op.c_str());
    r = op == "make" ? DLM_pop_MakeWindow(v[0]) : op == "show" ? DLM_pop_DisplayWindow(v[0]) : DLM_pop_CloseWindow(v[0]);
    ctx.say("pop %s %d -> %d", op.c_str(), v[0], r);
    return 0;
  }
  if (!ints(args, 1, 2, v)) return ctx.fail("pop %s needs a window and an object", op.c_str());
  if (op == "label" || op == "keyin") {
    if (args.size() != 4) return ctx.fail("pop %s W O TEXT", op.c_str());
    const char* text = args[3].c_str();
    r = op == "keyin" ? DLM_pop_SetKeyinText(v[0], v[1], text)
        : v[1] == 0   ? DLM_pop_SetWindowLabel(v[0], text)
                      : DLM_pop_SetLabel(v[0], v[1], text);
  } else if (op == "list") {
    if (args.size() < 4) return ctx.fail("pop list W O TEXT...");
    for (std::size_t i = 3; i < args.size() && r == 0; ++i) r = DLM_pop_LBoxAddEnd(v[0], v[1], args[i].c_str());
  } else if (op == "flag") {
    long long f = 0;
    if (args.size() != 5 || !kq::host::parse_int(args[4], f)) return ctx.fail("pop flag W O NAME 0|1");
    const int32_t value = static_cast<int32_t>(f);
    if (args[3] == "visible") r = DLM_pop_SetVisibleFlag(v[0], v[1], value);
    else if (args[3] == "enabled") r = DLM_pop_SetEnabledFlag(v[0], v[1], value);
    else if (args[3] == "button") r = DLM_pop_SetButtonFlag(v[0], v[1], value);
    else return ctx.fail("no flag %s (visible, enabled, button)", args[3].c_str());
  } else {
    return ctx.fail("no pop operation %s", op.c_str());
  }
  ctx.say("pop %s %d/%d -> %d", op.c_str(), v[0], v[1], r);
  return 0;
}

KQ_HOST_ACTION(wait, "wait MASK", "waits for the next attention the mask allows and prints it") {
  int32_t mask = 0;
  if (args.size() != 1 || !ints(args, 0, 1, &mask)) return 1;
  int32_t record[4] = {};
  const int32_t kind = DLM_attn_attn(mask, record);
  if (kind != KQ_ATTN_POPUP) {
    ctx.say("wait 0x%X -> kind %d", static_cast<unsigned>(mask), kind);
    return 0;
  }
  int32_t w = 0, o = 0, type = 0;
  const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
  ctx.say("wait 0x%X -> kind 10 window %d object %d type %d detail %d", static_cast<unsigned>(mask), w, o, type, detail);
  if (type == 7) {
    static char line_text[KQ_POP_LINE_MAX + 1];
    int32_t line = 0;
    if (DLM_pop_SelListItem(w, o, &line, line_text) == 0) ctx.say("chosen line %d \"%.80s\"", line, line_text);
  }
  return 0;
}

KQ_HOST_ACTION(pop_dump, "pop-dump W", "prints the state of a pop-up window") {
  int32_t w = 0;
  if (args.size() != 1 || !ints(args, 0, 1, &w)) return 1;
  std::fflush(ctx.out);
  if (kq_pop_dump(w, ctx.out) != 0) ctx.say("window %d is not made", w);
  return 0;
}

KQ_HOST_ACTION(pop_svg, "pop-svg W FILE", "draws a pop-up window as an SVG picture, objects at their rectangles") {
  int32_t w = 0;
  if (args.size() != 2 || !ints(args, 0, 1, &w)) return 1;
  if (kq_pop_svg(w, args[1].c_str()) != 0) return ctx.fail("window %d cannot be drawn to %s", w, args[1].c_str());
  ctx.say("window %d drawn to %s", w, args[1].c_str());
  return 0;
}

KQ_HOST_ACTION(winadmin, "winadmin KIND [POSITION SIZE1 SIZE2]", "runs a parts window by its kind word") {
  int32_t v[4] = {0, 0, 0, 0};
  if ((args.size() != 1 && args.size() != 4) || !ints(args, 0, args.size(), v)) return 1;
  unsigned char request[532] = {};
  const int32_t code = in_parts([&] { return C_parts_winadmin(v[0], 0, v[1], v[2], v[3], request); });
  ctx.say("winadmin 0x%X -> %d", static_cast<unsigned>(v[0]), code);
  return 0;
}

KQ_HOST_ACTION(parts_error, "parts-error KIND", "the parts error dialog (1 system failure, 2 model write failure)") {
  int32_t kind = 0;
  if (args.size() != 1 || !ints(args, 0, 1, &kind)) return 1;
  const int32_t r = in_parts([&] { return C_parts_dsperror(kind); });
  ctx.say("parts-error %d -> %d", kind, r);
  return 0;
}

KQ_HOST_ACTION(parts_batch, "parts-batch 0|1", "switches the parts library's batch mode") {
  int32_t on = 0;
  if (args.size() != 1 || !ints(args, 0, 1, &on)) return 1;
  kq_parts2_set_batch(on);
  return 0;
}
