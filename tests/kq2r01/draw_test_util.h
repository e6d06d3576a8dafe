// Helpers of the drawing tests: sinks that record spans or paint a plain picture, and a
// judge that a figure painted into a tiled picture equals the same figure painted into
// a larger plain canvas and cut to the picture (so nothing leaks past an edge and
// nothing inside depends on what lies outside).
#ifndef TESTS_KQ2R01_DRAW_TEST_UTIL_H
#define TESTS_KQ2R01_DRAW_TEST_UTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/picture/tpicture.h"
#include "support/plain_picture.h"

namespace drawtest {

struct Span {
  int64_t row, first, last;
  bool operator==(const Span& o) const { return row == o.row && first == o.first && last == o.last; }
};
inline std::ostream& operator<<(std::ostream& os, const Span& s) {
  return os << "{" << s.row << ": " << s.first << ".." << s.last << "}";
}

// Records every span, in order.
class RecordingSink final : public kq2r01::SpanSink {
 public:
  bool Span(int64_t row, int64_t first, int64_t last) override {
    if (first <= last) spans.push_back({row, first, last});
    return true;
  }
  std::vector<drawtest::Span> spans;
};

// The set of pixels (x, y) a figure covers, as a map from row to columns.
using PixelSet = std::map<int64_t, std::vector<bool>>;

// Paints spans into a plain canvas whose pixel (0, 0) stands for (ox, oy).
class PlainSink final : public kq2r01::SpanSink {
 public:
  PlainSink(PlainPicture& canvas, int ox, int oy, bool black) : c_(canvas), ox_(ox), oy_(oy), black_(black) {}
  bool Span(int64_t row, int64_t first, int64_t last) override {
    const int64_t y = row - oy_;
    if (first > last || y < 0 || y >= c_.rows()) return true;
    const int64_t a = std::max<int64_t>(first - ox_, 0), b = std::min<int64_t>(last - ox_, c_.columns() - 1);
    if (a <= b) c_.span(static_cast<int>(y), static_cast<int>(a), static_cast<int>(b), black_);
    return true;
  }

 private:
  PlainPicture& c_;
  int ox_, oy_;
  bool black_;
};

inline long BlackCount(TPicture* p) { return PlainPicture::fromTPicture(p).blackCount(); }

// Paints with paint (into the tiled picture) and with trace (into a plain canvas of the
// picture grown by margin on every side), then checks that the picture equals the
// canvas cut to it and that no padding pixel of an edge tile turned black.
inline void ExpectClippedLikeCanvas(TPicture* p, const std::function<int(TPicture*)>& paint,
                                    const std::function<void(kq2r01::SpanSink&)>& trace, int margin,
                                    const std::string& what) {
  PlainPicture before = PlainPicture::fromTPicture(p);
  PlainPicture canvas(int(p->rows) + 2 * margin, int(p->columns) + 2 * margin);
  for (int y = 0; y < int(p->rows); ++y)
    for (int x = 0; x < int(p->columns); ++x) canvas.set(x + margin, y + margin, before.get(x, y));
  ASSERT_NE(paint(p), 0) << what;
  PlainSink sink(canvas, -margin, -margin, true);
  trace(sink);
  PlainPicture want(int(p->rows), int(p->columns));
  for (int y = 0; y < int(p->rows); ++y)
    for (int x = 0; x < int(p->columns); ++x) want.set(x, y, canvas.get(x + margin, y + margin));
  const PlainPicture got = PlainPicture::fromTPicture(p);
  EXPECT_EQ(got.firstDifference(want), "") << what;
  EXPECT_EQ(PlainPicture::blackPadding(p), 0) << what;
}

}  // namespace drawtest

#endif
