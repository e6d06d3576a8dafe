// Dialogue stand-in: drawing areas and picture menus of pop-up windows, and the two
// views of a window that the host shows (a dump of its objects, an SVG picture).
//
// A drawing area keeps its draw-parameter record, its expose callback and its picture
// menu; the drawing target (ChgDrawActive) names the area that drawing, redisplay and
// highlighting go to, (0, 0) the drafting window. Picture menus hold entries 1..n
// whose picture numbers are 1000 * object + entry, so GetPtr and GetNo are inverse.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kq/kqut_optional.h"
#include "platform/dialogue/pop_state.h"
#include "platform/os/gdi.h"
#include "platform/dialogue/trace.h"

using namespace kq::pop;

KQ_EXPORT int32_t DLM_pop_ChgDrawActive(int32_t w, int32_t o) {
  if (w == 0 && o == 0) {
    set_draw_target(0, 0);
    kq_trace("pop", "draw-target 0/0");
    return 0;
  }
  Object* obj;
  if (int32_t r = area_door("DLM_pop_ChgDrawActive", w, o, obj, true)) return r;
  set_draw_target(w, o);
  kq_trace("pop", "draw-target %d/%d", w, o);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetDrawParms(int32_t w, int32_t o, kq_pop_drawparms rec) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_SetDrawParms", w, o, obj, true)) return r;
  if (!(rec.scale > 0) || !std::isfinite(rec.scale) || !std::isfinite(rec.cx) || !std::isfinite(rec.cy)) {
    kq_trace("pop", "refused DLM_pop_SetDrawParms(%d, %d): scale %g", w, o, rec.scale);
    return KQ_POP_E_ARG;
  }
  obj->parms = rec;
  obj->has_parms = true;
  kq_trace("pop", "draw-parms %d/%d centre %g %g scale %g", w, o, rec.cx, rec.cy, rec.scale);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetDrawParms(int32_t w, int32_t o, kq_pop_drawparms* rec) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_GetDrawParms", w, o, obj, true)) return r;
  if (rec == nullptr || !obj->has_parms) return KQ_POP_E_ARG;
  *rec = obj->parms;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_GetWindowAllParm(const int32_t* pixels, const double* extent, double,
                                           kq_pop_drawparms* rec) {
  if (pixels == nullptr || extent == nullptr || rec == nullptr) return KQ_POP_E_ARG;
  // A zero size (a straight horizontal or vertical drawing) is fitted by the other one;
  // both zero, a negative or a non-finite size is refused.
  const double sx = extent[2], sy = extent[3];
  if (pixels[0] <= 0 || pixels[1] <= 0 || !std::isfinite(sx) || !std::isfinite(sy) || sx < 0 || sy < 0 ||
      (sx == 0 && sy == 0) || !std::isfinite(extent[0]) || !std::isfinite(extent[1]))
    return KQ_POP_E_ARG;
  rec->cx = extent[0];
  rec->cy = extent[1];
  rec->third = extent[4];
  rec->scale = sx == 0 ? pixels[1] / sy : sy == 0 ? pixels[0] / sx : std::fmin(pixels[0] / sx, pixels[1] / sy);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_SetExposeCallback(int32_t w, int32_t o, kq_pop_expose_fn handler) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_SetExposeCallback", w, o, obj, true)) return r;
  obj->expose = handler;
  kq_trace("pop", "expose-handler %d/%d %s", w, o, handler != nullptr ? "set" : "none");
  return 0;
}

KQ_EXPORT int32_t DLM_pop_FreeDrawArea(int32_t w, int32_t o) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_FreeDrawArea", w, o, obj, true)) return r;
  obj->allocated = false;
  obj->has_parms = false;
  obj->expose = nullptr;
  obj->pictures = 0;
  obj->model = 0;
  obj->display.clear();
  obj->marked = 0;
  if (draw_target() == std::make_pair(w, o)) set_draw_target(0, 0);
  kq_trace("pop", "free-area %d/%d", w, o);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_VisualMenuAllocate(int32_t w, int32_t o, int32_t n) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_VisualMenuAllocate", w, o, obj, true)) return r;
  if (n < 1 || n > 64) return KQ_POP_E_ARG;
  obj->allocated = true;
  obj->pictures = 8;  // the style menus show eight pictures
  if (!obj->has_parms) {
    obj->parms = kq_pop_drawparms{0, 0, 0, 1.0};
    obj->has_parms = true;
  }
  kq_trace("pop", "picture-menu %d/%d %d", w, o, obj->pictures);
  return 0;
}

