// The parts status lines: the part-id lines (blanks for a reference part), the
// source drawing's place in both file modes (the OS-file text cut to 79), the drawing
// and wildcard names in both file modes, and clearing.
#include <cstring>
#include <string>

#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/drawing_utils.h"
#include "src/kqparts1/parts/status_lines.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/kqparts1/popup_fixture.h"

using namespace kq::parts;

namespace {

// Each test compares traced messages against exact text, so the fixture fixes what that text
// depends on: file mode, wildcard names, volumes, separator and an empty trace. Tests switch to
// OS-file mode by setting both the cfgsys flag and PARTSCOM word 0, and SetUp puts both back to 0
// for the next test.
class StatusLines : public PartsWindows {
 protected:
  void SetUp() override {
    PartsWindows::SetUp();
    kqtest::reset_model_state();
    kq_drm_reset();
    kq_flut_set_cfgsys(0);
    kq_flut_set_wild(nullptr, nullptr);
    PARTSCOM.w[0] = 0;
    // The separator appears in the expected text between the id and the last four characters, as
    // in "P-100           .A   ".
    PARTSCOM.b[kPartsComSeparator] = '.';
    // Clearing comes last so that nothing traced during the set-up counts as a test's output.
    kq_trace_clear();
  }
  // The base class is torn down last, after the models are closed, mirroring SetUp.
  void TearDown() override {
    kq_flut_set_cfgsys(0);
    kq_drm_reset();
    kqtest::close_all_models();
    PartsWindows::TearDown();
  }
};

TEST_F(StatusLines, PartIdLines) {
  const int32_t m = C_mltmi_miopen(kqtest::kLimit, kqtest::kLimit);
  C_mltmi_micrnt(m);
  MD.active = m;
  // Builds a header of the given kind and an element whose last word, 11, holds the header's
  // position. Both are returned because the part id is stored on the header while the message
  // calls take the element.
  auto make = [&](int32_t kind) {
    kqtest::El h = kqtest::make_doubles(kPartHeaderType, std::vector<double>(16, 0.0), kind);
    std::vector<int32_t> words(12, 0);
    words[11] = h.p;
    kqtest::El e;
    int32_t st = -1, scratch = 0;
    auto t = kqtest::typerec(kPartElementType, kind);
    C_mgcrt_stoelm_l(t.data(), 12, words.data(), &scratch, e.ep(), &st);
    return std::pair{h, e};
  };
  auto [h, e] = make(10);
  auto [rh, re] = make(30);
  // Twenty characters, a 16-character id and a 4-character suffix, are passed as 5 four-byte
  // words; the 21st byte is the terminator.
  const char rec[21] = "P-100           A   ";
  ASSERT_EQ(C_mgrpl_repadta(h.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(rec)), 0);
  C_parts_msgid3(21, e.ep());
  C_parts_msgid(21, re.ep());
  C_parts_msgactid(21, e.ep());  // part mode off: nothing
  kq_parts_set_partmd(m, 1);
  C_parts_msgactid(21, e.ep());
  C_parts_msgid3(11, e.ep());
  // Code 5 neither shows nor clears, so the six message calls leave four lines.
  C_parts_msgid3(5, e.ep());
  EXPECT_EQ(traced("msg"), (std::vector<std::string>{
                               "msg 7/12 [P-100           .A   ]",
                               "msg 7/97 [" + std::string(16, ' ') + "." + std::string(4, ' ') + "]",
                               "msg 7/11 [P-100           .A   ]",
                               "msg clear 7/12",
                           }));
  kq_parts_set_partmd(m, 0);
}

TEST_F(StatusLines, SourcePlaceInBothFileModes) {
  char v = 1;
  C_parts_paglval(21, 1, &v);
  C_parts_paglval(21, 2, const_cast<char*>("GRP1"));
  C_parts_paglval(21, 3, const_cast<char*>("USER01"));
  C_parts_msgvolgu(21);
  // OS-file mode: host, colon and the directory cut to 33 in all, the whole at most 79
  kq_flut_set_cfgsys(1);
  PARTSCOM.w[0] = 1;
  kq_drm_set_volume(2, 3, 0);
  char v17 = 2;
  C_parts_paglval(21, 17, &v17);
  // The zero fill terminates the 200 d's, which are long enough to force the cut.
  char dir[256];
  std::memset(dir, 0, sizeof dir);
  std::memset(dir, 'd', 200);
  C_parts_paglval(21, 18, dir);
  C_parts_msgvolgu(21);
  C_parts_msgvolgu(11);
  const auto lines = traced("msg");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("msg 25/425 [", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("GRP1|USER01"), std::string::npos) << lines[0];
  // "HOST2:" takes 6 of the 33 characters, which leaves 27 d's.
  EXPECT_EQ(lines[1], "msg 7/386 [HOST2:" + std::string(33 - 6, 'd') + "]");
  EXPECT_EQ(lines[2], "msg clear 7/386");
}

TEST_F(StatusLines, DrawingAndWildcardNames) {
  // Twenty characters that split as 16 and 4, giving "SOURCE-DRAWING-0,001A".
  C_parts_paglval(21, 4, const_cast<char*>("SOURCE-DRAWING-0001A"));
  C_parts_paglval(21, 19, const_cast<char*>("file-name-of-the-drawing"));
  kq_flut_set_wild("PAT", "/os/*.d");
  // An empty text falls back to the stored value: global 4 here, global 19 cut to 20 characters in
  // OS-file mode. A text that is given wins over it.
  C_parts_msgdwg(21, "");
  C_parts_msgdwg(21, "OWN-ID          SHT2");
  C_parts_msgwild(21, "");
  C_parts_msgwild(21, "OWN-ID          SHT2");
  // The same calls now show names unsplit, and the empty wildcard text picks the second stored
  // pattern instead of the first.
  kq_flut_set_cfgsys(1);
  PARTSCOM.w[0] = 1;
  C_parts_msgdwg(21, "");
  C_parts_msgdwg(21, "given-name");
  C_parts_msgwild(21, "");
  C_parts_msgwild(21, "given/*");
  EXPECT_EQ(traced("msg"), (std::vector<std::string>{
                               "msg 7/13 [SOURCE-DRAWING-0,001A]",
                               "msg 7/13 [OWN-ID          ,SHT2]",
                               "msg 25/471 [PAT             ,*   ]",
                               "msg 25/471 [OWN-ID          ,SHT2]",
                               "msg 7/13 [file-name-of-the-dra]",
                               "msg 7/13 [given-name]",
                               "msg 25/471 [/os/*.d]",
                               "msg 25/471 [given/*]",
                           }));
}

}  // namespace

