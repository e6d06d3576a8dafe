/*
 * undo_link_internal.h - hooks of the undo links for the engine's own tests: resetting
 * the process-wide state, injecting a full temporary area, and looking at the links.
 */
#ifndef KQ2R01_PICTURE_UNDO_LINK_INTERNAL_H
#define KQ2R01_PICTURE_UNDO_LINK_INTERNAL_H

#include <cstdint>
#include <string>
#include <vector>

// Discards every link and restores the initial budget, prefix and counters.
void tpUndoLinkTestReset();
// The next undo file writes may put only this many more bytes (-1: no limit); a write
// beyond fails as on a full disk.
void tpUndoInjectWriteBudget(long bytes);
int64_t tpUndoMaxTiles();
int64_t tpUndoTilesTotal();
// The private undo folder of the process, empty while none exists.
std::string tpUndoFolder();
// The links from the head: the file name of a file link, empty for a memory link.
std::vector<std::string> tpUndoLinkFiles();

#endif
