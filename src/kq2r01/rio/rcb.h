/*
 * rcb.h - the raster control block (RCB) and the operations callers drive it with.
 *
 * An RCB stands for one raster page being read from a stream, written to one, or both
 * (a shared RCB). It keeps the first error and the first warning any operation met (later
 * ones never overwrite them), the page's limits, its sline buffers, the header fields a
 * format's header reader fills or a caller sets before the first written line, and the
 * per-format states the modules hang on it. Everything an RCB owns is released by
 * rioClose; a failed open releases everything at once and returns no RCB.
 *
 * Reader:  stream_open(f, "r"); rioOpenRead; per row rioReadRasterSline, rioRotateSline;
 *          rioClose; stream_close.
 * Writer:  stream_open(f, "w"); rioOpenWrite; set rows, resolutions, extra data; per row
 *          fill rio_get_cur_sline, rioWriteRasterSline, rioRotateSline; rioClose;
 *          stream_close (whose result tells whether every byte reached the file).
 */
#ifndef KQ2R01_RIO_RCB_H
#define KQ2R01_RIO_RCB_H

#include <cstdint>

#include "src/kq2r01/rio/rio_codes.h"
#include "src/kq2r01/rio/sline.h"
#include "src/kq2r01/rio/stream.h"

// A per-format handle with the function that releases it (null: nothing to release).
struct RioHandle {
  void* ptr;
  void (*release)(void* ptr);
};

constexpr int32_t kRioNoLimit = 2147483647;
constexpr int32_t kRioDefaultSourceId = 126;

struct RCB {
  int32_t error;        // first error, 0 while none
  int32_t warning;      // first warning, 0 while none
  int32_t writing;      // 1: an output stream is attached
  int32_t reading;      // 1: an input stream is attached
  int32_t intype;       // format type of the input (0 none)
  int32_t outtype;      // format type of the output (0 none)
  Stream* instream;     // not owned
  Stream* outstream;    // not owned
  int32_t columns;      // column limit (image width)
  int32_t rows;         // rows limit (image height)
  int32_t rowsread;
  int32_t rowswritten;
  int32_t nslines;      // sline buffers allocated: 0, 1 or 2
  int32_t slinebytes;   // capacity of one sline buffer in bytes
  sline* cursline;      // the line just read, or the one to fill before a write
  sline* prevsline;     // reference line of the two-dimensional codecs
  int32_t g4slines;     // 1: both buffers carry a leading {0, 0} pair before cursline[0]
  int32_t hdrdone;      // 1 once the output header was written (or tried)
  uint8_t* peek;        // bytes taken by recognition, owned; consumed by the header reader
  int32_t peekcount;
  void* readstate;      // the input module's state, owned (released by readstate_release)
  void* writestate;     // the output module's state, owned
  void* outbuffer;      // a further per-format output buffer, owned (std::free)
  char company[4];      // company id of a native header, preset "VRQ "
  double xres, yres;    // dots per inch, 0 when unknown
  int32_t sourceid;
  int32_t xextent, yextent;
  int32_t orientcols, orientrows;
  uint8_t* extradata;   // extra header data, owned
  int32_t extradatalen;
  int32_t orientation;  // 0 upright; odd codes exchange rows and columns
  char srcdocid[119];
  char dstdocid[119];
  char txtfilid[119];
  char figid[122];
  char srcgph[121];
  char doccls[121];
  char notes[122];
  int32_t rtype;        // CALS raster type
  RioHandle cals2;      // CALS type 2 reading state
  RioHandle tiffin;     // TIFF read handle
  RioHandle tiffout;    // TIFF write handle
  RioHandle gif;        // GIF state
  RioHandle jpeg;       // JPEG state
  // Release functions of readstate and writestate (null: std::free).
  void (*readstate_release)(void* state);
  void (*writestate_release)(void* state);
};

