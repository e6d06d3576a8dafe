/*
 * rio_codes.h - raster I/O result codes and format types.
 *
 * Every raster I/O operation answers 0 or one of the codes below; the same codes serve
 * as warnings. They are 32-bit values with the top bit set, held here as int32_t, so a
 * positive number can only be a C library errno (rio_strerror knows both). 0x80000000
 * is the normal end of a page, not a failure: callers treat 0 and kRioEOP as a complete
 * read.
 *
 * Format types number the rows of the format table (rio_module.h): 0 asks for
 * recognition by the first bytes of the file.
 */
#ifndef KQ2R01_RIO_RIO_CODES_H
#define KQ2R01_RIO_RIO_CODES_H

#include <cstdint>

constexpr int32_t rio_code(uint32_t v) { return static_cast<int32_t>(v); }

constexpr int32_t kRioOk = 0;
constexpr int32_t kRioEOP = rio_code(0x80000000u);           // end of page
constexpr int32_t kRioBadType = rio_code(0x80000001u);       // unknown raster format type
constexpr int32_t kRioNoMemory = rio_code(0x80000002u);      // out of memory
constexpr int32_t kRioBadParam = rio_code(0x80000003u);      // parameter out of range
constexpr int32_t kRioWrongMode = rio_code(0x80000004u);     // wrong mode for this operation
constexpr int32_t kRioBadStream = rio_code(0x80000005u);     // stream not opened correctly
constexpr int32_t kRioStreamIO = rio_code(0x80000006u);      // stream I/O error
constexpr int32_t kRioBadRCB = rio_code(0x80000007u);        // RCB not open correctly
constexpr int32_t kRioUnexpectedEOF = rio_code(0x80000008u); // unexpected input stream EOF
constexpr int32_t kRioBadHeader = rio_code(0x80000009u);     // bad header data
constexpr int32_t kRioBadData = rio_code(0x8000000Au);       // undecipherable raster data
constexpr int32_t kRioNoExtension = rio_code(0x8000000Bu);   // format extension not supported
constexpr int32_t kRioBadColumns = rio_code(0x8000000Cu);    // too many or too few columns
constexpr int32_t kRioBadRows = rio_code(0x8000000Du);       // too many or too few rows
constexpr int32_t kRioNotImplemented = rio_code(0x8000000Eu);// function not implemented
constexpr int32_t kRioInternal = rio_code(0x8000000Fu);      // internal or debugging error

// Format types: rows of rio_jmptab.
enum RioFormatType : int32_t {
  kRioTypeAuto = 0,   // recognise from the first bytes
  kRioTypeCR = 1,     // run pairs                 suffix cr
  kRioTypeBIT = 2,    // plain bitmap (refused)    suffix bit
  kRioTypeRNL = 3,    // native, run records       suffix rnl
  kRioTypeG3 = 4,     // native, Group 3 body      suffix g3
  kRioTypeG4 = 5,     // native, Group 4 body      suffix g4
  kRioTypeCALS = 6,   // CALS                      suffix cg4
  kRioTypeRLC = 7,    // RLC                       suffix rlc
  kRioTypeRTL = 8,    // HP RTL (output only)      suffix rtl
  kRioTypePS = 9,     // PostScript (output only)  suffix ps
  kRioTypeTIFF = 10,  // TIFF                      suffix tiff
  kRioTypeGIF = 11,   // GIF                       suffix gif
  kRioTypeJPEG = 12,  // JPEG (refused)            suffix jpeg
};
constexpr int32_t kRioTypeCount = 13;  // rows 0..12 of the format table

// Texts of codes 0x80000000..0x8000000F (index code - 0x80000000).
constexpr const char* kRioCodeTexts[16] = {
    "EOP in input data",
    "unknown raster format type",
    "out of memory",
    "parameter out of range or illegal value",
    "wrong mode for this operation",
    "Stream not opened correctly",
    "Stream I/O error",
    "RCB not open correctly",
    "unexpected input Stream EOF",
    "bad header data",
    "undecipherable or illegal raster data",
    "raster format extension not supported",
    "too many or too few columns",
    "too many or too few rows",
    "function not implemented",
    "internal or debugging error",
};
constexpr const char* kRioSuccessText = "successful operation";
constexpr const char* kRioUnknownText = "unknown error";

#endif
