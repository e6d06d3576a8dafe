// The number field of the section and mass notes (C_tool1_sctcvt): exactly the width,
// the most significant digits that fit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/kqut_section.h"

namespace {

// Formats a value both as a plain decimal and with an exponent, keeps the form showing more
// significant digits and right-aligns it. Fields wider than this limit only gain leading blanks.
constexpr int kMaxWidth = 64;

// Significant digits shown by a plain decimal text (leading zeros not counted).
int significant(const char* s) {
  int n = 0;
  bool lead = true;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    // Zeros ahead of the first non-zero digit only place the point: 0.000012 counts 2.
    if (lead && *p == '0') continue;
    lead = false;
    ++n;
  }
  return n;
}

}  // namespace

KQ_EXPORT void C_tool1_sctcvt(double value, int32_t width, char* text) {
  if (text == nullptr || width < 1) return;
  const int w = width > kMaxWidth ? kMaxWidth : width;
  char best[2 * kMaxWidth + 400] = "";
  if (std::isfinite(value)) {
    char buf[sizeof best];
    int plain_digits = -1, exp_digits = -1;
    char plain[sizeof best] = "", expo[sizeof best] = "";
    // Fewer decimals give a shorter text, so the first fit keeps the most.
    for (int d = w; d >= 0; --d) {
      const int n = std::snprintf(buf, sizeof buf, "%.*f", d, value);
      if (n > 0 && n <= w) {
        std::strcpy(plain, buf);
        plain_digits = significant(buf);
        break;
      }
    }
    for (int p = w; p >= 0; --p) {
      const int n = std::snprintf(buf, sizeof buf, "%.*e", p, value);
      if (n > 0 && n <= w) {
        std::strcpy(expo, buf);
        exp_digits = p + 1;
        break;
      }
    }
    // At width 8, 0.000012345 gives 0.000012 (2 digits) against 1.23e-05 (3), so the exponent
    // wins; ties stay plain. Zero counts no plain digits, hence its own test.
    if (plain_digits >= 0 && (value == 0.0 || plain_digits >= exp_digits))
      std::strcpy(best, plain);
    else if (exp_digits >= 0)
      std::strcpy(best, expo);
  }
  const int len = static_cast<int>(std::strlen(best));
  // Neither form fitted, or the value is infinite or NaN. Exactly width bytes are written, with no
  // terminating NUL.
  if (len == 0) {
    std::memset(text, '*', static_cast<size_t>(width));
    return;
  }
  std::memset(text, ' ', static_cast<size_t>(width));
  std::memcpy(text + (width - len), best, static_cast<size_t>(len));
}
