/*
 * kqut.h - the utility stand-ins the model table and the store call: the core
 * allocator, the temporary group list chain, per-model cell records, and the few
 * switches of neighbouring outside libraries (model type, parametric selection,
 * style check). Failure injection for tests is declared here too.
 */
#ifndef KQ_KQUT_H
#define KQ_KQUT_H

#include <cstddef>
#include <cstdint>

#include "kq/export.h"

// Failure injection: the named call fails once, after `after` more successful calls.
KQ_EXPORT void kq_inject_fail(const char* call, int32_t after);
KQ_EXPORT void kq_inject_clear(void);
KQ_EXPORT int32_t kq_inject_hit(const char* call);  // 1 when this call must fail now

// Core allocator (malloc-based: blocks are released with the run-time free).
KQ_EXPORT void* C_subcore_malloc(size_t bytes);
KQ_EXPORT void* C_subcore_realloc(void* block, size_t bytes);
KQ_EXPORT void C_subcore_msgflg(int32_t code);
// The abort box: op 0 opens it with text num, 1 polls (2: the user asked to stop),
// 2 closes it; 0 done. Poll answers are queued by kq_subcore_abort_answer (else 0).
KQ_EXPORT int32_t C_subcore_abort(int32_t op, int32_t num);
KQ_EXPORT void kq_subcore_abort_answer(int32_t answer);
KQ_EXPORT void kq_subcore_abort_clear(void);
KQ_EXPORT int32_t kq_subcore_msgcount(int32_t code);  // messages given with a code so far

// Temporary group list: the chunk chain from GPLIST.
// A chunk of 4808 bytes; the links are handles (kq/handle.h) of the chunks they name.
struct GroupChunk {
  int32_t back;             // byte 0
  uint32_t planes[4][200];  // byte 4
  int32_t arr[2][200];      // byte 3204
  int32_t fwd;              // byte 4804
};
static_assert(sizeof(GroupChunk) == 4808, "group chunk: two links, 4 planes, 2 arrays");
constexpr int32_t kGroupChunkElements = 6400;
// Extends the chain so that it covers element number e; 0, or 212 when a chunk
// could not be allocated (message 4 given, no further chunks added).
KQ_EXPORT int32_t C_group_extend(int32_t element_number);
KQ_EXPORT int32_t C_group_chunks(void);      // chunks in the chain (walked)
KQ_EXPORT void C_group_freechain(void);      // release every chunk after the first
KQ_EXPORT void C_group_sbcptlst(void);
KQ_EXPORT void C_group_chggpmdl(void);
KQ_EXPORT void C_group_tlstcpsb(void);

// Per-model cell records (active-view records, detail records, part index).
KQ_EXPORT void C_cel_frcel(int32_t model);
KQ_EXPORT int32_t C_cel_cpavall(int32_t to, int32_t from);
KQ_EXPORT int32_t C_cel_cpdtall(int32_t to, int32_t from);
KQ_EXPORT void C_cel_fravall(int32_t model);
KQ_EXPORT void C_cel_frdtall(int32_t model);
KQ_EXPORT void C_cel_fravdt(int32_t model);
KQ_EXPORT int32_t C_cel_mkpaidx(int32_t model);
// View of the records: add one (kind 0 active view, 1 detail, 2 active detail), count
// them and read record `index` (0 from the first added; 1 when there is none). The
// drawing file carries a model's records through these.
KQ_EXPORT int32_t kq_cel_add(int32_t model, int32_t kind, int32_t value);
KQ_EXPORT int32_t kq_cel_count(int32_t model, int32_t kind);
KQ_EXPORT int32_t kq_cel_value(int32_t model, int32_t kind, int32_t index, int32_t* value);
KQ_EXPORT int32_t kq_cel_total(void);

// Neighbouring switches.
KQ_EXPORT int32_t C_sgldbl_qrymtype(void);
KQ_EXPORT int32_t C_sgldbl_chgmdtyp(int32_t type);
/* 0 when the current model may stay of that type (no part element but reference parts
 * outside type 3), else 1 and word the position of the first one it may not hold. */
KQ_EXPORT int32_t C_sgldbl_chkmdchg(int32_t type, int32_t* word);
/* The composite-file mode (0 off) and the composite file's detail table
 * (platform/util/composite_file.cpp): a pair source detail -> drawing detail per entry
 * (drawing 0 removes it), its use count (-1 no entry). */
KQ_EXPORT int32_t C_fkflcm_gtcmpmod(void);
KQ_EXPORT void kq_fkflcm_setcmpmod(int32_t mode);
KQ_EXPORT int32_t kq_fkflcm_putdtl(int32_t source, int32_t drawing);
KQ_EXPORT int32_t kq_fkflcm_dtluses(int32_t source);
KQ_EXPORT void kq_fkflcm_cleardtl(void);
KQ_EXPORT int32_t C_fkflcm_gtdtlary(int32_t op, int32_t* pair, int32_t* a, int32_t* b);
KQ_EXPORT int32_t C_fkflcm_stdtlary(int32_t op, int32_t* pair, int32_t* entry, int32_t n);
KQ_EXPORT void C_pdu_selmask(int32_t a, int32_t b, int32_t c);
KQ_EXPORT void C_pdu_selcnt(int32_t op);
/* Parametric dimension data (platform/util/parametric_parts.cpp): 1 when e carries
 * some; 1 when the current model has some; erase all of the current model's. */