KQ_EXPORT int32_t DLM_pop_VisualMenuGetPtr(int32_t w, int32_t o, int32_t entry, int32_t* picture) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_VisualMenuGetPtr", w, o, obj, true)) return r;
  if (picture == nullptr || entry < 1 || entry > obj->pictures) return KQ_POP_E_ARG;
  *picture = 1000 * o + entry;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_VisualMenuGetNo(int32_t w, int32_t o, int32_t picture, int32_t* entry) {
  Object* obj;
  if (int32_t r = area_door("DLM_pop_VisualMenuGetNo", w, o, obj, true)) return r;
  int32_t e = picture - 1000 * o;
  if (entry == nullptr || e < 1 || e > obj->pictures) return KQ_POP_E_ARG;
  *entry = e;
  return 0;
}

KQ_EXPORT int32_t DLM_pop_VisualMenuSelect(int32_t* picture) {
  const kq_attention* ev = current_event();
  if (picture == nullptr || ev == nullptr) return KQ_POP_E_ARG;
  *picture = ev->element;
  return 0;
}

KQ_EXPORT int32_t kq_pop_expose(int32_t w, int32_t o) {
  Object* obj;
  if (int32_t r = area_door("kq_pop_expose", w, o, obj, true)) return r;
  kq_trace("pop", "expose %d/%d", w, o);
  if (obj->expose == nullptr) return 0;
  return obj->expose(0, w, o);
}

namespace {

const char* kind_word(int32_t kind) {
  switch (kind) {
    case KQ_POP_TA: return "TA";
    case KQ_POP_PBT: return "PBT";
    case KQ_POP_RBT: return "RBT";
    case KQ_POP_PA: return "PA";
    case KQ_POP_KEY: return "KEY";
    case KQ_POP_LST: return "LST";
    case KQ_POP_DA: return "DA";
    case KQ_POP_SB: return "SB";
    default: return "FRAME";
  }
}

std::string xml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) out += c;
        else out += '?';  // the picture shows ASCII only
    }
  }
  return out;
}

// The sample points of an element come from the utility layer when it is loaded beside
// us (kq_elem_samples, kq/kqut_optional.h).

// The eight style pictures of a picture menu: a box in front of a line it hides, the
// hidden part drawn in the entry's way (solid, dashed, dotted, chain, thin, none...).
void draw_pictures(FILE* f, const Object& o) {
  static const char* const dash[8] = {"", "6,3", "2,2", "8,2,2,2", "1,4", "none", "4,4", "10,2"};
  const int32_t h = o.rect.h / o.pictures;
  for (int32_t k = 0; k < o.pictures; ++k) {
    const int32_t x = o.rect.x, y = o.rect.y + k * h, w = o.rect.w;
    std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"black\"/>\n",
                 x + w / 4, y + h / 4, w / 2, h / 2);
    const char* d = dash[k % 8];
    if (std::string(d) != "none")
      std::fprintf(f, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"%s%s%s/>\n", x + w / 3,
                   y + h / 2, x + 2 * w / 3, y + h / 2, *d != '\0' ? " stroke-dasharray=\"" : "", d,
                   *d != '\0' ? "\"" : "");
    if (o.marked == k + 1)
      std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"blue\" stroke-width=\"3\"/>\n",
                   x + 2, y + 2, w - 4, h - 4);
  }
}

