// Batch library: the run frame of every program's main.
//
// Debug bits, a console-only log, the drawing-manager client and connection, the
// program's keyword table and parameters, the log restarted in the MSG mode, the log-on,
// the echo, the program's process step, and the exit status of its result. Every path
// after the connection is opened leaves through one place that frees the table, stops
// the log and closes the connection.
//
// The password of an ID word is blanked in the process's argument words once the words
// are matched, so it does not stay readable in the process listing.
//
//   DMN_dmnbat1_frame_run, DMN_dmnbat1_same_file
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "src/batch/lib/batch_internal.h"

namespace {

int32_t exit_of(const DMN_PROGRAM* p, int32_t result) {
  return p->exit_status ? p->exit_status(result) : DMN_dmnbat1_dmnrcode_exit(result);
}

// Blanks the password part of every ID=user,password word.
void scrub_password(int32_t k_id, int32_t argc, char** argv) {
  for (int32_t i = 1; i < argc; ++i) {
    char kw[9], val[DMN_VALUE_MAX];
    if (!argv[i] || !DMN_dmnbat1_parms_break(argv[i], kw, val)) continue;
    bool id = false;
    for (int32_t s = 1; s <= 3; ++s) {
      char form[9];
      if (DMN_dmnbat1_parms_getkeyword(k_id, s, form) && std::strcmp(form, kw) == 0) id = true;
    }
    if (!id) continue;
    char* comma = std::strchr(std::strchr(argv[i], '=') + 1, ',');
    if (comma) std::memset(comma + 1, ' ', std::strlen(comma + 1));
  }
}

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_same_file(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return 0;
  if (std::strcmp(a, b) == 0) return 1;
  struct stat sa {}, sb {};
  if (::stat(a, &sa) == 0 && ::stat(b, &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

int32_t DMN_dmnbat1_frame_run(const DMN_PROGRAM* p, int32_t argc, char** argv) {
  IDM_idm_idmdebug_set();
  char filename[1100] = "";
  DMN_dmnbat1_dmnlog_init(1, 1, p->message, filename);
  // Without keyword words the program answers with its usage list, which needs no
  // store: a person may ask for it before any product folder is set up.
  if (argc <= 1) {
    p->settbl();
    int32_t result = 1140;
    if (p->init() == 1) {
      p->defaults();
      result = p->setparm(0, argv + 1);
      if (result != 1) p->inputerr(result);
      p->term();
    }
    DMN_dmnbat1_dmnlog_term();
    return exit_of(p, result);
  }
  if (IDMINI_idm_initial() != 1) {
    // A store that is there but busy (another process holds it locked) or damaged is
    // the server's execution error; a store whose files cannot be read or written (a
    // read-only or full folder, links at its -wal, -shm or -journal files) the server's
    // file I/O error; a store that could not be built for want of a writable folder a
    // file write error; a store server that cannot be reached " Has not been connected
    // with network", a KQSERVER value that names no usable server " Host name is
    // invalid"; every other failure is the client not started.
    int32_t c = 0;
    IDM_idm_idmerr_get_error(&c);
    const int32_t converted = DMN_dmnbat1_dmnrcode_idmapi(c);
    const int32_t code = converted == 1185 || converted == 1194 || converted == 1105 || converted == 1141 ||
                                 converted == 1186
                             ? converted
                             : 1189;
    DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(code));
    return exit_of(p, code);
  }
  IDM_idm_system_kqsocket(1);
  int32_t result = 1;
  bool table = false;
  do {
    p->settbl();
    if (p->init() != 1) {
      result = 1140;
      DMN_dmnbat1_dmnlog_print("");
      DMN_dmnbat1_dmnlog_putmsg(76);
      break;
    }
    table = true;
    p->defaults();
    result = p->setparm(argc - 1, argv + 1);
    scrub_password(p->id_keyword, argc, argv);
    if (result != 1) {
      p->inputerr(result);
      break;
    }
    int32_t mode = 1, page[2] = {0, 0};
    filename[0] = 0;
    int32_t ok = DMN_dmnbat1_getparm_msg(p->msg_keyword, &mode, page, filename);
    DMN_dmnbat1_dmnlog_term();
    if (ok != 1 || DMN_dmnbat1_dmnlog_init(mode, 1, p->message, filename) != 1) {
      DMN_dmnbat1_dmnlog_putmsg(83);
      p->term();
      IDM_idm_system_kqsocket(2);
      return 101;
    }
    DMN_LOGON_RESULT logon{};
    result = DMN_dmnbat1_getparm_id(p->id_keyword, &logon);
    if (result != 1) {
      p->inputerr(result);
      break;
    }
    p->shoparm();
    result = p->process();
  } while (false);
  if (table) p->term();
  DMN_dmnbat1_dmnlog_term();
  IDM_idm_system_kqsocket(2);
  return exit_of(p, result);
}

}  // extern "C"
