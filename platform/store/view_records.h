/*
 * view_records.h - the records a view keeps in its own data block (store_views.cpp,
 * view_names.cpp): its identifying name, its analysis axis, its projection axis and its
 * projection view. They live in the view's data after the words containers use (the
 * member chain 17-19, the transfer reader's container words up to 29), so every path
 * that carries a view's data (model saves, copies, filing) carries them with it.
 *
 * Data words of a view that has records:
 *   40       tag kRecordTag (a view without it has no records)
 *   41       bits of the records present (kHas...)
 *   42-43    the name, eight bytes, blank padded
 *   44-53    analysis axis: five doubles (origin x, origin y, cos, sin, scale)
 *   54-63    projection axis: five doubles, the same form
 *   64-87    projection view: twelve doubles (X, Y, Z unit vectors, origin)
 */
#ifndef KQ_PLATFORM_STORE_VIEW_RECORDS_H
#define KQ_PLATFORM_STORE_VIEW_RECORDS_H

#include <cstdint>

#include "platform/store/store_internal.h"

namespace kqs::views {

constexpr int32_t kRecordTag = 0x4B515652;
constexpr int32_t kTagWord = 40;
constexpr int32_t kBitsWord = 41;
constexpr int32_t kNameWord = 42;
constexpr int32_t kNameBytes = 8;
constexpr int32_t kAxisWord = 44;
constexpr int32_t kProjectionAxisWord = 54;
constexpr int32_t kProjectionViewWord = 64;
constexpr int32_t kRecordWordsEnd = 88;

constexpr int32_t kHasName = 1;
constexpr int32_t kHasAxis = 2;
constexpr int32_t kHasProjectionAxis = 4;
constexpr int32_t kHasProjectionView = 8;

// A live view (type 3005) at x.
inline bool is_view(const Ep& x) { return x && gt_of(x.model, x.pos) == kGtView; }

// The first data word of the view's records when the view has the record `bit`, else
// nullptr.
const int32_t* record(const Ep& view, int32_t bit);
// Room for the records in the view's block (the tag written, nothing present yet when
// it had none); the words of the records, or nullptr with *status kFull / kNoMemory.
int32_t* records_for_write(const Ep& view, int32_t* status);

// When the view has an analysis axis record, writes it to axis5 (the context axis a
// view made active brings); else leaves axis5 as it is.
void make_axis_current(const int32_t* view, double* axis5);

}  // namespace kqs::views

#endif
