// The source model and the query answers of the record tests (model_fakes.h).
#include "tests/kqmlt_trans/model_fakes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kq/kqmlt.h"
#include "src/kqmlt/trans/outside.h"

namespace fakes {
namespace {
// Builds a source model through the library's own model and element calls, and answers the outside
// queries from one shared record. Tests set that record through answers(), and the extern "C"
// functions below read it on each call, so a change takes effect at the next query. Nothing here
// resets it, so a test that needs the defaults assigns a fresh Answers.
Answers g_answers;
}  // namespace

Answers& answers() { return g_answers; }

Model::Model() {
  number = C_mltmi_miopen(1 << 20, 1 << 22);
  EXPECT_NE(number, 0);
  C_mltmi_micrnt(number);
  const int32_t top[2] = {number, 0};
  C_mecrt_ststoelm(top);
}

// The store's target is set to {0, 0} before the model closes, so that it no longer names a model
// that is gone.
Model::~Model() {
  const int32_t none[2] = {0, 0};
  C_mecrt_ststoelm(none);
  C_mltmi_miclos(number);
  C_group_freechain();  // the temporary group list grew with the elements
}

// The status starts at -1, so a store call that never writes it fails the check instead of passing
// as 0.
int32_t Model::add(int32_t gt, int32_t sgt, int32_t lw, const std::vector<int32_t>& words) {
  const int32_t t[8] = {gt, sgt, 1, 3, lw, 7, 1, 2};
  int32_t scratch[2] = {}, out[2] = {}, st = -1;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), scratch, out, &st);
  EXPECT_EQ(st, 0);
  return out[1];
}

int32_t Model::add_set(int32_t gt, int32_t sgt) {
  int32_t scratch[2] = {}, set[2] = {}, st = -1;
  C_mecrt_makset(gt, sgt, 2, scratch, set, &st);
  EXPECT_EQ(st, 0);
  return set[1];
}

void Model::add_member(int32_t set, int32_t element) {
  const int32_t s[2] = {number, set}, e[2] = {number, element};
  int32_t st = -1;
  C_merpl_addmem(s, 1, 0, e, &st);
  EXPECT_EQ(st, 0);
}

int32_t Model::add_attribute(int32_t owner, int32_t num, const char* text) {
  const int32_t o[2] = {number, owner};
  int32_t att[2] = {}, st = -1;
  C_mecrt_makatt(o, num, text, static_cast<int32_t>(std::strlen(text)), 1, att, &st);
  EXPECT_EQ(st, 0);
  return att[1];
}

std::vector<int32_t> Model::header_words() const {
  return std::vector<int32_t>(MD4H.area, MD4H.area + MODEL.w[4]);
}
std::vector<int32_t> Model::data_words() const {
  return std::vector<int32_t>(MD4D.area, MD4D.area + MODEL.w[5]);
}

}  // namespace fakes

using fakes::g_answers;

extern "C" {

int32_t C_mgqry_getwdth(const int32_t*, int32_t* kind, int32_t* third, double* width) {
  *kind = g_answers.width_kind;
  *third = g_answers.width_third;
  *width = g_answers.width;
  return g_answers.width_ok ? 0 : 1;
}
int32_t C_styl2_getstyl(const int32_t*, int32_t* style, double* scale) {
  *style = g_answers.style;
  *scale = g_answers.scale;
  return g_answers.style_ok ? 0 : 1;
}
int32_t C_parts_adsublen(const int32_t*, int32_t, int32_t code, int32_t* length) {
  // The default length of -1 means no record: the caller gets 1 and its length stays unwritten.
  if (code != 5101 || g_answers.sub5101_len < 0) return 1;
  *length = g_answers.sub5101_len;
  return 0;
}
int32_t C_parts_gethdinf(const int32_t*, int32_t* buffer) {
  // Two words are written per pair, so a value of 3 fills 900000 to 900005. A negative value
  // writes nothing and is returned as it stands, which lets a test play a failing query.
  for (int32_t k = 0; k < 2 * g_answers.hdinf_value; ++k) buffer[k] = 900000 + k;
  return g_answers.hdinf_value;
}
int32_t C_parts_gtimppa(void) { return g_answers.importing ? 1 : 0; }
int32_t C_fkflcm_gtcmpmod(void) { return g_answers.composite ? 1 : 0; }
int32_t C_arf_getpatno(const int32_t*) { return g_answers.pattern; }
void C_arf_chkpat2(int32_t, int32_t* def, int32_t* status) {
  def[0] = MD.current;
  // A definition of 0 also turns the status to 1.
  def[1] = g_answers.pattern_def;
  *status = g_answers.pattern_def != 0 ? 0 : 1;
}

}  // extern "C"
