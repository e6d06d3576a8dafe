/*
 * kqvmi.h - the model element store (the stand-in for the outside libraries KQVMI1,
 * queries, walks and creation, and KQVMI2, changes, display and erasure).
 *
 * Elements live inside the model areas of the model table (layout in
 * platform/store/DESIGN.md). An element pointer is two 32-bit words (model, position)
 * passed by address; (0, 0) is none. Queries work on the element's own model; creation
 * goes to the store target. Statuses: 0 done, 100 model full, 150 not a live element,
 * 212 memory exhausted, 300 bad argument.
 */
#ifndef KQ_KQVMI_H
#define KQ_KQVMI_H

#include <cstddef>
#include <cstdint>

#include "kq/export.h"

// ---- checks and header fields (KQVMI1) ----
KQ_EXPORT void C_mgqry_ptrchk(const int32_t* e, int32_t* status);
KQ_EXPORT int32_t C_mgqry_getgt(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getsgt(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getshob(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_gethlw(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_gethls(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_gethcolr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getstats(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getwork(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getworkb(int32_t bit, const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getwrkb(const int32_t* e);
KQ_EXPORT int32_t C_meqry_getnbxb(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getpsho(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_gethidb(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getbrtb(const int32_t* e);
// 20-word header (GT SUBGT SHOW LS LW COLOR END1 END2 VIEW NAME ERASE DISPLY BRIGHT
// DATA2 DATA SET ATTRIB UP DOWN UNUSED) and the data length; 0 or 150.
KQ_EXPORT int32_t C_mgqry_rtrvhd(const int32_t* e, int32_t* header20, int32_t* length);
// Creation header (GT SUBGT SHOW LS LW COLOR END1 END2, then two zeros) and data length.
KQ_EXPORT int32_t C_mgqry_retrvh(const int32_t* e, int32_t* hdr10, int32_t* length);
// The header record's counterpart: words 2-7 written, type and sub type (words 0-1)
// never (platform/store/DESIGN.md, "Header record exchange"); 0, 150, 300 null record.
KQ_EXPORT int32_t C_mgrpl_replch(const int32_t* e, const int32_t* hdr10);
KQ_EXPORT int32_t C_mgqry_gethdr(const int32_t* e, int32_t* gt, int32_t* sgt, int32_t* show,
                                 int32_t* length);

// ---- links ----
KQ_EXPORT int32_t C_mgqry_getvwptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getstptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getatptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getupptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getdwptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getpar(const int32_t* e, int32_t one, int32_t index, int32_t* parent);
KQ_EXPORT int32_t C_meqry_getmem(const int32_t* set, int32_t one, int32_t index, int32_t* member);
KQ_EXPORT int32_t C_meqry_memcnt(const int32_t* set);
KQ_EXPORT int32_t C_meqry_getpahdr(const int32_t* part_element);
KQ_EXPORT int32_t C_meqry_getpaptr(const int32_t* header);
KQ_EXPORT int32_t C_meqry_gtcntptr(const int32_t* header);
KQ_EXPORT int32_t C_mgqry_getmcurp(int32_t model);
KQ_EXPORT int32_t C_meqry_getmdlh(int32_t code, int32_t* out);
/* Mode 1: the packed parameter words of a text element decoded (data word 2: o1 a size
 * in tenths, o3 and o4 switches, o5 a code 0-3, o6, o7; buffer gets an empty text; word 9:
 * p1 in tenths, p2 a count). 0, or 1 for another mode (outputs 0). */
KQ_EXPORT int32_t C_meqry_txtp2(int32_t mode, const int32_t* word, int32_t* o1, char* buffer, int32_t* o3,
                                int32_t* o4, int32_t* o5, int32_t* o6, int32_t* o7);
KQ_EXPORT int32_t C_meqry_txtp6(int32_t mode, const int32_t* word, int32_t* p1, int32_t* p2);
/* Mode 1: the segment of a multi-line nearest a point (*segment from 1) as a line form
 * (a, b, c, s1, s2); status 0, 1 not a multi-line or another mode, 2 no segment. */
KQ_EXPORT void C_meqry_mlmkln(int32_t mode, const int32_t* multi_line, const double* point, int32_t* segment,
                              double* line, int32_t* status);
KQ_EXPORT int32_t C_meqry_attcnt(const int32_t* e);
KQ_EXPORT int32_t C_meqry_getatt(const int32_t* e, int32_t one, int32_t index, int32_t* att);

// ---- data ----
KQ_EXPORT int32_t C_mgqry_getdtptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getd2ptr(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_getdleng(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_retrve_l(const int32_t* e, int32_t count, int32_t index, int32_t* out);
KQ_EXPORT int32_t C_mgqry_retrve(const int32_t* e, int32_t count, int32_t first, double* out);
KQ_EXPORT int32_t C_mgqry_retrvp(const int32_t* e, int32_t count, int32_t half_index,
                                 int16_t* out);
KQ_EXPORT int32_t C_mgqry_retadta(const int32_t* e, int32_t words, int32_t one, int32_t code,
                                  int32_t* length, int32_t* out);
KQ_EXPORT int32_t C_meqry_gtssydat(int32_t entry, int32_t field);
KQ_EXPORT int32_t C_merpl_ptssydat(int32_t entry, int32_t field, int32_t value);

// ---- walks and context ----
KQ_EXPORT void C_mgoper_sttrvs(int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5,
                               int32_t c6, int32_t c7, int32_t c8, int32_t flag);
KQ_EXPORT int32_t C_mgoper_rsttrv(int32_t op);
KQ_EXPORT void C_mgoper_rstrvs(void);
KQ_EXPORT int32_t C_meqry_stnexte(const int32_t* container);
KQ_EXPORT int32_t C_mgqry_nexte(const int32_t* previous, int32_t* next);
KQ_EXPORT int32_t C_mgqry_bnexte(const int32_t* previous, int32_t* next);
KQ_EXPORT int32_t C_meqry_nextv(const int32_t* previous, int32_t* current);
KQ_EXPORT int32_t C_meqry_nextd(const int32_t* previous, int32_t* current);
KQ_EXPORT int32_t C_meqry_nextp(const int32_t* previous, int32_t* current, int32_t* ordinal);
KQ_EXPORT int32_t C_meqry_getvdp(int32_t* kind, int32_t* container, int32_t* a, int32_t* b);
KQ_EXPORT int32_t C_meoper_setvdp(const int32_t* container, int32_t a, int32_t b);
KQ_EXPORT int32_t C_meoper_ptrax(int32_t op, int32_t* buffer);
KQ_EXPORT int32_t C_meqry_getax(int32_t* status, double* axis5);
// Op 2: a view's identifying name (8 bytes, blank padded) and its used length; 1 when
// the element is not a live view. kq_store_set_view_name gives a view its name (at most
// 8 bytes; set-up of hosts and tests).
KQ_EXPORT int32_t C_meqry_vuid(int32_t op, const int32_t* view, char* text, int32_t* length);
KQ_EXPORT int32_t kq_store_set_view_name(const int32_t* view, const char* name);
KQ_EXPORT int32_t C_mgoper_activv(const int32_t* view);
KQ_EXPORT int32_t C_mgoper_setmcurp(const int32_t* header, int32_t model);
KQ_EXPORT int32_t C_mgoper_modset(int32_t op, int32_t mode);

// ---- creation ----
KQ_EXPORT int32_t C_mecrt_ststoelm(const int32_t* container);
KQ_EXPORT int32_t C_meqry_gtstoelm(int32_t* container);
KQ_EXPORT int32_t C_mgcrt_stodata(const int32_t* typerec, int32_t block_length, int32_t* out);
KQ_EXPORT int32_t C_mgcrt_stoelm(const int32_t* typerec, int32_t doubles, const double* data,
                                 int32_t* scratch, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_mgcrt_stoelm_l(const int32_t* typerec, int32_t words, const int32_t* data,
                                   int32_t* scratch, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_mgcrt_stoelm_i(const int32_t* typerec, int32_t words, const int32_t* data,
                                   int32_t* scratch, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_mgcrt_stoelt(const int32_t* typerec, int32_t doubles, const double* data,
                                 int32_t* scratch, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_mgcrt_stoelt_l(const int32_t* typerec, int32_t words, const int32_t* data,
                                   int32_t* scratch, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_mgcrt_expdata(int32_t mode, const int32_t* e, int32_t words, int32_t offset,
                                  int32_t* result);
KQ_EXPORT int32_t C_mecrt_makset(int32_t gt, int32_t sgt, int32_t flag, int32_t* scratch,
                                 int32_t* set, int32_t* status);
// An attribute element's text holds at most this many bytes (256 single-byte or 512
// double-byte characters' worth); C_mecrt_makatt refuses a longer one (300) and
// C_meqry_attqry never writes more, so a caller's buffer of this size plus one suffices.
#define KQ_ATTRIBUTE_TEXT_MAX 512
KQ_EXPORT int32_t C_mecrt_makatt(const int32_t* owner, int32_t number, const char* text,
                                 int32_t length, int32_t kind, int32_t* att, int32_t* status);
KQ_EXPORT int32_t C_meqry_fndatt(int32_t number, int32_t kind, const char* text,
                                 int32_t length, int32_t* att);
KQ_EXPORT void C_mgqry_mfulck(int32_t elements, int32_t words, int32_t* status);
KQ_EXPORT void C_mgqry_update(int32_t on);

// ---- changes (KQVMI2) ----
KQ_EXPORT int32_t C_mgrpl_replce_l(const int32_t* e, int32_t count, int32_t index,
                                   const int32_t* data);
KQ_EXPORT int32_t C_mgrpl_replce(const int32_t* e, int32_t count, int32_t first,
                                 const double* data);
// Inserts words data words at data offset offset (up to the data length); later words
// move up. 0, 150, 300, 100 model full (nothing changed).
KQ_EXPORT int32_t C_mgrpl_insdat(const int32_t* e, int32_t words, int32_t offset, const int32_t* data,
                                 int32_t* status);
KQ_EXPORT int32_t C_mgrpl_repadta(const int32_t* e, int32_t one, int32_t code, int32_t words,
                                  const int32_t* data);
KQ_EXPORT int32_t C_meers_deladta(const int32_t* e, int32_t one, int32_t code);
KQ_EXPORT int32_t C_mgrpl_chgsgt(const int32_t* e, int32_t sgt);
KQ_EXPORT int32_t C_mgrpl_chghcolr(const int32_t* e, int32_t colour);
KQ_EXPORT int32_t C_mgrpl_chghls(const int32_t* e, int32_t style);
KQ_EXPORT int32_t C_mgrpl_chghlw(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chgwork(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chgworkb(int32_t bit, int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_clrwrkb(int32_t bit);
KQ_EXPORT int32_t C_mgrpl_setwrkb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_chgstats(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_setshob(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setshob2(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setpsho2(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setnbxb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_sethidb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setbrtb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setbrtb2(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setpdb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_setgrpb(int32_t group, int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_merpl_setersb(int32_t value, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_chgstptr(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chgvwptr(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chgupptr(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chgdwptr(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_merpl_chgpahdr(const int32_t* part_element, int32_t header);
KQ_EXPORT int32_t C_merpl_chgpaptr(const int32_t* header, int32_t part_element);
KQ_EXPORT int32_t C_merpl_setmdlh(int32_t code, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_sho(int32_t mode, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_elmsho(const int32_t* e);
// Display operation 1 or 6 (show), 2 or 7 (blank), 3 (highlight), 8 (highlight off), 17
// (dimension not shown) on an element and everything it owns; 4 and 5 erase it.
KQ_EXPORT int32_t C_meers_setutl(const int32_t* e, int32_t operation);

// ---- erasure and sets ----
KQ_EXPORT void C_mgers_erasee(const int32_t* e, int32_t* status);
// Erases the current model's temporary work elements (the boundary work bit set) but the
// boundary copies the boundary registry names; 0, or 150 when no model is current.
KQ_EXPORT int32_t C_mgers_tmpers(void);
KQ_EXPORT void C_merpl_addmem(const int32_t* set, int32_t one, int32_t index,
                              const int32_t* e, int32_t* status);
KQ_EXPORT void C_meers_delmem(const int32_t* set, const int32_t* e, int32_t* status);
KQ_EXPORT int32_t C_meers_setdel(const int32_t* set);
KQ_EXPORT int32_t C_meers_delset(const int32_t* set);
KQ_EXPORT int32_t C_merpl_addatt(const int32_t* att, int32_t one, int32_t position,
                                 const int32_t* e, int32_t* status);
KQ_EXPORT int32_t C_mgers_delatt(const int32_t* att, const int32_t* e, int32_t* status);
KQ_EXPORT int32_t C_meqry_atelst(const int32_t* att, int32_t one, int32_t index, int32_t* owner);
KQ_EXPORT int32_t C_meqry_attqry(const int32_t* att, int32_t* number, int32_t* kind, char* text,
                                 int32_t* length, int32_t* owners);

// ---- transformation ----
// Placements are five doubles (x, y, cos, sin, scale); identity (0, 0, 1, 0, 1).
KQ_EXPORT int32_t C_mgrpl_trelem(int32_t op, const double* from, const double* to,
                                 const int32_t* e, int32_t* out, int32_t* status);
KQ_EXPORT int32_t C_merpl_telemcnt(const double* transform10, const int32_t* container,
                                   int32_t* status);
KQ_EXPORT int32_t C_geom_telem(const double* from, const double* to, const int32_t* e);
/* Reflects e and everything it owns about the line through point (two doubles) with
 * direction (two doubles, any length but 0): points, lines, arcs (their ends exchanged so
 * they still run counter-clockwise), polylines, curves, text positions and placements;
 * a reflected ditto's or symbol's mirror word (data word 12, where its data reaches it)
 * turns. 0, or the store's
 * status for a bad element (nothing changed) or a bad line. */
KQ_EXPORT int32_t kq_store_reflect(const int32_t* e, const double* point, const double* direction);

// ---- walks over the current model, walk position stack, more links ----
KQ_EXPORT int32_t C_mgqry_nexte3(const int32_t* previous, int32_t* next);
KQ_EXPORT int32_t C_mgoper_rstnexte(int32_t op);
KQ_EXPORT int32_t C_mgoper_activd(int32_t on, const int32_t* container);
KQ_EXPORT int32_t C_mgoper_activdp(int32_t on, const int32_t* container);
KQ_EXPORT int32_t C_mgoper_activvp(const int32_t* view);
KQ_EXPORT int32_t C_meqry_getdthdr(const int32_t* ditto);
KQ_EXPORT int32_t C_meqry_getpacnt(const int32_t* header);
KQ_EXPORT int32_t C_meqry_getdtcnt(const int32_t* detail);
KQ_EXPORT int32_t C_meqry_cmpchk(const int32_t* e, int32_t* owner_type, int32_t* flag);
/* The owner a pick of e takes (a composite owner, else e) and the owner's type pair. */
KQ_EXPORT int32_t C_meqry_cmpown(const int32_t* e, int32_t* owner, int32_t* type_pair);
KQ_EXPORT int32_t C_mgqry_gethend1(const int32_t* e);
KQ_EXPORT int32_t C_mgqry_gethend2(const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_chghend1(const int32_t* e, int32_t value);
KQ_EXPORT int32_t C_mgrpl_chghend2(const int32_t* e, int32_t value);
KQ_EXPORT void C_mgqry_mdlchkgd(int32_t on);
KQ_EXPORT int32_t C_meoper_dcptbl(void);

// ---- geometry helpers of the store ----
// End points as stored (a curve at its stored range); status 0, or 300 for a type
// without end points.
KQ_EXPORT void C_mgqry_endpts(const int32_t* e, double* start, double* end, double* a,
                              double* b, int32_t* status);
// Arc angles into stored form: a1 in [0, 2 pi), a2 in (a1, a1 + 2 pi].
KQ_EXPORT void C_merpl_fixcirc(double radius, double* a1, double* a2);
// A boundary copy of a source element in the store target, with the boundary work bit.
KQ_EXPORT void C_mecrt_bndmak(const int32_t* source, int32_t* copy, int32_t* status);

// Named sets (3012): mode 1, set given: *number = its set number (the header LS field);
// mode 2, *number given: set = the lowest-positioned named set of the current model with
// that number ((0, 0) none); mode 3: *number = the number of named sets of the current
// model that have a set number (above 0), so a set just made and not yet numbered is not
// counted. Result 0, or 1 (not a named set, none found, no current model, bad mode).
KQ_EXPORT int32_t C_meqry_setchk(int32_t mode, int32_t* set, int32_t* number);
// Set numbers after a transfer read: set_word is what C_meqry_setchk(3) gave before
// it. Every named set of the current model without a number gets the next free one
// above the highest in use; with flag 1 a set whose number a lower-positioned set
// already holds gets one too. 0 done, 2 no number up to 32767 left (nothing changed).
KQ_EXPORT int32_t C_mgrpl_setfix(int32_t flag, int32_t set_word);
// The set record of any element: type and sub type of a set (0 otherwise), its member
// count (member 0 included), the number of sets the element belongs to.
KQ_EXPORT int32_t C_meqry_qryset(const int32_t* set, int32_t* type, int32_t* sub, int32_t* count,
                                 int32_t* parents);

// ---- area questions (the index of element extents beside the areas) ----
// The live elements of the current model whose extent boxes meet the box (x1, y1, x2,
// y2), under the classes in force, in the order of C_mgqry_nexte3; count gets how many,
// out the first `max` positions. Boxes: a point itself, a line's ends, an arc's whole
// circle, a curve's control points, the points of a polyline or multi-line, a text's
// position; offset curves are always answered; other kinds never. 0, or 1 (no current
// model, box missing or not finite).
KQ_EXPORT int32_t kq_store_boxelm(const double* box, int32_t* out, int32_t max, int32_t* count);
/* The position of the first live element (lowest position) of type gt in model m whose
 * sub type is sgt (any sub type for sgt -1), as a walk of the whole model under every
 * class would meet it; 0 none, or a model that is not loaded. Answered from the
 * store's index of views, details, part headers and elements, dittos, texts,
 * attribute elements, named and model sets (a type outside these is looked for along
 * the header area). */
KQ_EXPORT int32_t kq_store_first_of_type(int32_t m, int32_t gt, int32_t sgt);
// The same question in a named model (0: the current model).
KQ_EXPORT int32_t kq_store_mboxelm(int32_t model, const double* box, int32_t* out, int32_t max,
                                   int32_t* count);
// The live elements of the model (0: the current model) whose extent boxes come within
// `pad` of the segment (x1, y1, x2, y2), under the classes in force, in the order of
// C_mgqry_nexte3. 0, or 1 (model not loaded, segment missing, not finite, pad not
// finite).
KQ_EXPORT int32_t kq_store_segelm(int32_t model, const double* segment, double pad, int32_t* out,
                                  int32_t max, int32_t* count);
// The k live elements of the model (0: the current model) whose extent boxes lie
// nearest the point, under the classes in force, nearest first; equal distances in the
// order of C_mgqry_nexte3; an element whose box is "everywhere" lies at distance 0.
// count gets how many (at most k), out (room for k) their positions. 0, or 1.
KQ_EXPORT int32_t kq_store_nearelm(int32_t model, const double* point, int32_t k, int32_t* out,
                                   int32_t* count);
// What a caller testing many elements reads of each in one call (store_batch.cpp): the
// fields the checked calls give one by one, and where its data words stand.
typedef struct kq_store_elmrec {
  int32_t pos;        // header position
  int32_t gt, sgt;    // C_mgqry_getgt, C_mgqry_getsgt
  int32_t shown;      // the SHOW word of C_mgqry_gethdr: 1 shown, 0 not
  int32_t hidden;     // C_mgqry_gethidb
  int32_t length;     // data words (C_mgqry_getdleng)
  int32_t owner;      // the position C_meqry_cmpown gives: a composite owner, else pos
  int32_t owner_gt;   // C_meqry_cmpown's type pair: the owner's type and sub type when
  int32_t owner_sgt;  // the owner word names a live element, else 0 and 0
  int32_t first;      // the index in the caller's words of data word 0
} kq_store_elmrec;
// One live element: its record (first 0) and, when max_words holds them, its data words
// copied into words; used gets the number of data words. 0, or 150 (not a live element,
// no record).
KQ_EXPORT int32_t kq_store_elmread(const int32_t* e, kq_store_elmrec* rec, int32_t* words, int32_t max_words,
                                   int32_t* used);
// The answer of kq_store_mboxelm(model, box, ...) in its order, each element with its
// record and its data words copied into words one after another: count gets how many
// elements, used how many words; the records and words are whole only when max and
// max_words hold them all (a caller short of room asks again). 0, or 1 as
// kq_store_mboxelm.
KQ_EXPORT int32_t kq_store_boxread(int32_t model, const double* box, kq_store_elmrec* out, int32_t max,
                                   int32_t* words, int32_t max_words, int32_t* count, int32_t* used);
// The extent box of a live element (x1, y1, x2, y2): 0; 2 when every area question
// answers it (no box is written); 1 when it has no box or is not a live element.
KQ_EXPORT int32_t kq_store_elmbox(const int32_t* element, double* box);
// Whether a live element lies in the drawing where its coordinates put it: 1 when its
// chain of owners reaches the model's top, a view or a top container without passing a
// detail (a part header stands where its part element stands; one no part element
// places lies at the top); 0 inside a detail definition, which only the dittos placing
// it show, and for what is not a live element (store_extent_placement.cpp).
KQ_EXPORT int32_t kq_store_placed(const int32_t* element);

// ---- group operations ----
// Brackets a group operation that takes many entries out of attribute and carrier
// lists (a group erase): between kq_store_listbatch(1) and kq_store_listbatch(0) a
// removal costs a constant wherever the entry stands, and such a list may hold its
// entries in another order; the closing call puts each list back into its order (less
// what left). Calls nest; only the outermost closing call puts the lists back.
KQ_EXPORT void kq_store_listbatch(int32_t on);

// ---- checker (tests run it after every change of a model) ----
KQ_EXPORT int32_t kq_store_check(int32_t model);
KQ_EXPORT const char* kq_store_check_reason(void);
KQ_EXPORT void kq_store_reset_context(void);

// ---- the model's raster element (KQVMI1 read, KQVMI2 erase) ----
// A raster element (type KQ_GT_RASTER) holds the 56-byte record below as its 14 data
// words; the model header element KQ_GT_RASTER_HEADER (data word 1 = the raster
// element's header position) leads to it.
#define KQ_GT_RASTER_HEADER 3140
#define KQ_GT_RASTER 3141
struct KqRasterElement {
  double x;           // byte 0: lower-left corner, model units
  double y;           // byte 8
  int32_t unused16[4];
  int32_t pixels_x;   // byte 32
  int32_t pixels_y;   // byte 36
  int32_t dpi;        // byte 40
  int32_t unused44;
  int32_t datakey;    // byte 48: key of the raster's application data
  int32_t unused52;
};
static_assert(sizeof(KqRasterElement) == 56, "raster element record size");
static_assert(offsetof(KqRasterElement, y) == 8, "raster element y");
static_assert(offsetof(KqRasterElement, pixels_x) == 32, "raster element pixels along x");
static_assert(offsetof(KqRasterElement, pixels_y) == 36, "raster element pixels along y");
static_assert(offsetof(KqRasterElement, dpi) == 40, "raster element resolution");
static_assert(offsetof(KqRasterElement, datakey) == 48, "raster element data key");
// Fills the record of a live raster element; 0, or 150.
KQ_EXPORT int32_t C_meqry_rstrget(const int32_t* e, void* record56);
// Erases the raster element; the model's header element then names none. 0, or 150.
KQ_EXPORT int32_t C_meers_rstreras(const int32_t* e);
// Set-up for hosts and tests: a new raster element of the record in the store target,
// made the model's raster (its header element made or re-pointed). 0 and the element,
// or the store's status.
KQ_EXPORT int32_t kq_store_make_raster(const KqRasterElement* record, int32_t* element);

// Model area blocks kept across models (store_memory.cpp): an area block resized to
// `bytes` keeping its first `keep` bytes, from a kept block that fits or by realloc (null
// without memory, the block intact); a closing model's area block of `bytes` handed
// back, kept when large (bounded) or freed; every kept block freed; the bytes kept.
KQ_EXPORT void* kq_store_area_resize(void* block, size_t keep, size_t bytes);
KQ_EXPORT void kq_store_area_free(void* block, size_t bytes);
KQ_EXPORT void kq_store_area_trim(void);
KQ_EXPORT size_t kq_store_area_kept(void);

// ---- not defined by the store yet ----
// An element's width (kind, third value, width), 0 when it has one: in its optional form
// (kq/export.h), the callers asking whether it is there (without it: no width).
KQ_OPTIONAL int32_t C_mgqry_getwdth(const int32_t* element, int32_t* kind, int32_t* third, double* width);

#endif
