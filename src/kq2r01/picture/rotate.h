/*
 * rotate.h - rotation by any angle through shears, and points followed through a
 * rotation. See rotate.cpp.
 */
#ifndef KQ2R01_PICTURE_ROTATE_H
#define KQ2R01_PICTURE_ROTATE_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

extern "C" {
TPicture* PosShearTPicture(TPicture* picture, double shearValue, int keep);
TPicture* NegShearTPicture(TPicture* picture, double shearValue, int keep);
TPicture* PosRotateTPicture(TPicture* picture, double angle, int keep);
TPicture* NegRotateTPicture(TPicture* picture, double angle, int keep);
TPicture* RotateTPicture(TPicture* picture, double angle, int copy);
int RotatePoint(TPicture* picture, int16_t* x, int16_t* y, double angle);
void RotatePoint32(TPicture* picture, int32_t* x, int32_t* y, double angle);
}

#endif
