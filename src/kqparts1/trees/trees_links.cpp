// KQPARTS1: the links of the tree, description and search windows to the parts
// lists and the second parts library, and the test seam over them.
//
// Until the content providers are part of the library the page links answer 2100
// (nothing to read) and the hook link takes nothing; the window-record switch is
// kept here.
#include <cstdio>
#include <cstring>

#include "src/kqparts1/trees/trees_links.h"

namespace {

int32_t g_winrec = 0;

int32_t no_hook(void*) { return 0; }
int32_t folder_of_parts(char* folder, int32_t size) {
  const int32_t n = std::snprintf(folder, static_cast<std::size_t>(size), "%s", "C:\\KTOLVA");
  return n > 0 && n < size ? 0 : 1;
}
int32_t no_model_page(int32_t, int32_t, int32_t, int32_t* count) {
  *count = 0;
  return 2100;
}
int32_t no_file_page(int32_t, int32_t, int32_t, int32_t* count) {
  *count = 0;
  return 2100;
}
int32_t no_global_page(int32_t, int32_t, int32_t* count) {
  *count = 0;
  return 2100;
}
int32_t no_active_part(int32_t* element) {
  element[0] = element[1] = 0;
  return 0;
}
int32_t no_search(int32_t, int32_t*, PartsPartId*) { return 3003; }
void set_winrec(int32_t on) { g_winrec = on; }
int32_t get_winrec() { return g_winrec; }

KqTreesLinks real() {
  return KqTreesLinks{no_hook, folder_of_parts, no_model_page, no_file_page, no_global_page, no_active_part, no_search, set_winrec, get_winrec};
}

}  // namespace

KqTreesLinks& kq_trees_links() {
  static KqTreesLinks links = real();
  return links;
}

void kq_trees_links_reset() {
  kq_trees_links() = real();
  g_winrec = 0;
}

int32_t kq_trees_call_hook(void* attention) { return kq_trees_links().hook(attention); }
