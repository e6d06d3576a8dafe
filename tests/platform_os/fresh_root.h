// A fresh product root for a test: a temporary folder that the drive map uses as its
// root (drive C is <root>/c), optionally filled with the bundled product folder (and
// then with the drawing manager opened on it, as the host does), and a fresh start of
// the stand-ins' state. Removed when the test ends.
#ifndef KQ_TESTS_PLATFORM_OS_FRESH_ROOT_H
#define KQ_TESTS_PLATFORM_OS_FRESH_ROOT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kq/blocks.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/startup.h"
#include "kq/kqidm.h"
#include "platform/os/fail.h"
#include "platform/os/kqsys.h"
#include "platform/os/sys.h"

class FreshRoot {
 public:
  explicit FreshRoot(bool with_share = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kqroot-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "c");
    if (with_share)
      std::filesystem::copy(std::filesystem::path(KQ_SOURCE_DIR) / "share", root_,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    kq_os_close_all();
    IDM_idm_system_kqsocket(2);
    unsetenv("KQ_DM_DATABASE");
    setenv("KQ_ROOT", root_.c_str(), 1);
    kq_os_set_root(root_.c_str());
    kq_os_set_cwd("C:\\");
    kq_fail_clear();
    kq_dialogue_reset();
    kq_parts_reset_drmcm();
    C_chkset_Error_Clear();
    GTMSYS.main_loaded = GTMSYS.file_loaded = GTMSYS.hc_loaded = 0;
    // The host opens the drawing manager (and so its volume table) before start-up.
    if (with_share) dm_open_ = IDMINI_idm_initial() == 1;
  }
  ~FreshRoot() {
    kq_os_close_all();
    IDM_idm_system_kqsocket(2);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FreshRoot(const FreshRoot&) = delete;
  FreshRoot& operator=(const FreshRoot&) = delete;

  const std::filesystem::path& path() const { return root_; }
  bool dm_open() const { return dm_open_; }

  // Writes a file under the root (relative Linux path such as "c/KTOLVA/X.SYS").
  void write(const std::string& rel, const std::string& bytes) const {
    auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
  bool dm_open_ = false;
};

#endif
