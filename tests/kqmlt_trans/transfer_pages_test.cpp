// Page storage of the transfer buffer: storage choice, page order, reuse and removal
// of the work files, failures and their statuses, reading a kept buffer again.
#include <sys/stat.h>
#include <unistd.h>

#include "kq/kqut.h"
#include "tests/kqmlt_trans/trans_fixture.h"

namespace kqtest {
namespace {

// Writes `pages` pages per stream (the last one through the close flush) and keeps them.
void write_and_keep(int32_t pages) {
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  for (int32_t p = 1; p <= pages; ++p) {
    TransferTest::fill_page(1, p);
    TransferTest::fill_page(2, p);
    if (p < pages) {
      ASSERT_EQ(C_trans_mbxwrite(1), 0);
      ASSERT_EQ(C_trans_mbxwrite(2), 0);
    }
  }
  ASSERT_EQ(C_trans_mbxclose(2), 0);
}

std::vector<unsigned char> expected_stream(int s, int32_t pages) {
  std::vector<unsigned char> out;
  for (int32_t p = 1; p <= pages; ++p) {
    TransferTest::fill_page(s, p);
    auto* b = reinterpret_cast<unsigned char*>(page_buffer(s));
    out.insert(out.end(), b, b + kPageBytes);
  }
  return out;
}

using PagesTest = TransferTest;

TEST_F(PagesTest, StorageIsChosenFromTransProc) {
  struct Case {
    std::optional<std::string> proc;
    int32_t store;
  };
  const Case cases[] = {{std::nullopt, 1}, {"mem", 1}, {"", 1}, {"x", 1},
                        {"file", 2},       {"F", 2},   {"fast", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc.value_or("(unset)"));
    use_storage(c.proc);
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    EXPECT_EQ(store_kind(), c.store);
    EXPECT_EQ(work_files().size(), c.store == 2 ? 2u : 0u);
    if (c.store == 2) {
      EXPECT_EQ(fs::path(fakes::host_path(sr_name(1))).extension(), ".BFH");
      EXPECT_EQ(fs::path(fakes::host_path(sr_name(2))).extension(), ".BFD");
      EXPECT_TRUE(fs::exists(fakes::host_path(sr_name(1))));
      EXPECT_TRUE(fs::exists(fakes::host_path(sr_name(2))));
      EXPECT_EQ(std::string(sr_name(1)).rfind("W:\\KTOLVA\\", 0), 0u) << sr_name(1);
    }
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_TRUE(work_files().empty());
  }
}

// "TRANS_V3SIM" present, even empty, is recorded at the first open; in a build without
// the lazy-file engine the page storage carries the transfer.
TEST_F(PagesTest, TransV3simIsRecordedAtTheFirstOpen) {
  ::setenv("TRANS_V3SIM", "", 1);
  use_storage("mem");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  EXPECT_EQ(iobf2_word(kV3sim), 1);
  ::unsetenv("TRANS_V3SIM");
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  use_storage("mem");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  EXPECT_EQ(iobf2_word(kV3sim), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

TEST_F(PagesTest, ChangingTransProcAfterTheFirstOpenChangesNothing) {
  use_storage("mem");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  ::setenv("TRANS_PROC", "file", 1);
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  EXPECT_EQ(store_kind(), 1);
  EXPECT_TRUE(work_files().empty());
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

TEST_F(PagesTest, OpenWithOtherStorageKindThanTheOpenBufferGivesOne) {
  use_storage("mem");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  store_kind() = 2;  // as if another process choice had opened it
  EXPECT_EQ(C_trans_mbxopen(1), 1);
  store_kind() = 1;
  EXPECT_EQ(C_trans_mbxopen(3), 300);
  EXPECT_EQ(C_trans_mbxclose(0), 300);
  EXPECT_EQ(C_trans_mbxwrite(3), 300);
  EXPECT_EQ(C_trans_mbxread(0), 300);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

// Pages are stored in order; work-file pages are the same bytes as memory pages, and
// pages held count exactly the stored pages after close(2).
TEST_F(PagesTest, FilePagesAreByteIdenticalToMemoryPages) {
  for (int32_t pages : {1, 3}) {
    SCOPED_TRACE(pages);
    use_storage("mem");
    write_and_keep(pages);
    EXPECT_EQ(iobf2_word(kHpages), pages);
    EXPECT_EQ(iobf2_word(kDpages), pages);
    std::vector<unsigned char> mem[3];
    for (int s = 1; s <= 2; ++s) {
      ASSERT_NE(page_memory(s), nullptr);
      mem[s].assign(page_memory(s), page_memory(s) + pages * kPageBytes);
      EXPECT_EQ(mem[s], expected_stream(s, pages));
    }
    discard_all();

    use_storage("file");
    write_and_keep(pages);
    EXPECT_EQ(iobf2_word(kHpages), pages);
    EXPECT_EQ(read_file(fakes::host_path(sr_name(1))), mem[1]);
    EXPECT_EQ(read_file(fakes::host_path(sr_name(2))), mem[2]);
    discard_all();
  }
}

// open(2) loads page 1 of both streams; further reads give the pages in order; the
// data stream's load leaves the header position alone.
TEST_F(PagesTest, ReadingAKeptBufferGivesThePagesInOrder) {
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    write_and_keep(3);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    for (int32_t p = 1; p <= 3; ++p) {
      for (int s = 1; s <= 2; ++s) {
        if (p > 1) {
          next_word(1) = 77;
          ASSERT_EQ(C_trans_mbxread(s), 0);
          EXPECT_EQ(next_word(s), 1);
          if (s == 2) {
            EXPECT_EQ(next_word(1), 77);
          }
        }
        EXPECT_EQ(page_buffer(s)[5], s * 100000000 + p * 10000 + 5) << "page " << p;
      }
    }
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

TEST_F(PagesTest, KeptFilesAreReusedAndDiscardRemovesThem) {
  use_storage("file");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  std::string h = sr_name(1), d = sr_name(2);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  EXPECT_EQ(work_files().size(), 2u);
  EXPECT_EQ(sr_handle(1), 0);
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  EXPECT_EQ(sr_name(1), h);
  EXPECT_EQ(sr_name(2), d);
  EXPECT_EQ(work_files().size(), 2u);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(sr_name(1)[0], '\0');
  EXPECT_EQ(sr_name(2)[0], '\0');
  EXPECT_EQ(store_kind(), 0);

  // Closing a closed buffer: 2, and only the positions change.
  page_number(1) = 5;
  next_word(2) = 9;
  EXPECT_EQ(C_trans_mbxclose(1), 2);
  EXPECT_EQ(page_number(1), 1);
  EXPECT_EQ(next_word(2), 1);
}

TEST_F(PagesTest, KeptPageMemoryIsReused) {
  const uint32_t handles = kq_handle_count();
  use_storage("mem");
  write_and_keep(2);
  const unsigned char* first = page_memory(1);
  // The second transfer allocates nothing: an allocation would fail here.
  fakes::fail_next_malloc();
  fakes::fail_next_realloc();
  write_and_keep(2);
  fakes::reset();
  EXPECT_EQ(page_memory(1), first);
  // The stream record names the page memory by a handle of the registry.
  EXPECT_EQ(kq_handle_get(static_cast<uint32_t>(sr_pages_handle(1))), page_memory(1));
  EXPECT_EQ(kq_handle_get(static_cast<uint32_t>(sr_pages_handle(2))), page_memory(2));
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(page_memory(1), nullptr);
  EXPECT_EQ(page_memory(2), nullptr);
  EXPECT_EQ(sr_allocated(1), 0);
  EXPECT_EQ(sr_pages_handle(1), 0);
  EXPECT_EQ(kq_handle_count(), handles);  // the page-memory handles are given back
}

// Closing with keep after a partial read stores nothing: the kept pages stay as written
// and can be read once more from the start.
TEST_F(PagesTest, CloseAfterPartialReadKeepsThePagesAsWritten) {
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    write_and_keep(3);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    ASSERT_EQ(C_trans_mbxread(1), 0);  // page 2 of the header stream
    ASSERT_EQ(C_trans_mbxclose(2), 0);
    EXPECT_EQ(iobf2_word(kHpages), 3);
    EXPECT_EQ(iobf2_word(kDpages), 3);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    for (int32_t p = 1; p <= 3; ++p) {
      if (p > 1) {
        ASSERT_EQ(C_trans_mbxread(1), 0);
      }
      EXPECT_EQ(page_buffer(1)[0], 100000000 + p * 10000) << "page " << p;
    }
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    discard_all();
  }
}

TEST_F(PagesTest, OpenForReadingNeedsAKeptBuffer) {
  for (const char* proc : {"mem", "file"}) {
    SCOPED_TRACE(proc);
    use_storage(proc);
    EXPECT_EQ(C_trans_mbxopen(2), 2);
    write_and_keep(1);
    ASSERT_EQ(C_trans_mbxopen(2), 0);
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_EQ(C_trans_mbxopen(2), 2);
    EXPECT_EQ(store_kind(), 0);
    EXPECT_TRUE(work_files().empty());
    discard_all();
  }
}

// A shorter transfer in kept page memory: reading past its pages loads nothing of the
// earlier, longer transfer.
TEST_F(PagesTest, ReadingStopsAtThePagesHeldNotThePagesAllocated) {
  use_storage("mem");
  write_and_keep(3);
  write_and_keep(1);
  EXPECT_EQ(sr_allocated(1), 3);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  ASSERT_EQ(C_trans_mbxread(1), 0);
  EXPECT_EQ(page_buffer(1)[0], 0);
  ASSERT_EQ(C_trans_mbxclose(1), 0);
}

TEST_F(PagesTest, FileErrorsAreMappedByOsError) {
  struct Case {
    bool write;
    int32_t os_error;
    int32_t status;
  };
  const Case cases[] = {{true, -104, 261},  {true, -103, 213},  {true, -105, 213},
                        {true, -106, 205},  {true, -1, 205},    {false, -103, 213},
                        {false, -105, 213}, {false, -104, 205}, {false, -106, 205}};
  use_storage("file");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.write ? "write " : "read ") << c.os_error);
    if (c.write) {
      ASSERT_EQ(C_trans_mbxopen(1), 0);
      fakes::fail_next("SYS_file_write", c.os_error);
      EXPECT_EQ(C_trans_mbxwrite(2), c.status);
      // The page still counts, and the buffer is usable for the next page.
      EXPECT_EQ(page_number(2), 2);
      EXPECT_EQ(next_word(2), 1);
    } else {
      write_and_keep(2);
      ASSERT_EQ(C_trans_mbxopen(2), 0);
      fakes::fail_next("SYS_file_read", c.os_error);
      EXPECT_EQ(C_trans_mbxread(2), c.status);
    }
    ASSERT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_TRUE(work_files().empty());
  }
}

TEST_F(PagesTest, FlushFailureAtKeepLeavesTheBufferOpenAndDiscardStillWorks) {
  use_storage("file");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  fakes::fail_next("SYS_file_write", -104);  // the page in progress of the flush
  EXPECT_EQ(C_trans_mbxclose(2), 261);
  EXPECT_EQ(store_kind(), 2);
  // The volume stays full: discarding writes nothing, so it still succeeds.
  fakes::fail_next("SYS_file_write", -104);
  EXPECT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(fakes::pending_failures(), 1);
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(store_kind(), 0);
}

TEST_F(PagesTest, WorkFileOpenFailuresLeaveNoFileBehind) {
  use_storage("file");
  // The header file cannot be opened after its name was made.
  fakes::fail_next("SYS_file_open", -101);
  EXPECT_EQ(C_trans_mbxopen(1), 261);
  EXPECT_EQ(store_kind(), 0);
  EXPECT_TRUE(work_files().empty());
  // The data file cannot be opened after the header file was made and opened (its
  // kept name lies in a folder that is gone).
  std::snprintf(sr_name(2), kSrNameBytes, "W:\\KTOLVA\\GONE\\KQ000001.BFD");
  EXPECT_EQ(C_trans_mbxopen(1), 261);
  EXPECT_EQ(store_kind(), 0);
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(sr_name(1)[0], '\0');
  EXPECT_EQ(sr_handle(1), 0);
  // No name can be made: the work volume's product folder is missing, or the volume
  // is not in the volume table.
  for (char volume : {char{2}, char{9}, ' '}) {
    KQFILE.vol[14] = volume;
    EXPECT_EQ(C_trans_mbxopen(1), 261);
    EXPECT_EQ(store_kind(), 0);
    EXPECT_TRUE(work_files().empty());
    EXPECT_TRUE(fs::is_empty(root_ / "q"));
  }
}

// A work file replaced by a link between transfers is not followed.
TEST_F(PagesTest, WorkFilesNeverFollowALink) {
  use_storage("file");
  write_and_keep(1);
  fs::path h = fakes::host_path(sr_name(1));
  fs::path victim = root_ / "victim";
  std::ofstream(victim) << "keep me";
  fs::remove(h);
  fs::create_symlink(victim, h);
  EXPECT_EQ(C_trans_mbxopen(1), 261);
  EXPECT_EQ(read_file(victim).size(), 7u);
  EXPECT_EQ(store_kind(), 0);
  EXPECT_EQ(sr_name(1)[0], '\0');
  fs::remove(h);
  fs::remove(victim);
}

TEST_F(PagesTest, MemoryGrowthFailureGives212AndReleasesBothStreams) {
  use_storage("mem");
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxwrite(1), 0);  // page 1 fills the first allocation
  fakes::fail_next_realloc();
  EXPECT_EQ(C_trans_mbxwrite(1), 212);
  EXPECT_EQ(page_memory(1), nullptr);
  EXPECT_EQ(page_memory(2), nullptr);
  EXPECT_EQ(sr_allocated(1), 0);
  EXPECT_EQ(sr_allocated(2), 0);
  EXPECT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(page_memory(1), nullptr);
  EXPECT_EQ(store_kind(), 0);

  // The first allocation at open fails the same way (here the data stream's).
  kq_inject_fail("C_subcore_malloc", 1);
  EXPECT_EQ(C_trans_mbxopen(1), 212);
  EXPECT_EQ(page_memory(1), nullptr);
  EXPECT_EQ(C_trans_mbxclose(1), 0);
}

}  // namespace
}  // namespace kqtest
