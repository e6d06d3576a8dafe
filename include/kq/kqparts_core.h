/*
 * kqparts_core.h - the parts model core of KQPARTS1: part kinds and classes, the
 * parts status codes, part attribute records, drawing-id and part-id texts and the
 * chained work areas.
 *
 * Element pointers are two words (model number, 1-based header position) passed by
 * address. Every function returns a parts status code (kq::parts::Status) unless it
 * says otherwise.
 */
#ifndef KQ_KQPARTS_CORE_H
#define KQ_KQPARTS_CORE_H

#include <cstddef>
#include <cstdint>

#include "kq/export.h"

namespace kq::parts {

// The one table of status codes of the parts functions.
enum Status : int32_t {
  kOk = 0,
  kBadPointer = 1,         // invalid pointer, model not current, wrong model or type
  kBadIdText = 2,          // part id text too long or with a second separator
  kSetUnlink = 3,
  kYesKey = 4,
  kOtherMenu = 5,
  kRootMenu = 6,           // also the result after the parts error dialog
  kBadArgument = 10,       // or nothing found where a count or position was asked for
  kTooDeep = 11,
  kIllegalMove = 12,
  kNotPartEntry = 13,
  kNoSuchPart = 14,
  kNotShown = 15,
  kHollow = 16,
  kNotLocal = 17,
  kNotPartElement = 21,
  kNotPartHeader = 22,
  kNotInPart = 25,
  kNoHit = 28,
  kNoZValue = 32,
  kNoPartId = 41,
  kNoDescription = 43,
  kNoContourSwitch = 44,
  kNoReferenceIndex = 45,
  kNoLibraryName = 46,
  kModelFull = 100,
  kNotSelectable = 101,
  kCall102 = 102,
  kCall103 = 103,
  kCall109 = 109,
  kCannotCallNow = 111,
  kWorkFileRead = 205,
  kCall261 = 261,
  kSystem = 212,
  kBadLayerArgument = 300,
  kVolume = 2001,
  kNoReadPrivilege = 2004,
  kFieldTooLong = 2005,
  kVersion3 = 2006,
  kSelectionRefused = 2017,
  kCall2021 = 2021,
  kNothingToShow = 2022,
  kFilingConflict = 2032,
  kCallFailed = 2033,
  kFilingFailed = 2034,
  kPrivilege = 2038,
  kCall2039 = 2039,
  kCall2044 = 2044,
  kCall2045 = 2045,
  kWildcardRefused = 2046,
  kFilingFailed2060 = 2060,
  kCall2100 = 2100,
  kWindowCancelled = 3001,
  kWindowSpecial = 3002,
  kWindowFailed = 3003,
  kWindowAgain = 3004,
  kNothingFromDrawing = 4002,
  kPartIdInLibrary = 5001,
  kNothingFromLibrary = 5002,
  kFilingConflict5003 = 5003,
};

// Part kinds (the sub type of part elements and headers) and their classes.
enum Kind : int32_t { kLocal = 10, kGlobal = 11, kLocalParametric = 20, kGlobalParametric = 21, kReference = 30 };
constexpr int32_t kPartElementType = 2003;
constexpr int32_t kPartHeaderType = 3410;

constexpr int32_t kind_class(int32_t kind) {
  switch (kind) {
    case kLocal: case kLocalParametric: return 1;
    case kGlobal: case kGlobalParametric: return 2;
    case kReference: return 3;
    default: return 0;
  }
}

// Context kinds of the parts functions (0 view, 1 detail, 2 anything else: a part or
// no context). The store's context query (C_meqry_getvdp) reports the context
// container's element type; this is the one place that turns it into a kind.
enum ContextKind : int32_t { kContextView = 0, kContextDetail = 1, kContextOther = 2 };
constexpr int32_t kViewType = 3005;
constexpr int32_t kDetailType = 3007;
constexpr int32_t context_kind(int32_t type) {
  return type == kViewType ? kContextView : type == kDetailType ? kContextDetail : kContextOther;
}

// Attribute record codes of part headers.
constexpr int32_t kRecPartId = 5040, kRecZ = 5041, kRecDescription = 5042, kRecContourSwitch = 5043,
                  kRecReferenceIndex = 5044, kRecLibraryName = 5045;

}  // namespace kq::parts

#pragma pack(push, 4)
// Part id record: number and sub number, blank padded, with their used lengths.
struct PartsPartId {
  char number[16];
  char sub[4];
  int32_t number_length;  // 0 to 16
  int32_t sub_length;     // 0 to 4
};
static_assert(sizeof(PartsPartId) == 28 && offsetof(PartsPartId, number_length) == 20, "part id record");

struct PartsDescEntry {
  int16_t field;
  int16_t reserved;
  int16_t start;   // 1-based in the text pool
  int16_t length;
};
// Description record: mark, 256-character text pool, field count, 20 entries.
struct PartsDescription {
  char mark[4];
  char text[256];
  int16_t count;  // at most 20
  int16_t pad;
  PartsDescEntry entry[20];
};
static_assert(sizeof(PartsDescription) == 424 && offsetof(PartsDescription, count) == 260 &&
                  offsetof(PartsDescription, entry) == 264, "description record");

