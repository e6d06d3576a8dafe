// Element analysis: the user picks elements one after another; each is highlighted with
// its components and, while the result window is shown, analysed by the analyzer of its
// type and sub type, which fills the window with rows. After two picks the relation
// button analyses the pair.
//
//   C_fkan1_anlyss   the pick loop
//   disp_elm         dispatch by element type (file-local)
//   get_mtx, get_cax the view records of the picked element's view (file-local)
//   C_fkan1_anattn   the wait that lets the result window handle its own events
//
// Before an element is analysed, three view records are read for the view that holds
// it: the analysis axis (five doubles: origin, cosine, sine, scale) from the view's
// first shown axis element, else the view's own axis element; the projection axis (the
// same form) and the projection view (twelve doubles). Reading a view other than the
// current one makes it active for the search and gives the context and the axis
// element back afterwards.
//
// pop_stat lives as long as the library: 1 while the user wants the result window, so
// the next call of the command opens it again at once.
//
// After a spline analysis that ends with result 20 the relation receives the elements
// exchanged; each element keeps its own pick point (the points are exchanged with the
// elements), so the nearest points and the side of the angle come from the right pick.
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kGtView = 3005;
constexpr int32_t kGtAxis = 2000;
constexpr int32_t kMaskPickEvents = 65;  // picks and pop-up events
constexpr int32_t kMaskPick = 1;

struct State {
  int32_t pop_stat = 0;
  int32_t win_name = kResultWindow;
  ViewRecords last{};
  std::string analyzer;
  Relation relation{};
};

State& st() {
  static State s;
  return s;
}

void copy_ep(int32_t* to, const int32_t* from) {
  to[0] = from[0];
  to[1] = from[1];
}

// The two-character identifier of a view ("" for what is not a view).
std::string view_id(const int32_t* view) {
  char text[16] = {};
  int32_t length = 0;
  if (C_meqry_vuid(2, view, text, &length) != 0) return "";
  return std::string(text, 2);
}

// The container that holds e: the owner chain up to the first container ((m, 0) at the
// top level).
void holder_of(const int32_t* e, int32_t* view) {
  view[0] = e[0];
  int32_t p = C_mgqry_getvwptr(e);
  for (int guard = 0; p != 0 && guard < 64; ++guard) {
    const int32_t at[2] = {e[0], p};
    const int32_t gt = C_mgqry_getgt(at);
    if (gt == kGtView || gt == 3007 || gt == 3099 || gt == 3410) break;
    p = C_mgqry_getvwptr(at);
  }
  view[1] = p;
}

// The analysis axis of view V: its first shown axis element, else its own.
void get_cax(const int32_t* view, double* axis) {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(3, 0, 2);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, found[2] = {0, 0};
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    // Only the axis elements of V count (V's own members).
    if (C_mgqry_getgt(next) == kGtAxis && C_mgqry_getvwptr(next) == view[1] && C_mgrpl_elmsho(next) == 1) {
      copy_ep(found, next);
      break;
    }
    copy_ep(prev, next);
  }
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  if (found[1] == 0) C_meqry_getaxs(view, found);
  static constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
  std::memcpy(axis, kIdentity, sizeof kIdentity);
  if (found[1] == view[1]) C_meqry_getcax(view, axis);
  else if (C_mgqry_retrve(found, 5, 0, axis) != 0) std::memcpy(axis, kIdentity, sizeof kIdentity);
}

// V made the active view for the axis search; context and axis element come back.
void cax_in_view(const int32_t* view, double* axis) {
  int32_t kind = 0, context[2] = {0, 0}, w3 = 0, w4 = 0;
  C_meqry_getvdp(&kind, context, &w3, &w4);
  int32_t saved[12] = {};
  C_meoper_ptrax(11, saved);
  C_mgoper_activv(view);
  get_cax(view, axis);
  C_meoper_setvdp(context, w3, w4);
  C_meoper_ptrax(13, saved);
}

