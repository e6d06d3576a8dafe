// Answers of the style and hatch-pattern queries for the transfer tests, and a record
// of what the reader asked the style and pattern libraries to do.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
Fakes& fakes() {
  static Fakes f;
  return f;
}
}  // namespace xfer

using xfer::fakes;

namespace {
int32_t word0(const int32_t* e) {
  int32_t v = 0;
  if (C_mgqry_getdleng(e) > 0) C_mgqry_retrve_l(e, 1, 0, &v);
  return v;
}
}  // namespace

extern "C" {

int32_t C_styl2_getstyl(const int32_t* e, int32_t* style, double* scale) {
  if (e[0] != fakes().styled_model || e[1] != fakes().styled_pos) return 1;
  *style = fakes().style;
  *scale = fakes().scale;
  return 0;
}

int32_t C_styl2_chgstyl(const int32_t* e, int32_t style, double scale) {
  fakes().style_calls.push_back({e[0], e[1], style, scale});
  return 0;
}

int32_t C_arf_getpatno(const int32_t* e) {
  return C_mgqry_getgt(e) == 2110 ? (word0(e) & 0xFFFF) : 0;
}

// The definition element of a user pattern: a 3111 element whose data word 0 is the
// pattern number.
void C_arf_chkpat2(int32_t number, int32_t* def, int32_t* status) {
  *status = 1;
  def[0] = def[1] = 0;
  int32_t m = MD.current;
  for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
    int32_t e[2] = {m, p}, st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st == 0 && C_mgqry_getgt(e) == 3111 && word0(e) == number) {
      def[0] = m;
      def[1] = p;
      *status = 0;
      return;
    }
  }
}

int32_t C_arf_mkupblk2(int32_t words, const int32_t* data, const char* name, int32_t* out) {
  fakes().patterns_made.emplace_back(name, strnlen(name, 8));
  fakes().pattern_words.assign(data, data + words);
  *out = 0;
  return 0;
}

int32_t C_arf_chgpnum(const char*, const int32_t*) {
  ++fakes().chgpnum_calls;
  return 0;
}

}  // extern "C"

// The cell information records of KQUT4: one table of 608-byte records.
namespace {
std::vector<std::array<unsigned char, 608>>& cells() {
  static std::vector<std::array<unsigned char, 608>> c;
  return c;
}
}  // namespace

extern "C" {
int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record) {
  if (record == nullptr || index < 0) return 1;
  auto i = static_cast<size_t>(index);
  if (op == 1) {
    if (i >= cells().size()) {
      std::memset(record, 0, 608);
      return 1;
    }
    std::memcpy(record, cells()[i].data(), 608);
    return 0;
  }
  if (i >= cells().size()) cells().resize(i + 1, std::array<unsigned char, 608>{});
  std::memcpy(cells()[i].data(), record, 608);
  return 0;
}
int32_t C_cel_gtcelcnt(void) { return static_cast<int32_t>(cells().size()); }
void C_cel_frcelall(void) { cells().clear(); }
void C_cel_clcelinf(int32_t, void* record) { std::memset(record, 0, 608); }
int32_t C_cel_adcelinf(const void* record) {
  std::array<unsigned char, 608> r{};
  std::memcpy(r.data(), record, 608);
  cells().push_back(r);
  return 0;
}
}  // extern "C"

// The product folder on a volume (KQUT4): volume code 1 is drive W.
extern "C" int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, int32_t) {
  std::snprintf(out, 256, "%c:\\%s", volume == 1 ? 'W' : '?', folder);
  return 0;
}
