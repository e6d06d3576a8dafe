// What a command killed part-way leaves behind never blocks later work: a drawing file
// without its row (a copy or a take-in killed before its commit) is taken back when
// its number is given out again, and the hidden work file of a killed "drawings into
// one file" is removed by the next run into that folder or the next start, while one
// a running command still writes stays.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform_dm/dm_fixture.h"

namespace {

using kqtest::StoreTest;

class KilledCommands : public StoreTest {
 protected:
  // The file the next drawing made on V1 gets, left behind empty as a killed copy does.
  std::string plant_next_file() {
    const long long next = std::atoll(query("SELECT max(dwg_id) + 1 FROM drawings").c_str());
    char name[32];
    std::snprintf(name, sizeof name, "D%08lld.DWG", next);
    const std::string path = (root / "v1" / name).string();
    std::ofstream(path, std::ios::binary);
    return path;
  }
  // A one-entry list of V1:G1,U1 drawing B1.
  static bool list_of_b1(IDM_LIST* list) {
    IDM_idm_idmmem_init(list, 1);
    if (IDM_idm_idmmem_allocate(list, 1) != 1) return false;
    IDM_DWGREC src = owner("G1", "U1");
    IDM_idm1_idmstr_filldwgname("B1", nullptr, src.name);
    std::memcpy(list->entries, &src, sizeof src);
    list->count = 1;
    return true;
  }
};

TEST_F(KilledCommands, AFileWithoutItsRowNeverBlocksALaterDrawing) {
  logon("ADMIN", "SECRET");
  // A copy into the volume.
  const std::string left = plant_next_file();
  IDM_LIST list{};
  ASSERT_TRUE(list_of_b1(&list));
  const IDM_DWGREC dest = owner("G1", "U2");
  EXPECT_EQ(IDM_idm_model_copy(&list, &dest, 0, nullptr), 1);
  EXPECT_EQ(count("usr = CAST('U2' AS BLOB)"), 1);
  std::ifstream in(left, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes, "") << "the copy's file took the place of the empty one";
  IDM_idm_idmmem_free(&list);
  // One operating-system file taken in.
  plant_next_file();
  const auto path = (root / "one.dwg").string();
  std::ofstream(path, std::ios::binary) << "BYTES";
  IDM_DWGREC one = owner("G1", "U2", "NEW1");
  EXPECT_EQ(IDM_idm_model_fromfile(&one, path.c_str()), 0);
  EXPECT_EQ(count("usr = CAST('U2' AS BLOB)"), 2);
}

TEST_F(KilledCommands, HiddenWorkFilesOfAKilledRunAreRemovedAndALiveOneStays) {
  logon("ADMIN", "SECRET");
  const auto out = root / "out";
  kqtest::fs::create_directory(out);
  const std::string stale = (out / ".kqdos-AbC123").string(), live = (out / ".kqdos-LiVe99").string();
  std::ofstream(stale) << "KQDOS\t1\npart";
  std::ofstream(live) << "KQDOS\t1\n";
  const int fd = ::open(live.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // a run still writing it
  std::ofstream(out / ".kqdos-keep.txt") << "not a work file of this kind";
  IDM_LIST list{};
  ASSERT_TRUE(list_of_b1(&list));
  EXPECT_EQ(IDM_idm_dmndos_tofile(&list, (out / "all.kqdos").c_str(), 1, nullptr), 1);
  IDM_idm_idmmem_free(&list);
  EXPECT_FALSE(kqtest::fs::exists(stale));
  EXPECT_TRUE(kqtest::fs::exists(live));
  EXPECT_TRUE(kqtest::fs::exists(out / ".kqdos-keep.txt"));
  // At the next start, in the product folder.
  const std::string at_root = (root / ".kqdos-Zz0001").string();
  std::ofstream(at_root) << "KQDOS\t1\n";
  IDM_idm_system_kqsocket(2);
  ASSERT_EQ(IDMINI_idm_initial(), 1);
  EXPECT_FALSE(kqtest::fs::exists(at_root));
  EXPECT_TRUE(kqtest::fs::exists(live));
  ::close(fd);
}

}  // namespace
