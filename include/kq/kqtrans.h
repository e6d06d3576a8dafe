/*
 * kqtrans.h - the transfer buffer of KQMLT: what the library exports.
 *
 * One transfer buffer per process carries element records from one model to another:
 * a writer opens it (mode 1), starts cells and writes header and data records, closes
 * it keeping the contents (mode 2); a reader opens it again (mode 2), steps through the
 * cells and decodes the records, and closes it discarding the contents (mode 1). The
 * pages live in memory or in two work files (".BFH", ".BFD") on the work volume; the
 * positions and counters are in the shared block IOBF2.
 *
 * Statuses: 0 done; 1 storage kind differs from the open buffer's; 2 buffer not open
 * (or nothing kept to read); 150 outside record query failed; 205 file error; 212 no
 * memory; 213 file read or write failed (device); 261 work file could not be made,
 * opened or written (no room); 300 bad mode, stream or kind.
 *
 * Element pointers are two words (model number, header position), passed by address.
 * A creation header is ten int32: GT, SUBGT, SHOW, LS, LW, COLOR, END1, END2, work word,
 * status bits.
 */
#ifndef KQ_KQTRANS_H
#define KQ_KQTRANS_H

#include <stdint.h>

#include "kq/export.h"

/* Page storage. */
KQ_EXPORT int32_t C_trans_mbxopen(int32_t mode);
KQ_EXPORT int32_t C_trans_mbxclose(int32_t mode);
KQ_EXPORT int32_t C_trans_mbxwrite(int32_t stream);
KQ_EXPORT int32_t C_trans_mbxread(int32_t stream);

/* Cells and records. */
KQ_EXPORT int32_t C_trans_mbxmark(int32_t* cell);
KQ_EXPORT int32_t C_trans_mbxskip(int32_t* cell);
KQ_EXPORT int32_t C_trans_mbxputel(int32_t kind, const int32_t* element, int32_t* header_pos,
                                   int32_t* data_pos, const int32_t* creation_header,
                                   int32_t length);
KQ_EXPORT int32_t C_trans_mbxputdt(int32_t count, const int32_t* words);
KQ_EXPORT int32_t C_trans_mbxhead(int32_t* header_pos, int32_t* data_pos,
                                  int32_t* creation_header, int32_t* length);
KQ_EXPORT int32_t C_trans_mbxgetdt(int32_t count, int32_t* buffer);

/* Pointer map (op 0 reset, 1 record, 2 translate) and pointer stack (op 1 push, 2 pop,
 * 3 get, 4 set, 9 release). */
KQ_EXPORT void C_trans_modptr(int32_t op, const int32_t* old_ptr, int32_t* new_ptr,
                              int32_t* error);
KQ_EXPORT int32_t C_trans_stoptr(int32_t op, int32_t* index, int32_t* value);

/* Element writer and reader, symbol transfer (a container is an element pointer; a
 * creation header is ten int32). */
KQ_EXPORT int32_t C_trans_mbxput(int32_t mode, const int32_t* container);
KQ_EXPORT int32_t C_trans_mbxputcm(int32_t kind, const int32_t* compound, int32_t* header_pos,
                                   int32_t* data_pos, const int32_t* creation_header,
                                   int32_t length);
KQ_EXPORT int32_t C_trans_mbxget(int32_t mode, const int32_t* container);
KQ_EXPORT int32_t C_trans_mbxgetel(int32_t mode, int32_t* new_element, int32_t* header_pos,
                                   int32_t* data_pos, int32_t* creation_header,
                                   int32_t* length, int32_t* owner);
KQ_EXPORT int32_t C_trans_mbxgetcm(int32_t mode, int32_t* new_element, int32_t* header_pos,
                                   int32_t* data_pos, int32_t* creation_header,
                                   int32_t* length, int32_t* owner);
KQ_EXPORT int32_t C_trans_dtsset(void);
KQ_EXPORT void C_trans_getsym(int32_t kind, int32_t source_model, int32_t* page,
                              int32_t* number, int32_t* index, int32_t* result);

#endif
