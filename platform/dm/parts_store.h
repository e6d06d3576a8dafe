// Drawing manager stand-in: the parts libraries, the catalogue parts and the table
// formats kept in the store (schema version 4), as the readers of parts_libraries.cpp
// and parts_bom.cpp take them. Not exported: the readers are the outside calls.
//
// Rows:
//   parts_libraries(seq, name, record)       784-byte library records, numbered by seq
//   catalogue_parts(library, seq, kind, level, record)
//                                            340-byte catalogue records in host order; kind
//                                            and level are also columns (the reader writes
//                                            them big-endian from the columns)
//   bom_formats(seq, record)                 3616-byte table formats
// A row whose record has another length, or a catalogue part of another kind than a
// global part (11, 21), is a bad row: the reader gives KQ_PARTS2_BAD_ROW and writes
// nothing. A store that cannot be read gives KQ_PARTS2_STORE_FAILED.
#ifndef KQ_PLATFORM_DM_PARTS_STORE_H
#define KQ_PLATFORM_DM_PARTS_STORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace kqdm::parts_store {

// True while a store is connected: the readers then answer from it.
bool connected();

int32_t library_count(int32_t* count);
// Records from..to (1-based, fewer at the end) appended to out, 784 bytes each.
int32_t library_records(int32_t from, int32_t to, std::string* out);
// The record of the library called name (8 bytes, trailing blanks dropped); 1 when none.
int32_t library_by_name(const std::string& name, std::string* out);
// 1 for a library the store does not hold.
int32_t catalogue_count(const std::string& library, int32_t* count);
// At most max records from position from on, kind and level big-endian, into out.
int32_t catalogue_records(const std::string& library, int32_t from, int32_t to, int32_t max, std::string* out);
int32_t format_count(int32_t* count);
int32_t format_records(int32_t from, int32_t count, std::string* out);

// Rows added as they come (the set-up calls of tests and the host while a store is
// connected; kqdmadmin's commands check their words first): the new row's number (the
// library's, the part's position in its library, the format's), 0 when the store
// refuses it (a library name already there).
int32_t add_library(const std::string& name, const std::string& record);
int32_t add_part(const std::string& library, int32_t kind, int32_t level, const std::string& record);
int32_t add_format(const std::string& record);

}  // namespace kqdm::parts_store

#endif
