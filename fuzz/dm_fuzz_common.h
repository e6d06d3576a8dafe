// Shared by the drawing-manager fuzz targets: a fresh product root with a small store
// (V1, G1, U1; ADMIN with every right on V1, logged on), plus description lines.
#ifndef KQ_FUZZ_DM_FUZZ_COMMON_H
#define KQ_FUZZ_DM_FUZZ_COMMON_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kq/kqidm.h"

inline std::filesystem::path dm_fuzz_root(const char* tag, const char* more_lines) {
  std::string t = std::string("/tmp/fuzz_") + tag + "_XXXXXX";
  if (!::mkdtemp(t.data())) std::abort();
  const std::filesystem::path root = t;
  std::filesystem::create_directories(root / "dm");
  std::ofstream(root / "dm" / "example.kqdm")
      << "config passmode 1\nconfig workvol 1\nconfig sysvol 1\nvolume 1 V1 DEV1 volumes/v1\n"
         "group V1 G1\nowner V1 G1 U1\n"
         "account ADMIN $y$j9T$ZGndsyzQck32BmvvbQqUJ1$1VVhdmgzUCEM16ofbzHuR3hVCAORzDWfnB7WkcAmI13 master\n"
         "grant ADMIN V1 * * 31\n"
      << more_lines;
  ::setenv("KQ_ROOT", root.c_str(), 1);
  ::unsetenv("KQ_DM_DATABASE");
  if (IDMINI_idm_initial() != 1 || IDM_idm_system_kqsocket(1) != 1) std::abort();
  IDM_LOGON logon{};
  std::strcpy(logon.userid, "ADMIN");
  std::strcpy(logon.password, "KQADMIN");
  if (IDM_idm_system_setprivilege(&logon) != 1) {
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    std::fprintf(stderr, "%s: the log-on failed (%d)\n", tag, code);
    std::abort();
  }
  return root;
}

#endif