// Reference index record: the source drawing of a reference part. Bytes 0-51 are
// stored; the two lengths are recounted on reading.
struct PartsRefIndex {
  char group[4];
  char user[6];
  char pad[2];
  char drawing[40];
  int32_t group_length;
  int32_t user_length;
};
static_assert(sizeof(PartsRefIndex) == 60 && offsetof(PartsRefIndex, drawing) == 12 &&
                  offsetof(PartsRefIndex, group_length) == 52 && offsetof(PartsRefIndex, user_length) == 56,
              "reference index record");

// Part attribute record: all records of one part, chosen by an attribute mask
// (1 id, 2 description, 4 Z, 8 contour switch, 16 reference index, 32 library name).
struct PartsAttributes {
  PartsPartId id;
  int32_t pad;
  char z[8];  // a double at 4-byte alignment: read and write with memcpy
  PartsDescription description;
  int32_t contour_switch;
  PartsRefIndex reference;
  char library[8];
};
static_assert(sizeof(PartsAttributes) == 536 && offsetof(PartsAttributes, z) == 32 &&
                  offsetof(PartsAttributes, description) == 40 && offsetof(PartsAttributes, contour_switch) == 464 &&
                  offsetof(PartsAttributes, reference) == 468 && offsetof(PartsAttributes, library) == 528,
              "part attribute record");

// Library record (filled by the parts library, passed by value).
struct PartsLibField {
  int32_t start;   // 1-based column in the description text pool
  int32_t length;
  int16_t field;
  int16_t unused;
  char title[20];
};
static_assert(sizeof(PartsLibField) == 32, "library field entry");
struct PartsLibrary {
  char name[8];
  char pad1[12];
  char drawing[28];  // drawing name used when pending library drawings are renamed
  char group[4];
  char user[6];
  char pad2[2];
  int32_t count;     // description fields, 1 to 20
  PartsLibField field[20];
  char rest[80];     // to the next record of PARTSLIB
};
static_assert(offsetof(PartsLibrary, drawing) == 20 && offsetof(PartsLibrary, group) == 48 &&
                  offsetof(PartsLibrary, user) == 52 && offsetof(PartsLibrary, count) == 60 &&
                  offsetof(PartsLibrary, field) == 64 && sizeof(PartsLibrary) == 784,
              "library record");

// Work record of the chained work areas; links are record handles of the pool.
struct PartsAreaRecord {
  int32_t prev;
  int32_t blk;
  int32_t pos;      // 0 marks an unused record
  int32_t nchild;
  int32_t level;
  int32_t flags;
  int32_t aux[2];
  int32_t next;
  int32_t blknext;
};
static_assert(sizeof(PartsAreaRecord) == 40 && offsetof(PartsAreaRecord, pos) == 8 &&
                  offsetof(PartsAreaRecord, next) == 32, "work record");
#pragma pack(pop)

// Byte places of the parts blocks' named fields.
namespace kq::parts {
constexpr std::size_t kPartsC3ChainHeads = 7 * 4;  // PARTSC3 words 7-26
constexpr std::size_t kPartsComSeparator = 16;     // PARTSCOM byte 16
constexpr std::size_t kPartsComFullRefLimit = 8;   // PARTSCOM byte 8
constexpr std::size_t kPartsLibVolume = 52;        // PARTSLIB byte 52
constexpr std::size_t kPartsLibRecord1 = 56;       // PARTSLIB library record 1
constexpr std::size_t kPartsLibRecord2 = 840;      // PARTSLIB library record 2
}  // namespace kq::parts