void get_mtx(const int32_t* view, ViewRecords& r) {
  const int32_t model = view[0];
  C_mltmi_micrnt(model);
  const int32_t type = view[1] != 0 ? C_mgqry_getgt(view) : 0;
  if (C_parts_ckpartmd(1, model) == 0) {
    if (type == kGtView) {
      int32_t saved[12] = {};
      C_meoper_ptrax(11, saved);
      const int32_t holder = saved[1] != 0 ? C_mgqry_getvwptr(saved) : 0;
      if (model == MD.w[3] && view[1] == holder) C_meqry_getcax(view, r.axis);
      else cax_in_view(view, r.axis);
    } else {
      C_meqry_getcax(view, r.axis);
    }
  } else {
    int32_t kind = 0, context[2] = {0, 0}, w3 = 0, w4 = 0;
    C_meqry_getvdp(&kind, context, &w3, &w4);
    if (type == kGtView && view[1] != context[1]) {
      C_mgoper_setmcurp(nullptr, model);
      cax_in_view(view, r.axis);
    } else {
      C_meqry_getcax(view, r.axis);
    }
  }
  C_meqry_getpax(view, r.projection_axis);
  C_meqry_getpvu(view, r.projection_view);
}

using Analyzer = int32_t (*)(const int32_t*, const double*, const double*, const double*);

// An analyzer that has landed: it runs on element x with the view records of the
// element's view.
int32_t run(const char* name, Analyzer fn, const int32_t* x) {
  st().analyzer = name;
  const ViewRecords& r = st().last;
  return fn(x, r.axis, r.projection_axis, r.projection_view);
}

