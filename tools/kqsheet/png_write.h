/*
 * png_write.h - a tiled picture as a 1-bit grey PNG, for the work tools (kqsheet,
 * kqraster) that show pictures to a person.
 */
#ifndef TOOLS_KQSHEET_PNG_WRITE_H
#define TOOLS_KQSHEET_PNG_WRITE_H

#include "src/kq2r01/picture/tpicture.h"

namespace kqtools {
// Writes the picture to path; false when the file or libpng fails (a partly written
// file is then removed).
bool WritePng(const char* path, TPicture* picture);
}  // namespace kqtools

#endif
