// Fixture of the transfer writer and reader tests: a fresh product root with a work
// volume W, an empty transfer buffer, the storage chosen as a new process would (memory,
// work files, or the lazy-file engine), and models made through the model table.
#ifndef KQ_TESTS_KQMLT_XFER_XFER_FIXTURE_H
#define KQ_TESTS_KQMLT_XFER_XFER_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kq/init1.h"
#include "kq/kqmlt.h"
#include "kq/kqtrans.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_writer.h"

extern "C" void C_cel_frcelall(void);

namespace xfer {

namespace fs = std::filesystem;
using namespace kq::trans;

// Answers of the style and pattern queries that no layer provides yet, and what the
// reader asked of the style and pattern libraries.
struct Fakes {
  int32_t styled_model = 0, styled_pos = 0;  // the element with style 250, scale 2.0
  int32_t style = 250;
  double scale = 2.0;
  struct StyleCall {
    int32_t model, pos, style;
    double scale;
  };
  std::vector<StyleCall> style_calls;
  std::vector<std::string> patterns_made;  // names handed to the user-pattern maker
  std::vector<int32_t> pattern_words;      // the definition words handed over
  int32_t chgpnum_calls = 0;

  // Width and hidden-line records of the element (model, pos) `extra_pos` names; 0 = none.
  int32_t extra_model = 0, extra_pos = 0;
  int32_t width_third = 0;
  double width = 0.0;                // > 0: the element has a width of kind 100
  std::vector<int32_t> hidden_pairs;  // non-empty: the element has a hidden-line record
  int32_t hidden_value = 0;
  // What the reader handed to the style and parts libraries, and their answers.
  struct WidthCall {
    int32_t model, pos, kind, third;
    double width;
  };
  std::vector<WidthCall> width_calls;
  int32_t width_answer = 0;
  struct HiddenCall {
    int32_t model, pos, value;
    std::vector<int32_t> pairs;
  };
  std::vector<HiddenCall> hidden_calls;
  int32_t hidden_answer = 0;     // C_parts_sethdinf: 0 = the value handed over
  int32_t model_hidden_style = 0;  // C_parts_gethdsty
  std::vector<int32_t> hidden_styles_set;
  int32_t hidden_style_answer = 0;
  int32_t inherit = 1;  // C_styl2_gtinhert for every switch
};
Fakes& fakes();

enum class Storage { Memory, Files, Lazy };
inline const char* storage_name(Storage s) {
  return s == Storage::Memory ? "Memory" : s == Storage::Files ? "Files" : "Lazy";
}

class XferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kqxfer-" + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(root_);
    fs::create_directories(root_ / "w" / "KTOLVA");
    kq_os_set_root(root_.string().c_str());
    kq_fail_clear();
    kq_inject_clear();
    discard_all();
    std::memset(iobf2_bytes(), 0, kIobf2Size);
    std::memset(&BFTEL, 0, sizeof BFTEL);
    std::memset(&IUETRN, 0, sizeof IUETRN);
    std::memset(&SMTRN, 0, sizeof SMTRN);
    KQFILE.vol[14] = 1;  // the work volume, drive W
    C_cel_frcelall();
    fakes() = Fakes{};
    kq_store_reset_context();
  }
  void TearDown() override {
    int32_t st = 0;
    C_trans_bfclos(2, &st);  // the lazy engine's work files, if any
    kq_fail_clear();
    kq_inject_clear();
    discard_all();
    ::unsetenv("TRANS_PROC");
    ::unsetenv("TRANS_V3SIM");
    for (int32_t m : models_) C_mltmi_miclos(m);
    C_group_freechain();
    kq_store_reset_context();
    fs::remove_all(root_);
  }

  void use_storage(Storage s) {
    ::unsetenv("TRANS_PROC");
    ::unsetenv("TRANS_V3SIM");
    if (s == Storage::Files) ::setenv("TRANS_PROC", "file", 1);
    if (s == Storage::Lazy) ::setenv("TRANS_V3SIM", "1", 1);
    forget_storage_choice();
  }

  int32_t open_model(int32_t header_limit = 1 << 20, int32_t data_limit = 1 << 22) {
    int32_t m = C_mltmi_miopen(header_limit, data_limit);
    EXPECT_NE(m, 0);
    models_.push_back(m);
    C_mltmi_micrnt(m);
    return m;
  }

  // Creation in the current store target.
  static int32_t add(int32_t gt, int32_t sgt, const std::vector<int32_t>& words,
                     int32_t colour = 7) {
    const int32_t t[8] = {gt, sgt, 1, 3, 0, colour, 1, 2};
    int32_t scratch[2] = {}, out[2] = {}, st = -1;
    C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), scratch, out, &st);
    EXPECT_EQ(st, 0) << "creating " << gt;
    return out[1];
  }
  static std::vector<int32_t> doubles(std::initializer_list<double> v) {
    std::vector<int32_t> w(v.size() * 2);
    std::memcpy(w.data(), std::data(v), v.size() * sizeof(double));
    return w;
  }
  static void target(int32_t model, int32_t pos) {
    const int32_t t[2] = {model, pos};
    C_mecrt_ststoelm(t);
  }

  // A new model holding an empty view, which becomes the store target; the view's
  // position.
  int32_t open_view(int32_t* model) {
    *model = open_model();
    target(*model, 0);
    const int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
    target(*model, view);
    return view;
  }

  // The context axis, five doubles (origin, direction, scale).
  static void set_axis(const double* frame) {
    int32_t axis[12] = {};
    std::memcpy(axis + 2, frame, 5 * sizeof(double));
    C_meoper_ptrax(3, axis);
  }

  // Writes the view (model, view) into the first cell of a new buffer, kept for reading.
  static void write_view(int32_t model, int32_t view) {
    C_mltmi_micrnt(model);
    int32_t cell = 0;
    ASSERT_EQ(C_trans_mbxopen(1), 0);
    ASSERT_EQ(C_trans_mbxmark(&cell), 0);
    const int32_t v[2] = {model, view};
    C_meqry_stnexte(v);
    ASSERT_EQ(C_trans_mbxput(1, v), 0);
    ASSERT_EQ(C_trans_mbxclose(2), 0);
  }

  // The used words of the current model's areas.
  static std::vector<int32_t> areas() {
    std::vector<int32_t> out(MD4H.area, MD4H.area + MODEL.w[4]);
    out.insert(out.end(), MD4D.area, MD4D.area + MODEL.w[5]);
    return out;
  }

  std::vector<fs::path> work_files() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(root_ / "w" / "KTOLVA")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_;
  std::vector<int32_t> models_;
};

// Element of a model as the tests compare it: type, sub type, data words.
// The attribute text kind the national-language query calls double-byte (11).
constexpr int32_t kDoubleByteKind = 1;

struct Seen {
  int32_t pos, gt, sgt;
  std::vector<int32_t> data;
};

// The live elements a container owns, in walk order.
inline std::vector<Seen> members(int32_t model, int32_t container) {
  std::vector<Seen> out;
  const int32_t c[2] = {model, container};
  C_mgoper_rstrvs();
  C_meqry_stnexte(c);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    Seen s{next[1], C_mgqry_getgt(next), C_mgqry_getsgt(next), {}};
    int32_t len = C_mgqry_getdleng(next);
    s.data.resize(static_cast<size_t>(std::max(len, 0)));
    if (len > 0) C_mgqry_retrve_l(next, len, 0, s.data.data());
    out.push_back(s);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

}  // namespace xfer

#endif
