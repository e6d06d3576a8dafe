// KQIN: start-up and termination of the drafting system.
//
//   C_kqinit   the start-up: 16 steps in a fixed order, problems collected in the
//              start-up error list of the system-file library; 0 or -1
//   C_getkqf   the file-location step: volume table, system folder, KQFILE3.SYS,
//              product folder and free space on the check and work volumes
//   C_getkqh   the hard-copy step
//   C_cinits   presets the drawing-file and parts caches after start-up
//   C_cterms   ends those caches
//   C_kqterm   the last call of a run
//
// The host calls C_kqinit once before any other entry; "stop" below means that it
// returns -1 at once and runs no later step. Folder and free-space problems and a
// failed parts system start only add entries; the final check of the list decides.
// Every outside call is traced ("call NAME(ARGS)"), so a run shows the steps in order.
//
// Fixed here against the letter of the steps: the current directory is copied into
// SBSETC over a blanked field (a shorter directory of a later start-up leaves no tail
// of the earlier one: the field is cleared first), and the system folder text is cut to the 49 characters its
// KQFILE field holds; a volume code that names no drive is listed as an empty name.
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqin.h"
#include "kq/kqincl.h"
#include "kq/kqparts1.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/startup.h"
#include "platform/os/kqsys.h"
#include "platform/os/sys.h"
#include "src/kqin/startup/outside_calls.h"

using kq::in::outside;