KQ_EXPORT int32_t kq_pd_carries(const int32_t* e);
KQ_EXPORT int32_t C_meqry_pdchk(void);
KQ_EXPORT void C_meers_pders(void);
KQ_EXPORT int32_t kq_pdu_state(int32_t which);  // 0 mask a, 1 counter depth
KQ_EXPORT int32_t C_styl2_chkstyl1(void);
// The window library on the dialogue layer's drawing windows (drawing_windows.cpp).
#define KQ_MWH_WORDS 86   /* model-window record: 344 bytes */
#define KQ_MWH_WINDOW 75  /* its word naming the window; word 0 is the window's model */
typedef struct kq_mwh_record { int32_t w[KQ_MWH_WORDS]; } kq_mwh_record;
KQ_EXPORT int32_t DWM_mwh_QueryModelInfo(int32_t* record);
KQ_EXPORT int32_t DWM_mwh_ActivePage(kq_mwh_record record);
// The window's next expose is not redrawn (the record's model and window traced); 0.
KQ_EXPORT int32_t DWM_mwh_SetNoExpose(kq_mwh_record record);
KQ_EXPORT int32_t DWM_mwh_SetFKFlag(int32_t flag);
KQ_EXPORT int32_t kq_dwm_fkflag(void);
KQ_EXPORT int32_t DWM_mwh_ChangeActive(void);
KQ_EXPORT int32_t kq_dwm_changes(void);

// The group library's model save (mode 1) and restore (mode 2) around a paste, under
// a key of its own (model_undo.cpp).
#define KQ_UNDO_KEY 5120
KQ_EXPORT int32_t C_fkgp1_restmdl(int32_t mode);

// The drive-form path of a product folder on a volume (a code of the drawing manager's
// volume table), or of a file in it when file is neither null nor empty:
// "V1:\\KTOLVA\\KQATTRIB.TBL". out holds KQ_RVPATH_MAX bytes; flag is 0. Returns 0,
// 1 for a volume that names no drive, 2 for a path that does not fit (out empty both).
#define KQ_RVPATH_MAX 260
KQ_EXPORT int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, const char* file,
                                 int32_t flag);

// Text utilities of the parts texts.
// Character-width conversion of a text in place (mode 2 before, 3 after trailing-blank
// trimming); this system keeps the widths as keyed: the text is unchanged. Returns 0.
// Character-width conversion in place; mode 4 (single-byte characters of a mixed text
// to double-byte) is bounded at KQ_KJCHNG_MAX bytes (the buffer holds one more).
#define KQ_KJCHNG_MAX 512
KQ_EXPORT int32_t C_func1_kjchng(int32_t mode, char* text, int32_t* length);
// Kind of a text: 0 empty, 1 single-byte, 2 double-byte, 3 mixed, 4 zero-byte pairs,
// -1 a lead byte without its trail byte.
KQ_EXPORT int32_t C_func1_kjcheck(const char* text, int32_t length);
// Length of a terminated text without its trailing blanks (mode 10: blanks).
KQ_EXPORT int32_t C_tool1_txtrlen(int32_t mode, const char* text);
// Part mode of a model: 1 when part mode `mode` (1) is on for the model, else 0.
KQ_EXPORT int32_t C_parts_ckpartmd(int32_t mode, int32_t model);
KQ_EXPORT void kq_parts_set_partmd(int32_t model, int32_t on);
// The host part of a volume's information (the text before a colon or the end).
KQ_EXPORT int32_t C_osut_clnhost(const char* information, char* host);
// A directory path in display form, cut to room bytes on a whole character.
KQ_EXPORT int32_t C_osut_cvtdir(const char* path, int32_t room, char* out);

