// KQMLT transfer buffer: the symbol half of symbol transfer.
//
//   Exported       C_trans_dtsset, C_trans_getsym
//
// C_trans_dtsset prepares a transfer out of the current model: it lets the model drop
// the symbol-table entries no longer used, hands every entry's fields to the
// symbol-page service (which the element reader asks for an entry's sheet pair) and
// sets SMTRN when the table has an entry in use, so that the writer carries symbols.
//
// C_trans_getsym copies a symbol definition (a detail of the symbol library drawing or
// of a given model) into the active model through the transfer buffer, in one call
// (kind 1) or as a protocol: 3 writes the first symbol's detail into a new buffer, 4
// each further one as the next cell, 5 closes the buffer for reading and reads the
// first cell, 6 reads each next cell. Kinds 11 to 16 are the same without the existence
// checks (13 and 14 on a given source model). A symbol that cannot be read whole is
// undone: its table entry is cleared and its header record goes to the erased chain.
// The traversal, the view/detail/part context and the axis are as they were at the end.
#include <cstring>

#include "kq/init1.h"
#include "kq/kqmlt.h"
#include "kq/kqtrans.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_writer.h"

namespace {

using namespace kq::trans;

constexpr int32_t kOk = 0;
constexpr int32_t kNoTable = 1;
constexpr int32_t kResultFailed = 9;
constexpr int32_t kResultFull = 100;
constexpr int32_t kResultTableFull = 90;

int32_t g_cell = 0;  // the cell last written or read by the symbol copy

int32_t& sy(int byte) { return SYDTA.w[byte / 4]; }
const char* symbol_name() { return reinterpret_cast<const char*>(SYDTA.b + 44); }

void discard_buffer() { C_trans_mbxclose(1); }

// Writes the symbol's detail of `source` as the next cell; false on any failure.
bool write_symbol(int32_t source, int32_t number) {
  C_mltmi_mitrve(1, &source);
  C_mltmi_micrnt(source);
  int32_t detnum = number - sy(24);
  int32_t detail[2] = {0, 0}, status = 1;
  C_meqry_dcheck(&detnum, detail, &status);
  if (status != 0 || detail[1] == 0) return false;
  C_meqry_stnexte(detail);
  unsigned char rec[608] = {};
  outside::C_cel_clcelinf(-1, rec);
  int32_t w[4] = {detail[1], 0, C_mgqry_getgt(detail), C_mgqry_getsgt(detail)};
  std::memcpy(rec, w, sizeof w);
  if (outside::C_cel_adcelinf(rec) != 0) return false;
  if (C_trans_mbxmark(&g_cell) != kOk) return false;
  return C_trans_mbxput(1, detail) == kOk;
}

// Undoes a symbol whose elements could not be read: clears its table entry and puts
// its header record on the erased chain.
void undo_symbol(const int32_t* symbol) {
  if (sy(8) >= 1) C_merpl_ptssydat(sy(8) - 1, 1, 0);
  int32_t status = 1;
  C_mgqry_ptrchk(symbol, &status);
  if (status == 0) C_mgers_erasee(symbol, &status);
}

}  // namespace

KQ_EXPORT int32_t C_trans_dtsset(void) {
  int32_t count = 0;
  C_meers_erases(1, &count);
  C_mltmi_micrnt(MD.current);
  SMTRN.w[0] = SMTRN.w[1] = 0;
  int32_t table[2] = {0, 0};
  if (C_meqry_getmdlh(3004, table) != 0 || table[1] == 0) return kNoTable;
  int32_t block = 0;
  C_mgqry_retrve_l(table, 1, -2, &block);
  int32_t n = (block - 2) / 4;
  if (n > sy(0)) n = sy(0);
  if (n < 1) return kOk;
  int32_t x[3] = {0, 0, 0};
  int32_t st = outside::C_fkdt1_spgsno(0, n, x);
  if (st != kOk) return st;
  for (int32_t k = 0; k < n; ++k) {
    int32_t f[3] = {C_meqry_gtssydat(k, 2), C_meqry_gtssydat(k, 3), C_meqry_gtssydat(k, 4)};
    // The service keeps fields 1 to 3 of the entry: the sheet pair and the use count.
    int32_t fields[3] = {f[0], f[1], f[2]};
    st = outside::C_fkdt1_spgsno(1, k, fields);
    if (st != kOk) return st;
    if (f[0] >= 0 && f[1] > 0 && f[2] > 0) {
      SMTRN.w[0] = 1;
      SMTRN.w[1] = n;
    }
  }
  return kOk;
}