int32_t disp_elm(const int32_t* e, const int32_t* component, double* pick, int32_t* prev, double* prev_pick) {
  C_fkan1_elmdet(e);
  st().analyzer.clear();
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  const int32_t ct = component[1] != 0 ? C_mgqry_getgt(component) : 0;
  switch (gt) {
    case 1: return run("C_fkan1_anpnt", C_fkan1_anpnt, e);
    case 2: return run("C_fkan1_anline", C_fkan1_anline, e);
    case 3: return run("C_fkan1_ancrcl", C_fkan1_ancrcl, e);
    case 15:
      if (sgt == 1) return run("C_fkan1_anelip", C_fkan1_anelip, e);
      st().analyzer = "C_fkan1_anpspl";
      return C_fkan1_anpspl(e, pick, prev, prev_pick, st().last.axis, st().last.projection_axis,
                            st().last.projection_view);
    case 21: return run("C_fkan1_anmtln", C_fkan1_anmtln, e);
    case 25: return run("C_fkan1_anbkot", C_fkan1_anbkot, e);
    case 1000: return run("C_fkan1_antext", C_fkan1_antext, e);
    case 2000: {
      st().analyzer = "C_fkan1_anaxis";
      const ViewRecords& r = st().last;
      return C_fkan1_anaxis(r.axis, r.projection_axis, r.projection_view);
    }
    case 2001: return run("C_fkan1_andito", C_fkan1_andito, e);
    case 2002:
      return sgt == 0 || sgt == 1 ? run("C_fkan1_anusym", C_fkan1_anusym, e) : run("C_fkan1_anmisc", C_fkan1_anmisc, e);
    case 2003: return run("C_fkan1_anpart", C_fkan1_anpart, e);
    case 3015:
    case 3016:
    case 3019:
    case 3020:
    case 3021: st().analyzer = "C_fkan1_andim"; return C_fkan1_andim(e);
    case 3018:
      switch (sgt) {
        case 1: return run("C_fkan1_anmisc", C_fkan1_anmisc, e);
        case 2: return run("C_fkan1_anball", C_fkan1_anball, e);
        case 3: {
          if (ct == 2002 || ct == 1000) return run("C_fkan1_anmisc", C_fkan1_anmisc, component);
          // the first symbol member, else the component
          int32_t member[2] = {0, 0}, symbol[2] = {component[0], component[1]};
          for (int32_t i = 0; member_at(e, i, member) == 0 && member[1] != 0; ++i)
            if (C_mgqry_getgt(member) == 2002) {
              copy_ep(symbol, member);
              break;
            }
          return run("C_fkan1_anmisc", C_fkan1_anmisc, symbol);
        }
        case 4:
          if (ct == 2) return run("C_fkan1_anline", C_fkan1_anline, component);
          if (ct == 1000) return run("C_fkan1_anmisc", C_fkan1_anmisc, component);
          return 0;
        case 5: {
          int32_t member[2] = {0, 0};
          member_at(e, 0, member);
          return member[1] != 0 ? run("C_fkan1_anusym", C_fkan1_anusym, member) : 0;
        }
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

int32_t member_count(const int32_t* e) {
  int32_t type = 0, sub = 0, count = 0, parents = 0;
  C_meqry_qryset(e, &type, &sub, &count, &parents);
  if (type != 0) return count;
  int32_t n = 0, m[2] = {0, 0};
  while (C_meqry_splchk(e, n, m) == 0 && m[1] != 0) ++n;
  return n;
}

int32_t member_at(const int32_t* e, int32_t index, int32_t* member) {
  member[0] = member[1] = 0;
  int32_t type = 0, sub = 0, count = 0, parents = 0;
  C_meqry_qryset(e, &type, &sub, &count, &parents);
  if (type != 0) return C_meqry_getmem(e, 1, index + 1, member);
  return C_meqry_splchk(e, index, member);
}

int32_t kq_fkan1_pop_stat() { return st().pop_stat; }
void kq_fkan1_reset() {
  State& s = st();
  s.pop_stat = 0;
  s.analyzer.clear();
  s.relation = Relation{};
}
const ViewRecords& kq_fkan1_last_records() { return st().last; }
const std::string& kq_fkan1_last_analyzer() { return st().analyzer; }
const Relation& kq_fkan1_last_relation() { return st().relation; }

int32_t C_fkan1_anattn(int32_t mask, const int32_t* default_element) {
  for (;;) {
    if (default_element != nullptr && default_element[1] != 0) {
      int32_t d[2] = {default_element[0], default_element[1]};
      DLM_msg_detect(d);
    }
    int32_t record[8] = {};
    forget_handled_event();
    const int32_t kind = DLM_attn_attn(mask, record);
    if (kind != KQ_ATTN_POPUP) return kind;
    if (C_fkan1_elmpop_event() != 0) return KQ_ATTN_POPUP;
  }
}

int32_t C_fkan1_anlyss() {
  C_mgqry_update(1);
  int32_t detail = 0, start_view[2] = {0, 0};
  C_meqry_getvdt(&detail, start_view);
  const std::string start_id = detail == 0 ? view_id(start_view) : "";
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 1);

  int32_t cur[2] = {0, 0}, prev[2] = {0, 0}, component[2] = {0, 0}, view[2] = {0, 0};
  double pick[2] = {0, 0}, prev_pick[2] = {0, 0};
  bool view_differs = false, relation_possible = false, relation_shown = false, swap = false;
  std::string id;
  bool shown = false;
  State& s = st();
  if (s.pop_stat == 1) {
    if (C_fkan1_elmpop_make(0, &s.win_name) == 0) shown = true;
    else s.pop_stat = 0;
  }
  DLM_menu_enabled(shown ? 0 : 1, 4, 1, 1);

  auto analyse = [&]() -> int32_t {
    if (view_differs) C_fkan1_elmpop_view(id.c_str());
    get_mtx(view, s.last);
    int32_t r = disp_elm(cur, component, pick, prev, prev_pick);
    if (r == 20) {
      swap = true;
      r = KQ_ATTN_POPUP;
    }
    if (prev[1] != 0) relation_possible = true;
    return r;
  };
  // The relation's pair: current and previous exchanged after result 20, each with its
  // own pick point.
  auto exchange = [&]() {
    C_tool1_ptrswp(cur, prev);
    double t[2];
    C_geom_v2sto(pick, t);
    C_geom_v2sto(prev_pick, pick);
    C_geom_v2sto(t, prev_pick);
  };

  int32_t pending = 0, last = 0;
  for (;;) {
    if (pending == 0) {
      DLM_msg_pcmsg(1);
      int32_t def[2] = {0, 0};
      if (cur[1] != 0) {
        C_disp_compbr(2, cur);
        if (relation_shown && prev[1] != 0) C_disp_compbr(2, prev);
        else copy_ep(def, cur);
      }
      pending = C_fkan1_anattn(shown ? kMaskPickEvents : kMaskPick, def);
      DLM_msg_clrlin(3);
    }
    last = pending;
    erase_relation_elements();
    if (cur[1] != 0 && relation_shown) {
      int32_t w = 0;
      SSR_ssr_ssr(3, 1, cur, &w);
      C_mgqry_update(0);
      if (prev[1] != 0) C_disp_compbr(1, prev);
      relation_shown = false;
    }
    if (pending == KQ_ATTN_PICK) {
      if (cur[1] != 0 && prev[1] == 0) relation_possible = true;
      if (shown) {
        C_fkan1_elmpop_clear(0);
        if (relation_possible) DLM_pop_SetEnabledFlag(kResultWindow, 8, 1);
      }
      if (cur[1] != 0) C_disp_compbr(1, cur);
      copy_ep(prev, cur);
      C_geom_v2sto(pick, prev_pick);
      int32_t type_pair[2] = {0, 0}, a = 0, b = 0;
      DLM_attn_select(cur, type_pair, &a, &b, pick);
      // the component under the cursor, else the picked element itself
      component[0] = cur[0];
      component[1] = a != 0 ? a : cur[1];
      DLM_attn_selpart(cur, type_pair);
      if (cur[0] == component[0] && cur[1] == component[1]) {
        // a component picked alone analyses its owner
        int32_t owner[2] = {0, 0}, owner_type[2] = {0, 0};
        if (C_meqry_cmpown(cur, owner, owner_type) == 0 && owner[1] != 0) copy_ep(cur, owner);
      }
      swap = false;
      holder_of(cur, view);
      view_differs = false;
      DLM_msg_clrfld(109);
      if (view[1] != 0 && C_mgqry_getgt(view) == kGtView) {
        id = view_id(view);
        if (id != start_id) {
          view_differs = true;
          DLM_msg_pcmsgc(109, 1, id.c_str());
        }
      }
      C_disp_compbr(2, cur);
      pending = shown ? analyse() : 0;
    } else if (pending == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field != 1) {
        last = KQ_ATTN_MENU;
        break;
      }
      pending = 0;
      if (!shown && C_fkan1_elmpop_make(relation_possible ? 1 : 0, &s.win_name) == 0) {
        shown = true;
        if (view_differs) C_fkan1_elmpop_view(id.c_str());
        s.pop_stat = 1;
        DLM_menu_enabled(0, 4, 1, 1);
        if (cur[1] != 0) pending = analyse();
      }
    } else if (pending == KQ_ATTN_POPUP) {
      pending = 0;
      int32_t w = 0, o = 0, type = 0;
      DLM_pop_QryEventType(&w, &o, &type);
      if (w == 0) handled_event(&w, &o);  // the close button took its event along
      if (w != kResultWindow) continue;
      if (o == 10) {  // the window closed itself
        shown = false;
        s.pop_stat = 0;
        DLM_menu_enabled(1, 4, 1, 1);
      } else if (o == 8 && cur[1] != 0 && prev[1] != 0) {
        C_mgqry_update(1);
        if (swap) exchange();
        int32_t first[2], second[2];
        copy_ep(first, cur);
        copy_ep(second, prev);
        for (int32_t* c : {first, second}) {
          int32_t hdr[10] = {}, len = 0;
          C_mgqry_retrvh(c, hdr, &len);
          if (hdr[0] == 3018 && hdr[1] == 5) {
            int32_t member[2] = {0, 0};
            if (member_at(c, 0, member) == 0 && member[1] != 0) copy_ep(c, member);
          }
        }
        C_fkan1_elmpop_clear(0);
        Relation& r = s.relation;
        copy_ep(r.first, first);
        copy_ep(r.second, second);
        C_geom_v2sto(pick, r.pick);
        C_geom_v2sto(prev_pick, r.other_pick);
        ++r.calls;
        pending = C_fkan1_anrel(first, second, pick, prev_pick, s.last.axis);
        relation_shown = true;
        if (swap) exchange();
        swap = false;
        if (view_differs) DLM_msg_pcmsgc(109, 1, id.c_str());
      }
    } else {
      break;
    }
  }
  erase_relation_elements();
  if (cur[1] != 0) C_disp_compbr(1, cur);
  if (shown) C_fkan1_elmpop_del();
  return last;
}
