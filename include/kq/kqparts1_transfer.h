/*
 * kqparts1_transfer.h - the part transfer between models, the part copy inside a model
 * and the hollow local part test (src/kqparts1/transfer/part_transfer.cpp).
 */
#ifndef KQ_KQPARTS1_TRANSFER_H
#define KQ_KQPARTS1_TRANSFER_H

#include <stdint.h>

#include "kq/export.h"

/* Carries the part placed by the header `source` (type 3410), or the whole content of
 * the view `source` (3005, becoming a local part), of any open model, with every part
 * and detail nested in it, into `destination` (a view, detail, top container or part
 * header, or (model, 0) for the top level of a model) through the transfer buffer;
 * the new part element in out. Mode 1 takes a backup of the destination model (key
 * 7001) first and puts it back on any later failure; without it the containers made
 * stay and the caller removes them. detail_mode 2 makes every nested detail a
 * reference detail. 0; 212 detail check or backup failed; 11 the nest below the
 * destination would exceed 100 levels (the new part counts as one); a transfer-buffer
 * status; 100 a re-creation step failed; 300 a bad source or destination. */
KQ_EXPORT int32_t C_parts_transfer(int32_t mode, int32_t detail_mode, const int32_t* source,
                                   const int32_t* destination, int32_t* out);

/* The same inside the current model: the part of a part element, the detail of a ditto,
 * of a symbol or of a composite (3018) whose first member is a symbol, as a new part
 * under owner (out); everything made is erased again on failure. Exported for the host
 * and the parts commands. */
KQ_EXPORT int32_t C_parts_copypart(const int32_t* source, const int32_t* owner, int32_t* out);


#include "kq/kqparts_core.h"

/* The sequence-set fix-up of a re-created container (internal to the transfer). */
int32_t C_parts_transfer_sequence_set(const int32_t* container);

#ifdef __cplusplus
/* While one lives, transfers into `model` take whether it holds a sequence set from one
 * walk made here instead of walking the whole model each time; a transfer whose source
 * holds one makes the answer yes. For a run of transfers into one model with nothing
 * between them that makes a model set (internal to KQPARTS1). */
class SequenceSetKnown {
 public:
  explicit SequenceSetKnown(int32_t model);
  ~SequenceSetKnown();
  SequenceSetKnown(const SequenceSetKnown&) = delete;
  SequenceSetKnown& operator=(const SequenceSetKnown&) = delete;
};
#endif

/* ---- global, local and shared parts (src/kqparts1/parts/part_global.cpp) ----
 * chgglobl: mode 2 only (else 10); a local part (10, 20) gets its own description, the
 * library name (8 characters) and its global kind; 1 not a local part element.
 * chgglshp: the same over the part's whole shared set, which ends empty; 21 not a part
 * element. chglocal: a global part (11, 21) and every part enclosing it become local
 * (21 -> 20, any other kind -> 10); 1 not a global part element. sharedpa: the edited
 * part (scope 2) or every set (other scopes) copied into the other members under a
 * backup model (key 7001); on failure the model is put back and the other members are
 * emptied, made hollow and given the edited part's id. message_mode 2 is silent. */
KQ_EXPORT int32_t C_parts_chgglobl(int32_t mode, const int32_t* part_element, const char library_name[8]);
KQ_EXPORT int32_t C_parts_chgglshp(const int32_t* part_element, const char library_name[8]);
KQ_EXPORT int32_t C_parts_chglocal(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_sharedpa(int32_t message_mode, int32_t scope, const int32_t* part_element);
int32_t C_parts_sharedpa_all(int32_t operation, int32_t message_mode, int32_t scope);
int32_t C_parts_sharedpa_each(int32_t operation, int32_t message_mode, int32_t scope, int32_t member_mode,
                              const int32_t* part_element, const int32_t* header);

/* ---- reference parts (src/kqparts1/parts/part_reference.cpp) ----
 * ctrfpart: a reference part (kind 30) under owner (a container of the active model,
 * not in the source model: else 10) holding every view of the open source model,
 * placed by placement; backup 1 guards the owner's model. 0; 212 backup or nest list;
 * 101 source not current; 100 creation, record or placement; a transfer status.
 * destryrp: every top reference part of the model emptied and made hollow.
 * rebuldrp: every reference part refilled from its source drawing (volume 0: the
 * drawing manager's default), nested ones one level per pass, at most 6 passes; 0,
 * 2001 volume, 212 backup, or the first failing creation's status (the model is then
 * put back). chgsmsho: simplified (show mode 2), full (1), full under the limit (4) or
 * toggled (3, others); 1 not a reference part, 2022 hollow, 11 full show refused. */
KQ_EXPORT int32_t C_parts_ctrfpart(int32_t backup, int32_t source_model, const double* placement,
                                   const int32_t* owner, int32_t* out, PartsRefIndex reference);
KQ_EXPORT int32_t C_parts_destryrp(int32_t model);
KQ_EXPORT int32_t C_parts_rebuldrp(int32_t message_mode, int32_t model, int32_t volume);
KQ_EXPORT int32_t C_parts_chgsmsho(int32_t repaint, int32_t show_mode, const int32_t* part_element);
/* The rebuild's open-drawing table (step 1 empty, 2 find or call, 3 close all). */
int32_t C_parts_rebuldrp_check_dwgopen(int32_t step, int32_t volume, const PartsRefIndex* reference,
                                       int32_t* model);

/* C_parts_cknrefpa (a local part element whose hollow flag is set) is declared with
 * the part predicates in kq/kqparts_struct.h. */
#include "kq/kqparts_struct.h"

#endif
