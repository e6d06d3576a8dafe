// The start of a host program, shared by kqhost and kqdraft: the product root given to
// the stand-ins before the session's first action. See host_start.h.
#include "host/common/host_start.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/sys.h"

namespace kq::host {

void use_product_root(Context& ctx, const std::string& root) {
  ctx.root = root;
  kq_os_set_root(ctx.root.c_str());
  setenv("KQ_ROOT", ctx.root.c_str(), 1);  // the drawing manager's store is in the root too
}

bool product_root_readable(const std::string& root, std::string& why) {
  struct stat st {};
  if (root.empty() || ::stat(root.c_str(), &st) != 0) {
    why = errno == ENOENT || root.empty() ? "no such folder" : std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return false;
  }
  // Listing it is the test: permission bits alone say nothing for root or under ACLs.
  DIR* d = ::opendir(root.c_str());
  if (d == nullptr || ::access(root.c_str(), X_OK) != 0) {
    why = "cannot be read";
    if (d != nullptr) ::closedir(d);
    return false;
  }
  ::closedir(d);
  return true;
}

}  // namespace kq::host
