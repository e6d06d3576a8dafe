/* The front end's plug-in interface: translators (dtrkqi, vantrc, ombrel, igeskqi) and
 * the symbol interface (KQSIDLLP), each a "<name>.so" in the front end's plug-in folder.
 * Frozen: the window handle is the toolkit's UI_HANDLE and the drawing list is IDM_LIST
 * (24 bytes: kind, capacity, count and cursor, then the entries' pointer at byte 16), both
 * shared with the toolkit and the drawing manager, which are shared libraries so that a
 * plug-in calls the very instances the front end runs. */
#ifndef KQ_KQDMN_PLUGIN_H
#define KQ_KQDMN_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "kq/kqidm.h"
#include "kq/uiloom.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "IDM_idm_translator_export": the drawings of the list out; the report into output. */
typedef int32_t (*KQDMN_TRANSLATOR_EXPORT)(UI_HANDLE main_window, IDM_LIST* list, const char* output);
/* "IDM_idm_translator_import": drawings in; the report into output. */
typedef int32_t (*KQDMN_TRANSLATOR_IMPORT)(UI_HANDLE main_window, const char* output);
/* The symbol interface's entry: the path of its parameter file. */
typedef int32_t (*KQDMN_SYMINT_RUN)(const char* parameter_file);

#define KQDMN_EXPORT_ENTRY "IDM_idm_translator_export"
#define KQDMN_IMPORT_ENTRY "IDM_idm_translator_import"

/* The entries each plug-in defines, of the types above (the front end finds them by
 * name): a translator's export and import, the symbol interface's run. */
int32_t IDM_idm_translator_export(UI_HANDLE main_window, IDM_LIST* list, const char* output);
int32_t IDM_idm_translator_import(UI_HANDLE main_window, const char* output);
int32_t C_kqsi_kqsymint(const char* parameter_file);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(IDM_LIST) == 24 && offsetof(IDM_LIST, entries) == 16, "the plug-in list layout is frozen");
static_assert(sizeof(UI_HANDLE) == sizeof(void*), "the plug-in window handle is frozen");
#endif

#endif
