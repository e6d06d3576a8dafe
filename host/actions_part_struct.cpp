// kqhost actions of the part structure: parts made and erased with their nest, part
// numbers and shared descriptions, contours, nest lists and the part target mark.
// Positions are of the active model (which is made current).
//
//   part-create KIND OWNER [X Y ANGLE SCALE]  a part header with its placement element
//                                  and the part element placing it in OWNER (a view,
//                                  detail, top container or part header); ANGLE in
//                                  degrees; prints header and element
//   part-erase MODE POS            erases the part of part element POS with its nest
//                                  (mode 1 completely, the part element too; 2 empties
//                                  it, keeping header and placement element)
//   part-number POS TEXT           writes the part id (number.sub, escapes as in ids;
//                                  "" for a blank number) with the description hand-over
//   part-desc POS [FIELD TEXT...]  writes field FIELD (1 to 16, 16 columns each) of the
//                                  part's shared description; shows the description
//   part-contour HEADER PIECE...   adds one contour to a part; a piece is SOURCE:COPY:DIR
//                                  (the traced source element, the outline stored and the
//                                  direction the boundary walks it, 0 or 1) or one POS,
//                                  which is POS:POS:0
//   nest MODE CHAIN START LIMIT    the nest list below START, in level order, then in
//                                  tree order (START 0: the whole model, every view and
//                                  detail, mode and limit as given)
//   part-target [POS]              sets the part target mark on POS, or finds it again
//
// Each prints the parts status code; only a malformed line fails the session.
#include <cmath>
#include <cstring>
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::number;
using kq::host::part_args::position;

std::string trimmed(const char* p, std::size_t n) {
  std::string s(p, n);
  const auto end = s.find_last_not_of(" ");
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

void show_list(kq::host::Context& ctx, const char* what, int32_t chain) {
  std::string line;
  for (int32_t h = C_parts_gethead(chain); h != 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr || r->pos == 0) break;
    line += " " + std::to_string(r->pos) + "@" + std::to_string(r->level) + (r->flags & 1 ? "s" : "");
    h = r->next;
  }
  ctx.say("%s:%s", what, line.c_str());
}

}  // namespace

KQ_HOST_ACTION(part_create, "part-create KIND OWNER [X Y ANGLE SCALE]", "makes a part in a container") {
  long long kind = 0;
  int32_t owner[2];
  if ((args.size() != 2 && args.size() != 6) || !number(args[0], kind) || !position(args[1], owner))
    return ctx.fail("need KIND OWNER [X Y ANGLE SCALE]");
  double p[4] = {0, 0, 0, 1};
  for (size_t i = 2; i < args.size(); ++i)
    if (!kq::host::parse_double(args[i], p[i - 2])) return ctx.fail("bad placement");
  if (!active_current(ctx)) return 1;
  const double a = p[2] * 3.14159265358979323846 / 180.0;
  const double placement[5] = {p[0], p[1], std::cos(a), std::sin(a), p[3]};
  int32_t h[2] = {0, 0}, e[2] = {0, 0};
  const int32_t rc = kq_parts_create(static_cast<int32_t>(kind), owner, placement, h, e);
  ctx.say("part-create -> %d header %d element %d", rc, h[1], e[1]);
  return 0;
}

KQ_HOST_ACTION(part_erase, "part-erase MODE POS", "erases a part with its nest") {
  long long mode = 0;
  int32_t e[2];
  if (args.size() != 2 || !number(args[0], mode) || !position(args[1], e)) return ctx.fail("need MODE POS");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_erasepa(static_cast<int32_t>(mode), e);
  if (rc == 0 && mode == 1 && C_mgqry_getgt(e) == kq::parts::kPartElementType) {
    int32_t st = 0;
    C_mgers_erasee(e, &st);
  }
  ctx.say("part-erase %d -> %d", e[1], rc);
  return 0;
}

KQ_HOST_ACTION(part_number, "part-number POS TEXT", "writes a part number with the description hand-over") {
  int32_t e[2];
  if (args.size() != 2 || !position(args[0], e)) return ctx.fail("need POS TEXT");
  if (!active_current(ctx)) return 1;
  char text[128];
  std::snprintf(text, sizeof text, "%s", args[1].c_str());
  PartsPartId id;
  int32_t rc = 0;
  if (args[1].empty()) {
    std::memset(&id, 0, sizeof id);
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
  } else {
    rc = C_parts_divideid(3, text, &id);
  }
  if (rc == 0) rc = C_parts_stpartid(3, e, id);
  PartsPartId got;
  C_parts_gtpartid(3, e, &got);
  ctx.say("part-number %d -> %d \"%s\" \"%s\"", e[1], rc, trimmed(got.number, 16).c_str(),
          trimmed(got.sub, 4).c_str());
  return 0;
}