// The first message line: the store reports the context container's element type; a
// view shows its name (two characters) and the axis value, by the axis pointers'
// agreement message 3 or 11; a detail shows its number; a part context shows neither.
// The parts mode line ends every refresh.
TEST_F(StatusLines, FirstLineByContextKind) {
  static_assert(context_kind(3005) == kContextView && context_kind(3007) == kContextDetail);
  static_assert(context_kind(kPartHeaderType) == kContextOther && context_kind(0) == kContextOther);
  const int32_t m = C_mltmi_miopen(kqtest::kLimit, kqtest::kLimit);
  C_mltmi_micrnt(m);
  MD.active = m;
  kqtest::El view = kqtest::make_doubles(3005, {0, 0, 1, 0, 1});
  kqtest::El detail = kqtest::make_doubles(3007, {0, 0, 1, 0, 1});
  kqtest::El header = kqtest::make_doubles(kPartHeaderType, std::vector<double>(16, 0.0), 10);
  // The name is three bytes and the line shows two, so the pair stays whole and Z is dropped.
  ASSERT_EQ(kq_store_set_view_name(view.ep(), "\x82\xa0Z"), 0);  // a double-byte pair, then Z
  EXPECT_EQ(kq_store_set_view_name(detail.ep(), "D"), 1) << "only views have names";
  // Words 0 and 1 hold the model and element; five doubles fill words 2 to 11. Only the fifth,
  // 2.5, is displayed, and the others differ so that a wrong index would show.
  int32_t axis[12] = {};
  const double values[5] = {1, 2, 3, 4, 2.5};
  std::memcpy(axis + 2, values, sizeof values);
  struct Case {
    const char* what;
    kqtest::El* context;
    bool axis_on_context;
    std::vector<std::string> lines;
  };
  // The value goes to message 3 when the axis element is the context and to 11 when it is not. In
  // the part case the two agree as well, yet nothing is shown.
  const Case cases[] = {
      {"view, axis element elsewhere", &view, false,
       {"msg 25/2 [\x82\xa0]", "msg 25/11 [2.5]"}},
      {"view, axis element the context", &view, true, {"msg 25/2 [\x82\xa0]", "msg 25/3 [2.5]"}},
      {"detail", &detail, false, {"msg 25/9 [17]"}},
      {"part", &header, false, {}},
  };
  // The number expected in the detail's message 25/9.
  DTCOM.w[3] = 17;
  for (const Case& c : cases) {
    axis[0] = m;
    axis[1] = c.axis_on_context ? c.context->p : header.p;  // elsewhere: another element
    C_meoper_ptrax(13, axis);
    C_meoper_setvdp(c.context->ep(), 0, 0);
    // Drops the previous case's lines and anything traced while setting the axis and context.
    kq_trace_clear();
    EXPECT_EQ(C_parts_msg1stln(), 0) << c.what;
    EXPECT_EQ(traced("msg"), c.lines) << c.what;
    EXPECT_GE(kq_trace_find("call C_parts_modmsg()", 0), 0) << c.what;
  }
  // The context set by the last case refers to an element of a model that TearDown closes.
  kq_store_reset_context();
}
