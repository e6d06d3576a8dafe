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

KQ_EXPORT int32_t kq_pop_png(int32_t w, const char* path) {
  try {
    const Window* win = window(w);
    if (win == nullptr || path == nullptr) return KQ_POP_E_WINDOW;
    const Rect frame = win->objects.count(0) != 0 ? win->objects.at(0).rect : Rect{0, 0, 400, 300};
    if (frame.w <= 0 || frame.h <= 0 || frame.w > 8192 || frame.h > 8192) return KQ_POP_E_ARG;
    const HDC screen = GetDC(0);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bm = CreateCompatibleBitmap(screen, frame.w, frame.h);
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const HPEN pens[3] = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)),
                          CreatePen(PS_SOLID, 1, RGB(0, 0, 255))};
    int32_t result = KQ_POP_E_ARG;
    if (dc != 0 && bm != 0 && white != 0 && pens[0] != 0 && pens[1] != 0 && pens[2] != 0) {
      const HGDIOBJ old_bitmap = SelectObject(dc, bm);
      const HGDIOBJ old_pen = SelectObject(dc, pens[0]);
      const RECT all{0, 0, frame.w, frame.h};
      FillRect(dc, &all, white);
      auto line = [&](double x0, double y0, double x1, double y1, const Rect& r) {
        if (!clip(x0, y0, x1, y1, r)) return;
        MoveToEx(dc, static_cast<int32_t>(std::lround(x0)), static_cast<int32_t>(std::lround(y0)), nullptr);
        LineTo(dc, static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1)));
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
        SelectObject(dc, pens[0]);
        box(o.rect);
        if (o.kind != KQ_POP_DA) continue;
        for (const Path& p : area_paths(o)) {
          SelectObject(dc, pens[p.bright ? 1 : 0]);
          for (size_t i = 0; i + 3 < p.xy.size(); i += 2) line(p.xy[i], p.xy[i + 1], p.xy[i + 2], p.xy[i + 3], o.rect);
        }
        if (o.pictures > 0 && o.marked > 0) {
          const int32_t h = o.rect.h / o.pictures;
          SelectObject(dc, pens[2]);
          box(Rect{o.rect.x + 2, o.rect.y + (o.marked - 1) * h + 2, o.rect.w - 4, h - 4});
        }
      }
      SelectObject(dc, old_pen);
      SelectObject(dc, old_bitmap);
      result = gdistub_write_png(bm, path) == 1 ? 0 : KQ_POP_E_ARG;
    }
    for (HPEN p : pens)
      if (p != 0) DeleteObject(p);
    if (white != 0) DeleteObject(white);
    if (bm != 0) DeleteObject(bm);
    if (dc != 0) DeleteDC(dc);
    ReleaseDC(0, screen);
    return result;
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

constexpr int kTitleBar = 18;  // the title bar's height in the picture

}  // namespace

KQ_EXPORT int32_t kq_pop_svg(int32_t w, const char* path) {
  try {
    const Window* win = window(w);
    if (win == nullptr || path == nullptr) return KQ_POP_E_WINDOW;
    const Rect frame = win->objects.count(0) != 0 ? win->objects.at(0).rect : Rect{0, 0, 400, 300};
    // The title bar lies in the frame's top strip, above the window's objects, when no
    // shown object reaches into it; else the title is written over the top as before
    // (the picture keeps the frame's size, which the pictures' readers rely on).
    int top = frame.h;
    for (const auto& [n, o] : win->objects)
      if (n != 0 && o.visible) top = std::min(top, o.rect.y);
    const bool bar = top >= kTitleBar;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return KQ_POP_E_ARG;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"DejaVu Sans Mono, monospace\">\n",
                 frame.w, frame.h);
    std::fprintf(f, "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#eeeeee\" stroke=\"black\"/>\n", frame.w, frame.h);
    if (bar)
      std::fprintf(f, "<rect class=\"title-bar\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#1f3f7f\"/>\n", frame.w,
                   kTitleBar);
    std::fprintf(f, "<text x=\"4\" y=\"%d\" font-size=\"%d\" fill=\"%s\">%s</text>\n", bar ? 13 : 14,
                 fitting_size(win->label, frame.w - 8, 12), bar ? "white" : "black", xml(win->label).c_str());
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
    std::fprintf(f, "</svg>\n");
    return std::fclose(f) == 0 ? 0 : KQ_POP_E_ARG;
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}
