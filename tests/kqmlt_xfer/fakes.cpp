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

int32_t NLS_code_aspstxdm(int32_t kind) { return kind == xfer::kDoubleByteKind ? 11 : 0; }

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

bool is_extra_element(const int32_t* e) {
  return e[0] == fakes().extra_model && e[1] == fakes().extra_pos && e[1] != 0;
}

int32_t C_mgqry_getwdth(const int32_t* e, int32_t* kind, int32_t* third, double* width) {
  if (!is_extra_element(e) || fakes().width <= 0.0) return 1;
  *kind = 100;
  *third = fakes().width_third;
  *width = fakes().width;
  return 0;
}

int32_t C_styl2_chgwdth(const int32_t* e, int32_t kind, int32_t third, double width) {
  fakes().width_calls.push_back({e[0], e[1], kind, third, width});
  return fakes().width_answer;
}

// The hidden-line record: `length` words are the value word and the pairs.
int32_t C_parts_adsublen(const int32_t* e, int32_t, int32_t code, int32_t* length) {
  if (code != 5101 || !is_extra_element(e) || fakes().hidden_pairs.empty()) return 1;
  *length = static_cast<int32_t>(fakes().hidden_pairs.size()) + 1;
  return 0;
}

int32_t C_parts_gethdinf(const int32_t*, int32_t* buffer) {
  std::memcpy(buffer, fakes().hidden_pairs.data(), fakes().hidden_pairs.size() * 4);
  return fakes().hidden_value;
}

// The hidden-line records go with the element in a composite-file transfer.
int32_t C_fkflcm_gtcmpmod(void) { return fakes().hidden_pairs.empty() ? 0 : 1; }

int32_t C_parts_sethdinf(const int32_t* e, int32_t value, const int32_t* pairs) {
  const size_t n = fakes().hidden_pairs.size();
  fakes().hidden_calls.push_back({e[0], e[1], value, std::vector<int32_t>(pairs, pairs + n)});
  return fakes().hidden_answer != 0 ? fakes().hidden_answer : value;
}

int32_t C_parts_gethdsty(int32_t) { return fakes().model_hidden_style; }

int32_t C_parts_sethdsty(int32_t style) {
  fakes().hidden_styles_set.push_back(style);
  return fakes().hidden_style_answer;
}

int32_t C_styl2_gtinhert(int32_t) { return fakes().inherit; }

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
extern "C" int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, const char*, int32_t) {
  std::snprintf(out, 256, "%c:\\%s", volume == 1 ? 'W' : '?', folder);
  return 0;
}