namespace {

constexpr int kDebugLevel = 128;

const char* drive_name(int32_t code) {
  const char* name = IDM_idm_vvtbl_vvname(code, 0);
  return name != nullptr ? name : "";
}

// Prints one volume setting: "KEY      drv<name>".
void list_volume(const char* format, unsigned char code) { DLM_debug_printf(kDebugLevel, format, drive_name(code)); }

// The configuration listing at debug level 128.
void C_init4_PrintKeywordData() {
  struct { const char* format; std::size_t byte; } volumes[] = {
      {"KQGAIJI  drv<%s>\n", 0},  {"KQCHAR1  drv<%s>\n", 1},  {"KQALT    drv<%s>\n", 2},
      {"PRPRPRPR drv<%s>\n", 10}, {"KQATTRIB drv<%s>\n", 6},  {"FNTSPACE drv<%s>\n", 7},
      {"KQTEXT   drv<%s>\n", 8},  {"KQKJCNV  drv<%s>\n", 12}, {"WRKVOL   drv<%s>\n", 14},
      {"CHKVOL   drv<%s>\n", 15}, {"IMGCUT   drv<%s>\n", 16}, {"SYMVOL   drv<%s>\n", 18},
      {"STDVOL   drv<%s>\n", 19}, {"KQCNV1   drv<%s>\n", 22}, {"KQCNV2   drv<%s>\n", 23},
      {"KQECS    drv<%s>\n", 24}, {"VMNVOL   drv<%s>\n", 25}, {"TXTVOL   drv<%s>\n", 26},
      {"logon_pr drv<%s>\n", 1176}, {"KQPARTS  drv<%s>\n", 1156}};
  for (const auto& v : volumes) list_volume(v.format, KQFILE.b[v.byte]);
  const char* f = reinterpret_cast<const char*>(KQFILE.b);
  DLM_debug_printf(kDebugLevel, "KJFNT    path<%.49s>\n", f + 49);
  DLM_debug_printf(kDebugLevel, "UHBOX    path<%.49s>\n", f + 149);
  DLM_debug_printf(kDebugLevel, "SETVAL   path<%.49s>\n", f + 549);
  DLM_debug_printf(kDebugLevel, "UMNPTH   path<%.49s>\n", f + 1056);
  DLM_debug_printf(kDebugLevel, "UFKPTH   path<%.49s>\n", f + 1106);
  DLM_debug_printf(kDebugLevel, "KQUSRID  path<%d>\n", KQFILE.kqusrid);
  DLM_debug_printf(kDebugLevel, "KQGRPID  path<%d>\n", KQFILE.kqgrpid);
  DLM_debug_printf(kDebugLevel, "KQSCTMSK path<%d>\n", KQFILE.kqsctmsk);
  DLM_debug_printf(kDebugLevel, "stdgrp   path<%.4s>\n", KQFILE.stdgrp);
  DLM_debug_printf(kDebugLevel, "PRFLST   path<%.49s>\n", f + 1184);
  DLM_debug_printf(kDebugLevel, "KQCOLOR  path<%.49s>\n", f + 749);
  const char* a = reinterpret_cast<const char*>(ACCESS.b);
  DLM_debug_printf(kDebugLevel, "ACCGRP   drv<%s> grp<%.*s>\n", drive_name(ACCESS.b[1616]), 90, a + 1617);
  DLM_debug_printf(kDebugLevel, "USRPLT   path<%.*s>\n", 255, a + 1708);
  DLM_debug_printf(kDebugLevel, "ACCLST   path<%.49s>\n", f + 649);
}

// Splits "DFM_host,module" into its texts; false when a piece is missing or longer
// than 120 characters (host and module then hold what was taken so far).
bool split_dfmodule(const char* value, std::string& host, std::string& module) {
  host.clear();
  const char* under = std::strchr(value, '_');
  if (under == nullptr) return false;
  const char* comma = std::strchr(under + 1, ',');
  if (comma == nullptr || comma - under - 1 > 120) return false;
  host.assign(under + 1, static_cast<std::size_t>(comma - under - 1));
  module.clear();
  const char* end = std::strchr(comma + 1, ',');
  std::size_t len = end != nullptr ? static_cast<std::size_t>(end - comma - 1) : std::strlen(comma + 1);
  if (len == 0 || len > 120) return false;
  module.assign(comma + 1, len);
  return true;
}

// Chooses the drawing-file interface module: the last well-formed "DFM_" value of
// DFMODULE in system file 2 wins; a malformed one ends the search.
int32_t C_init4_dfmodule() {
  std::string host, module;
  char value[257];
  for (int32_t n = 0;; ++n) {
    if (CFU_init_QueryFileData2(2, "DFMODULE", n, value) != 0) break;
    char upper[4];
    for (int i = 0; i < 4; ++i) {
      char c = value[i];
      upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      if (c == '\0') break;
    }
    if (std::strncmp(upper, "DFM_", 4) != 0) continue;
    if (!split_dfmodule(value, host, module)) break;
  }
  char text[300];
  std::snprintf(text, sizeof text, "C_drmdf_dfshost(\"%s\", \"%s\")", host.c_str(), module.c_str());
  outside(text, C_drmdf_dfshost, host.c_str(), module.c_str());
  return 0;
}

// The folder and free-space checks of one volume; errors (11, kind) and
// (space_error, 0) below the limit.
void check_volume(unsigned char volume, int32_t missing_kind, double limit, int32_t space_error) {
  char path[260];
  kq::in::product_folder(path, volume);
  int32_t state[4] = {0, 0, 0, 0};
  SYS_file_stat(path, 0, state);
  if (state[1] == 0) C_chkset_Error_Put(missing_kind, 11, "");
  if (SYS_file_dspace(path, 0) < limit) C_chkset_Error_Put(0, space_error, "");
}

}  // namespace

KQ_EXPORT int32_t C_getkqf(void) {
  CFU_init_MakeVVTable();
  char sysdir[50];
  std::memcpy(sysdir, KQFILE.sysdir, 49);
  sysdir[49] = '\0';
  DRVCM.sysvol = static_cast<char>(IDM_idm_vvtbl_vvfind(sysdir));
  if (C_chkset_InitSysFileMain(2) != 0) return -1;
  check_volume(KQFILE.b[15], 0, 1024.0, 12);
  check_volume(KQFILE.b[14], 1, 512.0, 13);
  return 0;
}

KQ_EXPORT int32_t C_getkqh(void) { return C_chkset_InitSysFileMain(3) == 0 ? 0 : -1; }