// The display list of an area through its draw parameters (model point (x, y) at
// pixel centre + (x - cx, cy - y) * scale), clipped to the area; highlighted elements
// red, the others black. Without parameters the area shows its model at scale 1.
void draw_list(FILE* f, int32_t n, const Object& o);
// The listed elements as pixel paths of the window (one point: a small cross).
struct Path {
  bool bright = false;
  std::vector<double> xy;
};
std::vector<Path> area_paths(const Object& o) {
  std::vector<Path> out;
  if (o.display.empty() || kq_elem_samples == nullptr) return out;
  const kq_pop_drawparms p = o.has_parms ? o.parms : kq_pop_drawparms{0, 0, 0, 1};
  const double mx = o.rect.x + o.rect.w / 2.0, my = o.rect.y + o.rect.h / 2.0;
  std::vector<double> pts(2 * 4096);
  for (const DisplayItem& d : o.display) {
    const int32_t e[2] = {d.model, d.pos};
    const int32_t k = kq_elem_samples(e, pts.data(), 4096);
    Path path{d.bright, {}};
    for (int32_t i = 0; i < k; ++i) {
      path.xy.push_back(mx + (pts[2 * i] - p.cx) * p.scale);
      path.xy.push_back(my - (pts[2 * i + 1] - p.cy) * p.scale);
    }
    if (k == 1) {
      const double x = path.xy[0], y = path.xy[1];
      out.push_back(Path{d.bright, {x - 2, y, x + 2, y}});
      path.xy = {x, y - 2, x, y + 2};
    }
    if (k > 0) out.push_back(std::move(path));
  }
  return out;
}

// A segment cut to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool clip(double& x0, double& y0, double& x1, double& y1, const Rect& r) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.x, r.x + r.w - 1 - x0, y0 - r.y, r.y + r.h - 1 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::fmax(t0, t);
    else t1 = std::fmin(t1, t);
  }
  if (t0 > t1) return false;
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx, y1 = y0 + t1 * dy, x0 = ax, y0 = ay;
  return true;
}

}  // namespace

namespace {
void draw_list(FILE* f, int32_t n, const Object& o) {
  const std::vector<Path> paths = area_paths(o);
  if (paths.empty()) return;
  std::fprintf(f, "<clipPath id=\"area%d\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/></clipPath>\n", n,
               o.rect.x, o.rect.y, o.rect.w, o.rect.h);
  std::fprintf(f, "<g clip-path=\"url(#area%d)\" fill=\"none\" stroke-width=\"1\">\n", n);
  for (const Path& p : paths) {
    std::fprintf(f, "<polyline stroke=\"%s\" points=\"", p.bright ? "red" : "black");
    for (size_t i = 0; i + 1 < p.xy.size(); i += 2) std::fprintf(f, "%s%.2f,%.2f", i == 0 ? "" : " ", p.xy[i], p.xy[i + 1]);
    std::fprintf(f, "\"/>\n");
  }
  std::fprintf(f, "</g>\n");
}
}  // namespace

namespace {
// Draws what area o shows into dc, with the window's coordinates moved by (-ox, -oy):
// its display list clipped to it (pens[1] for highlighted elements, else pens[0]) and
// the marked picture of its picture menu framed (pens[2]).
void paint_area(HDC dc, const Object& o, int32_t ox, int32_t oy, const HPEN* pens) {
  const Rect r{o.rect.x - ox, o.rect.y - oy, o.rect.w, o.rect.h};
  auto line = [&](double x0, double y0, double x1, double y1) {
    if (!clip(x0, y0, x1, y1, r)) return;
    MoveToEx(dc, static_cast<int32_t>(std::lround(x0)), static_cast<int32_t>(std::lround(y0)), nullptr);
    LineTo(dc, static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1)));
  };
  for (const Path& p : area_paths(o)) {
    SelectObject(dc, pens[p.bright ? 1 : 0]);
    for (size_t i = 0; i + 3 < p.xy.size(); i += 2) line(p.xy[i] - ox, p.xy[i + 1] - oy, p.xy[i + 2] - ox, p.xy[i + 3] - oy);
  }
  if (o.pictures > 0 && o.marked > 0) {
    const int32_t h = o.rect.h / o.pictures;
    const Rect m{r.x + 2, r.y + (o.marked - 1) * h + 2, r.w - 4, h - 4};
    SelectObject(dc, pens[2]);
    line(m.x, m.y, m.x + m.w - 1, m.y);
    line(m.x + m.w - 1, m.y, m.x + m.w - 1, m.y + m.h - 1);
    line(m.x + m.w - 1, m.y + m.h - 1, m.x, m.y + m.h - 1);
    line(m.x, m.y + m.h - 1, m.x, m.y);
  }
}
}  // namespace