KQ_HOST_ACTION(part_desc, "part-desc POS [FIELD TEXT...]", "writes a field of a part's shared description") {
  int32_t e[2];
  long long field = 0;
  if (args.empty() || !position(args[0], e) ||
      (args.size() > 1 && (!number(args[1], field) || field < 1 || field > 16)))
    return ctx.fail("need POS [FIELD(1-16) TEXT...]");
  if (!active_current(ctx)) return 1;
  if (args.size() == 1) {
    PartsDescription d;
    const int32_t rr = C_parts_gtdesc(1, e, &d);
    ctx.say("part-desc %d reads %d \"%s\"", e[1], rr, trimmed(d.text, 256).c_str());
    return 0;
  }
  std::string text;
  for (size_t i = 2; i < args.size(); ++i) text += (i > 2 ? " " : "") + args[i];
  PartsDescription d;
  C_parts_gtdesc(1, e, &d);
  const int32_t start = static_cast<int32_t>(field - 1) * 16;
  std::memset(d.text + start, ' ', 16);
  std::memcpy(d.text + start, text.data(), std::min<std::size_t>(16, text.size()));
  const int32_t count = std::max<int32_t>(d.count, static_cast<int32_t>(field));
  for (int32_t k = d.count; k < count; ++k) {
    d.entry[k].field = static_cast<int16_t>(k + 1);
    d.entry[k].reserved = 0;
    d.entry[k].start = static_cast<int16_t>(k * 16 + 1);
    d.entry[k].length = 16;
  }
  d.count = static_cast<int16_t>(count);
  const int32_t rc = C_parts_stdesc(1, e, d);
  const int32_t rr = C_parts_gtdesc(1, e, &d);
  ctx.say("part-desc %d -> %d, reads %d \"%s\"", e[1], rc, rr, trimmed(d.text, 256).c_str());
  return 0;
}

KQ_HOST_ACTION(part_contour, "part-contour HEADER PIECE...", "adds one contour to a part") {
  int32_t h[2];
  if (args.size() < 2 || !position(args[0], h)) return ctx.fail("need HEADER PIECE...");
  if (!active_current(ctx)) return 1;
  std::vector<int32_t> sources, outlines, values;
  for (size_t i = 1; i < args.size(); ++i) {
    // SOURCE:COPY:DIR, or POS alone for POS:POS:0
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t colon = args[i].find(':', at);
      parts.push_back(args[i].substr(at, colon == std::string::npos ? std::string::npos : colon - at));
      if (colon == std::string::npos) break;
      at = colon + 1;
    }
    int32_t s[2], o[2];
    long long dir = 0;
    const bool one = parts.size() == 1 && position(parts[0], s);
    const bool three = parts.size() == 3 && position(parts[0], s) && position(parts[1], o) && number(parts[2], dir) &&
                       (dir == 0 || dir == 1);
    if (!one && !three) return ctx.fail("bad piece %s (need SOURCE:COPY:DIR or POS)", args[i].c_str());
    if (one) o[0] = s[0], o[1] = s[1];
    sources.insert(sources.end(), {s[0], s[1]});
    outlines.insert(outlines.end(), {o[0], o[1]});
    values.push_back(static_cast<int32_t>(dir));
  }
  int32_t n = 0;
  const int32_t rc = C_parts_ctcont(h, static_cast<int32_t>(values.size()), sources.data(), outlines.data(),
                                    values.data(), &n);
  ctx.say("part-contour %d -> %d contour %d", h[1], rc, n);
  return 0;
}

KQ_HOST_ACTION(nest, "nest MODE CHAIN START LIMIT", "lists the parts below a container") {
  long long mode = 0, chain = 0, limit = 0;
  int32_t start[2];
  if (args.size() != 4 || !number(args[0], mode) || !number(args[1], chain) || !position(args[2], start) ||
      !number(args[3], limit))
    return ctx.fail("need MODE CHAIN START LIMIT");
  if (!active_current(ctx)) return 1;
  if (start[1] == 0) {
    const int32_t rc = C_parts_gtnestp2(static_cast<int32_t>(mode), MD.active, static_cast<int32_t>(limit));
    ctx.say("nest model %d -> %d", MD.active, rc);
    if (rc == 0) show_list(ctx, "tree order", 0);
    C_parts_clrarea(1);
    return 0;
  }
  if (chain < 0 || chain > 4) return ctx.fail("CHAIN is 0 to 4");
  const int32_t rc = C_parts_gtnestpa(static_cast<int32_t>(mode), static_cast<int32_t>(chain), start,
                                      static_cast<int32_t>(limit));
  ctx.say("nest %d -> %d", start[1], rc);
  if (rc == 0) {
    show_list(ctx, "level order", static_cast<int32_t>(chain));
    C_parts_chgorder(static_cast<int32_t>(chain));
    show_list(ctx, "tree order", static_cast<int32_t>(chain));
  }
  C_parts_clrarea(1 << chain);
  return 0;
}

KQ_HOST_ACTION(part_target, "part-target [POS]", "sets or finds the part target mark") {
  int32_t e[2];
  if (args.size() > 1 || (args.size() == 1 && !position(args[0], e))) return ctx.fail("need [POS]");
  if (!active_current(ctx)) return 1;
  if (args.size() == 1) {
    C_parts_settarpa(e);
    ctx.say("part-target set %d", e[1]);
    return 0;
  }
  e[0] = MD.active;
  e[1] = 0;
  const int32_t rc = C_parts_gettarpa(MD.active, e);
  ctx.say("part-target -> %d element %d", rc, e[1]);
  return 0;
}
