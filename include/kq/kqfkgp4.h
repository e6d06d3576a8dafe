// KQGP2 fkgp4: element attributes, the attribute table file and its windows.
//
// The attribute table file "KQATTRIB.TBL" (product folder KTOLVA of the volume of
// KQFILE byte 6) is read into ATTDT once while the libraries stay loaded; one table at
// a time is loaded into the entry list of the attribute table window (window 44). The
// attribute sub-command (menu 12 of block 11) adds, edits, deletes and queries the
// attribute elements (type 3008) that elements carry.
#ifndef KQ_KQFKGP4_H
#define KQ_KQFKGP4_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqgp2.h"

// Error codes of the table file (ATTDT.error).
enum : int32_t {
  KQ_ATT_E_FORMAT = 1,     // a line breaks the format (message 137)
  KQ_ATT_E_OPEN = 2,       // the file cannot be opened or read (138)
  KQ_ATT_E_TABLENO = 3,    // an index entry's table number below 1 (141)
  KQ_ATT_E_TOOMANY = 4,    // more than 50 index entries (142)
  KQ_ATT_E_PARTS = 5,      // no index or table part, unknown table, parts missing (143)
  KQ_ATT_E_INDEX2 = 6,     // a second index header (137)
  KQ_ATT_E_TWICE = 7,      // a second table part with the same number (145)
};

// Reads and checks the table file into ATTDT unless ATTDT.loaded is 1; line counts
// the records read (from 0, the offending one included); leaves ATTDT.error.
KQ_EXPORT void C_fkgp4_attinit(int32_t* line);
// Loads the current table (ATTDT.curtab) into window 44's entry list: 0, -1 file not
// opened (ATTDT.error 2), or the kind of the attention acknowledging a memory failure.
KQ_EXPORT int32_t C_fkgp4_tblread(void);

// The attribute sub-command (item 6 of the group command, declared in kq/kqgp2.h, the
// library's own): the last attention kind.
// 1 when the current model holds no attribute element, else 0.
KQ_EXPORT int32_t C_fkgp4_attchk(void);
// 1 (found := it) when element already carries an attribute equal in number, kind,
// length and text; else 0.
KQ_EXPORT int32_t C_fkgp4_attdup(const int32_t* element, int32_t number, int32_t kind, int32_t length,
                                 const char* text, int32_t* found);

// Test and host hooks: forget every value kept while the libraries stay loaded (the
// last attribute number, the table window's kept code, line count and report flag,
// ATTDT and ATTRB), as a fresh load would.
KQ_EXPORT void kq_fkgp4_reset(void);
// The rows of window 44's entry list as loaded (number text and text of row i, 0-based).
KQ_EXPORT int32_t kq_fkgp4_entry_count(void);
KQ_EXPORT const char* kq_fkgp4_entry_number(int32_t i);
KQ_EXPORT const char* kq_fkgp4_entry_text(int32_t i, int32_t* length);

#endif
