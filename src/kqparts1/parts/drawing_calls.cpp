// KQPARTS1: the parts functions' door to the drawing utilities: volume and privilege
// checks, calling a stored drawing into a model, closing it, and filing the active
// model. Every utility result becomes one parts status code and, in the modes that
// show messages, one message.
//
//   C_parts_dwghtvol / ckdwgvol / dwgv3vol   volume checks
//   C_parts_ckdwgprv                         parts operation -> privilege
//   C_parts_dwgcall (+ dwgcalln, dwgcallp, dwgopen), C_parts_dwgclose
//   C_parts_dwgfile                          with its default callback
//
// A drawing call checks no privilege; callers ask C_parts_ckdwgprv before they call.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "platform/dm/drawing_calls.h"
#include "src/kqparts1/parts/messages.h"

using namespace kq::parts;

namespace {

// The OR builds a message code only while n stays below 0x400000, the lowest bit set in either
// prefix; msg25(442) gives 0x164001BA.
constexpr uint32_t msg25(uint32_t n) { return 0x16400000u | n; }
constexpr uint32_t msg7(uint32_t n) { return 0x11C00000u | n; }

// The callback signature carries no caller context, so the filing calls pass their choice to
// default_file_callback through this flag, and the callback hands its finding back through the
// status below. Both describe one filing at a time: they are set before the drawing manager is
// called, and file_result clears the flag again.
int32_t Parts_dwgfile_replace_flag = 0;
int32_t Parts_dwgfile_file_status = 0;

int32_t default_call_callback(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// Question 0 is answered 2 when the filing was started in mode 1. In other modes the answer is 1,
// and the seventh argument is kept for the caller's file_status. Other questions get 0 and leave
// the state untouched.
int32_t default_file_callback(int32_t question, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t a7) {
  if (question != 0) return 0;
  if (Parts_dwgfile_replace_flag != 0) return 2;
  Parts_dwgfile_file_status = a7;
  return 1;
}

struct Map {
  int32_t from, to;
};

constexpr Map kCallResults[] = {{0, kOk},       {1, kCall2045},  {10, kCall102},  {20, kCall2044},
                                {40, kCall103}, {50, kCall2021}, {60, kCall2100}, {65, kCall2039},
                                {120, kCall261}, {200, kSystem}, {300, kCall109}};

// A result missing from the table becomes kCallFailed: 40 gives kCall103, but 41 gives
// kCallFailed.
int32_t map_call(int32_t r) {
  for (const Map& m : kCallResults)
    if (m.from == r) return m.to;
  return kCallFailed;
}

struct FileMap {
  int32_t from, to;
  uint32_t message;  // 0 none
};

// Several raw results share the status kFilingFailed and differ only in their message, so a caller
// that must tell them apart needs the raw result. 200 has no message here because file_result
// reports it through C_parts_dsperror.
constexpr FileMap kFileResults[] = {
    {0, kOk, 0},                     {80, kFilingFailed2060, 0},      {10, kCall102, msg25(441)},
    {20, kCall2044, msg7(373)},      {31, kFilingFailed, msg7(374)},  {40, kCall103, msg7(375)},
    {60, kCall2100, msg7(376)},      {65, kCall2039, msg7(358)},      {90, kFilingFailed, msg7(358)},
    {110, kFilingFailed, msg7(377)}, {120, kFilingFailed, msg7(378)}, {130, kFilingFailed, msg7(379)},
    {131, kFilingFailed, msg7(380)}, {200, kRootMenu, 0},             {300, kCall109, msg7(377)},
};

// Takes the parts status, not the raw utility result. Statuses without a case, such as kCall2045,
// kCall261 and kBadLayerArgument, share message 430.
uint32_t call_message(int32_t code) {
  switch (code) {
    case kOk: return 0;
    case kCall102: return msg25(442);
    case kCall103: return msg25(411);
    case kCall109: return msg25(455);
    case kCannotCallNow: return msg25(444);
    case kCall2021: case kCallFailed: return msg25(414);
    case kCall2039: return msg25(418);
    case kCall2044: return msg25(424);
    case kCall2100: return msg25(80);
    default: return msg25(430);
  }
}

struct Privilege {
  int32_t operation, privilege;
};
// Operations may share a privilege (1, 4 and 5 all need 1). One without a row, such as 6 or 13, is
// refused by C_parts_ckdwgprv without asking the drawing manager.
constexpr Privilege kPrivileges[] = {{0, 0},  {1, 1},  {4, 1},  {5, 1},  {2, 4},   {3, 5},   {7, 11},
                                     {8, 12}, {9, 13}, {10, 14}, {11, 2}, {12, 3}, {14, 10}, {15, 10}};

}  // namespace

// The high flag bits choose the checks, which run in a fixed order and stop at the first failure.
// The 0x40000 check reads information and path, so without 0x10000 the caller must have filled
// them already.
KQ_EXPORT int32_t C_parts_dwghtvol(int32_t flags, int32_t volume, char information[35], char path[70]) {
  if (information == nullptr || path == nullptr) return kVolume;
  if (flags & 0x10000) {
    const int32_t kind = C_drm_dcgethv(2, volume, information, path);
    if (kind == 4 || kind == 5 || kind == 7) return kVolume;
    // The low bits choose the accepted kinds: 0x1 takes 2, 3 and 6, 0x2 takes 12, 13 and 16. With
    // neither bit set, the 0x10000 check refuses every volume.
    const bool ok = ((flags & 0x1) && (kind == 2 || kind == 3 || kind == 6)) ||
                    ((flags & 0x2) && (kind == 12 || kind == 13 || kind == 16));
    if (!ok) return kVolume;
    if (C_drm_dcgethv(0, volume, information, path) != 0) return kVolume;
  }
  if ((flags & 0x20000) && C_drm_volchk(volume) != 0) return kVolume;
  if (flags & 0x40000) {
    // The first two bytes are the request, and the answer is read from the third; only '1' there
    // yields kVersion3.
    char record[108] = {};
    record[0] = path[0];
    record[1] = '0';
    if (C_dwg_sctlmd(information, record) != 0) return kVolume;
    if (record[2] == '1') return kVersion3;
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_ckdwgvol(int32_t flags, int32_t volume) {
  char information[35] = {}, path[70] = {};
  return C_parts_dwghtvol(flags, volume, information, path);
}

// 0x70001 turns on all three checks and accepts only kinds 2, 3 and 6.
KQ_EXPORT int32_t C_parts_dwgv3vol(int32_t volume) { return C_parts_ckdwgvol(0x70001, volume); }

KQ_EXPORT int32_t C_parts_ckdwgprv(int32_t operation, int32_t a, int32_t b, int32_t c) {
  for (const Privilege& p : kPrivileges)
    if (p.operation == operation) return C_drm_chkprv1(p.privilege, a, b, c) != 0 ? kPrivilege : kOk;
  return kPrivilege;
}

// Asks about the drawing before it is called. Even a result of 0 becomes kCannotCallNow when bit
// 0x2 of the returned flags is set. The mapping is narrower than map_call's: 40 is kCallFailed
// here.
int32_t C_parts_dwgopen(int32_t volume, const char* group, const char* user, const char* id20) {
  int32_t flags = 0;
  char answer[9] = {};
  const int32_t r = C_drm_drmchk(20, volume, group, user, id20, &flags, answer);
  switch (r) {
    case 0: return (flags & 0x2) ? kCannotCallNow : kOk;
    case 1: return kCall2045;
    case 20: return kCall2044;
    case 60: return kCall2100;
    case 65: return kCall2039;
    default: return kCallFailed;
  }
}

KQ_EXPORT int32_t C_parts_dwgcalln(int32_t volume, const char* group, const char* user, const char* id20,
                                   PartsDwgCallback cb, int32_t* model) {
  // Receives an output of the utility that is not passed on to the caller.
  int32_t scratch = 0;
  return map_call(C_dwgut_dwgcall(0, volume, group, user, id20, 2048, cb != nullptr ? cb : default_call_callback,
                                  model, &scratch));
}

KQ_EXPORT int32_t C_parts_dwgcallp(int32_t mode, int32_t volume, const char* group, const char* user,
                                   const char* id20, PartsDwgCallback cb, int32_t* model) {
  (void)mode;
  return map_call(C_dwgut_popcal_pre(32, volume, group, user, id20, 2048, 2,
                                     cb != nullptr ? cb : default_call_callback, model));
}

// Normalises the names, asks C_parts_dwgopen, then calls by mode: 1 through C_parts_dwgcalln, 2 to
// 5 through C_parts_dwgcallp. The caller's model is zeroed first and set only on success, so 0
// remains after any failure. An unknown mode is noticed only after the open check has passed.
KQ_EXPORT int32_t C_parts_dwgcall(int32_t mode, int32_t volume, PartsDwgCall call) {
  int32_t model = 0;
  if (call.model != nullptr) *call.model = 0;
  char group[5] = {}, user[7] = {}, id[25];
  // Lengths are clamped to leave the final NUL of the zeroed buffers in place; a group length of 7
  // copies 4 characters.
  const int32_t gl = call.group_length < 0 ? 0 : call.group_length > 4 ? 4 : call.group_length;
  const int32_t ul = call.user_length < 0 ? 0 : call.user_length > 6 ? 6 : call.user_length;
  std::memcpy(group, call.group, static_cast<std::size_t>(gl));
  std::memcpy(user, call.user, static_cast<std::size_t>(ul));
  // A drawing id has 20 characters; an OS-file name (no group) up to 24.
  const std::size_t width = gl == 0 ? 24 : 20;
  // The id is blank padded to its full width: "AB" with a group becomes AB, 18 blanks and a NUL.
  // strnlen below keeps the source's NUL from ending the padding early.
  std::memset(id, ' ', width);
  id[width] = '\0';
  std::memcpy(id, call.drawing, strnlen(call.drawing, width));
  int32_t code = C_parts_dwgopen(volume, group, user, id);
  if (code == kOk) {
    if (mode == 1)
      code = C_parts_dwgcalln(volume, group, user, id, nullptr, &model);
    else if (mode >= 2 && mode <= 5)
      code = C_parts_dwgcallp(mode, volume, group, user, id, nullptr, &model);
    else
      code = kBadLayerArgument;
    if (code == kOk) {
      C_drm_volcut(volume);
      if (call.model != nullptr) *call.model = model;
    }
  }
  // Mode 1 fails silently, leaving the report to its caller; so does a mode outside 1 to 5.
  if (mode >= 2 && mode <= 5 && code != kOk) {
    if (code == kSystem)
      C_parts_dsperror(1);
    else
      C_parts_dspmsg(call_message(code));
  }
  return code;
}

KQ_EXPORT int32_t C_parts_dwgclose(int32_t model) { return C_dwgut_dwgclose(model) == 0 ? kOk : kCallFailed; }

namespace {

// The filing's raw result as a parts status, its message shown in modes 3 and 4.
int32_t file_result(int32_t mode, int32_t r, int32_t* result) {
  if (result != nullptr) *result = r;
  // These defaults stand when the raw result is not in the table.
  int32_t code = kFilingFailed;
  uint32_t message = msg7(374);
  for (const FileMap& m : kFileResults)
    if (m.from == r) {
      code = m.to;
      message = m.message;
    }
  // Shown in every mode, unlike the messages below, which need mode 3 or 4.
  if (r == 200) C_parts_dsperror(1);
  if ((mode == 3 || mode == 4) && message != 0) C_parts_dspmsg(message);
  Parts_dwgfile_replace_flag = 0;
  return code;
}

}  // namespace

KQ_EXPORT int32_t C_parts_dwgfile(int32_t mode, int32_t volume, int32_t b, int32_t c, int32_t d,
                                  PartsDwgCallback cb, int32_t* result, int32_t* file_status) {
  Parts_dwgfile_replace_flag = mode == 1 ? 1 : 0;
  Parts_dwgfile_file_status = 0;
  const int32_t r = C_drm_flfile(MD.active, volume, b, c, d, 0x8003E, cb != nullptr ? cb : default_file_callback);
  // With the caller's own callback the default one never runs, so there is no status to report and
  // 0 is returned.
  if (file_status != nullptr) *file_status = cb != nullptr ? 0 : Parts_dwgfile_file_status;
  return file_result(mode, r, result);
}

// Works as C_parts_dwgfile does, with the same flag and status handling, but names the target by
// group, user and id.
KQ_EXPORT int32_t C_parts_dwgfilen(int32_t mode, int32_t volume, const char* group, const char* user,
                                   const char* id20, PartsDwgCallback cb, int32_t* result, int32_t* file_status) {
  Parts_dwgfile_replace_flag = mode == 1 ? 1 : 0;
  Parts_dwgfile_file_status = 0;
  const int32_t r =
      C_drm_flfilen(MD.active, volume, group, user, id20, 0x8003E, cb != nullptr ? cb : default_file_callback);
  if (file_status != nullptr) *file_status = cb != nullptr ? 0 : Parts_dwgfile_file_status;
  return file_result(mode, r, result);
}
