// Parts library stand-in: the parts library's switches, one table. Each is process
// state that a command saves, sets around its work and puts back; the table gives each
// switch its value at load, and each pair of calls reads and sets one entry.
//
//   model mode         C_parts_gtmodelm / stmodelm  1 around work that must see every
//                      model element (the boundary finder's ray search, the group loops,
//                      the contour rebuild); the times it was set to 1 are counted for
//                      tests (kq_parts_modelm_raised), which cannot see the switch while
//                      the work that sets it runs
//   top part           C_parts_gttoppar / sttoppar  1 at load; part erasure and transfer
//                      turn it off while they erase or re-create nested parts
//   create reference   C_parts_gtctrfpa / stctrfpa  set while the placement element of a
//                      reference part is stored
//   transfer           group transfer, transfer file, set name, initialise symbol, part
//                      copy, shared part, initialise reference part (1 at load), share on
//                      copy (1 at load), initialise colour: saved, set and put back by the
//                      part transfer, the shared-part propagation and the reference-part
//                      rebuild; the transfer buffer's writer and reader read some of them
//   display            contour shown, all contours shown, contour drawing in progress,
//                      and the move-part switch set while a part is moved
#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_switches.h"

namespace {

enum Switch {
  kModelMode, kTopPart, kCreateReference,
  kGroupTransfer, kTransferFile, kSetName, kInitSymbol, kPartCopy, kSharedPart, kInitReference,
  kShareOnCopy, kInitColour,
  kContourShown, kAllContours, kContourDrawing, kMovePart,
  kSwitches
};

// The switches' values, as at load.
int32_t g_switch[kSwitches] = {
    0, 1, 0,                 // model mode, top part, create reference
    0, 0, 0, 0, 0, 0, 1,     // group transfer .. initialise reference part
    1, 0,                    // share on copy, initialise colour
    0, 0, 0, 0,              // contour shown, all contours, contour drawing, move part
};
int32_t g_raised = 0;  // times the model mode was set to 1

}  // namespace

#define KQ_PARTS_SWITCH(get, set, which)                              \
  KQ_EXPORT int32_t get(void) { return g_switch[which]; }             \
  KQ_EXPORT void set(int32_t value) { g_switch[which] = value; }

KQ_EXPORT int32_t C_parts_gtmodelm(void) { return g_switch[kModelMode]; }
KQ_EXPORT void C_parts_stmodelm(int32_t value) {
  if (value == 1) ++g_raised;
  g_switch[kModelMode] = value;
}
KQ_EXPORT int32_t kq_parts_modelm_raised(void) { return g_raised; }

KQ_PARTS_SWITCH(C_parts_gttoppar, C_parts_sttoppar, kTopPart)
KQ_PARTS_SWITCH(C_parts_gtctrfpa, C_parts_stctrfpa, kCreateReference)
KQ_PARTS_SWITCH(C_parts_gtgrptrn, C_parts_stgrptrn, kGroupTransfer)
KQ_PARTS_SWITCH(C_parts_gttranfl, C_parts_sttranfl, kTransferFile)
KQ_PARTS_SWITCH(C_parts_gtsetnam, C_parts_stsetnam, kSetName)
KQ_PARTS_SWITCH(C_parts_gtinitsy, C_parts_stinitsy, kInitSymbol)
KQ_PARTS_SWITCH(C_parts_gtcopypa, C_parts_stcopypa, kPartCopy)
KQ_PARTS_SWITCH(C_parts_gtshrdpa, C_parts_stshrdpa, kSharedPart)
KQ_PARTS_SWITCH(C_parts_gtinitrp, C_parts_stinitrp, kInitReference)
KQ_PARTS_SWITCH(C_parts_gtshared, C_parts_stshared, kShareOnCopy)
KQ_PARTS_SWITCH(C_parts_gtinitcl, C_parts_stinitcl, kInitColour)
KQ_PARTS_SWITCH(C_parts_gtcontsh, C_parts_stcontsh, kContourShown)
KQ_PARTS_SWITCH(C_parts_gtelctsh, C_parts_stelctsh, kAllContours)
KQ_PARTS_SWITCH(C_parts_gtcontpk, C_parts_stcontpk, kContourDrawing)
KQ_PARTS_SWITCH(C_parts_gtmovepa, C_parts_stmovepa, kMovePart)

#undef KQ_PARTS_SWITCH
