// Test helpers over the OS and allocator stand-ins (outside_fakes.h).
#include "tests/kqmlt_trans/outside_fakes.h"

#include <cctype>

#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

namespace fakes {
namespace {
std::string g_root;
}

void set_root(const std::string& root) {
  g_root = root;
  kq_os_set_root(root.c_str());
}
void fail_next(const char* sys_function, int32_t os_error) { kq_fail_next(sys_function, os_error); }
void fail_next_malloc() { kq_inject_fail("C_subcore_malloc", 0); }
void fail_next_realloc() { kq_inject_fail("C_subcore_realloc", 0); }
int32_t pending_failures() { return kq_fail_pending(); }
void reset() {
  kq_fail_clear();
  kq_inject_clear();
}

// "W:\KTOLVA\X.BFH" -> <root>/w/KTOLVA/X.BFH (the fixture makes the folders with
// the names' own case).
std::string host_path(const char* name) {
  std::string n(name);
  if (n.size() < 3 || n[1] != ':') return {};
  std::string p = g_root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
  for (size_t i = 2; i < n.size(); ++i) p += n[i] == '\\' ? '/' : n[i];
  return p;
}

}  // namespace fakes
