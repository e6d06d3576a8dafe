/*
 * kqparts_nav.h - KQPARTS1 part navigation and header marks, searches, clash checks
 * and the reference-part walk, shared sets, moving parts and registration screening.
 *
 * Element pointers are two words (model number, 1-based header position) passed by
 * address; results are parts status codes (kq::parts::Status) unless said otherwise.
 */
#ifndef KQ_KQPARTS_NAV_H
#define KQ_KQPARTS_NAV_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"

extern "C" {
// ---- display, highlighting, the sub-group, window redisplay ----
// mode 1/3 show, 2/4 blank (1 and 2 with redisplay of each member)
KQ_EXPORT int32_t C_parts_shopart2(int32_t mode, const int32_t* part_element);
// mode 1 show, 2 blank; hollow and simply shown parts keep their content
KQ_EXPORT int32_t C_parts_shospart(int32_t mode, const int32_t* part_element);
// mode 1 normal, 2 highlight; class 0 any
KQ_EXPORT void C_parts_paelmbrt(int32_t mode, int32_t cls, const int32_t* header);
KQ_EXPORT int32_t C_parts_brtparts(int32_t mode, const int32_t* part_element);
// An element with components (a composite) goes in as its components.
KQ_EXPORT int32_t C_parts_addsbtmp(const int32_t* element);
KQ_EXPORT void C_parts_brtsbtmp(int32_t mode);
KQ_EXPORT void C_parts_clrtmppa(void);
KQ_EXPORT int32_t C_parts_sbgrpssr(int32_t mode);
// 0x10001 clear, 0x20001 redisplay, 0x30001 both (clear first)
KQ_EXPORT int32_t C_parts_wdwssr(int32_t flags);

// ---- navigation and header marks ----
// mode 1 top, 2 enclosing, 3 first nested, 4/5 next/previous with wrap, 6/7 without;
// kinds 1 any, 2 local parts shown and not hollow (28 when one was passed over).
KQ_EXPORT int32_t C_parts_gtnxpart(int32_t mode, int32_t kinds, const int32_t* start, int32_t* out_pe,
                                   int32_t* out_header);
// The sub-group's parts not nested in another selected part: record word 2 the header,
// word 5 (flags) the enclosing header or the container.
KQ_EXPORT int32_t C_parts_getthptr(int32_t chain, const int32_t* container);
KQ_EXPORT int32_t C_parts_setphcol(void);
KQ_EXPORT int32_t C_parts_chgaxis(int32_t show);
KQ_EXPORT void C_parts_setphend(const int32_t* header, int32_t number);
KQ_EXPORT int32_t C_parts_getphend(const int32_t* header);

// Search record of the search window: the part-id key, then the searched text of each
// description field of the chosen library (library record 2); an empty slot is not
// searched.
struct PartsSearchRecord {
  char key[257];
  char field[20][257];
};

// ---- search-field store, counts, clash checks, reference-part walk ----
// op 1 store, 2 fetch (256 zero bytes when never stored); 0, 10 bad op, 212 memory.
KQ_EXPORT int32_t C_parts_srhfield(int32_t op, int32_t field, char* text);
// Field numbers of the store in list order (the first block is field 0); for tests.
KQ_EXPORT int32_t kq_parts_srhfield_list(int32_t* out, int32_t capacity);
// Forgets every stored field text (a fresh store, for tests; not exported).
void kq_parts_srhfield_forget();
KQ_EXPORT int32_t C_parts_ckpexist(int32_t model, int32_t* local, int32_t* global, int32_t* local_par,
                                   int32_t* global_par, int32_t* reference, int32_t* any);
KQ_EXPORT int32_t C_parts_ckexstrp(void);
KQ_EXPORT int32_t C_parts_cksameid(int32_t mask, int32_t shared, int32_t model, int32_t* found, PartsPartId* id,
                                   int32_t* first, int32_t* second);
KQ_EXPORT int32_t C_parts_chkgpid(int32_t model, int32_t mask, const int32_t* local, const char* library,
                                  int32_t* clashing);
KQ_EXPORT int32_t C_parts_cksamegp(int32_t mask, int32_t model, const char* library, int32_t* found,
                                   PartsPartId* id, int32_t* local, int32_t* clashing);
// The hit of the search window in the current view or detail, tried from *hit and
// stepped by direction (4 forwards, else backwards): by key, by description or (with
// neither) by header ordinal. The highlight moves from *part_element to the hit.
// 0 (hit and element set), 28 no further hit (both unchanged), 10 a null argument.
KQ_EXPORT int32_t C_parts_srhparts(int32_t direction, int32_t* hit, const PartsSearchRecord* record,
                                   int32_t* part_element);
// The n-th part (header order) whose description matches every searched field.
KQ_EXPORT int32_t C_parts_gtsamede(int32_t ignored, int32_t n, const PartsDescription* search,
                                   int32_t* part_element);
// A global part inside a local part of the same id (any local part without id bits).
KQ_EXPORT int32_t C_parts_cknestgp(int32_t mask, int32_t model, const char* library, int32_t* found,
                                   PartsPartId* id, int32_t* global, int32_t* local);
// The next top reference part of the current model; next position 0 ends the walk.
// Walks nest six deep: a seventh start ends at once (next 0) and changes nothing.
KQ_EXPORT int32_t C_parts_nextrp(int32_t* view_phase, int32_t* detail_phase, int32_t* header_phase,
                                 const int32_t* previous, int32_t* next, int32_t* owner);
// Nesting depth of the reference-part walks in progress; for tests and tools.
KQ_EXPORT int32_t kq_parts_nextrp_depth(void);

// ---- shared sets ----
KQ_EXPORT int32_t C_parts_adshared(const int32_t* a, const int32_t* b);
KQ_EXPORT int32_t C_parts_rmshared(const int32_t* part_element);

// ---- moving parts ----
// An empty part (kind 10, or 30 for a reference part's shell) under owner.
KQ_EXPORT int32_t C_parts_ctsbpart(int32_t kind, const int32_t* owner, const double* placement, int32_t* out);
KQ_EXPORT int32_t C_parts_associmv(const int32_t* target, const int32_t* part_element);

// ---- registration screening ----
KQ_EXPORT int32_t C_parts_huntdsrp(int32_t mask, PartsPartId* id_out, int32_t* pe_out);
KQ_EXPORT void C_parts_rmshpart(int32_t chain);
// The sub-group's parts screened deepest first (levels from chain 0); afterwards the
// sub-group holds the accepted parts and chain 1 their records in chain-0 order.
KQ_EXPORT int32_t C_parts_huntdsp2(int32_t mask, PartsPartId* id_out, int32_t* pe_out);
KQ_EXPORT void C_parts_rmshpart_sbgroup(void);
KQ_EXPORT void C_parts_gtmxlvpa(int32_t* pe_out, int32_t* header_out);
KQ_EXPORT void C_parts_rmtmppa(const int32_t* header);
}

#endif
