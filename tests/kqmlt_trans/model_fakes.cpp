// The small current model and the query answers of the record tests (model_fakes.h).
#include "tests/kqmlt_trans/model_fakes.h"

#include <cstring>

#include "src/kqmlt/trans/outside.h"

namespace fakes {
namespace {
Model* g_current = nullptr;
Answers g_answers;

int32_t gt_of(int32_t p) { return static_cast<int16_t>(static_cast<uint32_t>(kq_md4h(p)) >> 16); }
int32_t sgt_of(int32_t p) { return (static_cast<uint32_t>(kq_md4h(p)) >> 8) & 0xFF; }
bool live(const int32_t* e) {
  return g_current != nullptr && e != nullptr && e[0] == g_current->number && e[1] >= 1 &&
         (e[1] - 1) % 12 == 0 && e[1] + 11 <= static_cast<int32_t>(g_current->header.size());
}
}  // namespace

Answers& answers() { return g_answers; }

int32_t Model::add(int32_t gt, int32_t sgt, int32_t lw, const std::vector<int32_t>& words) {
  int32_t p = static_cast<int32_t>(header.size()) + 1;
  int32_t d = static_cast<int32_t>(data.size()) + 1;
  int32_t h[12] = {};
  h[0] = static_cast<int32_t>((static_cast<uint32_t>(gt) << 16) | ((sgt & 0xFF) << 8) | (lw & 0xFF));
  h[1] = 0x01020000;
  h[2] = static_cast<int32_t>((7u << 16) | 3u);
  h[3] = 0x5A5A5A5A;  // the work word: never copied into the record
  h[4] = 1;
  h[5] = 66;
  h[6] = 77;
  h[7] = d;
  for (int k = 8; k < 12; ++k) h[k] = 1000 + k;
  header.insert(header.end(), h, h + 12);
  data.push_back(static_cast<int32_t>(words.size()) + 2);
  data.push_back(p);
  data.insert(data.end(), words.begin(), words.end());
  return p;
}

int32_t Model::add_record(const std::vector<int32_t>& words) {
  int32_t d = static_cast<int32_t>(data.size()) + 1;
  data.insert(data.end(), words.begin(), words.end());
  return d;
}

void Model::make_current() {
  g_current = this;
  MD4H.area = header.data();
  MD4D.area = data.data();
  MODEL.w[30] = static_cast<int32_t>(header.size());
  MODEL.w[31] = static_cast<int32_t>(data.size());
}

}  // namespace fakes

using fakes::g_answers;
using fakes::g_current;

extern "C" {

void C_mgqry_ptrchk(const int32_t* e, int32_t* status) { *status = fakes::live(e) ? 0 : 1; }
int32_t C_mgqry_getgt(const int32_t* e) { return fakes::live(e) ? fakes::gt_of(e[1]) : 0; }
int32_t C_mgqry_getsgt(const int32_t* e) { return fakes::live(e) ? fakes::sgt_of(e[1]) : 0; }
int32_t C_mgqry_getstptr(const int32_t* e) {
  if (!fakes::live(e)) return 0;
  auto it = g_current->set_ptr.find(e[1]);
  return it == g_current->set_ptr.end() ? 0 : it->second;
}
int32_t C_mgqry_getdtptr(const int32_t* e) { return fakes::live(e) ? kq_md4h(e[1] + 7) : 0; }
int32_t C_mgqry_getdleng(const int32_t* e) {
  return fakes::live(e) ? kq_md4d(kq_md4h(e[1] + 7)) - 2 : 0;
}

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
  if (code != 5101 || g_answers.sub5101_len < 0) return 1;
  *length = g_answers.sub5101_len;
  return 0;
}
int32_t C_parts_gethdinf(const int32_t*, int32_t* buffer) {
  for (int32_t k = 0; k < 2 * g_answers.hdinf_value; ++k) buffer[k] = 900000 + k;
  return g_answers.hdinf_value;
}
int32_t C_parts_gtimppa(void) { return g_answers.importing ? 1 : 0; }
int32_t C_fkflcm_gtcmpmod(void) { return g_answers.composite ? 1 : 0; }
int32_t C_arf_getpatno(const int32_t*) { return g_answers.pattern; }
void C_arf_chkpat2(int32_t, int32_t* def, int32_t* status) {
  def[0] = g_current != nullptr ? g_current->number : 0;
  def[1] = g_answers.pattern_def;
  *status = g_answers.pattern_def != 0 ? 0 : 1;
}

}  // extern "C"
