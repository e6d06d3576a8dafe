// KQIN: the system drive and product paths.
//
//   C_init4_gtsysvol   the system drive: $KQVOL when it is one letter, else the drive of
//                      the current directory; tells whether "\KTOLVA" exists there
//   C_crtpath          "<drive>:\KTOLVA\<name>" for a volume code
//
// Paths stay in the system's drive form; the operating-system layer maps them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kq/kqin.h"
#include "kq/kqidm.h"
#include "platform/os/sys.h"

namespace {

// Checks a drive text of at most one character: every character must be a letter;
// a lower-case letter is upper-cased in place. 0 valid, 1 not.
int32_t C_gtsysvol_volume(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    else if (!(*p >= 'A' && *p <= 'Z')) return 1;
  }
  return 0;
}

}  // namespace

KQ_EXPORT int32_t C_init4_gtsysvol(char* drive) {
  if (drive == nullptr) return 1;
  const char* env = std::getenv("KQVOL");
  bool chosen = false;
  if (env != nullptr && std::strlen(env) <= 1) {
    char text[2] = {env[0], '\0'};
    if (C_gtsysvol_volume(text) == 0) {
      // An empty KQVOL passes the letter test and is taken as it is.
      drive[0] = text[0];
      drive[1] = '\0';
      chosen = true;
    }
  }
  if (!chosen) {
    char cwd[260] = {0};
    SYS_file_getcwd(cwd, 2);
    drive[0] = cwd[0];
    drive[1] = '\0';
  }
  char path[16];
  std::snprintf(path, sizeof path, "%s:\\KTOLVA", drive);
  return SYS_file_chkdir(path, 2) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t C_crtpath(int32_t volume, const char* name, char* out) {
  if (out == nullptr) return 0;
  const char* drive = IDM_idm_vvtbl_vvname(volume, 0);
  if (drive == nullptr || name == nullptr) {
    out[0] = '\0';
    return 0;
  }
  int n = std::snprintf(out, 260, "%s:\\KTOLVA\\%s", drive, name);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  return n >= 260 ? 259 : n;
}