KQ_EXPORT int32_t C_kqinit(void) {
  C_chkset_Error_Clear();
  C_cinit();
  const double note_size = 1.0;
  SSR_scnt_ShowPoint(1);
  SSR_scnt_NoteSize(&note_size);
  SSR_scnt_ToleranceWeight(1);

  char cwd[260] = {0};
  SYS_file_getcwd(cwd, 2);
  const std::size_t len = std::strlen(cwd);
  std::memset(SBSETC.cwd, 0, sizeof SBSETC.cwd);
  std::memcpy(SBSETC.cwd, cwd, len > 70 ? 69 : len);

  char svol[260] = {0};
  if (CFU_init_GetSvol(svol) != 0) {
    C_chkset_Error_Put(1, 3, svol);
    return -1;
  }
  std::memset(KQFILE.sysdir, 0, sizeof KQFILE.sysdir);
  std::memcpy(KQFILE.sysdir, svol, std::min<std::size_t>(std::strlen(svol), 49));

  C_dwg_socket(1);
  C_chkset_InitSysFileRead();
  if (C_getkqf() != 0) return -1;
  C_init4_PrintKeywordData();
  C_init4_dfmodule();

  outside("CLM_mltcl_GetKQCOLORTBL(-1, 0)", CLM_mltcl_GetKQCOLORTBL, -1, 0);
  outside("CLM_mltcl_InitializeColor(0)", CLM_mltcl_InitializeColor, 0);
  outside("CLM_mltcl_SetOverlayColorMode(1)", CLM_mltcl_SetOverlayColorMode, 1);

  const int32_t parts = C_parts_initsysr(1);
  if (parts == -999) C_chkset_Error_Put(0, 24, "");
  else if (parts != 0) C_chkset_Error_Put(0, 25, "");

  int32_t status = 0;
  C_kqprst(3, &status);
  if (status != 0) return -1;

  if (outside("C_drm_cfgsys()", C_drm_cfgsys) == 1) {
    kq_trace("call", "C_sgldbl_chgmdtyp(3)");
    C_sgldbl_chgmdtyp(3);
    outside("C_flut_chgmdtyp(3)", C_flut_chgmdtyp, 3);
  }
  if (C_getkqh() != 0) return -1;

  C_mdlint();
  outside("C_V2_mdlint()", C_V2_mdlint);
  C_kqinf();
  C_initdccl();
  C_codeset();
  outside("C_drmdf_dfinit()", C_drmdf_dfinit);
  outside("C_uexit_uexitfl()", C_uexit_uexitfl);
  return C_chkset_Error_Check() < 0 ? -1 : 0;
}

KQ_EXPORT int32_t C_cinits(void) {
  outside("C_flut_wildinit()", C_flut_wildinit);
  outside("C_flut_optinit()", C_flut_optinit);
  outside("C_fkfl2_cfinit()", C_fkfl2_cfinit);
  outside("C_fkfl2_gflinit()", C_fkfl2_gflinit);
  kq::set32<53076>(FKFLDT, 1);
  SYDTA.b[32] = KQFILE.b[18];        // symbol volume: SYMVOL
  kq::set32<88>(SYDTA, 0);
  TYCOM.w[0] = 0;
  TYCOM.w[3] = 3;
  kq::setd<64>(WNCOM, 1.0);
  kq::set32<72>(WNCOM, 0);
  kq::set32<112>(WNCOM, 0);
  kq::set32<116>(WNCOM, 0);
  C_parts_initsysr(2);
  outside("C_fkpl1_sethcprm(0)", C_fkpl1_sethcprm, 0);
  return 0;
}

KQ_EXPORT int32_t C_cterms(void) {
  outside("C_flut_wildterm()", C_flut_wildterm);
  outside("C_flut_optterm()", C_flut_optterm);
  outside("C_drm_chkprv1_term()", C_drm_chkprv1_term);
  outside("C_drm_dirchk_term()", C_drm_dirchk_term);
  outside("C_flut_ptnflds_term()", C_flut_ptnflds_term);
  return 0;
}

KQ_EXPORT int32_t C_kqterm(void) {
  outside("C_drmdf_dfterm()", C_drmdf_dfterm);
  return outside("CAPS_caps_FileDel(1)", CAPS_caps_FileDel, 1);
}
