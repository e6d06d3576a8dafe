// The front end's own translator ombrel.so: export to a ustar archive (listed by GNU
// tar), import of it under another account (the same rows by sqlite3, the same bytes
// by cmp), and hostile archives refused with the store left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "tests/kqdmn/front_fixture.h"

using kqtest::FrontEnd;
namespace fs = std::filesystem;

namespace {

std::string shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) ::pclose(p);
  return out;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kDrawings[][3] = {{"G1", "U1", "A1"}, {"G1", "U1", "B1"}, {"G1", "U1", "SAFE1"}, {"G2", "U3", "C2"}};

class Ombrel : public FrontEnd {
 protected:
  fs::path plugins, work;
  void SetUp() override {
    FrontEnd::SetUp();
    char t[] = "/tmp/kq_ombrel_XXXXXX";
    work = ::mkdtemp(t);
    plugins = work / "plugins";
    fs::create_directory(plugins);
    ::chmod(plugins.c_str(), 0755);
    fs::copy_file(KQDMN_OMBREL, plugins / "ombrel.so");
    ::chmod((plugins / "ombrel.so").c_str(), 0644);
    dmnwin_plugin_folder_override(plugins.c_str());
  }
  void TearDown() override {
    dmnwin_plugin_folder_override(nullptr);
    fs::remove_all(work);
    FrontEnd::TearDown();
  }
  std::string rows() const {
    return shell("sqlite3 '" + (root / "kqdm.db").string() +
                 "' \"SELECT vol_no, grp, usr, hex(name), protect FROM drawings ORDER BY vol_no, grp, usr, name\"");
  }
  // Every drawing file of the store with its bytes, by name.
  std::string volume_files() const {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(root / "volumes"))
      if (e.is_regular_file()) out += e.path().string() + "\n" + read_all(e.path()) + "\n";
    return out;
  }
  static DmnTranslators& table() { return *dmnwin_translator_table(); }
  static std::string report() {
    const char* t = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(ctx().result, 1), UI_AT_FIELD_TEXT, &t, 0);
    return t ? t : "";
  }
  // Runs one export (kind 2) or import (kind 1) choosing the archive path; the report.
  static std::string choose(int kind, const fs::path& archive) {
    for (int32_t i = 0; i < table().count; ++i)
      if (table().entries[i].kind == kind) {
        uiloom_hook_answer(UI_ANSWER_FILE, 0, archive.c_str());
        EXPECT_EQ(uiloom_hook_activate_item(table().entries[i].item), 0);
        return report();
      }
    ADD_FAILURE() << "no ombrel item";
    return "";
  }
  static void set_targets() {
    DmnContext& c = ctx();
    for (const auto& d : kDrawings) {
      DmnTarget rec;
      ASSERT_EQ(dmnwin_target_make("V1", d[0], d[1], d[2], &rec), 1);
      ASSERT_EQ(dmnwin_targets_add(&rec, &c), 1);
    }
  }
  // A new store from the description without the targets' drawings.
  void fresh_store_without_exported() {
    for (const char* f : {"kqdm.db", "kqdm.db-wal", "kqdm.db-shm"}) fs::remove(root / f);
    fs::remove_all(root / "volumes");
    for (const auto& d : kDrawings) {
      const std::string line = std::string("drawing V1 ") + d[0] + " " + d[1] + " " + d[2];
      const std::size_t at = description.find(line);
      ASSERT_NE(at, std::string::npos) << line;
      description.erase(at, description.find('\n', at) - at + 1);
    }
  }
};

// Extracts member m of an archive into a file and gives its path.
fs::path extract(const fs::path& archive, const std::string& m, const fs::path& to) {
  shell("tar -xOf '" + archive.string() + "' '" + m + "' > '" + to.string() + "'");
  return to;
}

