// A translator for the front end's tests. Loading and unloading append "load" and
// "unload" to the file KQDMN_TEST_MARKER names; the entries write a one-line report
// (the export: the drawings' names) into the output file. Built without the export
// entry (KQDMN_TEST_NO_EXPORT) it stands for a library that lacks it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kq/kqdmn_plugin.h"

namespace {

void mark(const char* what) {
  if (const char* m = std::getenv("KQDMN_TEST_MARKER"); m && *m) {
    if (FILE* f = std::fopen(m, "a")) {
      std::fprintf(f, "%s\n", what);
      std::fclose(f);
    }
  }
}

__attribute__((constructor)) void loaded() { mark("load"); }
__attribute__((destructor)) void unloaded() { mark("unload"); }

}  // namespace

#ifndef KQDMN_TEST_NO_EXPORT
extern "C" __attribute__((visibility("default"))) int32_t IDM_idm_translator_export(UI_HANDLE, IDM_LIST* list,
                                                                                   const char* output) {
  mark("export");
  FILE* f = std::fopen(output, "w");
  if (!f) return 0;
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) +
                                                              (list->kind == 2 ? 232 : 64) * static_cast<size_t>(i));
    std::fprintf(f, "exported %.*s\n", static_cast<int>(strnlen(e->name, sizeof e->name)), e->name);
  }
  std::fclose(f);
  return 1;
}
#endif

extern "C" __attribute__((visibility("default"))) int32_t IDM_idm_translator_import(UI_HANDLE, const char* output) {
  mark("import");
  FILE* f = std::fopen(output, "w");
  if (!f) return 0;
  std::fprintf(f, "imported\n");
  std::fclose(f);
  return 1;
}
