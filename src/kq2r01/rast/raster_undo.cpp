/*
 * raster_undo.cpp - undo of the editing interface over the picture engine's undo steps
 * and undo links: closing, abandoning and resetting a step, the undo command in its
 * single-step and multi-step modes, the memory budget, and the argument-checked
 * wrappers of the engine's undo operations.
 */
#include <cstdio>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"

namespace {

int MultiStepUndo = 0;

bool noImage(const TPicture* p, const char* name) {
  if (p) return false;
  rastLogerr(kRasterErrNoImage, name);
  return true;
}

// The first step of every close: the step becomes a link (multi-step) or all links are
// discarded (single-step).
bool closeLinks(TPicture* image) {
  return MultiStepUndo ? UndoLinkUpdate(image) != 0 : UndoLinkReset() != 0;
}

}  // namespace

extern "C" {

int rastUndoProtectImage(TPicture* image) {
  return noImage(image, "rastUndoProtectImage") ? 0 : UndoProtectTPicture(image);
}
int rastUndoDisableImage(TPicture* image) {
  if (noImage(image, "rastUndoDisableImage")) return 0;
  UndoDisableTPicture(image);
  return 1;
}
int rastUndoEnableImage(TPicture* image) {
  if (noImage(image, "rastUndoEnableImage")) return 0;
  UndoEnableTPicture(image);
  return 1;
}
int rastUndoAbandonImage(TPicture* image) {
  if (noImage(image, "rastUndoAbandonImage")) return 0;
  UndoAbandonTPicture(image);
  return 1;
}
int rastUndoResetImage(TPicture* image) {
  if (noImage(image, "rastUndoResetImage")) return 0;
  UndoResetTPicture(image);
  return 1;
}
int rastUndoToggleImage(TPicture* image) {
  if (noImage(image, "rastUndoToggleImage")) return 0;
  UndoToggleTPicture(image);
  return 1;
}
int rastUndoInquireImage(TPicture* image, TPicture* work) {
  if (!image || !work) {
    rastLogerr(kRasterErrNoImage, "rastUndoInquireImage");
    return 0;
  }
  return UndoInquireTPicture(image, work);
}
int rastUndoInquireSharedImage(TPicture* image, TPicture* work) {
  if (!image || !work) {
    rastLogerr(kRasterErrNoImage, "rastUndoInquireImage");
    return 0;
  }
  return UndoInquireSharedTPicture(image, work);
}
void rastUndoInquireReleaseImage(TPicture* image, TPicture* work) {
  if (image && work) UndoInquireReleaseTPicture(image, work);
}

int RasterUndoDisableLink(TPicture* image) {
  if (noImage(image, "RasterUndoDisableLink")) return 0;
  if (!image->undolist || !closeLinks(image)) return 0;
  UndoDisableTPicture(image);
  return 1;
}

int RasterUndoAbandonLink(TPicture* image) {
  if (noImage(image, "RasterUndoAbandonLink")) return 0;
  if (!image->undolist || !closeLinks(image)) return 0;
  UndoAbandonTPicture(image);
  return 1;
}

int RasterUndoResetLink(TPicture* image) {
  if (noImage(image, "RasterUndoResetLink")) return 0;
  if (!image->undolist || !closeLinks(image)) return 0;
  UndoResetTPicture(image);
  return 1;
}

/* RasterUndoToggleLink: undoes (or redoes) the main image. Without links the recorded
 * tiles of the last step swap with their saved contents; with links every linked step
 * swaps back at once, and the buffers are remade for the main image. */
int RasterUndoToggleLink(void) {
  TPicture *image, *selection, *tmp1, *tmp2;
  if (RGetAllImage(&image, &selection, &tmp1, &tmp2) != kRasterOk) return 0;
  if (!UndoLinkIsExist()) {
    rastUndoToggleImage(image);
    return 1;
  }
  int ok = UndoLinkToggle(image);
  if (ok) {
    rastPackWhiteImage(image);
    rastPackBlackImage(image);
    ok = rastUndoProtectImage(image);
  }
  if (ok) {
    rastUndoDisableImage(image);
    ok = kq2r01::RasterRemakeBuffers(image, &selection, &tmp1, &tmp2);
  }
  RSetAllImage(image, selection, tmp1, tmp2);
  return ok;
}

int RasterUndo(void) {
  kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();
  TPicture *image, *selection, *tmp1, *tmp2;
  if (RGetAllImage(&image, &selection, &tmp1, &tmp2) != kRasterOk) {
    RSetAllImage(image, selection, tmp1, tmp2);
    return 0;
  }
  // With links the buffers are remade (new pictures, perhaps at old addresses): nothing
  // known is kept. Without, only the main image and the selection's step change.
  const bool remade = UndoLinkIsExist() != 0;
  RasterUndoToggleLink();
  RGetAllImage(&image, &selection, &tmp1, &tmp2);
  known.drop(image);
  if (selection) {
    if (const TPictureTileBox* s = known.find(selection))
      known.set(selection, kq2r01::RasterBoxUnion(*s, kq2r01::RasterStepTiles(selection)));
    rastUndoToggleImage(selection);
  }
  RSetAllImage(image, selection, tmp2, tmp1);
  if (!remade) kq2r01::RasterKeepBoxes(known, kq2r01::RasterSet{image, selection, tmp2, tmp1});
  return 0;
}

int RGetMultiStepUndo(void) { return MultiStepUndo; }
void RSetMultiStepUndo(int flag) { MultiStepUndo = flag; }

int RSetUndoMemorySize(const char* text) {
  double bytes = 0;
  if (text && std::sscanf(text, "%lf", &bytes) == 1 && bytes >= 0 && bytes < 9.0e18)
    UndoMemorySizeSet(bytes);
  return 1;
}

int RasterRemoveUndoTmporary(void) { return UndoLinkReset(); }

}  // extern "C"
