/*
 * boundary_records.cpp - the boundary store of the area library: one segment per
 * boundary element appended to the data of a contour element, in the layout the
 * contour rebuild of the tracing library reads (platform/util/CURVES.md, "Boundary
 * records").
 *
 * Segment (words): 0 the sub type (low 16 bits) and the element type (high 16 bits),
 * then by type: a line or arc its five doubles and the value; a curve (not an offset
 * curve) L = its data length - 1, its data without the last two words and the value; an
 * offset curve L = 20 n + 15, its distance, the value and its base's first 20 n + 12
 * words with the offset's own range over the first four doubles; a multi-line its data
 * (point count and points) and the value. For i = 0 one word is left before the segment
 * for the contour entry's first word.
 */
#include <cstring>
#include <vector>

#include "kq/kqarf.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

namespace {

std::vector<int32_t> data_words(const int32_t* e) {
  const int32_t m = C_mgqry_getdleng(e);
  std::vector<int32_t> d(static_cast<size_t>(m > 0 ? m : 0));
  if (m > 0 && C_mgqry_retrve_l(e, m, 0, d.data()) != 0) d.clear();
  return d;
}

// The segment of a boundary element; empty for an element it cannot hold.
std::vector<int32_t> segment_of(const int32_t* element, int32_t value) {
  int32_t st = 1;
  C_mgqry_ptrchk(element, &st);
  if (st != 0) return {};
  const int32_t gt = C_mgqry_getgt(element), sub = C_mgqry_getsgt(element);
  const std::vector<int32_t> d = data_words(element);
  const auto m = static_cast<int32_t>(d.size());
  std::vector<int32_t> s{static_cast<int32_t>((static_cast<uint32_t>(gt) << 16) | static_cast<uint32_t>(sub & 0xFFFF))};
  if ((gt == 2 || gt == 3) && m >= 10) {
    s.insert(s.end(), d.begin(), d.begin() + 10);
  } else if (gt == 15 && sub != 2 && m >= 3) {
    s.push_back(m - 1);
    s.insert(s.end(), d.begin(), d.end() - 2);
  } else if (gt == 15 && sub == 2 && m >= 11) {
    const int32_t b[2] = {element[0], d[10]};
    st = 1;
    if (b[1] != 0) C_mgqry_ptrchk(b, &st);
    if (st != 0 || C_mgqry_getgt(b) != 15) return {};
    std::vector<int32_t> base = data_words(b);
    const auto n = (static_cast<int32_t>(base.size()) - 16) / 20;
    if (n < 1 || static_cast<int32_t>(base.size()) != 20 * n + 16) return {};
    std::memcpy(base.data(), d.data(), 8 * sizeof(int32_t));  // the offset's own range
    s.push_back(20 * n + 15);
    s.insert(s.end(), {d[8], d[9], value});
    s.insert(s.end(), base.begin(), base.begin() + 20 * n + 12);
  } else if (gt == 21 && m >= 2) {
    s.insert(s.end(), d.begin(), d.end());
  } else {
    return {};
  }
  if (!(gt == 15 && sub == 2)) s.push_back(value);
  return s;
}

}  // namespace

KQ_EXPORT int32_t kq_arf_segment(const int32_t* element, int32_t value, int32_t* out, int32_t room) {
  if (element == nullptr) return 0;
  const std::vector<int32_t> s = segment_of(element, value);
  if (out != nullptr && static_cast<int32_t>(s.size()) <= room) std::memcpy(out, s.data(), s.size() * sizeof(int32_t));
  return static_cast<int32_t>(s.size());
}

KQ_EXPORT int32_t C_arf_bndsto(const int32_t* contour, int32_t* offset, const int32_t* boundary, int32_t i,
                               int32_t value, const int32_t* /*part_element*/) {
  if (contour == nullptr || offset == nullptr || boundary == nullptr) return 1;
  int32_t st = 1;
  C_mgqry_ptrchk(contour, &st);
  if (st != 0) return 1;
  C_mgqry_ptrchk(boundary, &st);
  if (st != 0 || boundary[0] != contour[0]) return 1;
  const int32_t have = C_mgqry_getdleng(contour);
  int32_t at = *offset + (i == 0 ? 1 : 0);
  if (*offset < 0 || at > have + 1) return 1;
  const std::vector<int32_t> segment = segment_of(boundary, value);
  const auto words = static_cast<int32_t>(segment.size());
  if (words == 0) return 1;
  if (kq_inject_hit("C_arf_bndsto")) return 100;
  // The words needed past the present end (the entry word included when it is new).
  const int32_t need = at + words - have;
  if (need > 0) {
    int32_t result = 0;
    if (C_mgcrt_expdata(2, contour, need, have, &result) != 0 || result != 0) return 100;
  }
  if (C_mgrpl_replce_l(contour, words, at, segment.data()) != 0) return 100;
  *offset = at + words;
  return 0;
}
