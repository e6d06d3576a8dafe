/*
 * select_line.h - selecting a drawn straight line near an indicated one: the band of the
 * source around the indication is cut (half-width 30), sliced into a slice picture
 * (transposed first when the indication is closer to horizontal), vector picking
 * decides the line's runs, and those are painted into the work picture.
 *
 * The work picture must have the source's size and not record undo (the band's fill is
 * refused then, error 3). On success it holds exactly the line's pixels; on failure it
 * is white. Only the band's box of it is read, and it is never transposed: a band closer
 * to horizontal is transposed as slices. The source is never written. The band's last
 * row (its last column when transposed) is not sliced, so figure pixels on it never
 * reach the work picture.
 *
 * Found ends come back in picture coordinates, ordered by band row: top end first (left
 * end first for a band that was transposed).
 */
#ifndef KQ2R01_RECOG_SELECT_LINE_H
#define KQ2R01_RECOG_SELECT_LINE_H

#include <cstdint>

struct TPicture;

extern "C" {
int SelectLineTPicture(TPicture* source, TPicture* work, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2, int16_t end_mode, int16_t close, int16_t unused,
                       int16_t* ox1, int16_t* oy1, int16_t* ox2, int16_t* oy2, int16_t* width);
}

#endif
