/*
 * undo.h - undo of the tiled picture: per-picture undo steps and process-wide links.
 *
 * A picture may carry an undo list of one entry per slot. While recording is on, every
 * operation that changes a slot first appends the slot and its old value to the list
 * and marks the slot (bit 0), once per step (tpRecordSlot). The step can be toggled with
 * the saved state, inspected as a difference picture, committed or abandoned. Closed
 * steps of all pictures are chained into one process-wide list of undo links, kept in
 * memory while a budget lasts and in undo files beyond it. See undo.cpp, undo_link.cpp.
 */
#ifndef KQ2R01_PICTURE_UNDO_H
#define KQ2R01_PICTURE_UNDO_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

extern "C" {
int UndoProtectTPicture(TPicture* picture);
int UndoDisableTPicture(TPicture* picture);
int UndoEnableTPicture(TPicture* picture);
TPicture* UndoAbandonTPicture(TPicture* picture);
TPicture* UndoResetTPicture(TPicture* picture);
void UndoToggleTPicture(TPicture* picture);
int UndoInquireTPicture(TPicture* picture, TPicture* work);
// UndoInquireTPicture for a work picture that is only read (drawn) and then cleared: a
// difference that is a whole tile of the step (the other side white) is lent to work
// instead of copied. Until UndoInquireReleaseTPicture(picture, work) gives the lent tiles
// back (their slots of work white again), nothing may change work, free the picture's
// tiles or end its step (a toggle only exchanges them). 1, or 0 when a copy fails (the
// lent tiles then already given back).
int UndoInquireSharedTPicture(TPicture* picture, TPicture* work);
void UndoInquireReleaseTPicture(TPicture* picture, TPicture* work);

void UndoMemorySizeSet(double bytes);
void UndoTmpAreaPathSet(const char* path);
int UndoLinkIsExist(void);
int UndoLinkReset(void);
int UndoLinkUpdate(TPicture* picture);
int UndoLinkToggle(TPicture* picture);
}

// Records an unmarked slot in the current step: appends its slot and value to the list
// (the entry now owns the slot's tile). The caller then stores the new value with the
// mark set. Returns false when the list is full (the slot must then stay unchanged).
bool tpRecordSlot(TPicture* picture, TPictureSlot* slot);

// Discards the undo links that refer to the picture (their saved tiles are freed and
// their undo files deleted), so that no link outlives the picture it points into.
void tpUndoLinkForget(TPicture* picture);

#endif