KQ_EXPORT void C_trans_getsym(int32_t kind, int32_t source, int32_t* page, int32_t* number,
                              int32_t* index, int32_t* result) {
  int32_t local_result = 0;
  if (result == nullptr) result = &local_result;
  *result = 0;
  if (page == nullptr || number == nullptr || index == nullptr) {
    *result = kResultFailed;
    return;
  }
  int32_t k = kind > 10 ? kind - 10 : kind;
  bool checks = kind <= 10;
  SYDTA.w[26] = 1;
  C_mltmi_mistrv(1);
  C_mltmi_micrnt(MD.w[3]);
  int32_t vkind = 0, vcont[2] = {0, 0}, va = 0, vb = 0;
  C_meqry_getvdp(&vkind, vcont, &va, &vb);
  int32_t axis[12] = {};
  C_meoper_ptrax(1, axis);

  auto finish = [&]() {
    C_mltmi_mistrv(2);
    C_meoper_setvdp(vcont, va, vb);
    C_meoper_ptrax(3, axis);
    SYDTA.w[26] = 0;
  };

  if (k < 1 || k > 6) {
    discard_buffer();
    C_mgqry_update(1);
    finish();
    return;
  }

  if (checks && k >= 1 && k <= 4) {
    int32_t found = 0, x = 0, y = 0, status = 1;
    C_meqry_qrysym(3, &found, &x, page, number, &y, &status);
    if (k == 1 && status == 0) {
      sy(8) = found;
      *index = found;
      outside::C_fksy2_symchk(2, symbol_name(), page, number, result);
      finish();
      return;
    }
    outside::C_fksy1_qryspg(1, page, number, symbol_name(), &sy(24), &status);
    if (status != 0) {
      *result = kResultFailed;
      finish();
      return;
    }
  }

  int32_t src = (kind == 13 || kind == 14) ? source : 0;
  if (k == 1 || k == 2) {
    double units[2];
    std::memcpy(units, UNITS.b, sizeof units);
    int32_t status = 0;
    outside::C_fksy1_getsy2(0, sy(32) & 0xFFFF, SYDTA.h[17], sy(38) >> 16, symbol_name(), &src, &status);
    std::memcpy(UNITS.b, units, sizeof units);
    if (status == 200 || status == 300 || status == 65 || status == 10) {
      *result = status;
      finish();
      return;
    }
    if (status != 0) {
      *result = kResultFailed;
      finish();
      return;
    }
    if (k == 2) {
      finish();
      return;
    }
  }

  if (k == 1 || k == 3 || k == 4) {
    if (k == 1 || k == 3) {
      if (C_trans_mbxopen(1) != kOk) {
        *result = kResultFailed;
        finish();
        return;
      }
      g_cell = 0;
      outside::C_cel_frcelall();
    }
    if (!write_symbol(src, *number)) {
      *result = kResultFailed;
      if (k == 1) discard_buffer();
      finish();
      return;
    }
    if (k == 3 || k == 4) {
      finish();
      return;
    }
  }

  if (k == 1 || k == 5) {
    if (C_trans_mbxclose(2) != kOk || C_trans_mbxopen(2) != kOk) {
      *result = kResultFailed;
      discard_buffer();
      finish();
      return;
    }
    g_cell = 0;
    C_trans_mbxskip(&g_cell);
    if (g_cell == 0) {
      discard_buffer();
      finish();
      return;
    }
  }

  // Reading one cell into a new symbol of the active model.
  C_mltmi_mitrvs(1, 0, 1);
  C_mltmi_micrnt(MD.w[3]);
  int32_t symbol[2] = {0, 0}, status = 0;
  outside::C_fksy1_starts(page, number, symbol, index, &status);
  if (status == kResultFull || status == kResultTableFull) {
    *result = status;
    discard_buffer();
    finish();
    return;
  }
  sy(8) = *index;
  int32_t colour = COLR.w[4];
  COLR.w[4] = 0;
  C_mecrt_ststoelm(symbol);
  bool creation_mode = MODEL.w[0] != 3 && C_init1_gtsymcnt() == 0;
  if (creation_mode) outside::C_fksy1_stcrtsym(1);
  int32_t st = C_trans_mbxget(1, symbol);
  if (creation_mode) outside::C_fksy1_stcrtsym(0);
  COLR.w[4] = colour;
  if (st == kOk) {
    if (k > 4) {
      C_trans_mbxskip(&g_cell);
      if (g_cell != 0) {
        finish();
        return;
      }
    }
    discard_buffer();
    C_mgqry_update(1);
    finish();
    return;
  }
  C_mgqry_update(0);
  undo_symbol(symbol);
  *result = kResultFull;
  discard_buffer();
  finish();
}