// Highlight display of one element (KQUT3): mode 1 highlights it (brightness bit 1 and
// a redraw), 0 takes the highlight off. 0 done, 150 not a live element, 300 bad mode.
// Modes 7 and 5 mark and unmark a picture of the target area's picture menu, given as
// (0, picture number): 0, or 150 when it is none. While a pop-up drawing area is the
// target, the highlight also marks the element in the area's display list.
KQ_EXPORT int32_t C_disp_bright(int32_t mode, const int32_t* e);
// C_disp_bright(mode, element) for each of n (model, position) pairs in order, with the
// same trace, bright bits and display-list marks; the number of elements not done.
KQ_EXPORT int32_t kq_disp_bright_each(int32_t mode, const int32_t* elements, int32_t n);
// Clears the drawing target (traced): a pop-up drawing area's display list is emptied;
// the drafting window keeps no list.
KQ_EXPORT void C_disp_clrwdw(void);
// The extents of what the current member walk (C_mgqry_nexte from (0, 0), the walk
// container kept) visits, part elements with their nests, from the elements' sample
// points: 0, or 1 when nothing has a point to measure (outputs untouched).
KQ_EXPORT int32_t C_mgqry_alelmnmx(double* x1, double* x2, double* y1, double* y2, int32_t* status);
// The sample points of an element as (x, y) pairs into out (room for max pairs): the
// count of pairs (at most max), 0 for an element with none. The area fence and the
// pictures of pop-up drawing areas use the same points.
KQ_EXPORT int32_t kq_elem_samples(const int32_t* e, double* out, int32_t max);
// Evaluates up to n numbers of a keyed text: expressions of numbers, + - * /, and
// parentheses, separated by commas or blanks; nothing else is read (no names, no
// variables). The count of expressions in the text (values holds the first n of them),
// 0 when the text holds none or any part is not such an expression (or divides by 0).
KQ_EXPORT int32_t C_adm_varary(const char* text, int32_t n, double* values);
// The offset element of a base spline (KQFK3): a curve of sub type 2 over the base's
// whole range at the given distance (left of the base's direction of travel; negative:
// right), stored in the store target of the base's model. Status 0, 1 when the base is
// not a live spanned curve (sub type 0, 1 or 4) or the distance is not finite, 100 model
// full (nothing stored).
KQ_EXPORT void C_fkof1_offutl(const int32_t* base, double distance, int32_t* offset,
                              int32_t* status);
// Hatches one loop (KQTY1): its entries (copies, two words each, with direction flags)
// under the loop number, with the hatch pattern of the element that arg points at.
// Nothing is drawn: the call is traced ("hatch loop L entries N pattern M/P" and one
// line "hatch piece M/P dir D" per entry). 0 done; kq_fail_next("C_arf_makpat", code)
// makes the next call give code.
// The area fence (KQGP1): C_fkgp2_initrp starts it; C_fkgp2_closbx closes it on the
// fence polygon held in GPCOM (count at byte 308, points from byte 352) and adds the
// elements of the current model lying wholly inside it (GPCOM word 74 = 1) or wholly
// outside it (0) to the temporary group (0, or 1 for a fence of fewer than 3 or more
// than 198 points). Inside and outside are decided on the element's geometry: lines,
// arcs, circles and the pieces of polylines and multi-lines are cut at the fence's
// edges; inside, no piece lies outside (touching the fence from within is inside);
// outside, the element meets no edge. Spanned curves are judged by 32 chords a span.
KQ_EXPORT void C_fkgp2_initrp(void);
KQ_EXPORT int32_t C_fkgp2_closbx(void);
// 1 when e lies wholly inside the fence polygon held in GPCOM (as C_fkgp2_closbx
// decides it), else 0.
KQ_EXPORT int32_t C_fkgp2_trpchk(const int32_t* e);
// The box (x1, y1, x2, y2) of the fence polygon held in GPCOM: 0, or 1 when there is no
// fence of 3 to 198 finite points. Only elements whose extent boxes meet it
// (kq_store_boxelm) can lie inside the fence.
KQ_EXPORT int32_t kq_fence_box(double* box);
// C_fkgp2_trpchk over elements of model m read in one batch (kq_store_boxread, whose
// records and words these are): take[i] non-zero on entry asks for record i, and
// becomes 1 when C_fkgp2_trpchk(m, recs[i].pos) gives 1, else 0; a record whose take[i]
// is 0 is not tested. The fence is read from GPCOM once for the batch.
struct kq_store_elmrec;
KQ_EXPORT void kq_fence_takes(int32_t m, const struct kq_store_elmrec* recs, int32_t count, const int32_t* words,
                              int32_t* take);
// Restores the screen under temporary highlighting (traced only).
KQ_EXPORT void C_disp_ssrtmp(int32_t mode);
KQ_EXPORT void C_disp_shdupelm(int32_t mode, const int32_t* e, int32_t gt);
KQ_EXPORT int32_t C_arf_makpat(const int32_t* entries, int32_t loop, const int32_t* copies,
                               const int32_t* directions, const int32_t* arg);

// Detail library (KQDTL) steps of the part transfer: C_fkdt1_startd starts an
// ordinary detail (type 3007, sub type 0) at the top level of the current model with
// the next free detail number (data word 0) and gives it and its number; status 0, 100
// model full. The detail-symbol transfer steps C_fkdt1_dtsmtr and C_fkdt1_dtsmtr2 are
// traced only (nothing in the stand-in needs their work); 0.
KQ_EXPORT void C_fkdt1_startd(int32_t* detail, int32_t* number, int32_t* status);
KQ_EXPORT int32_t C_fkdt1_dtsmtr(void);
KQ_EXPORT int32_t C_fkdt1_dtsmtr2(void);
// Colours a part's content (KQTY1): every element inside the part header the part
// element places, nested parts' contents included, takes the colour (mode 0); 0, or
// 150 for what is not a part element.
KQ_EXPORT int32_t C_col_chgpartc(int32_t mode, const int32_t* part_element, int32_t colour);

#endif
