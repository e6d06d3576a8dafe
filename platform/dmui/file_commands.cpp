// Drawing-manager dialogs: the commands between the store and the files of a folder.
//
//   MKQD_mkqd_kqos (drawings out to files), MKQD_mkqd_kqdsel (the choice of files, mkqd.res
//   window 8), MKQD_mkqd_oskq (the chosen files in as drawings), MKQD_mkqd_compress
//
// A drawing's file is named by its comma form in UTF-8 with the configured extension;
// a name that is no plain file name is reported and passed over.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/os/trace.h"
#include "platform/dmui/dmui_internal.h"

using namespace kq::dmui;

namespace {

// The name field of a record as a text.
std::string field_name(const IDM_DWGREC* r) { return std::string(r->name, strnlen(r->name, sizeof r->name)); }

// Converts between the store's Shift-JIS names and UTF-8 file names; false when the
// text is not valid in its code.
bool convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte, plus four, let the one iconv call below finish without
  // a loop to grow the buffer: a half-width katakana takes one byte in CP932 and three in UTF-8,
  // and the other direction never grows.
  std::string buf(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size(), room = buf.size();
  char* dst = buf.data();
  // Success needs the whole input used up, so a text cut off inside a character fails like an
  // invalid one. On failure the caller's string is left untouched.
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
  iconv_close(cd);
  if (ok) *out = std::string(buf.data(), buf.size() - room);
  return ok;
}

// A name that may stand as one file name in a folder.
bool plain_file_name(const std::string& n) {
  // A slash would lead out of the folder, and a zero byte would cut the path short at the C calls.
  // The empty name is refused too, which is what a failed split in the export produces.
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

// Stays empty until a choice of files has been confirmed, and the import refuses to run while it
// is.
std::string g_os_folder;  // the folder of the files kqdsel chose, for oskq

// The choice of files (window 8).
struct FilesDialog {
  UI_HANDLE win = 0;
  int32_t result = 0;
  std::vector<int32_t> chosen;
};
// Set while the dialog is up. The button handler finds its dialog here, and a second selection is
// refused as long as it is not null.
FilesDialog* g_files = nullptr;

// One handler serves the three buttons and tells them apart by object number: 4 selects every
// line, 2 accepts, and 3 falls through to the close with the result still 0.
int32_t files_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  FilesDialog& d = *g_files;
  UI_HANDLE list = UI_uiapi_FindObjectByWin(d.win, 1);
  if (n == 4) {
    UI_uiapi_ListSelectItems(list, 0, 3, 0);
    return 0;
  }
  if (n == 2) {
    UI_LISTINFO info{};
    if (UI_uiapi_ListGetInfo(list, 0, &info) == 0) {
      // Positions are indexes into the sorted name list of the caller. They are copied because the
      // arrays of the list info are freed right after.
      for (int32_t i = 0; i < info.selected; ++i) d.chosen.push_back(info.positions[i]);
      std::free(info.positions);
      std::free(info.extra);
    }
    // Accepting with nothing selected shows the reason and keeps the dialog open.
    if (d.chosen.empty()) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(17)), 0);
      return 0;
    }
    d.result = 1;
  }
  close_dialog(d.win);
  return 0;
}

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_kqos(MKQD_EXPORTBLOCK* block, const char* folder, IDM_LIST* list, const char* output) {
  if (!block || !folder || !*folder || !list) return 0;
  if ((g_report = open_report(output)) == nullptr) return 0;
  fixed_names(list);
  const std::string ext = IDMINI_idm_cfinfo_cfgext_os();
  // Step between entries in bytes. A form-2 entry is 232 bytes and begins with its form-1 record,
  // so entry 2 starts at byte 464 and can still be read as an IDM_DWGREC.
  const std::size_t size = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i));
    const std::string id = identification(e);
    // The prefix is 4+1+4+1+6+1 = 17 characters. A shorter identification gives an empty name,
    // which the check below reports and passes over.
    const std::string comma = id.size() > 17 ? id.substr(17) : "";  // "VOL :GRP ,USER  :" then the name
    std::string utf8;
    int32_t code = 0;
    if (!convert("UTF-8", "CP932", comma, &utf8) || !plain_file_name(utf8)) {
      std::fprintf(g_report, "%s  %s\n", id.c_str(), text_of(63));
      continue;
    }
    code = IDM_idm_model_tofile(e, (std::string(folder) + "/" + utf8 + "." + ext).c_str());
    int32_t c = code;
    report_judge(const_cast<IDM_DWGREC*>(e), 0, 0, 0, &c);
  }
  kq_trace("dm", "call MKQD_mkqd_kqos(%d drawings)", list->count);
  return end_report();
}

