// KQIN: the profile values, C_kqprst.
//
// The profile (KQPRF, KQPF2) holds the default sizes and codes of texts, notes and
// dimensions in millimetres. C_kqprst turns it into the working values of the drawing
// functions, in the model unit (UNITS byte 0: profile millimetres per model unit):
//   type 3   start-up: read the main system file, derive every working value
//   type 4   re-read the system file: note positions and dimension codes again
//   type 2   the unit factor was changed: rescale the working values
//   type 12  rescale the working values from the profile with the current unit
// Every type ends with FKOVY3 word 7 = word 1. Type 3 must run first: the rescaling
// types use the factors and dimension values it keeps here.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "platform/os/kqsys.h"
#include "platform/os/sys.h"
#include "src/kqin/startup/outside_calls.h"

using kq::getd;
using kq::setd;

namespace {

// Kept between calls.
struct Kept {
  double oldupi = 0.0;        // unit factor at the last full rescale
  double unit_oldupi = 0.0;   // unit factor at the last call
  double save_dnwid = 0.0;    // dimension width, character pitch and line gap as set at
  double save_dnhsp = 0.0;    // start-up (KQPF2 bytes 32, 40, 48)
  double save_dnvsp = 0.0;
  int16_t start_code = 0;     // KQPRF bytes 0, 68, 128, 168 as read at start-up
  int16_t start_dim = 0;
  double start_unit = 0.0;
  double start_sheet = 0.0;
};

Kept& kept() {
  static Kept k;
  return k;
}

constexpr double kWidthRatio = 0.714286;  // text width / text height by default

// The arrow kind of a profile code.
constexpr int32_t kArrowMap[10] = {0, 3, 14, 13, 1, 9, 11, 31, 17, 15};
int32_t arrow_code(int32_t v) { return v >= 0 && v <= 9 ? kArrowMap[v] : 0; }

// Keeps (op 0) or puts back (any other op) the four start-up values of KQPRF.
void C_startset(int op) {
  Kept& k = kept();
  if (op == 0) {
    k.start_code = KQPRF.h[0];
    k.start_dim = KQPRF.h[34];
    k.start_unit = getd<128>(KQPRF);
    k.start_sheet = getd<168>(KQPRF);
  } else {
    KQPRF.h[0] = k.start_code;
    KQPRF.h[34] = k.start_dim;
    setd<128>(KQPRF, k.start_unit);
    setd<168>(KQPRF, k.start_sheet);
  }
}

// The dimension codes and arrow codes from the profile.
void C_restset() {
  DMDTA.w[2] = KQPRF.h[60];   // byte 8 from KQPRF byte 120
  DMDTA.w[6] = KQPRF.h[32];   // byte 24 from byte 64
  DMDTA.w[7] = KQPRF.h[33];   // byte 28 from byte 66
  DMDTA.w[11] = KQPRF.h[34];  // byte 44 from byte 68
  DMDTA.w[8] = DMDTA.w[6];    // byte 32
  DMDTA.w[9] = DMDTA.w[7];    // byte 36
  const int32_t arrow = arrow_code(KQPRF.w[46]);
  DMDTA.w[112] = arrow;       // byte 448
  DMDEF.w[112] = arrow;
  const int32_t dimcode = KQPRF.w[45];
  DMCM2.w[0] = dimcode >= 0 && dimcode <= 3 ? dimcode : 0;
  DMCM2.w[1] = arrow_code(KQPRF.w[47]);
}

// The text values of TXTDF or TXTCM: height, width, character gap, line gap.
void put_text(void* blk, double h, double w, double gap, double line) {
  auto* b = static_cast<unsigned char*>(blk);
  std::memcpy(b + 0, &h, 8);
  std::memcpy(b + 8, &w, 8);
  std::memcpy(b + 16, &gap, 8);
  std::memcpy(b + 24, &line, 8);
}

// The six dimension doubles of DMDTA (and DMDEF) and their profile sources.
constexpr std::size_t kDimTarget[6] = {88, 112, 144, 152, 160, 168};
constexpr std::size_t kDimSource[6] = {96, 104, 88, 80, 72, 112};

void scale_ntspc(double f) {
  for (std::size_t off : {0u, 8u, 48u, 56u}) kq::setd(NTSPC, off, kq::getd(NTSPC, off) * f);
}

// Working values back into the profile, with factor f.
void C_init4_reconvert(double f) {
  const double w = getd<8>(TXTCM), gap = getd<16>(TXTCM), h = getd<0>(TXTCM), line = getd<24>(TXTCM);
  setd<8>(KQPF2, (w + gap) * f);
  setd<0>(KQPF2, w * f);
  setd<16>(KQPF2, (line + h) * f);
  setd<56>(KQPRF, h * f);
  scale_ntspc(f);
  KQPF2.w[6] = TXTCM.w[17] / 10;
  constexpr std::size_t prf[6] = {72, 80, 88, 96, 104, 112};
  constexpr std::size_t dm[6] = {160, 152, 144, 88, 112, 168};
  for (int i = 0; i < 6; ++i) kq::setd(KQPRF, prf[i], kq::getd(DMDTA, dm[i]) * f);
}

void type3(int32_t& status) {
  Kept& k = kept();
  setd<592>(PFDEF, getd<168>(KQPRF) / 25.4);
  if (C_chkset_InitSysFileMain(1) != 0) status = -1;
  C_startset(0);
  C_restset();
  setd<0>(UNITS, getd<128>(KQPRF));
  k.oldupi = getd<0>(UNITS);
  C_chkset_Convert();
  PTCOM.w[0] = 1;
  constexpr int32_t pt[8] = {1, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) PTCOM.w[1 + i] = pt[i];
  setd<80>(PTCOM, 0.0);
  setd<88>(PTCOM, 0.0);

  const double h = getd<56>(KQPRF);
  if (getd<0>(KQPF2) == 0.0) setd<0>(KQPF2, kWidthRatio * h);
  const double w = getd<0>(KQPF2);
  if (getd<8>(KQPF2) == 0.0) setd<8>(KQPF2, h);
  const double gap = getd<8>(KQPF2) - w;
  if (getd<16>(KQPF2) == 0.0) setd<16>(KQPF2, 1.5 * h);
  const double line = getd<16>(KQPF2) - h;
  put_text(&TXTDF, h, w, gap, line);
  put_text(&TXTCM, h, w, gap, line);

  unsigned char buffer[512] = {0};
  kq::in::outside("C_cptxt_txtprm(1, buffer)", C_cptxt_txtprm, 1, static_cast<void*>(buffer));
  kq::in::outside("C_cptxt_txtprm(10, buffer)", C_cptxt_txtprm, 10, static_cast<void*>(buffer));

  const int32_t pos = NTPOS.w[0];
  if (pos == 4 || pos == 5 || pos == 6 || pos == 7) TXTCM.w[14] = NTPOS.w[1];
  if (pos == 2 || pos == 3 || pos == 6 || pos == 7) TXTCM.w[16] = NTPOS.w[3];
  if (pos == 1 || pos == 3 || pos == 5 || pos == 7) TXTCM.w[15] = NTPOS.w[2];
  TXTCM.w[17] = KQPF2.w[6] * 10;
  TXTCM.w[19] = 0;
  setd<0>(NTSPC, -(line + h));
  setd<8>(NTSPC, 0.0);
  setd<48>(NTSPC, 0.0);
  setd<56>(NTSPC, 0.0);
  NTSPC.w[4] = 1;
  NTSPC.w[16] = 1;
  NTSPC.w[17] = 0;

  for (int i = 0; i < 6; ++i) kq::setd(DMDTA, kDimTarget[i], kq::getd(KQPRF, kDimSource[i]));
  setd<96>(LNCOM, getd<104>(KQPRF));
  std::memcpy(DMDEF.b + 8, DMDTA.b + 8, 32);  // bytes 8 to 39
  std::memcpy(DMDEF.b + 44, DMDTA.b + 44, 4);
  for (std::size_t off : kDimTarget) std::memcpy(DMDEF.b + off, DMDTA.b + off, 8);
  DMDTA.w[3] = KQPF2.w[15];  // bytes 12, 16, 20 from KQPF2 60, 64, 68
  DMDTA.w[4] = KQPF2.w[16];
  DMDTA.w[5] = KQPF2.w[17];
  kq::in::outside("C_utdim_dminit(11, 0)", C_utdim_dminit, 11, 0);

  const double dh = getd<160>(DMDTA);
  if (getd<32>(KQPF2) == 0.0) setd<32>(KQPF2, kWidthRatio * dh);
  if (getd<40>(KQPF2) == 0.0) setd<40>(KQPF2, dh);
  const double pitch = getd<48>(KQPF2);
  setd<48>(KQPF2, pitch == 0.0 ? 0.5 * dh : pitch - dh);
  k.save_dnwid = getd<32>(KQPF2);
  k.save_dnhsp = getd<40>(KQPF2);
  k.save_dnvsp = getd<48>(KQPF2);
  k.unit_oldupi = getd<0>(UNITS);
}

void type4(int32_t& status) {
  if (C_chkset_ReReadSysFile() != 0) status = -1;
  TXTCM.w[14] = NTPOS.w[1];
  TXTCM.w[15] = NTPOS.w[2];
  TXTCM.w[16] = NTPOS.w[3];
  C_restset();
  setd<144>(DMDTA, getd<88>(KQPRF));
  std::memcpy(DMDEF.b + 8, DMDTA.b + 8, 32);
  std::memcpy(DMDEF.b + 44, DMDTA.b + 44, 4);
  DMDTA.w[3] = KQPF2.w[15];
  DMDTA.w[4] = KQPF2.w[16];
  DMDTA.w[5] = KQPF2.w[17];
  NLS_ninit_InitialParm();
}

void type2() {
  Kept& k = kept();
  const double now = getd<0>(UNITS);
  const double unit = getd<128>(KQPRF);
  if (unit == 0.0 || now == 0.0 || k.unit_oldupi == 0.0 || k.oldupi == 0.0) return;  // no start-up yet
  const double r = now / unit;
  if (std::fabs(k.unit_oldupi - now) <= getd<8>(UNITS)) {
    k.oldupi = k.unit_oldupi = now;
    return;
  }
  C_chkset_ReConvert();
  C_init4_reconvert(unit / k.unit_oldupi);
  C_chkset_Convert();
  const double w = getd<0>(KQPF2) * r, h = getd<56>(KQPRF) * r;
  setd<8>(TXTCM, w);
  setd<16>(TXTCM, getd<8>(KQPF2) * r - w);
  setd<0>(TXTCM, h);
  setd<24>(TXTCM, getd<16>(KQPF2) * r - h);
  TXTCM.w[19] = 0;
  TXTCM.w[17] = KQPF2.w[6] * 10;
  scale_ntspc(r);
  for (int i = 0; i < 6; ++i) kq::setd(DMDTA, kDimTarget[i], kq::getd(KQPRF, kDimSource[i]) * r);
  setd<32>(KQPF2, k.save_dnwid * r);
  setd<40>(KQPF2, k.save_dnhsp * r);
  setd<48>(KQPF2, k.save_dnvsp * r);
  const double s = now / k.unit_oldupi;
  for (std::size_t off : {0u, 8u, 16u, 24u}) kq::setd(TXTDF, off, kq::getd(TXTDF, off) * s);
  for (std::size_t off : kDimTarget) kq::setd(DMDEF, off, kq::getd(DMDEF, off) * s);
  scale_ntspc(now / k.oldupi);
  k.oldupi = k.unit_oldupi = now;
}

void type12() {
  const double unit = getd<128>(KQPRF);
  if (unit == 0.0) return;
  const double r = getd<0>(UNITS) / unit;
  C_chkset_Convert();
  const double h = getd<56>(KQPRF) * r, w = getd<0>(KQPF2) * r;
  const double gap = getd<8>(KQPF2) * r - w, line = getd<16>(KQPF2) * r - h;
  put_text(&TXTDF, h, w, gap, line);
  put_text(&TXTCM, h, w, gap, line);
  TXTCM.w[17] = KQPF2.w[6] * 10;
  constexpr std::size_t dm[6] = {160, 152, 144, 88, 112, 168};
  constexpr std::size_t prf[6] = {72, 80, 88, 96, 104, 112};
  for (int i = 0; i < 6; ++i) {
    kq::setd(DMDTA, dm[i], kq::getd(KQPRF, prf[i]) * r);
    kq::setd(DMDEF, dm[i], kq::getd(KQPRF, prf[i]) * r);
  }
  for (std::size_t off : {32u, 40u, 48u}) kq::setd(KQPF2, off, kq::getd(KQPF2, off) * r);
  kept().unit_oldupi = getd<0>(UNITS);
}

}  // namespace

KQ_EXPORT void C_kqprst(int32_t type, int32_t* status) {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  st = 0;
  switch (type) {
    case 3: type3(st); break;
    case 4: type4(st); break;
    case 2: type2(); break;
    case 12: type12(); break;
    default: break;
  }
  FKOVY3.w[7] = FKOVY3.w[1];
}
