/*
 * select_vector.h - vector picking: from the slices of a band around an indicated line
 * (oriented so that the line is closer to vertical), the runs of the one straight drawn
 * line, its fitted direction, its ends and its stroke width; with the merges, the
 * refinement, the growth, bend and crossing steps it shares with arc picking.
 *
 * Pictures: band P (input, left empty after success), candidates Q (empty after
 * success), line R (the result). The pick state of pick_state.h is rewritten by every
 * picking.
 *
 * Decisions:
 *   - The crossing list reports its own memory failure through an out-flag, so a pick
 *     never decides from the sticky RasterErrorStatus whether it failed; the failure is
 *     still logged (error 1 under "locate_intersects").
 *   - Bend trimming reads "the line's slices of rows t - 1 and t do not overlap even
 *     with 2 columns of slack" as last(t - 1) < first(t) - 2 or last(t) + 2 <
 *     first(t - 1).
 *   - The growth step continues its walk of the rows two rows below the first row not
 *     taken (one row skipped), as the steps were tuned with.
 *   - End mode 2 may leave an end row of 32767 (no candidate found for it): the pick
 *     then answers 0 ("end not found") instead of reporting a made-up end.
 *   - process_intersects also takes the band P, whose runs beside the line it reads.
 *   - Crossing records keep copies of the band runs they were found with, not pointers
 *     into slice chains that the later steps rewrite.
 */
#ifndef KQ2R01_RECOG_SELECT_VECTOR_H
#define KQ2R01_RECOG_SELECT_VECTOR_H

#include <cstdint>

#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/select_slices.h"

struct PickIntersect {
  PickIntersect* next;
  int16_t start_row;   // 32767 while unknown
  int16_t end_row;     // -32767 while unknown
  int16_t has_start_candidate, has_end_candidate;
  int16_t has_band_before, has_band_after;
  int16_t band_before_first, band_before_last;  // band run above the crossing
  int16_t band_after_first, band_after_last;    // band run below it
};

constexpr int16_t kPickUnknownStart = 32767;
constexpr int16_t kPickUnknownEnd = -32767;

extern "C" {
int PickVector(PPicture* p, PPicture* q, PPicture* r, int16_t x1, int16_t y1, int16_t x2,
               int16_t y2, int16_t w, int16_t k, int16_t end_mode, int16_t close,
               int16_t* ox1, int16_t* oy1, int16_t* ox2, int16_t* oy2, int16_t* width);
int slice_context_merge(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t limit,
                        PickSliceTest test, int32_t* hist);
int refine_line_slices(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
                       int16_t limit, PickSliceTest test);
int overlap_accounted_for(PPicture* p, PPicture* q, PPicture* r, const PSlice* slice,
                          int16_t row);
int column_context_merge(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
                         int16_t m, int16_t limit);
int relimit_and_remove_end_segments(PPicture* q, PPicture* r, int16_t first, int16_t last,
                                    int16_t* first_end, int16_t* last_end, int16_t m);
int position_relimit_end_points(PPicture* q, int16_t first, int16_t last, int16_t* first_end,
                                int16_t* last_end);
int grow_intersects(PPicture* q, PPicture* r, int16_t first, int16_t last, int16_t m);
int trim_bends(PPicture* p, PPicture* q, PPicture* r, int16_t first, int16_t last,
               PickPosition f, int16_t limit);
int trim_vector_bends(PPicture* r, int16_t first, int16_t last, PickPosition f,
                      int trim_start, int trim_end);
// The crossing list, or null; *failed set to 1 when a record could not be allocated.
PickIntersect* locate_intersects(PPicture* p, PPicture* q, PPicture* r, int16_t first,
                                 int16_t last, int32_t* failed);
int reinstate_shared_segments(PPicture* q, PPicture* r, PickIntersect* list);
void locate_int_start_and_end(PPicture* q, int16_t first, int16_t last, PickIntersect* list);
int process_intersects(PPicture* p, PPicture* q, PPicture* r, int16_t limit, PickPosition f,
                       PickIntersect* list);
void free_intersects(PickIntersect* list);
}

#endif
