// kqdmnrun: the actions of a front-end session.
//
//   answer message CODE               the next message dialog answers CODE (1 OK,
//                                     2 cancel, 5 yes, 6 no)
//   answer file PATH|cancel           the next file dialog (a relative path lies in the
//                                     product root)
//   answer window OBJECT              the next modal window: activate OBJECT (0 closes it)
//   answer type OBJECT TEXT           the next modal window: type TEXT into OBJECT first
//   answer grab FILE.png              the next modal window: a picture of it first
//   start                             runs the front end; the rest of the session is its
//                                     event loop
//   activate WINDOW OBJECT            presses a button of a window (by window number)
//   choose WINDOW ITEM                chooses a menu item
//   choose-item WINDOW LABEL          chooses the menu item of the window that reads LABEL
//                                     (the translator items are made at run time)
//   type WINDOW OBJECT TEXT           types into a field
//   select WINDOW OBJECT POSITION...  selects list lines
//   close WINDOW                      the window manager's close
//   help-key WINDOW                   the help key
//   expect-mapped WINDOW 0|1          fails unless the window is (not) shown
//   expect-line WINDOW OBJECT POSITION TEXT   fails unless the list line reads TEXT
//   grab WINDOW FILE.png              writes a picture of a shown window ("result": the
//                                     latest result window)
//   collect 1|2                       turns the targets into a drawing list (1 the
//                                     drawings, 2 the targets) and shows it in a result
//                                     window, one "VOL:GRP,USER NAME" line a drawing
//   screenshot FILE.png               writes a picture of the whole screen
//   expect-on-screen                  fails unless every shown window lies whole on the
//                                     screen; prints each one's place and window id
//   pause MILLISECONDS                runs events for a while (to watch with --show)
#include <cstdio>
#include <string>

#include "kq/kqidm.h"

#include "host/session.h"
#include "kq/uiloom.h"
#include "platform/uiloom/uiloom_hooks.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

bool number(const std::string& s, int32_t& out) {
  long long v = 0;
  if (!kq::host::parse_int(s, v) || v < -1 || v > 99999) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// A window by its number in the resource file, or "result": the latest result window
// (each result is a copy of window 6, which the number alone finds only as the model).
UI_HANDLE window_of(const std::string& s) {
  if (s == "result") return dmnwin_context().result;
  int32_t n = 0;
  if (!number(s, n)) return 0;
  return UI_uiapi_FindWinById(dmnwin_context().resource, n);
}

bool g_started = false;
int g_rest = 0;

int32_t run_rest_of_session(void* datum) {
  g_rest = kq::host::run_rest(*static_cast<kq::host::Context*>(datum));
  return 0;
}

int check(kq::host::Context& ctx, int32_t rc, const char* what) {
  if (rc != 0) return ctx.fail("%s: no such window or object, or not usable", what);
  uiloom_hook_process_events();
  return 0;
}

}  // namespace

KQ_HOST_ACTION(answer, "answer message CODE | file PATH|cancel | window OBJECT | type OBJECT TEXT | grab FILE.png",
               "queues the answer of the next dialog of its kind") {
  int32_t n = 0;
  if (args.size() == 2 && args[0] == "message" && number(args[1], n)) {
    uiloom_hook_answer(UI_ANSWER_MESSAGE, n, nullptr);
  } else if (args.size() == 2 && args[0] == "file") {
    // A relative path is taken in the product root the session runs on.
    const std::string path = args[1][0] == '/' ? args[1] : ctx.root + "/" + args[1];
    uiloom_hook_answer(UI_ANSWER_FILE, 0, args[1] == "cancel" ? nullptr : path.c_str());
  } else if (args.size() == 2 && args[0] == "window" && number(args[1], n)) {
    uiloom_hook_answer(UI_ANSWER_WINDOW, n, nullptr);
  } else if (args.size() == 2 && args[0] == "grab") {
    uiloom_hook_answer(UI_ANSWER_WINDOW, -1, args[1].c_str());
  } else if (args.size() == 3 && args[0] == "type" && number(args[1], n)) {
    uiloom_hook_answer(UI_ANSWER_WINDOW, n, args[2].c_str());
  } else {
    return 1;
  }
  return 0;
}

