// What the parts catalogue (parts_catalogue.cpp), the library registry
// (parts_libraries.cpp) and the drawing calls (drawing_calls.cpp) share inside the
// drawing manager: the catalogue records kept in memory for a library, the registry's
// key and word helpers, the matching walk and the journal's filing note.
#ifndef KQ_PLATFORM_DM_PARTS_CATALOGUE_H
#define KQ_PLATFORM_DM_PARTS_CATALOGUE_H

#include "platform/dm/dm_internal.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dm/parts_libraries.h"

namespace kqdm {
// The registry's side (parts_libraries.cpp): the catalogue records held in memory for a
// library (null when there are none), whether its catalogue cannot be reached, the key a
// library name files under (its first 8 bytes) and a big-endian word put at `at`.
std::vector<std::array<unsigned char, KQ_PAR_CATALOGUE>>* memory_catalogue(const std::string& library);
bool catalogue_unreachable(const std::string& library);
std::string library_key(const char* name);
void put_word_be(unsigned char* at, int32_t v);
// The catalogue's side (parts_catalogue.cpp, the journal in catalogue_journal.cpp): the records number from..to of those of
// `library` whose number and sub number match key20 (wild matching any character),
// appended to out as big-endian records; a drawing filed by its id (id20) noted in db's
// registration journal.
int32_t catalogue_matching(const std::string& library, char wild, const char* key20, int32_t from, int32_t to,
                           std::string* out);
// The number of entries of the store's library (C_par_gqrypcnt), from the kept listing
// of every entry when the store has not changed since it was read: 0, 1 for a library
// the store does not know, KQ_PAR_UNREACHABLE, or the store's failure.
int32_t catalogue_size(const std::string& library, int32_t* count);
int32_t catalogue_journal_filed(Db* db, const char* id20);
}  // namespace kqdm

#endif
