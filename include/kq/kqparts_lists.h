/*
 * kqparts_lists.h - the list and tree content providers of the parts windows: the
 * page area of PARTSC3, the item and catalogue records, the tree line, the paged
 * providers and the catalogue reader.
 *
 * A provider fills one page: lines first..last and one look-ahead line (count up to
 * last - first + 2, the page size P = last - first + 1 at most 28), line i of the page
 * in text slot i and item record i of PARTSC3. When the provider knows the number of
 * lines N and first lies beyond it, the last page is served instead and count is -N.
 */
#ifndef KQ_KQPARTS_LISTS_H
#define KQ_KQPARTS_LISTS_H

#include <cstddef>
#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"

#pragma pack(push, 4)
// Item record of a page line (the first 344 bytes are written; the rest stays zero).
struct PartsItem {
  int32_t position;  // the part element placing the part; the view (view list); 0
  int32_t level;     // 1 below the start; 1 for the global library
  int32_t kind;      // 10, 11, 20, 21, 30
  PartsPartId id;
  union {
    char description[256];    // the description text laid out by its library
    PartsRefIndex reference;  // kind 30
  };
  char drawing[40];  // the part's drawing in its library
  char library[8];   // the library name; the view name (2 characters) in the view list
  char unused[16];
};
static_assert(sizeof(PartsItem) == 360 && offsetof(PartsItem, id) == 12 && offsetof(PartsItem, description) == 40 &&
                  offsetof(PartsItem, drawing) == 296 && offsetof(PartsItem, library) == 336,
              "item record");

// Catalogue record of a part of a global library (as the catalogue gives it, kind and
// level big-endian there; in host order where the catalogue reader fills it).
struct PartsCatalogue {
  int32_t kind;
  int32_t unused1;
  int32_t level;
  unsigned char key[40];  // first byte 0xE7: the drawing id is the last 20 bytes
  char number[16];
  char sub[4];
  char description[256];
  char unused2[12];
};
static_assert(sizeof(PartsCatalogue) == 340 && offsetof(PartsCatalogue, key) == 12 &&
                  offsetof(PartsCatalogue, number) == 52 && offsetof(PartsCatalogue, sub) == 68 &&
                  offsetof(PartsCatalogue, description) == 72,
              "catalogue record");
#pragma pack(pop)

namespace kq::parts {
constexpr int32_t kPageLines = 30;         // text slots and item records of the page
constexpr int32_t kPageMax = 28;           // the largest page size P
constexpr std::size_t kLineBytes = 26000;  // one text slot
constexpr std::size_t kTreeLineMax = 512;  // the tree line without description columns
constexpr std::size_t kLineMax = 25999;    // a line with its description columns
}  // namespace kq::parts

extern "C" {
// ---- the page area of PARTSC3 ----
// Text slot k (0..29) and item record k; null outside.
KQ_EXPORT char* kq_parts_page_line(int32_t k);
KQ_EXPORT PartsItem* kq_parts_page_item(int32_t k);

// ---- the tree line ----
// Writes one tree line (level, kind, flags bit 0 the mark) into text (at least 513
// bytes); gives the line's length.
KQ_EXPORT int32_t C_parts_treecnst(int32_t level, int32_t kind, int32_t flags, PartsPartId id, PartsRefIndex reference,
                                   char* text);

// The parts of a called model, as the drawing manager's list of another drawing's
// parts holds them (the lister of kq_parts2_set_lister): *count records of 344 bytes
// in tree order, each the used part of an item record (the part element's position in
// the model, level, kind, id, description or reference index, a global part's library
// name), in *records made with malloc (null for none). 0, else the walk's failure.
KQ_EXPORT int32_t kq_parts_drawing_items(int32_t model, unsigned char** records, int32_t* count);

// ---- providers ----
// The parts of the nest list in chain 0 (built by the tree entry point) of the model.
KQ_EXPORT int32_t C_parts_getmdtre(int32_t model, int32_t first, int32_t last, int32_t* count);
// The page entry by window kind word; count 0 whenever the result is not 0.
KQ_EXPORT int32_t C_parts_getitems(int32_t kind, int32_t model, int32_t handle, int32_t volume, const char* group,
                                   const char* user, PartsLibrary library, int32_t first, int32_t last,
                                   int32_t* count);
// The catalogue reader: operation 1 opens a listing, 2 reads a page, 9 closes it;
// source 2 a library drawing (drawing: its 20-character id), 3 the global library.
// positions and records take one entry per page line (room for last - first + 2).
KQ_EXPORT int32_t C_parts_getinfpa(int32_t operation, int32_t source, int32_t volume, PartsLibrary library,
                                   const char* drawing, int32_t first, int32_t last, int32_t* count,
                                   int32_t* positions, PartsCatalogue* records);
}

// Shared inside KQPARTS1 (the entry points and windows), not exported.
int32_t C_parts_getaptre(int32_t handle, int32_t first, int32_t last, int32_t* count);
int32_t C_parts_getgltre(int32_t volume, PartsLibrary library, int32_t first, int32_t last, int32_t* count);
int32_t C_parts_getlibs(int32_t first, int32_t last, int32_t* count);
int32_t C_parts_getview(int32_t first, int32_t last, int32_t* count);
// Forgets the model tree's saved page (a rebuilt or cleared chain 0), and the global
// library's line map.
void kq_parts_lists_forget();
// Walk steps the model tree provider took since the last call (benchmarks, tests).
int64_t kq_parts_lists_walked();

#endif
