/*
 * jpeg.cpp - format type 12, the JPEG entry, and the JPEG interface it drives.
 *
 *   jpeg_open ... jpeg_write_sline    the JPEG interface: every request fails
 *   rio_*_jpeg, rio_ops_jpeg          the nine operations
 *
 * The system codes no JPEG data. A file beginning FF D8 FF is recognised as type 12 so
 * that it is refused with a clear code: the open asks the interface for a handle, gets
 * none and answers 0x8000000A, and the core releases the RCB. The operations keep the
 * shape of the GIF module's so that a real coder could stand behind the interface.
 */
#include <cstdio>

#include "src/kq2r01/rio/rio_module.h"

extern "C" {

[[maybe_unused]] static void* jpeg_open(const char* /*path*/, const char* /*mode*/) { return nullptr; }
[[maybe_unused]] static void* jpeg_fp_open(FILE* /*file*/, const char* /*mode*/) { return nullptr; }
static int32_t jpeg_close(void* /*state*/) { return -1; }
static int32_t jpeg_read_header(void* /*state*/) { return -1; }
static int32_t jpeg_get_scale(void* /*state*/, int32_t* /*columns*/, int32_t* /*rows*/) { return -1; }
static int32_t jpeg_set_scale(void* /*state*/, int32_t /*columns*/, int32_t /*rows*/) { return -1; }
static int32_t jpeg_write_header(void* /*state*/) { return -1; }
static int32_t jpeg_read_sline(void* /*state*/, sline** /*row*/) { return -1; }
static int32_t jpeg_write_sline(void* /*state*/, const sline* /*row*/) { return -1; }

}  // extern "C"

namespace {

void release_jpeg(void* state) { jpeg_close(state); }

int32_t sline_result(RCB* rcb, int32_t r) {
  if (r == 0) return 0;
  return rio_store_error(rcb, r == 1 ? kRioEOP : kRioBadData);
}

}  // namespace

extern "C" {

static int32_t rio_open_jpeg(RCB* rcb) {
  void* handle = nullptr;
  if (rcb->reading && rcb->intype == kRioTypeJPEG && rcb->instream != nullptr)
    handle = jpeg_fp_open(rcb->instream->file, "r");
  else if (rcb->writing && rcb->outstream != nullptr)
    handle = jpeg_fp_open(rcb->outstream->file, "w");
  if (handle == nullptr) return rio_store_error(rcb, kRioBadData);
  rcb->jpeg.ptr = handle;
  rcb->jpeg.release = release_jpeg;
  return 0;
}

static int32_t rio_readHeader_jpeg(RCB* rcb) {
  int32_t columns = 0, rows = 0;
  if (jpeg_read_header(rcb->jpeg.ptr) != 0 || jpeg_get_scale(rcb->jpeg.ptr, &columns, &rows) != 0)
    return rio_store_error(rcb, kRioBadData);
  rcb->columns = columns;
  rcb->rows = rows;
  rcb->xres = rcb->yres = 400.0;
  rcb->orientation = 3;
  return 0;
}

static int32_t rio_writeHeader_jpeg(RCB* rcb) {
  if (jpeg_set_scale(rcb->jpeg.ptr, rcb->columns, rcb->rows) != 0 || jpeg_write_header(rcb->jpeg.ptr) != 0)
    return rio_store_error(rcb, kRioBadData);
  return 0;
}

static int32_t rio_allocSlines_jpeg(RCB* rcb) { return rio_allocate_1sline(rcb); }

static int32_t rio_readSline_jpeg(RCB* rcb) {
  sline* row = nullptr;
  return sline_result(rcb, jpeg_read_sline(rcb->jpeg.ptr, &row));
}

static int32_t rio_writeSline_jpeg(RCB* rcb) { return sline_result(rcb, jpeg_write_sline(rcb->jpeg.ptr, rcb->cursline)); }
static int32_t rio_readEOP_jpeg(RCB*) { return 0; }
static int32_t rio_writeEOP_jpeg(RCB*) { return 0; }

static int32_t rio_close_jpeg(RCB* rcb) {
  if (rcb->jpeg.ptr != nullptr) jpeg_close(rcb->jpeg.ptr);
  rcb->jpeg.ptr = nullptr;
  rcb->jpeg.release = nullptr;
  return 0;
}

}  // extern "C"

const RioFormatOps rio_ops_jpeg = {rio_open_jpeg,        rio_readHeader_jpeg, rio_writeHeader_jpeg,
                                   rio_allocSlines_jpeg, rio_readSline_jpeg,  rio_writeSline_jpeg,
                                   rio_readEOP_jpeg,     rio_writeEOP_jpeg,   rio_close_jpeg};
