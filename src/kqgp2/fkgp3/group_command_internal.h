// What the group command shares inside the library (and with its tests).
#ifndef KQ_GROUP_COMMAND_INTERNAL_H
#define KQ_GROUP_COMMAND_INTERNAL_H

namespace gp3 {
// After trap with the stored display on: both entries of a pair for the same line or
// dimension element are removed, their display elements erased, the table compacted.
void remove_duplicates();
}  // namespace gp3

#endif
