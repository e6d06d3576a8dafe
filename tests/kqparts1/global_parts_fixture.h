// Fixture of the global-part tests: library drawings made on demand when the drawing
// utilities call them (by drawing id; calls and closes counted), library LIBA with its
// catalogue entries, and helpers to make global parts with id and library name.
#ifndef KQ_TESTS_GLOBAL_PARTS_FIXTURE_H
#define KQ_TESTS_GLOBAL_PARTS_FIXTURE_H

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_switches.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_transfer_fixture.h"

namespace kqtest {

class GlobalPartsTest : public TransferTest {
 public:
  using Builder = std::function<void(GlobalPartsTest&, const El& view)>;
  static GlobalPartsTest* self;
  std::map<std::string, Builder> library;  // drawing id -> its content
  std::map<std::string, int> calls;
  int opened = 0, closed = 0;

 protected:
  void SetUp() override {
    TransferTest::SetUp();
    self = this;
    std::memcpy(&saved_lib_, &PARTSLIB, sizeof saved_lib_);
    std::memcpy(&saved_com_, &PARTSCOM, sizeof saved_com_);
    saved_flags_ = PARTSSYS.w[0];
    saved_tol_ = UNITS.lentol;
    kq_drm_reset();
    kq_drm_set_model_maker(make_drawing, close_drawing);
    kq_drm_set_volume(1, 3, 0);
    const int32_t granted[2] = {0, 1};
    kq_drm_logon(granted, 2);
    kq_parts2_libraries_reset();
    kq_parts_commands_reset();
    unsigned char lib[784];
    std::memset(lib, ' ', sizeof lib);
    std::memcpy(lib, "LIBA    ", 8);
    std::memcpy(lib + 48, "LGRP", 4);
    std::memcpy(lib + 52, "LUSER1", 6);
    const int32_t one = 1;
    std::memcpy(lib + 60, &one, 4);
    kq_parts2_add_library(lib);
    std::memcpy(PARTSLIB.b + kq::parts::kPartsLibRecord1, lib, 784);
    const int32_t volume = 1;
    std::memcpy(PARTSLIB.b + kq::parts::kPartsLibVolume, &volume, 4);
    PARTSCOM.b[kq::parts::kPartsComSeparator] = '.';
    UNITS.lentol = 0.001;
    C_parts_stinitrp(1);
    kq_trace_clear();
  }
  void TearDown() override {
    kq_parts_commands_reset();
    kq_parts2_libraries_reset();
    kq_drm_reset();
    std::memcpy(&PARTSLIB, &saved_lib_, sizeof saved_lib_);
    std::memcpy(&PARTSCOM, &saved_com_, sizeof saved_com_);
    PARTSSYS.w[0] = saved_flags_;
    UNITS.lentol = saved_tol_;
    self = nullptr;
    TransferTest::TearDown();
  }
  // A catalogue entry of LIBA: key = tag (0 committed) + stamp + drawing id.
  static void catalogue(const char* number, const char* sub, const char* drawing, unsigned char tag = 0) {
    std::array<unsigned char, KQ_PAR_CATALOGUE> r;
    r.fill(' ');
    const int32_t words[3] = {11, 0, 1};
    for (int i = 0; i < 3; ++i)
      for (int b = 0; b < 4; ++b)
        r[4 * i + b] = static_cast<unsigned char>(static_cast<uint32_t>(words[i]) >> (24 - 8 * b));
    std::memset(r.data() + 12, 0, 40);
    if (tag != 0) {
      r[12] = tag;
      std::memcpy(r.data() + 13, "host          00001", 19);
      std::memcpy(r.data() + 32, drawing, std::strlen(drawing));
    } else {
      std::memcpy(r.data() + 12, drawing, std::strlen(drawing));
    }
    std::memcpy(r.data() + 52, number, std::strlen(number));
    std::memcpy(r.data() + 68, sub, std::strlen(sub));
    kq_par_add_part("LIBA", r.data());
  }
 public:
  // A global part of LIBA (kind 11) with its id under owner at placement.
  Part global(const El& owner, const char* number, const char* sub, const double* placement, int32_t kind = 11) {
    Part p;
    EXPECT_EQ(C_parts_createph(1, kind, placement, p.h.ep()), 0);
    EXPECT_EQ(C_parts_createp(kind, p.h.ep(), owner.ep(), placement, p.e.ep()), 0);
    set_id(p, number, sub);
    if (kind == 11 || kind == 21) {
      EXPECT_EQ(C_parts_stlibnam(p.e.ep(), "LIBA    "), 0);
    }
    return p;
  }
 protected:
  decltype(PARTSLIB) saved_lib_;
  decltype(PARTSCOM) saved_com_;
  int32_t saved_flags_ = 0;
  double saved_tol_ = 0;
  static std::string called_id() {
    for (int32_t i = kq_trace_count(); i-- > 0;) {
      const std::string line = kq_trace_line(i);
      if (line.find("C_dwgut_dwgcall(") == std::string::npos && line.find("C_dwgut_popcal_pre(") == std::string::npos)
        continue;
      size_t q = 0;
      for (int k = 0; k < 5; ++k) q = line.find('"', q) + 1;
      std::string id = line.substr(q, line.find('"', q) - q);
      while (!id.empty() && id.back() == ' ') id.pop_back();
      return id;
    }
    return "";
  }
  // A new model holding one view with the drawing's content (0 for an unknown id or
  // no model); the active and current models and the store target are put back. A
  // target at the top of the current model goes back as (0, 0), the current model's top
  // whichever it is: a drawing loaded from its file leaves the target alone, and the
  // target of a fresh session is (0, 0).
  int32_t build_drawing(const std::string& id, El* view = nullptr) {
    auto it = library.find(id);
    if (it == library.end()) return 0;
    const int32_t active = MD.active, current = MD.current;
    int32_t target[2] = {0, 0};
    C_meqry_gtstoelm(target);
    const int32_t n = C_mltmi_miopen(kLimit, kLimit);
    if (n == 0) return 0;
    C_mltmi_miactv(n);
    C_mltmi_micrnt(n);
    El top{n, 0};
    C_mecrt_ststoelm(top.ep());
    El v;
    auto t = typerec(3005);
    C_mgcrt_stodata(t.data(), 24, v.ep());
    it->second(*this, v);
    if (view != nullptr) *view = v;
    if (target[1] == 0 && target[0] == current) target[0] = 0;
    C_mecrt_ststoelm(target);
    C_mltmi_miactv(active);
    C_mltmi_micrnt(current);
    return n;
  }
  static int32_t make_drawing() {
    const std::string id = called_id();
    const int32_t n = self->build_drawing(id);
    if (n == 0) return 0;
    ++self->calls[id];
    ++self->opened;
    return n;
  }
  static void close_drawing(int32_t n) {
    ++self->closed;
    C_mltmi_miclos(n);
  }
};

inline GlobalPartsTest* GlobalPartsTest::self = nullptr;

}  // namespace kqtest

#endif
