/*
 * tiff_module.cpp - format type 10: bilevel TIFF files through libtiff, read in any
 * coding the library offers for one-bit images, written with CCITT Group 4.
 *
 *   rio_open_tiff ... rio_close_tiff   row 10 of the format table
 *   chk_tiff_type                      is the first image a single bilevel image we read?
 *
 * The library works on the stream's FILE directly (not through the Stream buffer): the
 * handle is opened with FILE-backed read, write, seek and size procedures that start at
 * offset 0 (recognition has already read ahead into the stream's buffer), never map the
 * file, and remember a short write. The caller keeps owning the FILE. Each handle gets
 * silent error and warning handlers of its own, so the library never prints and no
 * other user of the library in the process is affected, and a cap on single
 * allocations, so a damaged file cannot make the library ask for gigabytes.
 *
 * Reading: the first image must have one sample of one bit, a known photometric value
 * (0 or 1), one of the accepted compressions, strips (a tiled image is refused: the
 * scanline interface cannot read it), and a size of 1..65534 in both directions. Set
 * bits are black whatever the photometric value says; the value is checked, never
 * applied. A scanline the library cannot read, or one during whose decoding the library
 * reports an error or a warning (a bad code word, a strip ending before its rows, LZW
 * data without its end code), is undecipherable data, not the end of the page, and so
 * is every later row: the end of the page is reached only after the image's last row.
 *
 * Group 4 strips are not left to the library: its decoder fills the rest of a strip that
 * ends early with white rows and says nothing, so each raw strip is decoded by our own
 * Group 4 coder (bit-reversed first for FillOrder 2), from an all-white reference line,
 * and a strip that ends or holds a bad code before its last row is undecipherable data.
 *
 * Writing: FillOrder 1, one one-bit sample, RowsPerStrip 40, PhotometricInterpretation
 * 0 (WhiteIsZero: a set bit is black, which is what the slines' runs are), contiguous
 * planes, Group 4, inch, Orientation 1, the image size and resolutions (200 in place of
 * 0). The strips are coded by our own Group 4 coder straight from the slines (each strip
 * from an all-white reference line and ended by an end-of-facsimile-block, as the
 * library codes them) and handed to the library raw, so no row is unpacked into pixels
 * and coded again a pixel at a time. Closing writes a strip left part-filled, then
 * flushes the library and the FILE; a failure there is a stream I/O error.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/rio_module.h"
#include "src/kq2r01/rio/tiff_rows.h"

namespace {

constexpr tmsize_t kTiffMaxAlloc = 256 * 1024 * 1024;
constexpr uint32_t kTiffMaxSize = 65534;
constexpr uint16_t kAcceptedCompressions[] = {1, 2, 3, 4, 5, 32766, 32771, 32773, 32809};

struct TiffHandle {
  TIFF* tif = nullptr;
  FILE* file = nullptr;
  uint8_t* buffer = nullptr;
  size_t size = 0;
  bool writeFailed = false;
  bool inRows = false;   // a scanline is being decoded
  bool damaged = false;  // the library reported damage while decoding one
  // Group 4 strips are decoded by our own coder from the raw strip: the library's
  // decoder fills the rest of a strip that ends early without a word.
  bool ownG4 = false;
  uint32_t rowsPerStrip = 0;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint32_t strip = UINT32_MAX;  // the strip in `raw`
  std::vector<uint8_t> raw;
  kqrio::FaxByteSource source;
  kqrio::G4LineDecoder g4;
  // Writing: the strip being coded (out, filled through sink) and its rows so far.
  kqrio::G4LineEncoder enc;
  std::vector<uint8_t> out;
  kqrio::FaxByteSink sink;
  uint32_t stripRows = 0;
  uint32_t nextStrip = 0;
};

constexpr uint32_t kTiffRowsPerStrip = 40;

// FILE-backed procedures for the library.
tmsize_t file_read(thandle_t h, void* buf, tmsize_t n) {
  auto* t = static_cast<TiffHandle*>(h);
  return n <= 0 ? 0 : static_cast<tmsize_t>(std::fread(buf, 1, static_cast<size_t>(n), t->file));
}
tmsize_t file_write(thandle_t h, void* buf, tmsize_t n) {
  auto* t = static_cast<TiffHandle*>(h);
  if (n <= 0) return 0;
  const size_t w = std::fwrite(buf, 1, static_cast<size_t>(n), t->file);
  if (w != static_cast<size_t>(n)) t->writeFailed = true;
  return static_cast<tmsize_t>(w);
}
toff_t file_seek(thandle_t h, toff_t off, int whence) {
  auto* t = static_cast<TiffHandle*>(h);
  if (off > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
  if (fseeko(t->file, static_cast<off_t>(off), whence) != 0) return static_cast<toff_t>(-1);
  const off_t pos = ftello(t->file);
  return pos < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(pos);
}
int file_close(thandle_t) { return 0; }  // the FILE stays the caller's
toff_t file_size(thandle_t h) {
  auto* t = static_cast<TiffHandle*>(h);
  const off_t here = ftello(t->file);
  if (here < 0 || fseeko(t->file, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(t->file);
  fseeko(t->file, here, SEEK_SET);
  return size < 0 ? 0 : static_cast<toff_t>(size);
}
int file_map(thandle_t, void**, toff_t*) { return 0; }
void file_unmap(thandle_t, void*, toff_t) {}

// The handle's error and warning handlers: silent, and while a scanline is decoded
// any report marks the page damaged. The fax decoders report a bad code word or a strip
// that ends early and still return the row as read; the only report that is no damage
// is the notice that a strip uses the old LZW coding, which the library still decodes.
int on_report(TIFF*, void* user, const char*, const char* fmt, va_list) {
  auto* t = static_cast<TiffHandle*>(user);
  if (t != nullptr && t->inRows && (fmt == nullptr || std::strncmp(fmt, "Old-style LZW", 13) != 0))
    t->damaged = true;
  return 1;  // handled: nothing reaches the console or the process-wide handlers
}

void release_handle(void* p) {
  auto* t = static_cast<TiffHandle*>(p);
  if (t->tif != nullptr) TIFFClose(t->tif);
  std::free(t->buffer);
  delete t;
}

TiffHandle* open_handle(FILE* file, const char* mode) {
  if (file == nullptr) return nullptr;
  auto* t = new (std::nothrow) TiffHandle;
  if (t == nullptr) return nullptr;
  t->file = file;
  if (fseeko(file, 0, SEEK_SET) != 0) {
    if (mode[0] == 'r') return t;  // tif stays null: the open fails
  }
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (opts != nullptr) {
    TIFFOpenOptionsSetErrorHandlerExtR(opts, on_report, t);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, on_report, t);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kTiffMaxAlloc);
    // 'm': never map the file.
    t->tif = TIFFClientOpenExt("rio", mode[0] == 'r' ? "rm" : "wm", t, file_read, file_write,
                               file_seek, file_close, file_size, file_map, file_unmap, opts);
    TIFFOpenOptionsFree(opts);
  }
  return t;
}

TiffHandle* handle_of(const RioHandle& h) { return static_cast<TiffHandle*>(h.ptr); }

void drop(RioHandle& h) {
  if (h.ptr != nullptr && h.release != nullptr) h.release(h.ptr);
  h.ptr = nullptr;
  h.release = nullptr;
}

}  // namespace

extern "C" {

// 0 when the first image of the file is one we read, -1 otherwise.
static int32_t chk_tiff_type(TIFF* tif) {
  if (tif == nullptr || !TIFFSetDirectory(tif, 0) || TIFFScanlineSize(tif) == 0) return -1;
  if (TIFFIsTiled(tif)) return -1;
  uint16_t compression = 0, bits = 0, samples = 0, photometric = 0;
  if (!TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression)) return -1;
  bool known = false;
  for (uint16_t c : kAcceptedCompressions) known = known || c == compression;
  if (!known) return -1;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 1) return -1;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples != 1) return -1;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric > 1) return -1;
  uint32_t width = 0, length = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || width == 0 || width > kTiffMaxSize) return -1;
  if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length) || length == 0 || length > kTiffMaxSize)
    return -1;
  return 0;
}

static int32_t rio_open_tiff(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeTIFF && rcb->tiffin.ptr == nullptr) {
    rio_drop_peek(rcb);  // the library reads the file from its start
    TiffHandle* t = open_handle(rcb->instream ? rcb->instream->file : nullptr, "r");
    if (t == nullptr) return rio_store_error(rcb, kRioNoMemory);
    rcb->tiffin = RioHandle{t, release_handle};
    if (t->tif == nullptr || chk_tiff_type(t->tif) != 0) {
      drop(rcb->tiffin);
      return rio_store_error(rcb, kRioBadData);
    }
  }
  if (rcb->writing && rcb->outtype == kRioTypeTIFF && rcb->tiffout.ptr == nullptr) {
    TiffHandle* t = open_handle(rcb->outstream ? rcb->outstream->file : nullptr, "w");
    if (t == nullptr) return rio_store_error(rcb, kRioNoMemory);
    rcb->tiffout = RioHandle{t, release_handle};
    if (t->tif == nullptr) {
      drop(rcb->tiffout);
      return rio_store_error(rcb, kRioStreamIO);
    }
  }
  return 0;
}

static int32_t rio_readHeader_tiff(RCB* rcb) {
  TiffHandle* t = handle_of(rcb->tiffin);
  if (t == nullptr) return rio_store_error(rcb, kRioBadRCB);
  uint32_t width = 0, length = 0;
  if (!TIFFGetField(t->tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(t->tif, TIFFTAG_IMAGELENGTH, &length))
    return rio_store_error(rcb, kRioBadHeader);
  rcb->columns = static_cast<int32_t>(width);
  rcb->rows = static_cast<int32_t>(length);
  uint16_t unit = 0;
  if (!TIFFGetField(t->tif, TIFFTAG_RESOLUTIONUNIT, &unit) || unit == 1) unit = 2;
  float xr = 0, yr = 0;
  double x = TIFFGetField(t->tif, TIFFTAG_XRESOLUTION, &xr) ? xr : 400.0;
  double y = TIFFGetField(t->tif, TIFFTAG_YRESOLUTION, &yr) ? yr : 400.0;
  if (unit == 3) {
    x *= 2.54;
    y *= 2.54;
  }
  rcb->xres = x;
  rcb->yres = y;
  uint16_t orientation = 0;
  rcb->orientation =
      TIFFGetField(t->tif, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8
          ? 0
          : 3;
  return 0;
}

static int32_t rio_writeHeader_tiff(RCB* rcb) {
  TiffHandle* t = handle_of(rcb->tiffout);
  if (t == nullptr) return rio_store_error(rcb, kRioBadRCB);
  TIFF* tif = t->tif;
  const double xres = rcb->xres == 0 ? 200.0 : rcb->xres;
  const double yres = rcb->yres == 0 ? 200.0 : rcb->yres;
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kTiffRowsPerStrip);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rcb->columns));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rcb->rows));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, xres);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, yres);
  return 0;
}

static int32_t rio_allocSlines_tiff(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeTIFF) {
    TiffHandle* t = handle_of(rcb->tiffin);
    if (t == nullptr) return rio_store_error(rcb, kRioBadRCB);
    if (t->buffer == nullptr) {
      const tmsize_t size = TIFFScanlineSize(t->tif);
      // One bit per pixel: the library's scanline must hold the whole row.
      if (size <= 0 || static_cast<uint64_t>(size) * 8 < static_cast<uint64_t>(rcb->columns))
        return rio_store_error(rcb, kRioBadData);
      t->buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
      if (t->buffer == nullptr) return rio_store_error(rcb, kRioNoMemory);
      t->size = static_cast<size_t>(size);
      uint16_t compression = 0;
      uint32_t rps = 0;
      if (TIFFGetField(t->tif, TIFFTAG_COMPRESSION, &compression) && compression == COMPRESSION_CCITTFAX4) {
        t->ownG4 = true;
        if (!TIFFGetFieldDefaulted(t->tif, TIFFTAG_ROWSPERSTRIP, &rps) || rps == 0) rps = UINT32_MAX;
        t->rowsPerStrip = rps;
        TIFFGetFieldDefaulted(t->tif, TIFFTAG_FILLORDER, &t->fillOrder);
      }
    }
  }
  if (rcb->writing && rcb->outtype == kRioTypeTIFF) {
    TiffHandle* t = handle_of(rcb->tiffout);
    if (t == nullptr) return rio_store_error(rcb, kRioBadRCB);
    if (rcb->columns > static_cast<int32_t>(kTiffMaxSize)) return rio_store_error(rcb, kRioBadColumns);
    if (t->buffer == nullptr) {
      t->size = (static_cast<size_t>(rcb->columns) + 7) / 8;
      t->buffer = static_cast<uint8_t*>(std::calloc(t->size + 1, 1));
      if (t->buffer == nullptr) return rio_store_error(rcb, kRioNoMemory);
    }
  }
  return rio_allocate_1sline(rcb);
}

}  // extern "C"

namespace {

// Reads the next row of a Group 4 image from its raw strip: every strip is coded on its
// own, from an all-white reference line, and must deliver all of its rows.
bool read_g4_row(TiffHandle* t, RCB* rcb) {
  const uint32_t row = static_cast<uint32_t>(rcb->rowsread);
  const uint32_t strip = row / t->rowsPerStrip;
  if (strip != t->strip) {
    if (row % t->rowsPerStrip != 0 || strip >= TIFFNumberOfStrips(t->tif)) return false;
    const uint64_t count = TIFFGetStrileByteCount(t->tif, strip);
    if (count == 0 || count > static_cast<uint64_t>(kTiffMaxAlloc)) return false;
    t->raw.resize(static_cast<size_t>(count));
    const tmsize_t got = TIFFReadRawStrip(t->tif, strip, t->raw.data(), static_cast<tmsize_t>(count));
    if (got != static_cast<tmsize_t>(count)) return false;  // the file ends inside the strip
    if (t->fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(t->raw.data(), got);
    t->source.cur = t->raw.data();
    t->source.end = t->raw.data() + t->raw.size();
    t->source.more = nullptr;
    t->g4.bits.attach(&t->source);
    t->g4.bits.reset();
    t->g4.startPage();
    t->strip = strip;
  }
  size_t n = 0;
  return t->g4.decodeLine(rcb->columns, reinterpret_cast<uint16_t*>(rcb->cursline),
                          static_cast<size_t>(rio_sline_capacity(rcb)), &n) == kqrio::kFaxOk;
}

// The strip buffer's sink: a full window doubles the buffer (false when memory runs out:
// the coder then drops its output and the strip is refused).
bool grow_strip(kqrio::FaxByteSink* sink) {
  auto* t = static_cast<TiffHandle*>(sink->context);
  const size_t used = static_cast<size_t>(sink->cur - t->out.data());
  try {
    t->out.resize(std::max<size_t>(4096, 2 * t->out.size()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  sink->cur = t->out.data() + used;
  sink->end = t->out.data() + t->out.size();
  return true;
}

// Codes the next row into the strip being made; a new strip starts from an all-white
// reference line. A null sline is a white row.
void code_g4_row(TiffHandle* t, RCB* rcb) {
  if (t->stripRows == 0) {
    if (t->out.empty()) t->out.resize(4096);
    t->sink.cur = t->out.data();
    t->sink.end = t->out.data() + t->out.size();
    t->sink.flush = grow_strip;
    t->sink.context = t;
    t->enc.bits.attach(&t->sink, false);
    t->enc.bits.reset();
    t->enc.startPage();
  }
  static const uint16_t kWhite[2] = {kSlineEnd, kSlineEnd};
  if (rcb->cursline != nullptr)
    t->enc.encodeLine(reinterpret_cast<const uint16_t*>(rcb->cursline), static_cast<size_t>(rio_sline_capacity(rcb)),
                      rcb->columns);
  else
    t->enc.encodeLine(kWhite, 2, rcb->columns);
  ++t->stripRows;
}

// Ends the strip being made and hands it to the library; the code word after the
// end-of-facsimile-block is cut to its last byte that holds a bit, as the library ends
// its own strips. Returns 0 or the error.
int32_t write_g4_strip(TiffHandle* t) {
  if (t->stripRows == 0) return 0;
  t->enc.finish();
  t->stripRows = 0;
  if (!t->enc.bits.ok()) return kRioNoMemory;
  size_t n = static_cast<size_t>(t->sink.cur - t->out.data());
  while (n > 0 && t->out[n - 1] == 0) --n;  // the block ends in a set bit
  const uint32_t strip = t->nextStrip++;
  if (TIFFWriteRawStrip(t->tif, strip, t->out.data(), static_cast<tmsize_t>(n)) != static_cast<tmsize_t>(n) ||
      t->writeFailed)
    return kRioStreamIO;
  return 0;
}

}  // namespace

extern "C" {

static int32_t rio_readSline_tiff(RCB* rcb) {
  TiffHandle* t = handle_of(rcb->tiffin);
  if (t == nullptr || t->buffer == nullptr || rcb->cursline == nullptr)
    return rio_store_error(rcb, kRioBadRCB);
  if (rcb->rowsread >= rcb->rows) return rio_store_error(rcb, kRioEOP);
  // Once damaged, the page stays damaged: the rows after a bad code word or a cut strip
  // are not the picture's.
  if (t->damaged) return rio_store_error(rcb, kRioBadData);
  if (t->ownG4) {
    bool ok = false;
    try {
      ok = read_g4_row(t, rcb);
    } catch (const std::bad_alloc&) {
      return rio_store_error(rcb, kRioNoMemory);
    }
    if (ok) return 0;
    t->damaged = true;
    return rio_store_error(rcb, kRioBadData);
  }
  t->inRows = true;
  const int got = TIFFReadScanline(t->tif, t->buffer, static_cast<uint32_t>(rcb->rowsread), 0);
  t->inRows = false;
  if (got < 0 || t->damaged) {
    t->damaged = true;
    return rio_store_error(rcb, kRioBadData);
  }
  kqrio::data_to_sline(t->buffer, reinterpret_cast<uint16_t*>(rcb->cursline), rcb->columns,
                       static_cast<size_t>(rio_sline_capacity(rcb)));
  return 0;
}

static int32_t rio_writeSline_tiff(RCB* rcb) {
  TiffHandle* t = handle_of(rcb->tiffout);
  if (t == nullptr || t->buffer == nullptr) return rio_store_error(rcb, kRioBadRCB);
  try {
    code_g4_row(t, rcb);
  } catch (const std::bad_alloc&) {
    t->stripRows = 0;
    return rio_store_error(rcb, kRioNoMemory);
  }
  // Rows past the declared length lengthen the image, as the library's scanline writer
  // does.
  const uint32_t row = static_cast<uint32_t>(rcb->rowswritten);
  uint32_t length = 0;
  if (TIFFGetField(t->tif, TIFFTAG_IMAGELENGTH, &length) && row >= length)
    TIFFSetField(t->tif, TIFFTAG_IMAGELENGTH, row + 1);
  if (t->stripRows == kTiffRowsPerStrip) {
    const int32_t r = write_g4_strip(t);
    if (r != 0) return rio_store_error(rcb, r);
  }
  return 0;
}

static int32_t rio_readEOP_tiff(RCB*) { return 0; }
static int32_t rio_writeEOP_tiff(RCB*) { return 0; }

static int32_t rio_close_tiff(RCB* rcb) {
  int32_t result = 0;
  if (rcb->reading && rcb->intype == kRioTypeTIFF) drop(rcb->tiffin);
  if (rcb->writing && rcb->outtype == kRioTypeTIFF) {
    if (TiffHandle* t = handle_of(rcb->tiffout)) {
      // The last strip and the directory: a failure here loses the file.
      result = write_g4_strip(t);
      if (!TIFFFlush(t->tif) || t->writeFailed) result = kRioStreamIO;
      TIFFClose(t->tif);
      t->tif = nullptr;
      if (t->writeFailed || std::fflush(t->file) != 0 || std::ferror(t->file)) result = kRioStreamIO;
    }
    drop(rcb->tiffout);
  }
  return result == 0 ? 0 : rio_store_error(rcb, result);
}

}  // extern "C"

const RioFormatOps rio_ops_tiff = {rio_open_tiff,       rio_readHeader_tiff, rio_writeHeader_tiff,
                                   rio_allocSlines_tiff, rio_readSline_tiff,  rio_writeSline_tiff,
                                   rio_readEOP_tiff,     rio_writeEOP_tiff,   rio_close_tiff};
