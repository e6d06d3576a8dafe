/*
 * select_arc.h - arc picking: from the slices of a ring-shaped band around an indicated
 * circle or arc, the runs of one drawn arc, its fitted centre and radius, its ends and
 * its stroke width; and circle and arc selection on pictures.
 *
 * The circle is handled as four parts: left and right over the band picture P (rows),
 * top and bottom over its transposition Pm (rows of Pm are columns of the band). Each
 * part has a candidate picture (L1, R1, T1, B1) and a line picture (L2, R2, T2, B2); an
 * absent part (null) is skipped by every step. Steps on the top and bottom parts run in
 * the transposed frame: acircle's centre is exchanged before them and back after them.
 * An arc runs from S to E as the cut polygons have it (on the screen from S at the top
 * down the left side); a full circle is an arc whose start and end are the same point.
 *
 * Ranges are inclusive pairs of rows (lo, hi); an empty range has lo 32767, hi 0.
 *
 * Decisions:
 *   - The crossing lists report their memory failure through an out-flag, as for lines,
 *     so a part without crossings never fails on a stale RasterErrorStatus.
 *   - A second fit that finds no circle (radius 0) ends the picking with 0, as the
 *     first does.
 *   - When every trial fails, or in end mode 2, an end is left as the caller set it.
 */
#ifndef KQ2R01_RECOG_SELECT_ARC_H
#define KQ2R01_RECOG_SELECT_ARC_H

#include <cstdint>

#include "src/kq2r01/recog/ppicture.h"

struct TPicture;

struct PickRange {
  int16_t lo, hi;
};

extern "C" {
int good_arc_slice(int16_t start, int16_t row, int16_t length);
void arc_picture_limits(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy,
                        PickRange* left_a, PickRange* left_b, PickRange* right_a,
                        PickRange* right_b, int16_t r);
int arc_intersect_picture(PPicture* band, PPicture* left, PPicture* right, int16_t cx, int16_t cy,
                          int16_t r0, const PickRange* left_a, const PickRange* left_b,
                          const PickRange* right_a, const PickRange* right_b, int32_t* hist);
void remove_arc_end_segment(PPicture* line, int16_t from, int16_t to, int16_t limit);
int find_first_slice_in_column(PPicture* picture, int16_t from, int16_t to, int16_t* row);
// parts: L2, R2, T2, B2; ranges: left, right, top, bottom.
void position_arc_end_points(int16_t sx, int16_t sy, int16_t ex, int16_t ey, PPicture* l2,
                             PPicture* r2, PPicture* t2, PPicture* b2, const PickRange* ranges,
                             int16_t* osx, int16_t* osy, int16_t* oex, int16_t* oey);
int PickArc(PPicture* p, PPicture* pm, PPicture* l1, PPicture* r1, PPicture* t1, PPicture* b1,
            PPicture* l2, PPicture* r2, PPicture* t2, PPicture* b2, int16_t sx, int16_t sy,
            int16_t ex, int16_t ey, int16_t cx, int16_t cy, int16_t w, int16_t k,
            int16_t end_mode, int16_t close, int16_t* osx, int16_t* osy, int16_t* oex,
            int16_t* oey, int32_t* ocx, int32_t* ocy, int16_t* oradius, int16_t* owidth);

int SelectCircleTPicture(TPicture* source, TPicture* work, int16_t cx, int16_t cy, int16_t r,
                         int16_t close, int16_t unused, int16_t* ocx, int16_t* ocy,
                         int16_t* oradius, int16_t* owidth);
int SelectArcTPicture(TPicture* source, TPicture* work, int16_t sx, int16_t sy, int16_t mx,
                      int16_t my, int16_t ex, int16_t ey, int16_t end_mode, int16_t close,
                      int16_t unused, int16_t* osx, int16_t* osy, int16_t* omx, int16_t* omy,
                      int16_t* oex, int16_t* oey, int16_t* owidth);
}

// Largest radius circle selection takes: its slice pictures are squares of side
// 2r + 61, which must fit 16 bits.
constexpr int16_t kSelectCircleMaxRadius = 16353;

#endif