namespace {
// A memory bitmap of the graphics stand-in with a white brush and the three pens the
// window pictures draw with (black, red for highlights, blue for the marked picture),
// selected into a memory context while it lives; everything released at its end.
struct Canvas {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HPEN pens[3] = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)),
                  CreatePen(PS_SOLID, 1, RGB(0, 0, 255))};
  HGDIOBJ old_bitmap = 0, old_pen = 0;
  Canvas(int32_t width, int32_t height) : bm(CreateCompatibleBitmap(screen, width, height)) {
    if (!ok()) return;
    old_bitmap = SelectObject(dc, bm);
    old_pen = SelectObject(dc, pens[0]);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, white);
  }
  bool ok() const { return dc != 0 && bm != 0 && white != 0 && pens[0] != 0 && pens[1] != 0 && pens[2] != 0; }
  // Deselects the bitmap (before its pixels are read or written).
  void done() {
    if (old_bitmap == 0) return;
    SelectObject(dc, old_pen);
    SelectObject(dc, old_bitmap);
    old_bitmap = 0;
  }
  ~Canvas() {
    done();
    for (HPEN p : pens)
      if (p != 0) DeleteObject(p);
    if (white != 0) DeleteObject(white);
    if (bm != 0) DeleteObject(bm);
    if (dc != 0) DeleteDC(dc);
    ReleaseDC(0, screen);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};
}  // namespace

KQ_EXPORT int32_t kq_pop_png(int32_t w, const char* path) {
  try {
    const Window* win = window(w);
    if (win == nullptr || path == nullptr) return KQ_POP_E_WINDOW;
    const Rect frame = win->objects.count(0) != 0 ? win->objects.at(0).rect : Rect{0, 0, 400, 300};
    if (frame.w <= 0 || frame.h <= 0 || frame.w > 8192 || frame.h > 8192) return KQ_POP_E_ARG;
    Canvas c(frame.w, frame.h);
    if (!c.ok()) return KQ_POP_E_ARG;
    auto line = [&](double x0, double y0, double x1, double y1, const Rect& r) {
      if (!clip(x0, y0, x1, y1, r)) return;
      MoveToEx(c.dc, static_cast<int32_t>(std::lround(x0)), static_cast<int32_t>(std::lround(y0)), nullptr);
      LineTo(c.dc, static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1)));
    };
    auto box = [&](const Rect& r) {
      const Rect whole{0, 0, frame.w, frame.h};
      line(r.x, r.y, r.x + r.w - 1, r.y, whole);
      line(r.x + r.w - 1, r.y, r.x + r.w - 1, r.y + r.h - 1, whole);
      line(r.x + r.w - 1, r.y + r.h - 1, r.x, r.y + r.h - 1, whole);
      line(r.x, r.y + r.h - 1, r.x, r.y, whole);
    };
    for (const auto& [n, o] : win->objects) {
      if (n == 0 || !o.visible) continue;
      SelectObject(c.dc, c.pens[0]);
      box(o.rect);
      if (o.kind == KQ_POP_DA) paint_area(c.dc, o, 0, 0, c.pens);
    }
    c.done();
    return gdistub_write_png(c.bm, path) == 1 ? 0 : KQ_POP_E_ARG;
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}

