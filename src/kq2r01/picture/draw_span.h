/*
 * draw_span.h - the span interface between the figure tracers and the picture.
 *
 * Every figure is turned into horizontal spans (row, first column, last column, both
 * inclusive) by a tracer that knows nothing of tiles; a sink receives them. The picture
 * sink clips each span to the picture and paints it with WriteSliceTPicture; tests use a
 * recording sink to see the spans themselves. A sink returns false to stop the tracer
 * (a tile could not be allocated), and the tracer then returns false too.
 */
#ifndef KQ2R01_PICTURE_DRAW_SPAN_H
#define KQ2R01_PICTURE_DRAW_SPAN_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

namespace kq2r01 {

class SpanSink {
 public:
  // An empty span (first > last) paints nothing.
  virtual bool Span(int64_t row, int64_t first, int64_t last) = 0;
  // The rows worth tracing (inclusive); tracers may skip rows outside them.
  virtual int64_t FirstRow() const { return INT64_MIN / 4; }
  virtual int64_t LastRow() const { return INT64_MAX / 4; }

 protected:
  ~SpanSink() = default;
};

// Paints spans into a picture in one colour, each clipped to the picture.
class PictureSpanSink final : public SpanSink {
 public:
  PictureSpanSink(TPicture* picture, int colour) : picture_(picture), colour_(colour != 0 ? 1 : 0) {}
  bool Span(int64_t row, int64_t first, int64_t last) override;
  int64_t FirstRow() const override { return 0; }
  int64_t LastRow() const override { return static_cast<int64_t>(picture_->rows) - 1; }

 private:
  TPicture* picture_;
  int colour_;
};

// Refuses painting while the picture records undo: logs raster error 3 under name.
bool RefuseWhileRecording(TPicture* picture, const char* name);
// Adds 1 to the pack counter of the colour painted.
void CountPaint(TPicture* picture, int colour);

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Tracers. Each returns false when the sink stopped it.
bool TraceThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, SpanSink& sink);
bool TraceFilledCircle(int64_t cx, int64_t cy, int radius, SpanSink& sink);
bool TraceThinCircle(int64_t cx, int64_t cy, int radius, SpanSink& sink);
bool TraceFatLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, SpanSink& sink);

}  // namespace kq2r01

#endif
