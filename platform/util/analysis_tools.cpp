// Utility calls the analysis command needs beside the geometry of the group commands:
//
//   C_tool1_ptrswp   exchange two element pointers
//   C_geom_t2dvc     vectors under a two-dimensional frame
//   C_geom_t3dpt     points under a projection view
//   C_geom_t3dvc     vectors under a projection view
//   C_tool1_delff    control characters out of a text
//   C_func1_dchar    a number in a fixed width
//   C_tool2_access   is a drive-form path a readable file
//   C_tool2_drmupp   upper-casing that keeps double-byte characters whole
//   C_cptxt_maktxt   a one-line text element
//
// A projection view is twelve doubles: the X, Y and Z axis vectors of the view in model
// space, then its origin. Mode 3 takes view coordinates into the model (origin plus the
// axes weighted by the coordinates), mode 2 the inverse for orthonormal axes (the dot
// products with the axes). Both accept out == in.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/kqgp1.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_text.h"
#include "kq/sjis.h"
#include <vector>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "platform/os/sys.h"

KQ_EXPORT void C_tool1_ptrswp(int32_t* a, int32_t* b) {
  if (a == nullptr || b == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    const int32_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

KQ_EXPORT int32_t C_geom_t2dvc(int32_t mode, const double* frame, const double* in, double* out) {
  if (frame == nullptr) return 1;
  // A vector is a point under the same frame with its origin at the model's origin.
  const double f[5] = {0, 0, frame[2], frame[3], frame[4]};
  return C_geom_t2dpt(mode, f, in, out);
}

namespace {

int32_t t3d(int32_t mode, const double* v, const double* in, double* out, bool point) {
  if ((mode != 2 && mode != 3) || v == nullptr || in == nullptr || out == nullptr) return 1;
  const double p[3] = {in[0], in[1], in[2]};
  const double o[3] = {point ? v[9] : 0.0, point ? v[10] : 0.0, point ? v[11] : 0.0};
  if (mode == 3) {
    for (int i = 0; i < 3; ++i) out[i] = o[i] + p[0] * v[i] + p[1] * v[3 + i] + p[2] * v[6 + i];
  } else {
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    for (int k = 0; k < 3; ++k) out[k] = d[0] * v[3 * k] + d[1] * v[3 * k + 1] + d[2] * v[3 * k + 2];
  }
  return 0;
}

}  // namespace

KQ_EXPORT int32_t C_geom_t3dpt(int32_t mode, const double* view12, const double* in, double* out) {
  return t3d(mode, view12, in, out, true);
}

KQ_EXPORT int32_t C_geom_t3dvc(int32_t mode, const double* view12, const double* in, double* out) {
  return t3d(mode, view12, in, out, false);
}

KQ_EXPORT int32_t C_tool1_delff(int32_t mode, int32_t /*code*/, int32_t* length, char* text) {
  if (mode != 4 || length == nullptr || text == nullptr || *length <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const size_t n = static_cast<size_t>(*length);
  std::string kept;
  for (size_t at = 0; at < n;) {
    const size_t k = kq_sjis_char_len(p + at, n - at);
    if (k == 2 || p[at] >= 0x20) kept.append(text + at, k);
    at += k;
  }
  std::memcpy(text, kept.data(), kept.size());
  if (kept.size() < n) text[kept.size()] = '\0';
  *length = static_cast<int32_t>(kept.size());
  return 0;
}

KQ_EXPORT int32_t C_func1_dchar(double value, int32_t width, int32_t decimals, char* out) {
  if (out == nullptr || width < 1 || width > 64) return 1;
  char buf[400];
  const int dec = decimals < 0 ? 0 : decimals > 30 ? 30 : decimals;
  int n = std::isfinite(value) ? std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(width), dec, value) : -1;
  if (n > width && std::isfinite(value)) {
    // Too wide in fixed notation: the exponent form with as many digits as fit.
    for (int digits = width - 7; digits >= 0 && n > width; --digits)
      n = std::snprintf(buf, sizeof buf, "%*.*E", static_cast<int>(width), digits, value);
  }
  if (n < 0 || n > width) {
    std::memset(out, '*', static_cast<size_t>(width));
  } else {
    std::memcpy(out, buf, static_cast<size_t>(n));
  }
  out[width] = '\0';
  return 0;
}

KQ_EXPORT int32_t C_tool2_access(const char* path, int32_t mode) {
  if (path == nullptr || mode != 0) return -1;
  int32_t state[4] = {0, 0, 0, 0};
  if (SYS_file_stat(path, 0, state) != 0 || state[0] != 1 || state[1] != 0) return -1;
  const int32_t h = SYS_file_open(path, "r", 3);
  if (h == 0) return -1;
  SYS_file_close(h);
  return 0;
}

KQ_EXPORT void C_tool2_drmupp(char* text, int32_t length) {
  if (text == nullptr || length <= 0) return;
  auto* p = reinterpret_cast<unsigned char*>(text);
  const size_t n = static_cast<size_t>(length);
  for (size_t at = 0; at < n;) {
    const size_t k = kq_sjis_char_len(p + at, n - at);
    if (k == 1 && p[at] >= 'a' && p[at] <= 'z') p[at] = static_cast<unsigned char>(p[at] - 'a' + 'A');
    at += k;
  }
}

// A text element (type 1000) in the store target, in the one text layout
// (kq/kqut_text.h): its sub type the text code (the text mode of new texts, KANJI word
// 8), data words 3-6 the position, the characters from word 16 as given. The creation
// parameters (record, the fourteen words) are the caller's; the store keeps no text
// size or angle, so the other words of the record are 0.
KQ_EXPORT void C_cptxt_maktxt(int32_t /*mode*/, const int32_t* /*record*/, const double* position,
                              const int32_t* /*parameters*/, int32_t length, const char* text, int32_t* out,
                              int32_t* status) {
  constexpr int32_t kTextWords = KQ_TEXT_CHARS_WORD;
  int32_t st = 300;
  if (out) out[0] = out[1] = 0;
  const int32_t code = KANJI.w[8];
  if (position != nullptr && text != nullptr && length >= 0 && length <= 512 && out != nullptr && code >= -128 &&
      code <= 127) {
    std::vector<int32_t> words(static_cast<size_t>(kTextWords + (length + 3) / 4), 0);
    std::memcpy(&words[3], position, 2 * sizeof(double));
    std::memcpy(&words[kTextWords], text, static_cast<size_t>(length));
    const int32_t type[8] = {1000, code, 1, 0, 0, 0, 0, 0};
    int32_t scratch = 0;
    if (kq_inject_hit("C_cptxt_maktxt")) st = 100;  // a full model (tests)
    else C_mgcrt_stoelm_l(type, static_cast<int32_t>(words.size()), words.data(), &scratch, out, &st);
  }
  if (status) *status = st;
}

KQ_EXPORT int32_t C_func1_angcvt(int32_t mode, double* radians, double* degrees, int32_t* dms) {
  if (dms != nullptr) dms[0] = dms[1] = dms[2] = 0;
  if ((mode != 1 && mode != 2) || degrees == nullptr || dms == nullptr || (mode == 1 && radians == nullptr))
    return 1;
  if (mode == 1) *degrees = *radians * (180.0 / M_PI);
  const double d = *degrees;
  // Beyond 2^31 seconds the parts do not fit their words.
  if (!std::isfinite(d) || std::fabs(d) * 3600.0 > 2147483647.0) return 1;
  const long long total = std::llround(std::fabs(d) * 3600.0);
  int32_t parts[3] = {static_cast<int32_t>(total / 3600), static_cast<int32_t>(total % 3600 / 60),
                      static_cast<int32_t>(total % 60)};
  if (d < 0)
    for (int32_t& p : parts)
      if (p != 0) {
        p = -p;
        break;
      }
  std::memcpy(dms, parts, sizeof parts);
  return 0;
}

KQ_EXPORT double C_geom_v2dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; }
KQ_EXPORT double C_geom_v2cros(const double* a, const double* b) { return a[0] * b[1] - a[1] * b[0]; }

KQ_EXPORT int32_t C_geom_v2norm(const double* vector, double* result, double* length) {
  const double n = vector ? std::hypot(vector[0], vector[1]) : 0.0;
  const bool ok = std::isfinite(n) && n > 0;
  const double x = ok ? vector[0] / n : 0.0, y = ok ? vector[1] / n : 0.0;
  if (result) {
    result[0] = x;
    result[1] = y;
  }
  if (length) *length = ok ? n : 0.0;
  return ok ? 0 : 1;
}