KQ_HOST_ACTION(start, "start", "runs the front end; the rest of the session is its event loop") {
  if (g_started || !args.empty()) return 1;
  g_started = true;
  uiloom_hook_event_driver(run_rest_of_session, &ctx);
  const std::size_t before = ctx.next;
  dmnwin_main(0, nullptr);
  if (ctx.next == before) ctx.say("front end ended before its event loop");
  return g_rest;
}

KQ_HOST_ACTION(activate, "activate WINDOW OBJECT", "presses a button of a window") {
  int32_t n = 0;
  if (args.size() != 2 || !number(args[1], n)) return 1;
  return check(ctx, uiloom_hook_activate(window_of(args[0]), n), "activate");
}

KQ_HOST_ACTION(choose, "choose WINDOW ITEM", "chooses a menu item") {
  int32_t n = 0;
  if (args.size() != 2 || !number(args[1], n)) return 1;
  return check(ctx, uiloom_hook_activate(window_of(args[0]), n), "choose");
}

KQ_HOST_ACTION(choose_item, "choose-item WINDOW LABEL", "chooses the menu item that reads LABEL") {
  if (args.size() != 2) return 1;
  const UI_HANDLE item = uiloom_hook_find_item(window_of(args[0]), args[1].c_str());
  if (item == 0) return ctx.fail("no menu item \"%s\" in window %s", args[1].c_str(), args[0].c_str());
  return check(ctx, uiloom_hook_activate_item(item), "choose-item");
}

KQ_HOST_ACTION(type, "type WINDOW OBJECT TEXT", "types into a field") {
  int32_t n = 0;
  if (args.size() != 3 || !number(args[1], n)) return 1;
  return check(ctx, uiloom_hook_type(window_of(args[0]), n, args[2].c_str()), "type");
}

KQ_HOST_ACTION(select, "select WINDOW OBJECT POSITION...", "selects list lines") {
  int32_t n = 0;
  if (args.size() < 2 || !number(args[1], n)) return 1;
  std::vector<int32_t> positions;
  for (std::size_t i = 2; i < args.size(); ++i) {
    int32_t p = 0;
    if (!number(args[i], p)) return 1;
    positions.push_back(p);
  }
  return check(ctx, uiloom_hook_select(window_of(args[0]), n, positions.data(), static_cast<int32_t>(positions.size())),
               "select");
}

KQ_HOST_ACTION(close, "close WINDOW", "the window manager's close of a window") {
  if (args.size() != 1) return 1;
  return check(ctx, uiloom_hook_close(window_of(args[0])), "close");
}

KQ_HOST_ACTION(help_key, "help-key WINDOW", "the help key in a window") {
  if (args.size() != 1) return 1;
  return check(ctx, uiloom_hook_help_key(window_of(args[0])), "help-key");
}

KQ_HOST_ACTION(expect_mapped, "expect-mapped WINDOW 0|1", "fails unless the window is (not) shown") {
  int32_t want = 0;
  if (args.size() != 2 || !number(args[1], want)) return 1;
  const int32_t got = uiloom_hook_mapped(window_of(args[0]));
  if (got != want) return ctx.fail("window %s is %s", args[0].c_str(), got ? "shown" : "not shown");
  ctx.say("ok window %s %s", args[0].c_str(), got ? "shown" : "not shown");
  return 0;
}

KQ_HOST_ACTION(expect_line, "expect-line WINDOW OBJECT POSITION TEXT", "fails unless the list line reads TEXT") {
  int32_t obj = 0, pos = 0;
  if (args.size() != 4 || !number(args[1], obj) || !number(args[2], pos)) return 1;
  const char* line = uiloom_hook_list_line(UI_uiapi_FindObjectByWin(window_of(args[0]), obj), pos);
  if (!line || args[3] != line) return ctx.fail("line %d reads \"%s\"", pos, line ? line : "(none)");
  ctx.say("ok line %d \"%s\"", pos, line);
  return 0;
}

