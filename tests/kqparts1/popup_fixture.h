// The fixture of the parts window tests: the window definitions of the product
// folder, a fresh dialogue layer with block 8 open (as the parts entry holds it), a
// fresh window registry, and the parts blocks the windows read restored afterwards.
#ifndef KQ_TESTS_KQPARTS1_POPUP_FIXTURE_H
#define KQ_TESTS_KQPARTS1_POPUP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "src/kqparts1/pop/pop_window.h"

class PartsWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_inject_clear();
    kq_parts2_reset();
    kq_subcore_abort_clear();
    PARTS_POP_reset_windows();
    keep(PARTSLIB.b, sizeof PARTSLIB);
    keep(PARTSCOM.b, sizeof PARTSCOM);
    keep(TABLE.b, sizeof TABLE);
    keep(HIDDEN.b, sizeof HIDDEN);
    keep(IUEKQ.b, sizeof IUEKQ);
    keep(PARTSC3.b, 16);
    PARTSC3.w[0] = 0;
    ASSERT_EQ(DLM_text_setblock(8), 0);
  }
  void TearDown() override {
    for (auto& k : kept_) std::memcpy(k.at, k.copy.data(), k.copy.size());
    PARTS_POP_reset_windows();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
  }
  // The trace lines of one source ("pop", "msg", ...) since the last clear.
  static std::vector<std::string> traced(const std::string& source) {
    return kq::trace::lines_with_prefix(source + " ");
  }
  static void set_word(unsigned char* block, int offset, int32_t v) { std::memcpy(block + offset, &v, 4); }

 private:
  struct Kept {
    unsigned char* at;
    std::vector<unsigned char> copy;
  };
  void keep(unsigned char* at, std::size_t n) { kept_.push_back({at, std::vector<unsigned char>(at, at + n)}); }
  std::vector<Kept> kept_;
};

#endif
