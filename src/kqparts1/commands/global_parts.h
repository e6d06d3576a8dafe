// KQPARTS1 inside: global parts in the drawing (the refresh from the library drawings,
// the import from the global library) and the copy in the drawing. Not exported but
// C_parts_initpart (kq/kqparts_commands.h).
#ifndef KQ_SRC_KQPARTS1_COMMANDS_GLOBAL_PARTS_H
#define KQ_SRC_KQPARTS1_COMMANDS_GLOBAL_PARTS_H

#include <cstdint>

#include "kq/kqparts_core.h"
#include "kq/kqparts_mode.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/commands/commands.h"

namespace kq::parts::cmd {

constexpr int32_t kCalledDrawingSlots = 1000;

// The import-part switch is 1 while an import or copy places parts and gets back the
// value it had on every way out.
class ImportPartOn {
 public:
  ImportPartOn() : saved_(C_parts_gtimppa()) { C_parts_stimppa(1); }
  ~ImportPartOn() { C_parts_stimppa(saved_); }
  ImportPartOn(const ImportPartOn&) = delete;
  ImportPartOn& operator=(const ImportPartOn&) = delete;

 private:
  int32_t saved_;
};
constexpr int32_t kNoCatalogueEntry = 28, kNotCommitted = 2005;

// The library drawing of a part id in the catalogue: the key (40 bytes) of the first
// record that names a committed drawing, or with pending_too of the first record whose
// tag is the pending state 0xE7 (its drawing-id half, bytes 20-39, then zeros). Other
// tagged records are passed over, page by page. 0; 28 no record; 2005 no usable one;
// the catalogue's failure (60 unreachable).
int32_t catalogue_drawing(int32_t volume, const char* library, const char* group, const char* user,
                          const PartsPartId& id, bool pending_too, char key40[40]);

// The called-drawing table of a refresh: operation 1 starts it (scope 3: the model's
// snapshot 7100 in slot 0 for the drawing of the reference record), 2 finds the library
// copy of one part element (its header in source_header), 3 closes every open slot.
int32_t C_parts_initpart_find_parts(int32_t operation, int32_t scope, int32_t volume, const int32_t* part_element,
                                    int32_t* source_header, int32_t model, const PartsRefIndex* reference);
// The Z values and contour switches of an old part's content given to the new one.
int32_t C_parts_initpart_copyadta(const int32_t* old_part_element, const int32_t* new_part_element);
// Slots of the table holding a model now, and the test reset of the table.
int32_t called_drawings_open();
void reset_called_drawings();

// The rebuild menu's commands: the refresh (10 when not enabled) and the change to local.
int32_t C_parts_mnglpini(uint32_t* message);
int32_t C_parts_mnchgloc(uint32_t* message);

// The import menu's commands: the copy in the drawing, the import from the global
// library (10 when not enabled) and its steps.
int32_t C_parts_mncopy(uint32_t* message);
int32_t C_parts_mnglobal(uint32_t* message);
int32_t C_parts_mnglobal_check_id(int32_t volume, PartsPartId id, char drawing_id[41], uint32_t* message);
int32_t C_parts_mnglobal_import(int32_t volume, PartsPartId id, uint32_t* message);
int32_t C_parts_mngllist(uint32_t* message, PartsPartId* id);
int32_t C_parts_mnlib(int32_t field, int32_t item, uint32_t* message);
// One turn of a menu that dispatches its field 2: the pick after a 5, a lit item of
// field 2, or the prompt with the active part's id line and one attention (mark: the
// changed-during-part-mode mark of C_parts_ckattn(5, kind)). 1 with field and item to
// dispatch; 0 with kind another attention (a pick, a key-in, ...); -1 with kind the
// result to leave with (5 or 6).
int32_t field2_turn(int32_t last, int32_t mask, uint32_t prompt, bool mark, uint32_t* message, int32_t* field,
                    int32_t* item, int32_t* kind);
// The import-conditions item (field 2 item 1) with global values 11-13; 0, 5 or 6.
int32_t conditions_item(int32_t menu, uint32_t* message);
// The messages of a library or tree window's result: 0, 5, 6 and 3001 as they are, 212
// the system-failure dialog, else the result with its message kept.
int32_t window_result(int32_t result, uint32_t* message);
// The import from another drawing (its own file): C_parts_mnlocal, commands.h.

}  // namespace kq::parts::cmd

#endif
