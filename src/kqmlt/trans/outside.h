// KQMLT transfer buffer: the outside calls and shared blocks the transfer buffer uses.
//
// The transfer buffer calls the core allocator (KQUT1), the path builder and the cell
// table (KQUT4), the OS layer's files and bit setter (SYS), the model element store
// (KQVMI1) and a few queries of the style, parts, pattern and filing libraries. They
// are declared here once, as the transfer buffer calls them.
#ifndef KQ_SRC_KQMLT_TRANS_OUTSIDE_H
#define KQ_SRC_KQMLT_TRANS_OUTSIDE_H

#include <cstddef>
#include <cstdint>

#include "kq/blocks.h"
#include "kq/handle.h"

extern "C" {

// KQUT1: core allocator (0 = no memory); blocks are released with the run-time free.
void* C_subcore_malloc(size_t bytes);
void* C_subcore_realloc(void* block, size_t bytes);

// KQUT4: the product folder on a volume, and the cell information records.
int32_t C_func2_rvpath(char* out, char volume, const char* folder, int32_t flag);
int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record);
void C_cel_clcelinf(int32_t op, void* record);
int32_t C_cel_adcelinf(const void* record);
void C_cel_frcelall(void);
int32_t C_cel_gtcelcnt(void);

// SYS: work-file names, binary files, last error, bit setter.
int32_t SYS_file_wfname(const char* folder, const char* extension, int32_t flag, char* out);
int32_t SYS_file_open(const char* name, const char* mode, int32_t flag);
int32_t SYS_file_read(int32_t handle, void* buffer, int32_t bytes);
int32_t SYS_file_write(int32_t handle, const void* buffer, int32_t bytes);
int32_t SYS_file_close(int32_t handle);
int32_t SYS_file_delete(const char* name, int32_t flag);
int32_t SYS_file_error(void);
void SYS_mem_zsetb(void* word, int32_t bit, int32_t count, int32_t op);

// KQVMI1: element queries on the current model.
void C_mgqry_ptrchk(const int32_t* element, int32_t* status);
int32_t C_mgqry_getgt(const int32_t* element);
int32_t C_mgqry_getsgt(const int32_t* element);
int32_t C_mgqry_getstptr(const int32_t* element);
int32_t C_mgqry_getdtptr(const int32_t* element);
int32_t C_mgqry_getdleng(const int32_t* element);
int32_t C_mgqry_getwdth(const int32_t* element, int32_t* kind, int32_t* third, double* width);

// KQUT1 style, KQPARTS2 hidden-line records and switches, KQFL1 composite-file mode,
// KQTY1 hatch patterns.
int32_t C_styl2_getstyl(const int32_t* element, int32_t* style, double* scale);
int32_t C_parts_adsublen(const int32_t* element, int32_t op, int32_t code, int32_t* length);
int32_t C_parts_gethdinf(const int32_t* element, int32_t* buffer);
int32_t C_parts_gtimppa(void);
int32_t C_fkflcm_gtcmpmod(void);
int32_t C_arf_getpatno(const int32_t* element);
void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status);

}  // extern "C"

#endif
