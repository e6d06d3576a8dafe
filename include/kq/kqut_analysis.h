/*
 * kqut_analysis.h - utility calls of the analysis command: pointer swap, view
 * transforms, text clean-up and number formatting, file access, the user-variable store
 * (platform/util/analysis_tools.cpp, platform/util/key_values.cpp).
 */
#ifndef KQ_KQUT_ANALYSIS_H
#define KQ_KQUT_ANALYSIS_H

#include <stdint.h>

#include "kq/export.h"

/* Exchanges two element pointers (two words each). */
KQ_EXPORT void C_tool1_ptrswp(int32_t* a, int32_t* b);
/* Vectors under a frame (origin, cosine, sine, scale): mode 1 frame to model, 2 model to
 * frame; 0, or 1 as C_geom_t2dpt. */
KQ_EXPORT int32_t C_geom_t2dvc(int32_t mode, const double* frame, const double* in, double* out);
/* Points and vectors under a projection view (X, Y, Z axis vectors, origin): mode 3 view
 * to model, 2 model to view; out may be in. 0, or 1. */
KQ_EXPORT int32_t C_geom_t3dpt(int32_t mode, const double* view12, const double* in, double* out);
KQ_EXPORT int32_t C_geom_t3dvc(int32_t mode, const double* view12, const double* in, double* out);
/* Removes form feeds and other control characters (below a blank) from a text of *length
 * bytes, keeping double-byte characters whole; *length becomes the new length. Mode 4
 * only (any other mode leaves the text); code is the text's code (kept for the caller). */
KQ_EXPORT int32_t C_tool1_delff(int32_t mode, int32_t code, int32_t* length, char* text);
/* value in exactly width characters with the given decimals (right-aligned, blank
 * padded; decimals below 0 give no decimal point); a value that does not fit in fixed
 * notation is written in exponent form, and one that does not fit at all as '*'s. out
 * receives width bytes and a terminator. 0, or 1 for a width below 1 or above 64. */
KQ_EXPORT int32_t C_func1_dchar(double value, int32_t width, int32_t decimals, char* out);
/* 0 when the drive-form path names a readable file (mode 0), -1 otherwise. */
KQ_EXPORT int32_t C_tool2_access(const char* path, int32_t mode);
/* Upper-cases length bytes of text in place (ASCII letters only), stepping over
 * double-byte characters whole. */
KQ_EXPORT void C_tool2_drmupp(char* text, int32_t length);

/* A one-line text element of length bytes at position (two doubles) in the store target,
 * its code the text mode of new texts (KANJI word 8). status 0, 300 for a bad argument,
 * or the store's status (100 model full). */
KQ_EXPORT void C_cptxt_maktxt(int32_t mode, const int32_t* record, const double* position,
                              const int32_t* parameters, int32_t length, const char* text, int32_t* out,
                              int32_t* status);

/* ---- the user-variable store ----
 * Variables are numbered from 0 in the order they were first stored. A name (at most 6
 * bytes; a name in double quotes is a text variable) is stored once: adding a stored
 * name replaces its expression, comment and value and keeps its index. Expressions are
 * arithmetic over numbers and variable names: + - * /, unary signs, parentheses, at most
 * 64 levels deep; nothing else is read. */
#define KQ_ADM_VAR_MAX 16384
/* Index of the variable, or -1 when the store is full or the name empty or too long. */
KQ_EXPORT int32_t C_adm_varadd(const char* name, const char* expression, const char* comment, double value);
/* Variable i into name (7 bytes), expression and comment (31 bytes each) and value: 0,
 * or 1 when there is no variable i. */
KQ_EXPORT int32_t C_adm_varget(int32_t index, char* name, char* expression, double* value, char* comment);
/* Evaluates an expression: 0 and its value; 1 (malformed, an unknown name, division by
 * zero, too deep) or 2 (a result that is not finite) with value 0. */
KQ_EXPORT int32_t C_adm_reval(const char* expression, double* value);
/* Empties the store. */
KQ_EXPORT void C_adm_varini(void);
/* The index of the variable of that name, -1 when none (a lookup of constant cost). */
KQ_EXPORT int32_t kq_adm_varfind(const char* name);

/* Angles: mode 1 *radians into *degrees and dms; mode 2 *degrees into dms (radians
 * untouched). dms are whole degrees, minutes and seconds, the seconds rounded to the
 * nearest (a carry moves into the minutes and degrees); a negative angle carries its sign
 * on the first part that is not 0. 0, or 1 for another mode or an angle that is not
 * finite (dms 0). */
KQ_EXPORT int32_t C_func1_angcvt(int32_t mode, double* radians, double* degrees, int32_t* dms);
/* Dot product and cross product (z of the 3-D cross) of two 2-D vectors. */
KQ_EXPORT double C_geom_v2dot(const double* a, const double* b);
KQ_EXPORT double C_geom_v2cros(const double* a, const double* b);
/* The unit vector of a 2-D vector into result (result may be vector) and its length;
 * 0, or 1 with result (0, 0) and length 0 for a vector of length 0 or not finite. */
KQ_EXPORT int32_t C_geom_v2norm(const double* vector, double* result, double* length);

#endif