TEST_F(Ombrel, ExportListedByGnuTarImportsUnderAnotherAccountAsTheSameDrawings) {
  const fs::path archive = work / "out.tar";
  std::string before_rows, before_bytes;
  answer_logon();
  run([&] {
    ASSERT_EQ(table().count, 2);
    set_targets();
    EXPECT_EQ(choose(2, archive),
              "exported V1  :G1  ,U1    :A1\nexported V1  :G1  ,U1    :B1\nexported V1  :G1  ,U1    :SAFE1\nexported V1  :G2  ,U3    :C2");
  });
  before_rows = rows();
  // GNU tar lists the index and one regular member per drawing.
  const std::string listing = shell("tar -tvf '" + archive.string() + "' 2>&1");
  std::istringstream lines(listing);
  std::vector<std::string> names;
  for (std::string l; std::getline(lines, l);) {
    EXPECT_EQ(l.substr(0, 10), "-rw-r--r--") << l;
    names.push_back(l.substr(l.rfind(' ') + 1));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ombrel.idx", "D0001.dwg", "D0002.dwg", "D0003.dwg", "D0004.dwg"}));
  // Another account imports into a store without these drawings.
  fresh_store_without_exported();
  no_password_mode();
  run([&] {
    EXPECT_EQ(choose(1, archive),
              "imported V1  :G1  ,U1    :A1\nimported V1  :G1  ,U1    :B1\nimported V1  :G1  ,U1    :SAFE1\nimported V1  :G2  ,U3    :C2");
  });
  EXPECT_EQ(rows(), before_rows);  // volume, group, user, name and protection alike
  // The drawings' bytes: exported again from the new store, member by member the same.
  const fs::path again = work / "again.tar";
  run([&] {
    set_targets();
    choose(2, again);
  });
  for (int i = 1; i <= 4; ++i) {
    const std::string m = "D000" + std::to_string(i) + ".dwg";
    const fs::path a = extract(archive, m, work / ("a" + m)), b = extract(again, m, work / ("b" + m));
    EXPECT_GT(fs::file_size(a), 0u) << m;
    EXPECT_EQ(std::system(("cmp -s '" + a.string() + "' '" + b.string() + "'").c_str()), 0) << m;
  }
  // A second import of the same archive stores nothing twice: each drawing is refused.
  run([&] {
    const std::string r = choose(1, archive);
    EXPECT_EQ(r.find("\nimported"), std::string::npos) << r;
    EXPECT_EQ(r.rfind("not imported V1  :G1  ,U1    :A1  not done: a drawing of that name is there already", 0), 0u) << r;
  });
  EXPECT_EQ(rows(), before_rows);
}

// A header's size field set to v (octal, 11 digits) and its checksum made right again.
void set_size(std::string* a, std::size_t header, unsigned long long v) {
  char f[13];
  std::snprintf(f, sizeof f, "%011llo", v);
  std::memcpy(&(*a)[header + 124], f, 12);
  std::memset(&(*a)[header + 148], ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>((*a)[header + i]);
  std::snprintf(f, sizeof f, "%06o", sum);
  std::memcpy(&(*a)[header + 148], f, 7);
}

TEST_F(Ombrel, HostileArchivesAreRefusedWholeAndTheStoreIsUnchanged) {
  const fs::path good = work / "good.tar";
  answer_logon();
  run([&] {
    set_targets();
    choose(2, good);
  });
  const std::string bytes = read_all(good);
  ASSERT_GT(bytes.size(), 2048u);
  // Hostile archives: GNU tar's own for names and member kinds, the good one cut or
  // patched for sizes. Each would otherwise bring drawings in (the index comes first).
  const fs::path src = work / "src";
  fs::create_directories(src / "in");
  extract(good, "ombrel.idx", src / "in" / "ombrel.idx");
  extract(good, "D0001.dwg", src / "in" / "D0001.dwg");
  fs::create_symlink("/etc/passwd", src / "in" / "D0002.dwg");
  const std::string in = "cd '" + (src / "in").string() + "' && tar --format=ustar ";
  struct Case {
    const char* what;
    std::string make;  // a shell command, or empty for the patched bytes
    std::string data;
    const char* reason;
  };
  std::string oversize = bytes, truncated = bytes.substr(0, bytes.size() - 1024 - 1);
  set_size(&oversize, 1024, 1ull << 20);
  std::vector<Case> cases = {
      {"a name with ..", in + "-P -cf '" + (work / "h.tar").string() + "' ombrel.idx ../in/D0001.dwg", "", "not plain"},
      {"a name with /", in + "-cf '" + (work / "h.tar").string() + "' ombrel.idx ./D0001.dwg", "", "not plain"},
      {"a symbolic link", in + "-cf '" + (work / "h.tar").string() + "' ombrel.idx D0001.dwg D0002.dwg", "",
       "not a regular file"},
      {"a duplicate", in + "--hard-dereference -cf '" + (work / "h.tar").string() + "' ombrel.idx D0001.dwg D0001.dwg", "",
       "twice"},
      {"a size past the end", "", oversize, "past the end"},
      {"a truncated archive", "", truncated, ""},
      {"an archive cut inside a header", "", bytes.substr(0, 1000), "inside a header"},
  };
  // Into a store without the drawings, where a good archive would bring them in.
  fresh_store_without_exported();
  std::string rows_before, files_before;
  answer_logon();
  run([&] {
    rows_before = rows();
    files_before = volume_files();
    for (const Case& c : cases) {
      fs::remove(work / "h.tar");
      if (!c.make.empty()) ASSERT_EQ(std::system(c.make.c_str()), 0) << c.what;
      else std::ofstream(work / "h.tar", std::ios::binary) << c.data;
      const std::string r = choose(1, work / "h.tar");
      EXPECT_EQ(r.rfind("import refused: ", 0), 0u) << c.what << ": " << r;
      EXPECT_NE(r.find(c.reason), std::string::npos) << c.what << ": " << r;
    }
  });
  EXPECT_EQ(rows(), rows_before);
  EXPECT_EQ(volume_files(), files_before);
}

}  // namespace

namespace {

// A drawing whose protection cannot be set after it is stored is taken out again, not
// left read-write; the other drawings come in as they were.
TEST_F(Ombrel, ADrawingWhoseProtectionFailsIsTakenOutAgain) {
  const fs::path archive = work / "out.tar";
  answer_logon();
  run([&] {
    set_targets();
    choose(2, archive);
  });
  const std::string before = rows();
  fresh_store_without_exported();
  no_password_mode();
  run([&] {
    kq_fail_next("IDM_idm_model_updateflags", 0);
    const std::string r = choose(1, archive);
    EXPECT_NE(r.find("not imported V1  :G1  ,U1    :SAFE1 (its protection could not be set)"), std::string::npos) << r;
    EXPECT_NE(r.find("imported V1  :G1  ,U1    :A1"), std::string::npos) << r;
    EXPECT_NE(r.find("imported V1  :G2  ,U3    :C2"), std::string::npos) << r;
  });
  const std::string after = rows();
  // SAFE1 (locked in the archive, the first drawing with a protection to set) is not in
  // the store, read-write or otherwise; the others are as they were exported.
  std::string want;
  std::istringstream lines(before);
  for (std::string l; std::getline(lines, l);)
    if (l.find("|5341464531") == std::string::npos) want += l + "\n";
  EXPECT_EQ(after, want);
}

}  // namespace