extern "C" {
// ---- kinds, classes, pointer checks ----
KQ_EXPORT int32_t C_parts_ckphkind(const int32_t* header, int32_t* kind);
KQ_EXPORT int32_t C_parts_ckpakind(const int32_t* element, int32_t* kind);
KQ_EXPORT int32_t C_parts_ckphclas(const int32_t* header);
KQ_EXPORT int32_t C_parts_ckpaclas(const int32_t* element);
KQ_EXPORT int32_t C_parts_ckphptr(const int32_t* header, int32_t* element);
KQ_EXPORT int32_t C_parts_ckpaptr(const int32_t* element, int32_t* header);
// 1 when the element is shown and so is every part that holds it, up to its view,
// detail or the top of the model; else 0 (also for a pointer to no element).
KQ_EXPORT int32_t C_parts_chkshopa(const int32_t* element);

// ---- attribute records (the part element is the handle) ----
KQ_EXPORT int32_t C_parts_gtpartid(int32_t mask, const int32_t* element, PartsPartId* out);
KQ_EXPORT int32_t C_parts_gtzvalue(const int32_t* element, double* out);
KQ_EXPORT int32_t C_parts_stzvalue(const int32_t* element, double z);
KQ_EXPORT int32_t C_parts_gtrefidx(const int32_t* element, PartsRefIndex* out);
KQ_EXPORT int32_t C_parts_gtlibnam(const int32_t* element, char out[8]);
KQ_EXPORT int32_t C_parts_stlibnam(const int32_t* element, const char name[8]);

// ---- drawing-id and part-id texts ----
KQ_EXPORT int32_t C_parts_divideid(int32_t mode, char* text, PartsPartId* out);
KQ_EXPORT int32_t C_parts_flatid(int32_t mode, PartsPartId id, char* text);
KQ_EXPORT int32_t C_parts_convnesc(int32_t mode, int32_t length, const char* input, char* output);
KQ_EXPORT int32_t C_parts_findnesc(char c, int32_t length, const char* text);
KQ_EXPORT int32_t C_parts_sameid(int32_t mask, PartsPartId a, PartsPartId b);
KQ_EXPORT int32_t C_parts_spaceid(int32_t mask, PartsPartId id);
KQ_EXPORT int32_t C_parts_spacedsc(const PartsDescription* d);
KQ_EXPORT int32_t C_parts_cvtdwid(int32_t mode, const char* record, char* text);
KQ_EXPORT void C_parts_divdesc(const PartsDescription* d, const PartsLibrary* lib, char (*texts)[257]);
KQ_EXPORT void C_parts_descdata(const PartsLibrary* lib, const PartsDescription* d, char line[256]);
KQ_EXPORT void C_parts_unique(int32_t mode, char* text);
KQ_EXPORT char C_parts_fnwilchr(const char* text);
KQ_EXPORT int32_t C_parts_chkdwgid(const char* name);

// ---- chained work areas (records are pool handles, 0 none) ----
KQ_EXPORT int32_t C_parts_gethead(int32_t chain);
KQ_EXPORT void C_parts_sethead(int32_t chain, int32_t record);
KQ_EXPORT int32_t C_parts_getarea(int32_t* cursor);
KQ_EXPORT void C_parts_clrarea(int32_t mask);
KQ_EXPORT int32_t C_parts_cpchain(int32_t source, int32_t target);
KQ_EXPORT int32_t C_parts_chgorder(int32_t chain);
// The record of a handle (null for 0 or an unknown handle).
KQ_EXPORT PartsAreaRecord* kq_parts_rec(int32_t handle);
}

// Drawing call record: the first 60 bytes are the reference index record.
#pragma pack(push, 4)
struct PartsDwgCall {
  char group[4];
  char user[6];
  char pad[2];
  char drawing[40];
  int32_t group_length;
  int32_t user_length;
  int32_t* model;  // receives the called drawing's model number (set to 0 first)
};
#pragma pack(pop)
static_assert(offsetof(PartsDwgCall, user) == 4 && offsetof(PartsDwgCall, drawing) == 12 &&
                  offsetof(PartsDwgCall, group_length) == 52 && offsetof(PartsDwgCall, user_length) == 56,
              "drawing call record");

typedef int32_t (*PartsDwgCallback)(int32_t question, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                                    int32_t a7);

extern "C" {
// ---- drawing calls and filing ----
KQ_EXPORT int32_t C_parts_dwghtvol(int32_t flags, int32_t volume, char information[35], char path[70]);
KQ_EXPORT int32_t C_parts_ckdwgvol(int32_t flags, int32_t volume);
KQ_EXPORT int32_t C_parts_dwgv3vol(int32_t volume);
KQ_EXPORT int32_t C_parts_ckdwgprv(int32_t operation, int32_t a, int32_t b, int32_t c);
// Opens a stored drawing as another model. Checks no privilege: callers ask
// C_parts_ckdwgprv first.
KQ_EXPORT int32_t C_parts_dwgcall(int32_t mode, int32_t volume, PartsDwgCall call);
KQ_EXPORT int32_t C_parts_dwgcalln(int32_t volume, const char* group, const char* user, const char* id20,
                                   PartsDwgCallback cb, int32_t* model);
KQ_EXPORT int32_t C_parts_dwgcallp(int32_t mode, int32_t volume, const char* group, const char* user,
                                   const char* id20, PartsDwgCallback cb, int32_t* model);
KQ_EXPORT int32_t C_parts_dwgclose(int32_t model);
KQ_EXPORT int32_t C_parts_dwgfile(int32_t mode, int32_t volume, int32_t b, int32_t c, int32_t d,
                                  PartsDwgCallback cb, int32_t* result, int32_t* file_status);
// The same filing of the active model by the drawing's name (group 4, user 6, id 20).
KQ_EXPORT int32_t C_parts_dwgfilen(int32_t mode, int32_t volume, const char* group, const char* user,
                                   const char* id20, PartsDwgCallback cb, int32_t* result, int32_t* file_status);
}

// Shared inside KQPARTS1, not exported.
int32_t C_parts_dwgopen(int32_t volume, const char* group, const char* user, const char* id20);
int32_t C_parts_strefidx(const int32_t* element, PartsRefIndex ref);
// Words a description record takes when written: 66 + 2 x count, count clamped to 0..20.
int32_t kq_parts_desc_words(const PartsDescription& d);

#endif