KQ_EXPORT int32_t kq_pop_dump(int32_t w, FILE* out) {
  try {
    const Window* win = window(w);
    if (win == nullptr || out == nullptr) return KQ_POP_E_WINDOW;
    std::fprintf(out, "window %d %s %s\n", w, win->shown ? "shown" : "made", shown(win->label).c_str());
    for (const auto& [n, o] : win->objects) {
      std::fprintf(out, "  %d %s %d %d %d %d%s%s %s", n, kind_word(o.kind), o.rect.x, o.rect.y, o.rect.w, o.rect.h,
                   o.visible ? "" : " hidden", o.enabled ? "" : " grey", shown(o.label).c_str());
      if (o.kind == KQ_POP_KEY) std::fprintf(out, " keyin=%s", shown(o.keyin).c_str());
      if (o.kind == KQ_POP_LST) {
        std::fprintf(out, " lines=%zu chosen=%d top=%d highlights=", o.lines.size(), o.chosen, o.top);
        bool first = true;
        for (int32_t h : o.highlights) {
          std::fprintf(out, "%s%d", first ? "" : ",", h);
          first = false;
        }
        if (first) std::fprintf(out, "-");
      }
      if (o.kind == KQ_POP_DA && o.has_parms) std::fprintf(out, " scale=%g", o.parms.scale);
      if (o.kind == KQ_POP_DA && o.allocated)
        std::fprintf(out, " model=%d shows=%zu marked=%d", o.model, o.display.size(), o.marked);
      std::fprintf(out, "\n");
      if (o.kind == KQ_POP_LST)
        for (std::size_t i = 0; i < o.lines.size(); ++i) std::fprintf(out, "    %zu %s\n", i + 1, shown(o.lines[i]).c_str());
    }
    return 0;
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}

namespace {

// Window pictures use a fixed-pitch font, whose glyphs advance 0.6 of the font size, so
// that a text's width is known: the size at most `size` at which text fits `width`.
int fitting_size(std::string_view text, int width, int size) {
  const double advance = 0.6 * static_cast<double>(std::max<std::size_t>(text.size(), 1));
  const int fit = static_cast<int>(static_cast<double>(std::max(width, 1)) / advance);
  return std::max(4, std::min(size, fit));
}

constexpr int kTitleBar = 18;  // the title bar above the frame: the picture is this much taller

}  // namespace

KQ_EXPORT int32_t kq_pop_svg(int32_t w, const char* path) {
  try {
    const Window* win = window(w);
    if (win == nullptr || path == nullptr) return KQ_POP_E_WINDOW;
    const Rect frame = win->objects.count(0) != 0 ? win->objects.at(0).rect : Rect{0, 0, 400, 300};
    // The title lies in a title bar above the window's objects: the picture is the bar's
    // height taller than the frame, and the objects keep their own coordinates inside a
    // group moved down by the bar. Blanks are kept as they stand (a tree list's
    // indentation, a list's columns).
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return KQ_POP_E_ARG;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"DejaVu Sans Mono, monospace\" "
                 "xml:space=\"preserve\">\n",
                 frame.w, frame.h + kTitleBar);
    std::fprintf(f, "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#eeeeee\" stroke=\"black\"/>\n", frame.w,
                 frame.h + kTitleBar);
    std::fprintf(f, "<rect class=\"title-bar\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#1f3f7f\"/>\n", frame.w,
                 kTitleBar);
    std::fprintf(f, "<text x=\"4\" y=\"13\" font-size=\"%d\" fill=\"white\">%s</text>\n",
                 fitting_size(win->label, frame.w - 8, 12), xml(win->label).c_str());
    std::fprintf(f, "<g class=\"objects\" transform=\"translate(0 %d)\">\n", kTitleBar);
    for (const auto& [n, o] : win->objects) {
      if (n == 0 || !o.visible) continue;
      const char* fill = o.kind == KQ_POP_DA ? "white" : o.kind == KQ_POP_PBT || o.kind == KQ_POP_RBT ? "#cccccc" : "none";
      std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\"/>\n", o.rect.x,
                   o.rect.y, o.rect.w, o.rect.h, fill, o.enabled ? "black" : "gray");
      const char* colour = o.enabled ? "black" : "gray";
      std::string text = o.kind == KQ_POP_KEY ? o.keyin : o.label;
      // A button's label is centred in it; every label is sized to fit its object.
      const bool button = o.kind == KQ_POP_PBT || o.kind == KQ_POP_RBT;
      const int size = fitting_size(text, o.rect.w - 4, 11);
      if (button)
        std::fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"%d\" fill=\"%s\" text-anchor=\"middle\">%s</text>\n",
                     o.rect.x + o.rect.w / 2, o.rect.y + (o.rect.h + size * 7 / 10) / 2, size, colour, xml(text).c_str());
      else
        std::fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"%d\" fill=\"%s\">%s</text>\n", o.rect.x + 2, o.rect.y + 12,
                     size, colour, xml(text).c_str());
      if (o.kind == KQ_POP_DA && o.pictures > 0) draw_pictures(f, o);
      if (o.kind == KQ_POP_DA) draw_list(f, n, o);
      if (o.kind == KQ_POP_LST) {
        for (std::size_t i = static_cast<std::size_t>(o.top - 1); i < o.lines.size(); ++i) {
          int32_t y = o.rect.y + 14 * static_cast<int32_t>(i - static_cast<std::size_t>(o.top - 1) + 1) + 12;
          if (y > o.rect.y + o.rect.h) break;
          bool lit = o.highlights.count(static_cast<int32_t>(i + 1)) != 0;
          if (lit)
            std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"14\" fill=\"#99ccff\"/>\n", o.rect.x + 1,
                         y - 11, o.rect.w - 2);
          // A two-column list shows its second column from the middle of the list; each
          // column's text is sized to its room.
          const bool two = i < o.second.size() && !o.second[i].empty();
          const std::string first = o.lines[i].substr(0, 120);
          std::fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"%d\">%s</text>\n", o.rect.x + 4, y,
                       fitting_size(first, (two ? o.rect.w / 2 : o.rect.w) - 8, 11), xml(first).c_str());
          if (two) {
            const std::string second = o.second[i].substr(0, 120);
            std::fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"%d\">%s</text>\n", o.rect.x + o.rect.w / 2, y,
                         fitting_size(second, o.rect.w / 2 - 4, 11), xml(second).c_str());
          }
        }
      }
    }
    std::fprintf(f, "</g>\n</svg>\n");
    return std::fclose(f) == 0 ? 0 : KQ_POP_E_ARG;
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}

