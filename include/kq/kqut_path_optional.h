/*
 * kqut_path_optional.h - the path builder of KQUT4 (C_func2_rvpath, kq/kqut.h) in its
 * optional form, alone, for a caller that makes its other utility calls ordinarily (the
 * start-up builds the product folder itself when the call is not there).
 * kq/kqut_optional.h includes it for the callers whose utility calls are all optional.
 * The definer (platform/util/product_path.cpp) never includes it.
 */
#ifndef KQ_KQUT_PATH_OPTIONAL_H
#define KQ_KQUT_PATH_OPTIONAL_H

#include "kq/kqut.h"

KQ_OPTIONAL int32_t C_func2_rvpath(char* out, int32_t volume, const char* folder, const char* file,
                                   int32_t flag);

#endif
