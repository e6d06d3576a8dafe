// KQSIDLLP: the front end's own symbol interface. Its entry C_kqsi_kqsymint takes the
// name of a parameter file of KEY=value lines (the common lines, then six a further
// drawing), reads it, writes its log into the LOGFILE the file names and shows what it
// was handed in a window of the toolkit (kqsidllp.res window 1), returning when the
// person closes it. It makes no symbols: it shows what a symbol interface would get.
//
// The file is read whole up to 4 MiB; a line without "=" or a key it does not know
// makes the run refuse, written into the log. The password is never shown nor logged,
// only whether one was handed. The log is made new (O_EXCL, no link followed, 0600).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kq/kqdmn_plugin.h"

namespace {

constexpr std::size_t kMaxFile = 4u << 20;

bool read_all(const char* path, std::string* out) {
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && out->size() <= kMaxFile) out->append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return n == 0 && out->size() <= kMaxFile;
}

bool known(const std::string& key) {
  for (const char* k : {"IOPT", "ID", "PASSWORD", "DWGVOL", "GROUP", "USER", "SYMVOL", "DSPFLG", "FLUID", "FLDATE", "MODE",
                        "LOGFILE", "PNFN"})
    if (key == k) return true;
  return false;
}

// The lines as (key, value); false with the reason when one is not KEY=value.
bool parse(const std::string& text, std::vector<std::pair<std::string, std::string>>* out, std::string* why) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || !known(line.substr(0, eq))) {
      *why = "a line is not a parameter of the symbol interface: " + line.substr(0, 40);
      return false;
    }
    out->emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

// What was handed, as the window and the log show it: the run's settings, then one
// line a drawing (volume, group, user, symbol volume, mode, part-number file).
std::string describe(const std::vector<std::pair<std::string, std::string>>& lines, int* drawings) {
  std::string head, rows;
  std::string vol, group, user, symvol, mode;
  *drawings = 0;
  for (const auto& [k, v] : lines) {
    if (k == "PASSWORD") head += "PASSWORD  " + std::string(v.empty() ? "(none)" : "(given, not shown)") + "\n";
    else if (k == "DWGVOL") vol = v;
    else if (k == "GROUP") group = v;
    else if (k == "USER") user = v;
    else if (k == "SYMVOL") symvol = v;
    else if (k == "MODE") mode = v;
    else if (k == "PNFN") {
      char n[16];
      std::snprintf(n, sizeof n, "%4d  ", ++*drawings);
      rows += n + vol + ":" + group + "," + user + "  symbols " + symvol + "  mode " + mode + "  " + v + "\n";
    } else {
      head += k + std::string(k.size() < 8 ? 8 - k.size() : 0, ' ') + "  " + v + "\n";
    }
  }
  char count[48];
  std::snprintf(count, sizeof count, "\n%d drawing(s):\n", *drawings);
  return head + count + rows;
}

void write_log(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

int32_t close_button(UI_HANDLE object, UI_EVENT*, void*) {
  UI_HANDLE win = 0;
  UI_uiapi_VaGetValues(object, UI_AT_WINDOW, &win, 0);
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
  return 0;
}

void show(const std::string& text) {
  static int32_t resource = 0;
  if (resource <= 0) resource = UI_uiapi_LoadResourceFile("kqsidllp");
  const UI_HANDLE win = resource > 0 ? UI_uiapi_FindWinById(resource, 1) : 0;
  if (!win) return;
  UI_uiapi_InitWindow(win);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(text.c_str()), 0);
  UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(win, 2), UI_EV_ACTIVATE, close_button, nullptr);
  UI_uiapi_MapObject(win);  // modal: returns when closed
  UI_uiapi_UninitWindow(win);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t C_kqsi_kqsymint(const char* file) {
  try {
    std::string text, why;
    std::vector<std::pair<std::string, std::string>> lines;
    if (!file || !read_all(file, &text)) return 0;
    const bool ok = parse(text, &lines, &why);
    std::string log_path;
    for (const auto& [k, v] : lines)
      if (k == "LOGFILE" && log_path.empty()) log_path = v;
    if (!ok) {
      write_log(log_path, "symbol interface: refused: " + why + "\n");
      return 0;
    }
    int drawings = 0;
    const std::string shown = describe(lines, &drawings);
    write_log(log_path, "symbol interface: the parameters of " + std::to_string(drawings) + " drawing(s) read\n" + shown);
    show(shown);
    return 1;
  } catch (...) {
    return 0;  // nothing crosses the entry
  }
}