KQ_HOST_ACTION(grab, "grab WINDOW|result FILE.png", "writes a picture of a shown window") {
  if (args.size() != 2) return 1;
  uiloom_hook_process_events();
  const UI_HANDLE w = window_of(args[0]);
  if (uiloom_hook_grab(w, args[1].c_str()) != 0) return ctx.fail("window %s not shown", args[0].c_str());
  ctx.say("grabbed window %s into %s", args[0].c_str(), args[1].c_str());
  return 0;
}

KQ_HOST_ACTION(screenshot, "screenshot FILE.png", "writes a picture of the whole screen") {
  if (args.size() != 1) return 1;
  uiloom_hook_process_events();
  if (uiloom_hook_grab_screen(args[0].c_str()) != 0) return ctx.fail("no screen to grab");
  ctx.say("grabbed the screen into %s", args[0].c_str());
  return 0;
}

KQ_HOST_ACTION(expect_on_screen, "expect-on-screen", "fails unless every shown window lies whole on the screen") {
  if (!args.empty()) return 1;
  uiloom_hook_process_events();
  int32_t a[4] = {};
  if (uiloom_hook_screen_area(a) != 0) return ctx.fail("no screen");
  int bad = 0;
  for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w; w = UI_uiapi_GetNextWin(w)) {
    int32_t g[4] = {};
    uint64_t id = 0;
    if (!uiloom_hook_mapped(w) || uiloom_hook_geometry(w, g, &id) != 0) continue;
    const bool whole = g[0] >= a[0] && g[1] >= a[1] && g[0] + g[2] <= a[0] + a[2] && g[1] + g[3] <= a[1] + a[3];
    ctx.say("window %d at %d,%d %dx%d id 0x%llx%s", uiloom_hook_window_number(w), g[0], g[1], g[2], g[3],
            static_cast<unsigned long long>(id), whole ? "" : " off the screen");
    bad += whole ? 0 : 1;
  }
  if (bad) return ctx.fail("%d windows not whole on the %dx%d screen", bad, a[2], a[3]);
  ctx.say("ok every shown window on the %dx%d screen", a[2], a[3]);
  return 0;
}

KQ_HOST_ACTION(pause, "pause MILLISECONDS", "runs events for a while") {
  int32_t ms = 0;
  if (args.size() != 1 || !number(args[0], ms)) return 1;
  uiloom_hook_wait(ms);
  return 0;
}

KQ_HOST_ACTION(collect, "collect 1|2", "shows the drawings (1) or the targets (2) of the target list") {
  int32_t mode = 0;
  if (args.size() != 1 || !number(args[0], mode) || (mode != 1 && mode != 2)) return 1;
  DmnContext& front = dmnwin_context();
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 2);
  const int32_t r = dmnwin_collect(mode, &list, &front);
  if (r != 0) {
    IDM_idm_idmmem_free(&list);
    return ctx.fail("no drawings collected (%d)", r);
  }
  char path[kDmnPathMax];
  FILE* report = dmnwin_temp_name(path, sizeof path) ? std::fopen(path, "w") : nullptr;
  if (!report) {
    IDM_idm_idmmem_free(&list);
    return ctx.fail("no report file");
  }
  for (int32_t i = 0; i < list.count; ++i) {
    const char* e = static_cast<const char*>(list.entries) + 232 * static_cast<std::size_t>(i);
    const char* vol = IDM_idm_vvtbl_vvname(IDM_idm_idmmodel_getVol(2, e), 0);
    std::fprintf(report, "%s:%s,%s %s\n", vol ? vol : "*", IDM_idm_idmmodel_getGroup(2, e),
                 IDM_idm_idmmodel_getUser(2, e), IDM_idm_idmmodel_getModelname(2, e));
  }
  std::fclose(report);
  ctx.say("collected %d", list.count);
  IDM_idm_idmmem_free(&list);
  dmnwin_result_open(&front, 6);
  dmnwin_result_load(path);
  dmnwin_result_show(front.result);
  uiloom_hook_process_events();
  return 0;
}
