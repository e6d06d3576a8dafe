// KQPARTS1 inside: the parts commands' shared pieces, the menu cycle and the hidden
// menus and steps (exported ones are in kq/kqparts_commands.h).
//
// Every menu level returns 0 (done), 5 (the pick belongs to another menu: the caller
// asks DLM_attn_mnuslt again with its own menu current) or 6 (function key or escape:
// every level returns at once). The root owns one kept message number and passes its
// address down; the next level that waits clears that message and sets the word to 0.
#ifndef KQ_SRC_KQPARTS1_COMMANDS_COMMANDS_H
#define KQ_SRC_KQPARTS1_COMMANDS_COMMANDS_H

#include <cstdint>
#include <functional>

#include "kq/kqparts_commands.h"
#include "kq/kqparts_core.h"

namespace kq::parts::cmd {

// Result codes of the menu cycle.
constexpr int32_t kDone = 0, kOtherMenu = 5, kEnd = 6;

// A message-line number of block 7 (the parts messages) or of block 25.
constexpr uint32_t line7(int32_t number) { return 0x11c00000u | static_cast<uint32_t>(number); }
constexpr uint32_t line25(int32_t number) { return 0x16400000u | static_cast<uint32_t>(number); }

// The state probe on the container that parts mode saved (C_parts_getvdp).
struct Probe {
  int32_t exists = 0, canpick = 0, pm2 = 0, pm1 = 0;
};
void saved_container(int32_t* container);
Probe probe();

// Waits for one attention: the kept message is cleared (and set to 0) after the wait.
int32_t wait(int32_t mask, uint32_t* kept);
// Shows a message and keeps its number in the word.
void show_kept(uint32_t number, uint32_t* kept);
// The message of a part activation status (kept), nothing for the others.
void activation_message(int32_t status, uint32_t* kept);
// The pick of the last menu attention: the item, -1 when it lies in another menu.
int32_t menu_pick(int32_t* field, int32_t* item);
// Writes a level's result as a debug line and gives it back.
int32_t level_result(const char* level, int32_t result);
// A choice a menu has no branch for: the field is un-lit, so that the next cycle asks
// again instead of dispatching the lit item once more; 0.
int32_t unknown_choice(int32_t menu, int32_t field, int32_t item);

// The active part element (position 0 none) and whether a pointer names a live part
// element (type 2003).
void active_part(int32_t* element);
bool live_part_element(const int32_t* element);
// Whether a pointer names a live element (position 0: no).
bool alive(const int32_t* e);
// The outermost part of the chain of non-local parts holding a part element (the part
// element is replaced; a local part stays).
void search_top(int32_t* pe);
// The nest levels an element brings into the container it is put into: a part element
// or a ditto counts its own level and the deepest level of the parts and details below
// its header or detail (the store's depth counts the header or detail itself as 0), any
// other element 1; past the limit when the nest cannot be walked. The one rule of the
// make-part, associate and move commands.
int32_t nest_levels(const int32_t* element);
// The 100-level check of putting the element into the target: C_parts_cknestpa's 0 or 11.
int32_t nest_check(const int32_t* target, const int32_t* element);

// The prompt of a menu with the leave-part-mode request (root and parts menu): the
// active part's id line, the prompt by state, one wait; the attention kind.
int32_t prompt_with_leave(int32_t menu, const Probe& p, bool leave, uint32_t* kept);
// The part element recorded in word 2 of a view's or detail's information record.
int32_t recorded_part(const int32_t* container);
// Erases a part made or emptied by a command (its nest, then the part element).
void erase_part(const int32_t* part_element);

// The activation by pick (how 1) or key-in (how 3) of a menu prompt, with its message.
int32_t activate_by_attention(int32_t kind, uint32_t* kept);

// The entry step shared by the active-part and modify menus: the active part, the part
// recorded in the container's information record or the first local part; activated.
// 0, or 28, 17, 15 with their message shown.
int32_t enter_active_part(int32_t* candidate, uint32_t* kept);

// The least a later menu needs: set its menu, take one attention, 5 for a menu pick,
// else 6.
int32_t least_menu(int32_t menu, const char* name, uint32_t* kept);

// ---- menus and steps (hidden) ----
int32_t C_parts_mnroot();
int32_t C_parts_mnparts(uint32_t* message);
int32_t C_parts_mnactive(uint32_t* message);
int32_t C_parts_mncreate(uint32_t* message);
int32_t C_parts_mnmodify(uint32_t* message);
int32_t C_parts_mnid(int32_t field, int32_t item, int32_t* part_element, uint32_t* message);
int32_t C_parts_mndesc(int32_t field, int32_t item, int32_t* part_element, uint32_t* message);
int32_t C_parts_mnpivot(int32_t menu, int32_t field, int32_t item, int32_t* part_element, int32_t* bpset,
                        uint32_t* message);
int32_t C_parts_mnpivot_sclang(int32_t field, uint32_t* message);
void C_parts_sclanght(int32_t* p1, int32_t* p2, int32_t* p3, double* v1, double* v2, double* v3);
int32_t C_parts_procid(const int32_t* element, PartsPartId old_id, PartsPartId* new_id, uint32_t* message);
int32_t C_parts_defzaxis(int32_t mode, int32_t define, const int32_t* element, uint32_t* message, PartsPartId* id,
                         int32_t* csw, double* z, double* placement, int32_t* zgiven);
int32_t C_parts_mncond(int32_t field, int32_t item, int32_t mode, int32_t zshown, double s, double a, double z,
                       uint32_t* message);
int32_t C_parts_stpartmd(const int32_t* part_element);
void C_parts_colormd(int32_t mode);
int32_t C_parts_mnimport(uint32_t* message);
int32_t C_parts_mnedit(uint32_t* message);
int32_t C_parts_mncntur(uint32_t* message);
int32_t C_parts_mndefine(int32_t field, int32_t item, uint32_t* message);
int32_t C_parts_mnchange(int32_t field, int32_t item, uint32_t* message);
// The edit menu's commands (menu 6 field 2): move elements (item 1), make a part from
// an element (item 2), unshare the active part (item 4); each returns 5, 6 or a status.
int32_t C_parts_mnmvelm(int32_t field, int32_t item, uint32_t* message);
int32_t C_parts_mnconst(int32_t field, int32_t item, uint32_t* message);
int32_t C_parts_mnunshar(int32_t field, int32_t item, uint32_t* message);
// Associating parts with the target (way 0 the temporary group list, 1 a pick, 3 a
// key-in): 0 nothing to do, 1 picked again, 5, 6, 28 the selection became empty, or a
// status of the find. pe gets the last part found.
int32_t C_parts_doassoc(uint32_t* message, int32_t way, const int32_t* container, const int32_t* target,
                        int32_t* pe);
// ---- the content of a part made from an element (make_part_content.cpp) ----
// Mirrors the content of new part pe made from a mirrored ditto (2001) or symbol or
// annotation (source type): every element of its header reflected about the axis of
// the frame its members are kept in, texts adjusted (a symbol's or annotation's turned
// by 180 degrees, a ditto's first-character offset mirrored).
void C_parts_doconst_flip(int32_t source_type, const int32_t* pe);
// Copies the texts of an annotation (3018) into new part pe, leaving out its variable
// texts (sub type 4, blanked): 0 or the failing status.
int32_t C_parts_doconst_copyvtxt(const int32_t* annotation, const int32_t* pe);
// The display of an annotation with its variable texts: 3 highlights it and shows and
// highlights its variable texts, 6 shows, 7 blanks, 8 takes the highlight off.
void C_parts_doconst_shovtsym(int32_t mode, const int32_t* annotation);
// Whether the active part's header is shared (its set counts more than one member).
bool active_part_shared();
// Settling copies made before they are accepted: with nothing pending only the
// sub-group is emptied; accepted, the sub-group's elements (the sources) are erased;
// not accepted, the copies (the last-set list) are erased. Then the sub-group is
// emptied.
void C_parts_accptfix(int32_t* accept, int32_t* pending);
// The display toggle: state 1 blanks the copies and shows the sources and sets 0;
// state 0 the reverse and sets 1.
void C_parts_ynrest(int32_t* state);
int32_t C_parts_mnexport(uint32_t* message);

// ---- the export menu's steps (export_menu.cpp) ----
int32_t C_parts_mnexport_chktmp();
void C_parts_mnexport_cptmppa();
int32_t C_parts_mnexport_adddwpa(const int32_t* header);
int32_t C_parts_mnexport_deluppa(const int32_t* header);
void C_parts_mnexport_addglpa();
int32_t C_parts_mnexport_atnsel_atnkey(int32_t kind, uint32_t* message, int32_t* takeover);
int32_t C_parts_mnexport_atnyn(int32_t kind, int32_t selected_mode, uint32_t* message, int32_t* takeover,
                               int32_t* failed);
int32_t C_parts_mnexport_atnmnu(int32_t menu, int32_t field, int32_t item, uint32_t* message, int32_t* context,
                                int32_t* part, int32_t* selected_mode, int32_t* takeover);

// ---- registration into a parts library (registration.cpp) ----
// selected != 0: the local parts of the temporary sub-group; 0: every part of the
// drawing. 0 done (or no library chosen); 5, 6; or the failure's status.
int32_t C_parts_regparts(int32_t selected, uint32_t* message);
int32_t C_parts_regparts_proc(int32_t model, int32_t volume, const PartsLibrary* library, int32_t mode,
                              int32_t selected, const char* dwgid, uint32_t* message, int32_t* count);
int32_t C_parts_regparts_chksbtmp(uint32_t* message, int32_t* confirmed);
int32_t C_parts_regparts_cnterr(uint32_t* message);
void C_parts_regparts_dspmsg(const int32_t* location1, const int32_t* location2);
int32_t C_parts_regparts_dwgkeyin(uint32_t* message, int32_t volume, const char* group, const char* user,
                                  char* dwgid);
int32_t C_parts_regparts_callback(int32_t kind, int32_t value2, int32_t volume, int32_t group, int32_t user,
                                  int32_t drawing, int32_t flags);
// What the registration calls to choose the library and to file the drawing (null:
// the library list window, and the filing by drawing name). The filer gets the library
// volume, group (4), user (6), the drawing id (20) and the overwrite callback, and
// gives 0 or the filing's status with the raw result.
struct RegistrationHooks {
  int32_t (*libraries)() = nullptr;
  int32_t (*file)(int32_t volume, const char* group, const char* user, const char* id20, PartsDwgCallback cb,
                  int32_t* raw) = nullptr;
};
void kq_parts_regparts_hooks(const RegistrationHooks* hooks);
int32_t C_parts_mnrebuld(uint32_t* message);
int32_t C_parts_mnrfprts(uint32_t* message);

// ---- naming the source drawing of an import ----
// The drawing-manager key-in vol:grp,usr/name: field flags 1 volume, 2 group, 4 user,
// 8 drawing name (empty fields removed); outputs NUL-terminated. 0; 2005 for an empty
// or over-long (27) drawing name, 2011 a length below 1, 2012 no text, 10 bad flags.
int32_t C_parts_keyvgud(int32_t length, const char* text, int32_t* field_flags, char volume[2], char group[5],
                        char user[7], char drawing[28]);
// The OS-file key-in "path" file: flags in choose the parts (0 all); out 1 volume,
// 2 and 4 path, 8 file name. 0; 2017 a path refused or without a drive, 2012 no text or
// an open quote, 2005 a file name over 24 characters, 2011 and 10 as keyvgud.
int32_t C_parts_keyhpf(int32_t length, const char* text, int32_t* field_flags, char drive[10],
                       unsigned char* volume, char path[256], char file[25]);
// Shortens a wildcard pattern: in each comma field only up to its first "*".
void C_parts_dwgynkey_wildstrip(const char* pattern, char* out);
// One answer to the source-drawing prompt: kind 3 key-in, 4 the list window (YES).
// 0 named and stored, 2061 no drawing named (ask again), 3001 cancelled, else the
// status of the failing check (its message kept); 212 for another kind.
int32_t C_parts_dwgynkey(int32_t kind, uint32_t* message);
// The drawing-id step: prompt, answers until one names a drawing; 0, 5 or 6.
int32_t C_parts_mndwgid(uint32_t* message);

// ---- choosing a view of another drawing ----
// The view name keyed in: one or two single-byte characters (trailing blanks dropped),
// blank-padded and upper-cased into view_name; 0, else 2 with message 7/31 kept.
int32_t C_parts_mnlocal_atnkey(uint32_t* message, char view_name[3]);
// The view of the current model named view_name (2 characters): 0 and its pointer, or
// 28 when no active view has that name.
int32_t C_parts_mnlocal_srchvwid(const char view_name[2], int32_t* view);
// The view list of the called drawing after the volume and read-right checks: 0, 5, 6
// as the window gives them, else the status with its message kept (value 6 put back).
int32_t C_parts_mnview(uint32_t* message, int32_t* view);

// Names the source drawing (the drawing-id step); on 0 the named flag is set and the
// drawing id (value 4) or, in file mode 2, the file name (value 19) is saved.
int32_t C_parts_mnlocal_model(int32_t file_mode, uint32_t* message, int32_t* named, char saved_id[21],
                              char saved_file[25]);
// The tree window of the source drawing: 0, 5, 6 and 3001 as the window gives them,
// else the status with its message kept.
int32_t C_parts_mnlclist(uint32_t* message, int32_t* element, PartsPartId* id);

// The file mode of the source drawing: 2 when OS files are configured and used, else 0.
int32_t source_file_mode();

// ---- import from another drawing (other_drawing_import.cpp) ----
// Menu 10: 5 or 6 (or the last step's result).
int32_t C_parts_mnlocal(uint32_t* message);
int32_t C_parts_mnlocal_atnmnu(int32_t file_mode, int32_t menu, int32_t field, int32_t item, uint32_t* message,
                               int32_t* view_mode, PartsPartId* id, char view_name[3]);
int32_t C_parts_mnlocal_parts_view(int32_t file_mode, int32_t view_mode, uint32_t* message, PartsPartId* id,
                                   char view_name[3]);
// One import: the source chosen (parts tree, keyed view name or view list), the source
// drawing called, previewed, and copies placed until the placement ends; its status.
int32_t C_parts_mnlocal_import(int32_t file_mode, int32_t kind, int32_t view_mode, PartsPartId id,
                               const char* view_name, int32_t* element, uint32_t* message);
// The part-id line: 21 shows the id, 11 clears it.
int32_t C_parts_mnlocal_target_id(int32_t operation, PartsPartId id);
// The call record of the source drawing from global values 1-4 (OS-file mode 17-19:
// an empty group, the path's first characters as user, at most the field's six);
// volume gets the source volume, the record's model pointer is model.
void source_call_record(int32_t file_mode, PartsDwgCall* record, int32_t* volume, int32_t* model);
// The menu pick that ended a placement step of an import: the next placement, the
// conditions changed (placing starts again from the first copy), the preview switch
// picked, or the end (status 5, or 6 from the conditions step). conditions runs the
// conditions step of field 2 item 1.
enum PlacementPick : int32_t { kPickNext = 0, kPickRestart = 1, kPickPreview = 2, kPickEnd = 3 };
int32_t placement_menu_pick(const std::function<int32_t()>& conditions, int32_t* status);
// The source drawing's names as the preview takes them: group, user and drawing id
// (values 2-4), or in OS-file mode an empty group, the path and the file (18, 19).
void source_names(int32_t file_mode, char group[5], char user[256], char id_or_file[41]);
// Shows a message line with one text (an empty text as one blank).
void show_text(uint32_t number, const char* text);
// A failed preview of an import's source: 5, 6 and 3001 as they are; 205, 2100, 3003
// and (part_lost) 14 with their message kept; others the system-failure dialog.
int32_t preview_failure(int32_t status, bool part_lost, uint32_t* message);
// The end of an import's placements: 0, 5, 6 as they are; 11 and 261 with their
// message kept; 100 the model-write dialog; others the system-failure dialog.
int32_t placement_end(int32_t status, uint32_t* message);
// The conditions step with the import scale, angle and third value (values 11-13) and
// the import mode 1 for the step.
int32_t import_conditions(uint32_t* message);
// The list and read rights on the source volume, asked before every call of a source
// drawing: 0, else 2038 with its message kept.
int32_t source_rights(int32_t volume, uint32_t* message);

// ---- reference parts (reference_menu.cpp) ----
int32_t C_parts_mnrfprts_atnmnu(int32_t file_mode, int32_t menu, int32_t field, int32_t item, uint32_t* message,
                                int32_t* named);
int32_t C_parts_mnrfprts_model(int32_t file_mode, uint32_t* message, int32_t* named);
// Calls the source drawing and places reference parts from it until the user leaves:
// 0, 5, 6, the call's status or a placement's.
int32_t C_parts_mnrfprts_import(int32_t file_mode, uint32_t* message);
// The show mode of picked top reference parts toggled; the kind that ended it, or 2045
// when the model holds no reference part.
int32_t C_parts_mnsemsho(int32_t field, int32_t item, uint32_t* message);
int32_t C_parts_mnsemsho_atnsel(uint32_t* message);
int32_t C_parts_mnsemsho_resetmenu(int32_t field);
// Every reference part rebuilt on YES and shown in full up to the first refusal; the
// kind that ended it, or 2045.
int32_t C_parts_mninitrp(int32_t field, int32_t item, uint32_t* message);
int32_t C_parts_mninitrp_atnyn(int32_t model, uint32_t* message);
int32_t C_parts_mninitrp_resetmenu(int32_t field);

// Test resets of the process statics.
void reset_mnlocal_statics();
void reset_entry_statics();
void reset_reflect_statics();
void reset_menubar_statics();

}  // namespace kq::parts::cmd

#endif