KQ_EXPORT int32_t kq_pop_area_paint(int32_t w, int32_t o, uint32_t* pixels, int32_t max) {
  try {
    const Window* win = window(w);
    if (win == nullptr) return KQ_POP_E_WINDOW;
    const auto it = win->objects.find(o);
    if (it == win->objects.end()) return KQ_POP_E_OBJECT;
    const Object& area = it->second;
    if (area.kind != KQ_POP_DA) return KQ_POP_E_KIND;
    if (pixels == nullptr || area.rect.w <= 0 || area.rect.h <= 0 || area.rect.w > 8192 || area.rect.h > 8192 ||
        static_cast<int64_t>(area.rect.w) * area.rect.h > max)
      return KQ_POP_E_ARG;
    Canvas c(area.rect.w, area.rect.h);
    if (!c.ok()) return KQ_POP_E_ARG;
    paint_area(c.dc, area, area.rect.x, area.rect.y, c.pens);
    c.done();
    int32_t width = 0, height = 0;
    const uint32_t* p = gdistub_pixels(c.bm, &width, &height);
    if (p == nullptr || width != area.rect.w || height != area.rect.h) return KQ_POP_E_ARG;
    // COLORREF is 0x00BBGGRR; the host's pixels are 0x00RRGGBB.
    for (int64_t i = 0, n = static_cast<int64_t>(width) * height; i < n; ++i)
      pixels[i] = (static_cast<uint32_t>(GetRValue(p[i])) << 16) | (static_cast<uint32_t>(GetGValue(p[i])) << 8) |
                  GetBValue(p[i]);
    return 0;
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}