KQ_EXPORT int32_t MKQD_mkqd_kqdsel(MKQD_FILESELBLOCK* block, const char* folder, MKQD_CRITERIA* criteria,
                                   int32_t /*zero*/, IDM_LIST* list) {
  if (!block || !folder || !criteria || !list || list->kind != 4) return 0;
  char ext_text[8];
  std::memcpy(ext_text, block->ext, sizeof ext_text);
  ext_text[7] = 0;
  const std::string suffix = std::string(".") + ext_text;
  // The plain files of the folder with the extension whose names can be drawing names.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder)) {
    while (const dirent* de = ::readdir(d)) {
      const std::string n = de->d_name;
      // The length test drops a file named by the extension alone and keeps the subtraction from
      // wrapping below zero. The comparison is case-sensitive.
      if (n.size() <= suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      struct stat st {};
      // lstat does not follow links, so a symbolic link is passed over even when it points to a
      // regular file.
      if (::lstat((std::string(folder) + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      names.push_back(n.substr(0, n.size() - suffix.size()));
    }
    ::closedir(d);
  }
  // readdir promises no order. The names must not be reordered after this, since the chosen
  // positions refer to them.
  std::sort(names.begin(), names.end());
  FilesDialog dlg;
  dlg.win = UI_uiapi_FindWinById(mkqd_resource(), 8);
  if (!dlg.win || g_files) return 0;
  g_files = &dlg;
  open_dialog(dlg.win);
  UI_HANDLE l = UI_uiapi_FindObjectByWin(dlg.win, 1);
  UI_uiapi_ListDeleteItems(l, 0, 0, 0);
  for (const std::string& n : names) {
    const int32_t pair[2] = {0, 1};
    UI_uiapi_ListAddItems(l, n.c_str(), 1, 0, 2, pair);
  }
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(dlg.win, 10), UI_AT_TEXT, reinterpret_cast<intptr_t>(folder), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(dlg.win, 5), UI_AT_TEXT,
                       reinterpret_cast<intptr_t>(names.empty() ? text_of(65) : ""), 0);
  run_dialog(dlg.win, {2, 3, 4}, files_button);
  g_files = nullptr;
  if (dlg.result != 1) return 0;
  // The caller's list is emptied only after the dialog was accepted; cancelling leaves it as it
  // was.
  list->count = 0;
  for (int32_t at : dlg.chosen) {
    if (at < 0 || at >= static_cast<int32_t>(names.size())) continue;
    std::string sjis;
    // The limit counts Shift-JIS bytes: 25 kanji are 75 bytes in UTF-8 but 50 here, and still
    // pass. Longer or unconvertible names are left out without a message.
    if (!convert("CP932", "UTF-8", names[static_cast<std::size_t>(at)], &sjis) || sjis.size() > 50) continue;
    // The entry pointer is taken afresh after each call because growing the list may move its
    // entries.
    if (IDM_idm_idmmem_reallocate(list, list->count + 1) != 1) return 0;
    IDM_DWGREC* e = static_cast<IDM_DWGREC*>(list->entries) + list->count++;
    std::memset(e, 0, sizeof *e);
    std::memcpy(e->name, sjis.data(), sjis.size());
  }
  g_os_folder = folder;
  kq_trace("dm", "call MKQD_mkqd_kqdsel() -> %d files", list->count);
  return list->count > 0 ? 1 : 0;
}

KQ_EXPORT int32_t MKQD_mkqd_oskq(MKQD_IMPORTBLOCK* block, char* destination, IDM_LIST* list, const char* output) {
  if (!block || !destination || !list || list->kind != 4 || g_os_folder.empty()) return 0;
  if (ask_destination(destination, 73) != 1) return 0;
  // The destination is read as a fixed 63 bytes, so the caller's buffer must be at least that
  // long, whatever the length of its text.
  char text[64];
  std::memcpy(text, destination, 63);
  text[63] = 0;
  IDM_DWGREC dest;
  // The destination is parsed first, so one that names no place creates no report file.
  if (!parse_destination(text, &dest) || (g_report = open_report(output)) == nullptr) return 0;
  const std::string ext = IDMINI_idm_cfinfo_cfgext_os();
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = static_cast<const IDM_DWGREC*>(list->entries) + i;
    IDM_DWGREC rec = dest;
    std::memcpy(rec.name, e->name, sizeof rec.name);
    // fixed_names works on a list, so the single record is wrapped in a list of one and copied out
    // again before that list is freed.
    IDM_LIST one{};
    IDM_idm_idmmem_init(&one, 1);
    IDM_idm_idmmem_reallocate(&one, 1);
    static_cast<IDM_DWGREC*>(one.entries)[0] = rec;
    one.count = 1;
    fixed_names(&one);
    const IDM_DWGREC fixed = static_cast<IDM_DWGREC*>(one.entries)[0];
    IDM_idm_idmmem_free(&one);
    std::string utf8;
    int32_t code = kq_no_code;
    // The path is built from the comma form in the chosen list, which is the file's own name,
    // while the store receives the fixed-field record.
    if (convert("UTF-8", "CP932", field_name(e), &utf8) && plain_file_name(utf8))
      code = IDM_idm_model_fromfile(&fixed, (g_os_folder + "/" + utf8 + "." + ext).c_str());
    if (code == kq_no_code) {
      std::fprintf(g_report, "%s  %s\n", identification(&fixed).c_str(), text_of(63));
      continue;
    }
    int32_t c = code;
    report_judge(const_cast<IDM_DWGREC*>(&fixed), 0, 0, 0, &c);
  }
  kq_trace("dm", "call MKQD_mkqd_oskq(%d files)", list->count);
  return end_report();
}

KQ_EXPORT int32_t MKQD_mkqd_compress(int32_t mode, IDM_LIST* list, const char* output) {
  if (!list || (mode != 1 && mode != 2) || (g_report = open_report(output)) == nullptr) return 0;
  fixed_names(list);
  const std::size_t size = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i));
    int64_t bytes = 0;
    const int32_t code = IDM_idm_model_size(e, &bytes);
    if (code == 0) std::fprintf(g_report, "%s  %lld\n", identification(e).c_str(), static_cast<long long>(bytes));
    else std::fprintf(g_report, "%s  %s\n", identification(e).c_str(), text_of(reason_of(code)));
  }
  // Mode 1 only reports sizes. Mode 2 also compacts the store, after the loop, so the sizes listed
  // are those before compaction; an empty list does not prevent it.
  if (mode == 2) std::fprintf(g_report, "%s %s\n", text_of(66), text_of(IDM_idm_store_compact() == 0 ? 30 : 41));
  kq_trace("dm", "call MKQD_mkqd_compress(%d, %d drawings)", mode, list->count);
  return end_report();
}

