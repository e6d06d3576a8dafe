/*
 * undo.cpp - the undo step of one picture.
 *
 *   tpRecordSlot                                     the recording protocol
 *   UndoProtectTPicture, UndoDisableTPicture,
 *   UndoEnableTPicture                               list and recording state
 *   UndoAbandonTPicture, UndoResetTPicture           dropping and committing a step
 *   UndoToggleTPicture                               one-step undo and redo
 *   UndoInquireTPicture                              the step as a difference picture
 *   UndoInquireSharedTPicture, UndoInquireReleaseTPicture
 *                                                    the same, borrowing whole tiles
 *
 * A picture's undo list has one entry per slot, so a step can save every slot once.
 * Recording: before an operation first changes a slot in a step, the slot's address
 * and value go into the list (the entry then owns the old tile) and the slot receives
 * its new value with the undo mark; a marked slot is changed directly. Committing frees
 * the saved tiles and clears the marks; toggling exchanges saved and current values, so
 * two toggles restore the state. The process-wide links are in undo_link.cpp.
 */
#include "src/kq2r01/picture/undo.h"

#include <cstdlib>

#include "src/kq2r01/picture/tile_ops.h"

bool tpRecordSlot(TPicture* picture, TPictureSlot* slot) {
  tpPictureChanged(picture);
  if (picture->undocount < 0 || static_cast<uint32_t>(picture->undocount) >= picture->tilecount)
    return false;
  picture->undolist[picture->undocount++] = {slot, slotValue(*slot)};
  return true;
}

namespace {

// The slot of work at the place of the entry's slot; null outside work's grid or for
// an entry without a slot.
TPictureSlot* workSlot(TPicture* picture, TPicture* work, const TPictureUndoEntry& e) {
  if (!e.slot) return nullptr;
  const size_t index = static_cast<size_t>(e.slot - tpSlots(picture));
  const uint32_t tr = static_cast<uint32_t>(index / picture->tilecols);
  const uint32_t tc = static_cast<uint32_t>(index % picture->tilecols);
  if (tr >= work->tilerows || tc >= work->tilecols) return nullptr;
  return tpSlot(work, tr, tc);
}

// UndoInquireTPicture; with share, a difference that is a whole tile of the picture
// (the other side white) is that tile itself, borrowed.
int inquire(TPicture* picture, TPicture* work, bool share) {
  tpPictureChanged(work);
  if (!picture->undolist) return 1;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    const TPictureUndoEntry& e = picture->undolist[i];
    TPictureSlot* w = workSlot(picture, work, e);
    if (!w) continue;
    const TPictureSlot s = slotValue(*e.slot);
    const TPictureSlot o = e.value;
    if (slotIsUniform(s) && s == o) continue;
    TPictureSlot result;
    if (slotIsUniform(s) && slotIsUniform(o)) {
      result = kTPictureBlackSlot;  // white and black: every pixel changed
    } else {
      const TPictureSlot from = slotIsTile(s) ? s : o;
      const TPictureSlot other = slotIsTile(s) ? o : s;
      if (share && slotIsWhite(other)) {
        result = tileSlot(slotTile(from));
      } else {
        uint32_t* t = CopyTile(slotTile(from));
        if (!t) return 0;
        if (slotIsTile(other))
          TileXorTile(t, slotTile(other));
        else if (slotIsBlack(other))
          NotTile(t);
        result = tileSlot(t);
      }
    }
    tpSlotFreeTile(*w);
    *w = result;
  }
  return 1;
}

}  // namespace

extern "C" {

/* UndoProtectTPicture: gives the picture an empty undo list with recording on. A
 * picture that has a list keeps it and its recording state. 1, or 0 when memory runs
 * out (nothing logged). */
int UndoProtectTPicture(TPicture* picture) {
  if (picture->undolist) return 1;
  TPictureUndoEntry* list = static_cast<TPictureUndoEntry*>(
      std::calloc(picture->tilecount ? picture->tilecount : 1, sizeof(TPictureUndoEntry)));
  if (!list) return 0;
  picture->undolist = list;
  picture->undocount = 0;
  picture->undoon = 1;
  return 1;
}

/* UndoDisableTPicture: commits the step and switches recording off; 0 without a list. */
int UndoDisableTPicture(TPicture* picture) {
  if (!picture->undolist) return 0;
  UndoResetTPicture(picture);
  picture->undoon = 0;
  return 1;
}

/* UndoEnableTPicture: switches recording on; 0 without a list. */
int UndoEnableTPicture(TPicture* picture) {
  if (!picture->undolist) return 0;
  picture->undoon = 1;
  return 1;
}

/* UndoAbandonTPicture: commits the step, frees the list, recording off. */
TPicture* UndoAbandonTPicture(TPicture* picture) {
  if (!picture->undolist) return picture;
  UndoResetTPicture(picture);
  std::free(picture->undolist);
  picture->undolist = nullptr;
  picture->undocount = 0;
  picture->undoon = 0;
  return picture;
}

/* UndoResetTPicture: commits the step: saved tiles are freed, marks cleared, count 0;
 * the recording state is unchanged. */
TPicture* UndoResetTPicture(TPicture* picture) {
  if (!picture->undolist) return picture;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    TPictureUndoEntry& e = picture->undolist[i];
    if (!e.slot) continue;
    tpSlotFreeTile(e.value);
    *e.slot = slotValue(*e.slot);
    e = {nullptr, 0};
  }
  picture->undocount = 0;
  return picture;
}

/* UndoToggleTPicture: every entry takes its slot's value (mark cleared) and the slot
 * takes the entry's value with the mark, so a second call restores the first state. */
void UndoToggleTPicture(TPicture* picture) {
  tpPictureChanged(picture);
  if (!picture->undolist) return;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    TPictureUndoEntry& e = picture->undolist[i];
    if (!e.slot) continue;
    const TPictureSlot now = slotValue(*e.slot);
    *e.slot = e.value | kTPictureUndoMark;
    e.value = now;
  }
}

/* UndoInquireTPicture: writes into work (same tile grid) the pixels the current step
 * changed: black exactly where saved and current contents differ. A slot of work that
 * receives a result has its old tile freed first. 1, or 0 when a tile copy fails
 * (error 1 logged by CopyTile). */
int UndoInquireTPicture(TPicture* picture, TPicture* work) { return inquire(picture, work, false); }

/* UndoInquireSharedTPicture: the same, but where the difference is a whole tile of the
 * picture (saved or current, the other side white), work's slot takes that tile itself:
 * work only borrows it, for reading, until UndoInquireReleaseTPicture. On failure (0)
 * the borrowed tiles are already given back. */
int UndoInquireSharedTPicture(TPicture* picture, TPicture* work) {
  if (inquire(picture, work, true)) return 1;
  UndoInquireReleaseTPicture(picture, work);
  return 0;
}

/* UndoInquireReleaseTPicture: every slot of work that holds a tile of the picture's
 * step (saved or current) becomes white, the tile left to the picture. */
void UndoInquireReleaseTPicture(TPicture* picture, TPicture* work) {
  tpPictureChanged(work);
  if (!picture->undolist) return;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    const TPictureUndoEntry& e = picture->undolist[i];
    TPictureSlot* w = workSlot(picture, work, e);
    if (!w || !slotIsTile(*w)) continue;
    const TPictureSlot s = slotValue(*e.slot);
    if ((slotIsTile(s) && slotTile(s) == slotTile(*w)) || (slotIsTile(e.value) && slotTile(e.value) == slotTile(*w)))
      *w = kTPictureWhiteSlot;
  }
}

}  // extern "C"
