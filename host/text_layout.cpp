// kqhost: the one layout of a text element (host/text_layout.h).
#include "host/text_layout.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "host/text_utf8.h"
#include "kq/blocks.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"

namespace kq::host::text {

namespace {

// Turns a text element into placed glyphs and an enclosing box. lay_out_element checks the
// element, reads its position and bytes, gets sizes and angle from style_of, and hands all of it
// to lay_out, which walks the bytes and puts each character on a fixed-pitch grid along the base
// line.
constexpr double kHeight = 2.5, kWidth = 2.0, kGap = 0.5;  // when neither the text nor the defaults hold a size

// Copies with memcpy because the block is packed to 4 bytes, so a double in it may be misaligned.
double default_double(int32_t i, double fallback) {
  double d = 0;
  std::memcpy(&d, TXTDF.b + 8 * i, sizeof d);
  return std::isfinite(d) && d > 0 ? d : fallback;
}

double positive_or(double v, double fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

}  // namespace

Style style_of(const int32_t* e) {
  int32_t w[16] = {};
  const int32_t words = e != nullptr ? C_mgqry_getdleng(e) : 0;
  // A record shorter than 16 words leaves w all zero, so every size falls back to its default and
  // angle and offset are 0.
  if (words >= 16) C_mgqry_retrve_l(e, 16, 0, w);
  double height = 0, gap = 0;
  std::memcpy(&height, &w[0], sizeof height);
  std::memcpy(&gap, &w[7], sizeof gap);
  float width = 0, offset = 0;
  std::memcpy(&width, &w[10], sizeof width);
  std::memcpy(&offset, &w[13], sizeof offset);
  Style s;
  s.height = positive_or(height, default_double(0, kHeight));
  s.width = positive_or(width, default_double(1, kWidth));
  s.pitch = s.width + positive_or(gap, default_double(2, kGap));
  const int32_t tenths = w[15];
  // Tenths of a degree to radians: 900 gives pi/2. Values outside 1 to 3599 draw level.
  s.angle = tenths > 0 && tenths < 3600 ? tenths * std::numbers::pi / 1800.0 : 0.0;
  s.offset = std::isfinite(offset) ? offset : 0.0;
  return s;
}

Layout lay_out(const Style& style, double x, double y, const char* bytes, int32_t n, int32_t code) {
  Layout l;
  l.style = style;
  l.x = x, l.y = y;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const size_t len = bytes != nullptr && n > 0 ? static_cast<size_t>(n) : 0;
  const double c = std::cos(style.angle), s = std::sin(style.angle);
  // Rotates a point given along and above the base line by the text angle, then shifts it to the
  // text position.
  auto place = [&](double along, double up, double* out) {
    out[0] = x + c * along - s * up;
    out[1] = y + s * along + c * up;
  };
  int32_t at_position = 0;
  for (size_t at = 0; at < len;) {
    Glyph g;
    size_t take = 1;
    if (code >= 10) {
      // Two-byte units: a zero byte before a single-byte character, or a double-byte one.
      take = len - at >= 2 ? 2 : 1;
      const unsigned char* u = p + at;
      // The zero byte is skipped here, so the character is converted with code 0, which drops no
      // bytes.
      if (take == 2 && u[0] == 0) g.utf8 = text_utf8(reinterpret_cast<const char*>(u + 1), 1, 0);
      else if (take == 2) g.utf8 = text_utf8(reinterpret_cast<const char*>(u), 2, 0), g.wide = true;
      else g.utf8 = text_utf8(reinterpret_cast<const char*>(u), 1, 0);
    } else {
      take = kq_sjis_char_len(p + at, len - at);
      g.utf8 = text_utf8(reinterpret_cast<const char*>(p + at), static_cast<int32_t>(take), 0);
      g.wide = take == 2;
      g.span = static_cast<int32_t>(take);
    }
    // An empty or NUL result becomes a blank so that its cell still counts.
    if (g.utf8.empty() || g.utf8[0] == '\0') g.utf8.assign(1, ' ');
    double cell[2];
    place(style.offset + at_position * style.pitch, 0, cell);
    g.x = cell[0], g.y = cell[1];
    at_position += g.span;
    l.glyphs.push_back(std::move(g));
    at += take;
  }
  l.positions = at_position;
  const double start = style.offset;
  // The last position adds its width, not a pitch: 3 positions with pitch 2.5 and width 2 end at 7
  // past the offset. An empty text gets a box of zero length.
  const double end = at_position > 0 ? style.offset + (at_position - 1) * style.pitch + style.width : style.offset;
  place(start, 0, l.corners + 0);
  place(end, 0, l.corners + 2);
  place(end, style.height, l.corners + 4);
  place(start, style.height, l.corners + 6);
  return l;
}

bool lay_out_element(const int32_t* e, Layout* out) {
  // Starts as a failure, so only a check that sets 0 lets the element through.
  int32_t st = 1;
  if (e == nullptr || out == nullptr) return false;
  C_mgqry_ptrchk(e, &st);
  if (st != 0 || C_mgqry_getgt(e) != 1000 || C_mgqry_getdleng(e) < KQ_TEXT_CHARS_WORD) return false;
  int32_t w[4] = {};
  C_mgqry_retrve_l(e, 4, 3, w);
  double at[2];
  std::memcpy(at, w, sizeof at);
  int32_t n = 0;
  // The first call, without a buffer, only fetches the byte count that sizes raw for the second.
  kq_text_chars(e, nullptr, 0, &n);
  std::string raw(static_cast<size_t>(n), '\0');
  kq_text_chars(e, raw.data(), n, &n);
  *out = lay_out(style_of(e), at[0], at[1], raw.data(), n, C_mgqry_getsgt(e));
  return true;
}

}  // namespace kq::host::text
