// Drawing-manager stand-in, start-up side: the volume table (KQIDM).
//
// The system names volumes by one-character codes kept in its blocks (KQFILE bytes 0
// to 48, DRVCM byte 4) and turns a code into a drive name through this table when it
// builds a path. The table has one row per possible code (256); a row holds a drive
// letter or 0 for "no volume". By default every letter is the volume of its own drive
// (lower-case codes name the upper-case drive).
#include <cstring>

#include "platform/dm/startup.h"

namespace {

struct VolumeTable {
  char drive[256][2];
  bool set = false;
};

VolumeTable& table() {
  static VolumeTable t;
  if (!t.set) {
    std::memset(t.drive, 0, sizeof t.drive);
    for (int c = 'A'; c <= 'Z'; ++c) {
      t.drive[c][0] = static_cast<char>(c);
      t.drive[c - 'A' + 'a'][0] = static_cast<char>(c);
    }
    t.set = true;
  }
  return t;
}

}  // namespace

KQ_EXPORT const char* IDM_idm_vvtbl_vvname(int32_t code, int32_t /*flag*/) {
  if (code < 0 || code > 255) return nullptr;
  const char* name = table().drive[code];
  return name[0] != 0 ? name : nullptr;
}

KQ_EXPORT int32_t IDM_idm_vvtbl_vvfind(const char* text) {
  if (text == nullptr || text[0] == 0 || text[1] != 0) return 0;
  char d = text[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
  auto& t = table();
  for (int c = 0; c < 256; ++c)
    if (t.drive[c][0] == d && !(c >= 'a' && c <= 'z')) return c;
  return 0;
}

KQ_EXPORT int32_t kq_dm_set_volume(int32_t code, const char* drive) {
  if (code < 0 || code > 255) return 1;
  auto& t = table();
  if (drive == nullptr) {
    t.drive[code][0] = 0;
    return 0;
  }
  char d = drive[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
  if (d < 'A' || d > 'Z' || drive[1] != 0) return 1;
  t.drive[code][0] = d;
  return 0;
}

KQ_EXPORT void kq_dm_reset_volumes(void) { table().set = false; }
