// Rows of the result window: each row is a label text of block 12 and a value, either a
// plain text of the block (a heading, label " ") or a format text filled with typed
// values; formatted values lose their leading blanks.
#include <cstring>

#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

// With inserts, text n is a format to fill; with nullptr it is taken as it stands. The list holds
// a type word before each value (2 an integer, 3 a double over two words) and ends with 0. Block
// 12 must be open, so call this only while a Rows exists.
std::string text_of(int32_t n, const int32_t* inserts) {
  char buf[513] = {};
  if (inserts != nullptr) DLM_text_gettextx(n, 512, buf, inserts, 0);
  else DLM_text_gettext(n, 512, buf);
  return buf;
}

}  // namespace

Rows::Rows() { DLM_text_setblock(12); }
Rows::~Rows() { DLM_text_endblock(12); }

// Counts up before use, so the first row is 1 and rows appear in the order of the calls.
void Rows::add(const char* label, const char* value, int32_t strip) {
  C_fkan1_elmpop_item(++row_, label, value, strip);
}

void Rows::heading(int32_t text) { add(" ", text_of(text, nullptr).c_str(), 0); }

void Rows::number(int32_t label, int32_t format, double value) {
  int32_t ins[4] = {3, 0, 0, 0};
  // Copied bytewise, as the double starts at the second 32-bit word, where it may not be aligned.
  std::memcpy(ins + 1, &value, sizeof value);
  add(text_of(label, nullptr).c_str(), text_of(format, ins).c_str(), 1);
}

void Rows::numbered(int32_t label, int32_t k, int32_t format, double value) {
  int32_t ins[4] = {3, 0, 0, 0};
  std::memcpy(ins + 1, &value, sizeof value);
  add((text_of(label, nullptr) + std::to_string(k)).c_str(), text_of(format, ins).c_str(), 1);
}

void Rows::dms(int32_t label, const int32_t* parts) {
  const int32_t ins[7] = {2, parts[0], 2, parts[1], 2, parts[2], 0};
  add(text_of(label, nullptr).c_str(), text_of(83, ins).c_str(), 1);
}

void Rows::integer(int32_t label, int32_t format, int32_t value) {
  const int32_t ins[3] = {2, value, 0};
  add(text_of(label, nullptr).c_str(), text_of(format, ins).c_str(), 1);
}

void Rows::whole(int32_t label, int32_t text) {
  add(text_of(label, nullptr).c_str(), text_of(text, nullptr).c_str(), 1);
}

// Goes through plain, which passes strip 0, so the single space survives as the value.
void Rows::blank(int32_t label) { plain(label, " "); }
void Rows::plain(int32_t label, const char* value) { add(text_of(label, nullptr).c_str(), value, 0); }

void Rows::frame_point(const double* axis, const double* p) {
  double a[2] = {0, 0};
  C_geom_t2dpt(2, axis, p, a);
  number(5, 80, a[0]);
  number(9, 80, a[1]);
}

void Rows::space_point(const double* pax, const double* pvu, const double* p) {
  double b[3] = {0, 0, 0};
  C_geom_t2dpt(2, pax, p, b);
  // The point is first taken into the pax frame, then given depth 0 there, and only then carried
  // by pvu into three dimensions.
  b[2] = 0.0;
  C_geom_t3dpt(3, pvu, b, b);
  heading(14);
  number(5, 80, b[0]);
  number(9, 80, b[1]);
  number(13, 80, b[2]);
}

// Only the end points are converted to the axis frame; data5 stays as retrieved, so C_fkan1_ancrcl
// converts the centre itself. On false, the outputs are not to be used.
bool read_curve(const int32_t* e, const double* axis, double* p1, double* p2, double* data5) {
  double a = 0, b = 0;
  // Starts as a failure, so the end points count only once the query has set it to 0.
  int32_t status = 1;
  p1[0] = p1[1] = p2[0] = p2[1] = 0.0;
  C_mgqry_endpts(e, p1, p2, &a, &b, &status);
  if (status != 0 || C_mgqry_retrve(e, 5, 0, data5) != 0) return false;
  C_geom_t2dpt(2, axis, p1, p1);
  C_geom_t2dpt(2, axis, p2, p2);
  return true;
}
