/*
 * iapprox.h - the exact moment accumulator and the integer least-squares line and
 * circle fits of vector and arc picking.
 *
 * One accumulator (sums) and one order flag (_sflag) exist for the whole library: a
 * picking calls _iapprox_init with the flag its fit needs, feeds every pixel to
 * _iapprox_sums and asks _iapprox_line or _iapprox_circle, which leave their answers in
 * the result records VRQaline and acircle and the sums unchanged. The flag chooses what
 * is gathered: negative (bit 7 set, 255 as a byte) the sums up to second order, which a
 * line needs; 0 adds the third-order sums of the circle; 1 .. 127 adds the fourth-order
 * sums of the circle's error measure. A fit made without the sums its flag left out reads
 * whatever those sums last held.
 *
 * Every sum is one unsigned __int128, exact for any number of pixels the library can
 * hold (70000 pixels at 32767 sum x^4 to about 2^76). A coordinate enters as its 16-bit
 * pattern read unsigned, as pixel positions 0 .. 32767 always are. The fits form the
 * centred moments (n.Sxx - Sx.Sx and the like) exactly in 128-bit integers and only then
 * go to double, so the result does not depend on the order of the pixels and does not
 * lose the spread of a short stroke far from the origin.
 *
 * Single-threaded: one collection must end before the next begins.
 */
#ifndef KQ2R01_RECOG_IAPPROX_H
#define KQ2R01_RECOG_IAPPROX_H

#include <cstdint>

typedef unsigned __int128 IapproxSum;

struct IapproxSums {
  uint32_t n;
  IapproxSum x, y;                 // first order
  IapproxSum xx, yy, xy;           // second order
  IapproxSum xxx, yyy, xxy, xyy;   // third order, _sflag 0 .. 127
  IapproxSum xxxx, yyyy, xxyy;     // fourth order, _sflag 1 .. 127
};

// A point of the line (the rounded mean) and its unit direction scaled by 32767; all
// zero when no line was found.
struct VRQalineRecord {
  int16_t x, y, dx, dy;
};

// The centre and radius; all zero when no circle was found.
struct AcircleRecord {
  int32_t x, y;
  int16_t r;
};

extern "C" {
extern IapproxSums sums;
extern int8_t _sflag;
extern VRQalineRecord VRQaline;
extern AcircleRecord acircle;

void _iapprox_init(int8_t flag);
void _iapprox_sums(int16_t x, int16_t y);
// Fits; with want_error non-zero they return the error measure (rounded RMS distance
// for the line, rounded fourth root of the variance of squared radii for the circle).
int16_t _iapprox_line(int8_t want_error);
int16_t _iapprox_circle(int8_t want_error);
}

namespace kq2r01::recog {
// The fits before rounding into the result records: the mean point and the unit
// direction of the line; the centre and radius of the circle. false when no line or
// circle is found (the records are then all zero).
struct IapproxLine {
  double x, y, ux, uy;
};
struct IapproxCircle {
  double cx, cy, r;
};
bool IapproxFitLine(IapproxLine* line);
bool IapproxFitCircle(IapproxCircle* circle);

// Test hook: zeroes the sums, the flag and both result records.
void IapproxResetState();
}  // namespace kq2r01::recog

#endif
