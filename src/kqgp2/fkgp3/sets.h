/*
 * sets.h - the named-set commands of the group command (KQGP2 fkgp3): the set
 * sub-command and what all set commands share (sets_common.cpp), set start and add set
 * with the set-start marks (set_create.cpp), set show with paging, delete, rename and
 * the group step (set_show.cpp), set query with the two-column list windows
 * (set_query.cpp) and modify set with the nested-set steps (set_members.cpp).
 *
 * Element pointers are two int32 (model, position). Functions of this header are the
 * library's own (hidden); C_fkgp3_setrez is also exported (kq/kqsets.h). The attribute
 * commands use the set key-in (C_fkgp3_setkin), the set message (C_fkgp3_setmsg) and
 * the list windows (C_fkgp3_pplstopn, C_fkgp3_pplstsel, C_fkgp3_pplstcls) from here.
 */
#ifndef KQ_KQGP2_FKGP3_SETS_H
#define KQ_KQGP2_FKGP3_SETS_H

#include <cstdint>

#include "kq/kqgp2.h"
#include "kq/kqsets.h"

extern "C" {
// ---- the set sub-command and shared routines ----
void C_fkgp3_setrel(const int32_t* set1, const int32_t* set2, int32_t* related);
void C_fkgp3_setrex(const int32_t* set, const int32_t* target, int32_t* found);
// Set key-in after a key-in attention: status 1 a set number (in number; 0 when the
// digits name no possible set), 2 a name (name, 20 bytes blank padded), 0 an unusable
// key-in (no set).
void C_fkgp3_setkin(int32_t* number, char* name20, int32_t* status);
// message with the 26-byte insert "NNNNN NAME": the five-digit set number ("?????"
// for a number outside 0-99999), a blank, the 20-byte name.
void C_fkgp3_setmsg(int32_t message, const int32_t* set, const char* name20);
void C_fkgp3_stinfo(const int32_t* set, char* name20, int32_t* parents, int32_t* plain,
                    int32_t* nested, int32_t* notset);
void C_fkgp3_dspapl(const int32_t* set);
int32_t C_fkgp3_gtaplnam(void);

// ---- set creation ----
void C_fkgp3_sstart(int32_t* attention);
void C_fkgp3_sadset(int32_t* attention);
void C_fkgp3_mrkmdl(int32_t ignored, int32_t* status);
void C_fkgp3_nxtmrk(const int32_t* from, int32_t* next);
void C_fkgp3_shomrk(int32_t mode);

// ---- set show ----
void C_fkgp3_sshow(int32_t* attention);
void C_fkgp3_spage2(int32_t display, int32_t item);
void C_fkgp3_spage(int32_t display, int32_t item);
void C_fkgp3_sdlset(int32_t* attention);
void C_fkgp3_sname(int32_t* attention);
void C_fkgp3_sgroup(int32_t* attention);

// ---- set query and the list windows ----
void C_fkgp3_squery(int32_t* attention);
int32_t C_fkgp3_qrylist(void);
// window 42 or 45; columns are count rows of 513 bytes each.
int32_t C_fkgp3_pplstopn(int32_t window, int32_t count, const char* column1, const char* column2);
int32_t C_fkgp3_pplstsel(int32_t* line);
void C_fkgp3_pplstcls(int32_t window);

// ---- membership editing ----
void C_fkgp3_smdset(int32_t* attention);
void C_fkgp3_sadnst(int32_t* attention);
void C_fkgp3_sdlnst(int32_t* attention);
void C_fkgp3_sbrset(const int32_t* set, int32_t mode);
}

namespace kq::sets {

constexpr int32_t kSet = 3012;
constexpr int32_t kNameBytes = 20;
constexpr int32_t kRowBytes = 513;  // a row of a list window column
// Attention kinds.
constexpr int32_t kPick = 1, kKeyin = 3, kYes = 4, kMenu = 5, kEnd = 6, kPopup = 10;
constexpr int32_t kFull = 100;
constexpr int32_t kAnyAttention = 0x200000;

bool live(const int32_t* e);
int32_t type_of(const int32_t* e);
int32_t sub_of(const int32_t* e);
// Sub types 25-29 and 100-102: shown and paged, never changed.
bool reserved_kind(int32_t sub);
bool same(const int32_t* a, const int32_t* b);
int32_t members(const int32_t* set);  // member count, member 0 included
int32_t parents(const int32_t* e);
// The i-th member / parent counting from 0 ((0, 0) beyond the end).
void member(const int32_t* set, int32_t i, int32_t* out);
void parent(const int32_t* e, int32_t i, int32_t* out);
// The next / previous named set of sub type below 100 after / before from (position 0:
// the first / last); position 0 when none.
void next_set(const int32_t* from, int32_t* out);
void prev_set(const int32_t* from, int32_t* out);
// Whether a picked or walked element may join a set: the group check accepts it, and it
// is a live drawn element of the current model (no set, member 0, attribute, symbol
// table, mark or registered model header element).
bool may_join(const int32_t* e);
// Reads a key-in of at most max bytes into buffer (max + 1 bytes): its length, 0 nothing
// typed, -1 unusable (longer than max, or a double-byte character cut at its end).
int32_t read_keyin(int32_t max, char* buffer);
// Number of sets (setchk mode 3) and the number a new set takes (highest in use + 1).
int32_t set_count();
int32_t new_set_number();
// A keyed-in set name: 0 usable, 1 holds the reserved text (ask again at once), 8 an at
// sign or an unusable key-in, 98 a name some set has. name gets the 20 padded bytes.
int32_t read_set_name(char* name20);
// Reads the current set's information into GPCOM (setinf, setnam).
void current_info();
// Messages 84 and 85 and the application name of the current set.
void show_current();
// Waits; the record's first word is the kind.
int32_t wait(int32_t mask);
// Deletes a set (setdel, delsdt, delset): 0, or 2 when it is erase protected (it stays).
int32_t delete_set(const int32_t* set);
// Display mode KQPF2 word 25.
int32_t display_mode();
void set_display_mode(int32_t mode);
// Shows the current set in the display mode (2 highlight in the full drawing, else
// alone).
void show_set(const int32_t* set);
// The context words of the set start: the current view or detail, in part-editing mode
// with the active model's current position as its second word (sets_common.cpp).
void context_words(int32_t* kind, int32_t* words);
// The set keyed in by name, into found (set_show.cpp).
void find_set_keyed(int32_t* found);

}  // namespace kq::sets

#endif