extern "C" {
// Core (rcb_core.cpp).
RCB* rio_common_open(int32_t* error);
RCB* rioOpenRead(Stream* in, int32_t type, int32_t* error);
RCB* rioOpenWrite(Stream* out, int32_t columns, int32_t type, int32_t* error);
RCB* rioOpenShared(Stream* in, int32_t intype, Stream* out, int32_t outtype, int32_t* error);
sline* rioReadRasterSline(RCB* rcb);
int32_t rioWriteRasterSline(RCB* rcb);
int32_t rioRotateSline(RCB* rcb);
int32_t rioClose(RCB* rcb);
int32_t rio_get_error(RCB* rcb);
int32_t rio_get_warning(RCB* rcb);
void rio_clearerr(RCB* rcb);
sline* rio_get_cur_sline(RCB* rcb);
int32_t rio_get_column_limit(RCB* rcb);
int32_t rio_set_column_limit(RCB* rcb, int32_t n);
int32_t rio_get_rows_limit(RCB* rcb);
int32_t rio_set_rows_limit(RCB* rcb, int32_t n);

// Header fields (header_fields.cpp).
const char* rio_get_company(RCB* rcb);
int32_t rio_set_company(RCB* rcb, const char* text);
int32_t rio_set_third_party_data(RCB* rcb, int32_t length, const void* bytes);
double rio_get_xres(RCB* rcb);
double rio_get_yres(RCB* rcb);
int32_t rio_set_xres(RCB* rcb, double dpi);
int32_t rio_set_yres(RCB* rcb, double dpi);
int32_t rio_get_source_id(RCB* rcb);
int32_t rio_set_source_id(RCB* rcb, int32_t id);
int32_t rio_get_xextent(RCB* rcb);
int32_t rio_set_xextent(RCB* rcb, int32_t v);
int32_t rio_get_yextent(RCB* rcb);
int32_t rio_set_yextent(RCB* rcb, int32_t v);
int32_t rio_set_reverse_bit_order(RCB* rcb);
const char* rio_get_srcdocid(RCB* rcb);
const char* rio_get_dstdocid(RCB* rcb);
const char* rio_get_txtfilid(RCB* rcb);
const char* rio_get_figid(RCB* rcb);
const char* rio_get_srcgph(RCB* rcb);
const char* rio_get_doccls(RCB* rcb);
const char* rio_get_notes(RCB* rcb);
int32_t rio_set_srcdocid(RCB* rcb, const char* text);
int32_t rio_set_dstdocid(RCB* rcb, const char* text);
int32_t rio_set_txtfilid(RCB* rcb, const char* text);
int32_t rio_set_figid(RCB* rcb, const char* text);
int32_t rio_set_srcgph(RCB* rcb, const char* text);
int32_t rio_set_doccls(RCB* rcb, const char* text);
int32_t rio_set_notes(RCB* rcb, const char* text);
int32_t rio_get_rtype(RCB* rcb);
int32_t rio_set_rtype(RCB* rcb, int32_t v);
int32_t rio_get_orient_cols(RCB* rcb);
int32_t rio_set_orient_cols(RCB* rcb, int32_t v);
int32_t rio_get_orient_rows(RCB* rcb);
int32_t rio_set_orient_rows(RCB* rcb, int32_t v);
int32_t rio_get_orientation(RCB* rcb);
int32_t rio_set_orientation(RCB* rcb, int32_t v);

// Process-wide native header ids (header_fields.cpp).
int32_t rioSetCompanyID(const char* text);
int32_t rioGetCompanyID(char* buffer);  // buffer of at least 8 bytes
int32_t rioSetHeaderMajorVersion(int16_t n);
int32_t rioSetHeaderMinorVersion(int16_t n);
int32_t rioSetSystemID(int16_t n);
int32_t rioSetPlatformID(int16_t n);
int32_t rioSetModuleID(int16_t n);
int32_t rioSetModuleMajorVersion(int16_t n);
int32_t rioSetModuleMinorVersion(int16_t n);
int32_t rioGetHeaderMajorVersion(int16_t* n);
int32_t rioGetHeaderMinorVersion(int16_t* n);
int32_t rioGetSystemID(int16_t* n);
int32_t rioGetPlatformID(int16_t* n);
int32_t rioGetModuleID(int16_t* n);
int32_t rioGetModuleMajorVersion(int16_t* n);
int32_t rioGetModuleMinorVersion(int16_t* n);
int32_t rioInitHBWHeader(int16_t system_id, int16_t module_id);

// Recognition, texts (recognition.cpp).
int32_t rio_auto_format(RCB* rcb, int32_t* error);
const char* rio_strerror(int32_t code);
void rio_perror(const char* text);

// Sline buffers and repair (sline_buffers.cpp).
int32_t rio_allocate_1sline(RCB* rcb);
int32_t rio_allocate_2slines(RCB* rcb);
void rio_normalize_sline(sline* s, int32_t columns);
}

#endif
