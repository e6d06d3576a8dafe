// The batch library's own helpers, shared by its files (not part of the programs' view).
#ifndef KQ_BATCH_INTERNAL_H
#define KQ_BATCH_INTERNAL_H

#include <string>
#include <string_view>

#include "src/batch/lib/dmnbat1.h"

namespace dmnbat1 {

DMN_KEYWORD* entry(int32_t k);               // null when k is not a keyword of the table
const char* value(int32_t k, int32_t n);     // value n of keyword k, or null
void clear(DMN_VALUES* d);                   // clears every slot and the used count
void store(DMN_VALUES* d, int32_t slot, std::string_view v);  // at most width - 1 bytes
bool add_slot(DMN_VALUES* d);                // one more slot for a list keyword
std::string upper(std::string_view s);       // Shift-JIS aware
int32_t language_code();                     // the system language code (10/11 Japanese)
std::string euc_to_sjis(std::string_view s, bool* ok);
std::string sjis_to_euc(std::string_view s, bool* ok);
// Result codes of the store's own failure (exit status 150); recording one as the run's
// error also sets the stop request. store_failure() is the first one of the walk.
bool store_failure_code(int32_t code);
// Whether an open file (a handle of DMN_dmnbat1_fileio_open) is a regular file, which
// has an end: a device (/dev/zero), a pipe or a folder is not.
bool regular_file(int32_t handle);
int32_t store_failure();
void clear_store_failure();

}  // namespace dmnbat1

#endif
