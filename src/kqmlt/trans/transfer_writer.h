// KQMLT transfer buffer: what the element writer, the element reader, the symbol copy
// and the lazy-file engine share inside the library (not exported).
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_WRITER_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_WRITER_H

#include <cstdint>

#include "kq/kqtrans.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqsy_breakup.h"
#include "src/kqmlt/trans/outside.h"

namespace kq::trans {

// The writer's and reader's variants: the page-storage rules, or the lazy-file engine's
// differences (frame set up whatever IUETRN word 0 holds; transforms after creation,
// the ditto count-only rule on IUETRN word 0 = 1 exactly, text members of model sets).
struct Variant {
  bool lazy = false;
};

int32_t write_container(const int32_t* container, const Variant& v);
int32_t write_compound(int32_t kind, const int32_t* compound, int32_t* hpos, int32_t* dpos,
                       const Variant& v);
// mode 1 or 2 (creation variant), as C_trans_mbxget.
int32_t read_container(int32_t mode, const int32_t* container, const Variant& v);
// A compound and its members, as C_trans_mbxgetcm (the cell being read decides the
// variant).
int32_t read_compound(int32_t mode, int32_t* new_element, int32_t* header_pos,
                      int32_t* data_pos, int32_t* creation_header, int32_t* length,
                      int32_t* owner);

// Levels of components below a compound that go through the buffer (the writer writes
// them, the reader makes them) and that the writer keeps around a compound's move.
inline constexpr int kComponentLevels = 8;

// BFTEL: source frame doubles 0-4, target frame doubles 5-9, flag at byte 80.
void bftel_get(double* from5, double* to5);
void bftel_set(const double* from5, const double* to5);
int32_t& bftel_flag();
bool is_identity(const double* frame5);

}  // namespace kq::trans




// Outside calls of the writer, reader and symbol copy belong to layers a process may not
// hold yet: in their optional form (the cells, the temporary sub-group walk, the styles:
// kq/kqut_optional.h; the parts switches and hidden-line records:
// platform/dm/parts2_optional.h; the text kinds: platform/os/sys.h; the hatch patterns:
// kq/kqarf.h; the symbol page service and library: kq/kqsy_breakup.h), called only
// through the wrappers in kq::trans::outside (transfer_writer_outside.cpp), which answer
// as an absent layer would (switches off, nothing changed, no pattern, no symbol library).

namespace kq::trans::outside {
int32_t C_cel_gtcelcnt(void);
void C_cel_clcelinf(int32_t op, void* record);
int32_t C_cel_adcelinf(const void* record);
void C_cel_frcelall(void);
// The re-created position of the first re-created cell listing position (0 none).
int32_t kq_cel_fndcel(int32_t position);
int32_t C_parts_gttranfl(void);
int32_t C_parts_gtgrptrn(void);
int32_t C_parts_gteditpa(void);
int32_t C_parts_gtcopypa(void);
int32_t C_parts_gtshrdpa(void);
int32_t C_parts_sethdinf(const int32_t* element, int32_t value, const int32_t* pairs);
int32_t C_parts_gethdsty(int32_t model);
int32_t C_parts_sethdsty(int32_t style);
void C_parts_sttoppar(int32_t on);
int32_t C_group_sbnxttmp(const int32_t* previous, int32_t* next);
int32_t C_styl2_chgstyl(const int32_t* element, int32_t style, double scale);
int32_t C_styl2_chgwdth(const int32_t* element, int32_t kind, int32_t third, double width);
int32_t C_styl2_gtinhert(int32_t which);
int32_t NLS_code_aspstxiu(int32_t sgt);
int32_t NLS_code_aspstxdm(int32_t kind);
int32_t NLS_code_asptxsgt(int32_t kind);
int32_t C_arf_chkpat(int32_t number);
int32_t C_arf_mkspblk(int32_t number, int32_t* block);
void C_arfl_ptstelm(int32_t gt, const int32_t* block, int32_t count, int32_t* pattern);
int32_t C_arf_mkupblk2(int32_t words, const int32_t* data, const char* name, int32_t* out);
int32_t C_arf_chknpat(const char* name, int32_t* number);
int32_t C_arf_chgpnum(const char* name, const int32_t* element);
int32_t C_fkdt1_spgsno(int32_t op, int32_t k, int32_t* x);
void C_fksy2_symchk(int32_t op, const char* name, const int32_t* page, const int32_t* number,
                    int32_t* result);
void C_fksy1_qryspg(int32_t op, const int32_t* page, const int32_t* number, const char* name,
                    int32_t* celbase, int32_t* status);
void C_fksy1_getsy2(int32_t op, int32_t vol, int32_t grp, int32_t usr, const char* name,
                    int32_t* model, int32_t* status);
void C_fksy1_starts(const int32_t* page, const int32_t* number, int32_t* symbol,
                    int32_t* index, int32_t* status);
void C_fksy1_stcrtsym(int32_t on);
}  // namespace kq::trans::outside

#endif
