// Fixture of the description, search and tree window tests: the part structure
// fixture's model, the window definitions with block 8 open, a fresh window registry,
// the links of the trees folder put back, and the parts blocks restored afterwards.
#ifndef KQ_TESTS_KQPARTS1_TREES_FIXTURE_H
#define KQ_TESTS_KQPARTS1_TREES_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_nav.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "src/kqparts1/trees/model_search.h"
#include "src/kqparts1/trees/tree_fill.h"
#include "src/kqparts1/trees/tree_windows.h"
#include "src/kqparts1/trees/trees.h"
#include "src/kqparts1/trees/trees_links.h"
#include "tests/kqparts1/part_struct_fixture.h"

namespace kqtest {

// Number and sub are blank-padded fields without a terminating NUL, so the lengths carry the real
// size. Longer text is cut to 16 and 4 characters: "AB-1" gives length 4 and twelve blanks, and an
// omitted sub gives length 0 and four blanks.
inline PartsPartId part_number(const char* text, const char* sub = "") {
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  id.number_length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), 16));
  id.sub_length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(sub), 4));
  std::memcpy(id.number, text, static_cast<std::size_t>(id.number_length));
  std::memcpy(id.sub, sub, static_cast<std::size_t>(id.sub_length));
  return id;
}

class TreesTest : public PartStructTest {
 protected:
  void SetUp() override {
    PartStructTest::SetUp();
    // A failed assertion leaves SetUp at once, but TearDown still runs. At this point kept_ is
    // empty, so nothing is copied back.
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    PARTS_POP_reset_windows();
    PARTS_POP_forget_homes();
    PARTS_POP_forget_map();
    kq_trees_links_reset();
    kq_parts_srhfield_forget();
    PARTS_POP_forget_search();
    PARTS_POP_forget_kept_page();
    // These copies must be taken before the memset below and before a test writes to the blocks,
    // because TearDown puts back exactly what was read here.
    keep(PARTSLIB.b, sizeof PARTSLIB);
    keep(PARTSCOM.b, sizeof PARTSCOM);
    keep(PARTSC3.b, 144);
    std::memset(PARTSC3.b, 0, 144);
    ASSERT_EQ(DLM_text_setblock(8), 0);
    for (int32_t id : {66, 67, 68, 69, 70}) PARTS_POP_install_handlers(id, PARTS_POP_trees_kind(id));
  }
  void TearDown() override {
    // Each copy goes back over the full length it was taken with, before the base fixture is torn
    // down.
    for (auto& k : kept_) std::memcpy(k.at, k.copy.data(), k.copy.size());
    PARTS_POP_reset_windows();
    PARTS_POP_forget_map();
    kq_trees_links_reset();
    kq_parts_srhfield_forget();
    kq_dialogue_reset();
    kq_fail_clear();
    kq_parts2_reset();
    PartStructTest::TearDown();
  }
  // Library record 2 (and 1) with n fields of the given lengths, laid one after the
  // other in the pool; field ids 11, 12, ...
  static PartsLibrary library(int32_t n, int32_t length = 10) {
    PartsLibrary lib{};
    std::memcpy(lib.name, "LIBA    ", 8);
    lib.count = n;
    for (int32_t k = 0; k < n; ++k) {
      // Starts count from 1: with length 10 the fields begin at 1, 11, 21. The caller keeps n
      // within the field array.
      lib.field[k].start = 1 + k * length;
      lib.field[k].length = length;
      lib.field[k].field = static_cast<int16_t>(11 + k);
      char title[21];
      std::snprintf(title, sizeof title, "Field %d", k + 1);
      // Titles are blank-filled to 20 characters and hold no NUL.
      std::memset(lib.field[k].title, ' ', 20);
      std::memcpy(lib.field[k].title, title, std::strlen(title));
    }
    return lib;
  }
  static void set_library(int32_t record, const PartsLibrary& lib) {
    // A record number other than 1 selects the second record, at byte 840.
    std::memcpy(PARTSLIB.b + (record == 1 ? 56 : 840), &lib, sizeof lib);
  }
  static void queue(int32_t kind, int32_t w = 0, int32_t o = 0, int32_t detail = 0, int32_t line = 0,
                    const char* text = nullptr) {
    kq_attention a{};
    a.kind = kind;
    a.number = w;
    a.object = o;
    a.detail = detail;
    a.line = line;
    // Text too long for the field is cut and still ends with a NUL.
    if (text != nullptr) std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
  }
  static void press(int32_t w, int32_t o) { queue(10, w, o, 0); }
  static void type(int32_t w, int32_t o, const char* text) { queue(10, w, o, 10, 0, text); }
  // Both a missing window and a missing object give "-". The lookup uses find, so asking for an
  // unknown object does not create it.
  static std::string label(int32_t w, int32_t o) {
    const auto* win = kq::pop::window(w);
    if (win == nullptr) return "-";
    auto it = win->objects.find(o);
    return it == win->objects.end() ? "-" : it->second.label;
  }
  // The added space ends the source word, so "pop" does not also match lines of a source whose
  // name merely begins with it.
  static std::vector<std::string> traced(const std::string& source) {
    return kq::trace::lines_with_prefix(source + " ");
  }

 private:
  // The pointer refers to a live block and owns nothing; the size of the copy is also the number
  // of bytes to restore.
  struct Kept {
    unsigned char* at;
    std::vector<unsigned char> copy;
  };
  void keep(unsigned char* at, std::size_t n) { kept_.push_back({at, std::vector<unsigned char>(at, at + n)}); }
  std::vector<Kept> kept_;
};

}  // namespace kqtest

#endif
