/*
 * kqty2.h - what the boundary library KQTY2 exports: the boundary tolerances and
 * geometry functions, the point and element tests, and the junction helpers built so
 * far. Points are two doubles; line form (a, b, c, s1, s2) and circle form
 * (cx, cy, r, a1, a2) as in the curve library (platform/util/CURVES.md); element
 * pointers are two words (model, position).
 */
#ifndef KQ_KQTY2_H
#define KQ_KQTY2_H

#include <stdint.h>

#include "kq/export.h"

/* ---- boundary geometry functions ---- */
KQ_EXPORT double C_bnd_gettoler(int32_t k);
KQ_EXPORT void C_ptvpt(const double* p1, const double* p2, double* distance);
KQ_EXPORT int32_t C_bnd_getbndmx(int32_t mode);
KQ_EXPORT void C_bnd_getlnend(const double* line, double* start, double* end);
KQ_EXPORT void C_bnd_getcrend(double* circle, double* start, double* end);
KQ_EXPORT int32_t C_bnd_getlsgmt(int32_t reverse, const int32_t* element, int32_t n,
                                 double* line);
KQ_EXPORT int32_t C_bnd_getbaypt(const int32_t* curve, int32_t bay, double t, double* point);
KQ_EXPORT int32_t C_bnd_getptbay(const int32_t* curve, const double* point, int32_t* bay,
                                 double* t);
KQ_EXPORT int32_t C_crpt3(const double* points, double* out);
KQ_EXPORT double C_cktlsc(const double* circle, const double* form, double form_value, double t1,
                          double t2);
KQ_EXPORT double C_cktlsl(const double* line, const double* form, double form_value, double t1,
                          double t2);
KQ_EXPORT int32_t C_getcr(const double* form, double form_value, double t1, double t2,
                          double tolerance, double* reached, double* out);
KQ_EXPORT void C_bnd_crxcr2(const double* circle1, const double* circle2, double* p1, double* p2,
                            int32_t* status);

/* ---- point and element tests ---- */
KQ_EXPORT int32_t C_bnd_chktoler(int32_t k, const double* p1, const double* p2);
KQ_EXPORT int32_t C_bnd_chkdistp(int32_t unused, const double* p1, const double* p2);
KQ_EXPORT int32_t C_bnd_chkcnct(const int32_t* element, const double* point);
KQ_EXPORT int32_t C_bnd_chklnonp(const double* line, const double* point, double* foot);
KQ_EXPORT int32_t C_bnd_chkcrinp(const double* circle, const double* point);
KQ_EXPORT int32_t C_bnd_chkcronp(const double* circle, const double* point);
KQ_EXPORT int32_t C_bnd_chkelon(const int32_t* element, const double* point);
KQ_EXPORT int32_t C_bnd_chkelon2(const int32_t* element, const double* point);
KQ_EXPORT int32_t C_bnd_chkelonp(const int32_t* element, const int32_t* point_element);
KQ_EXPORT int32_t C_bnd_nextbnd(const int32_t* element, int32_t* next);
KQ_EXPORT void C_intsc_lnxlna(int32_t mode, const double* line1, const double* line2,
                              double* point, int32_t* status);
KQ_EXPORT double C_calbnd(int32_t quiet, int32_t count, const int32_t* elements, double start);
KQ_EXPORT void C_bnd_calpt(int32_t count, const int32_t* elements, const int32_t* ends,
                           double* points);
KQ_EXPORT int32_t C_crspnt(const double* p1, const double* p2, int32_t* result);

/* ---- junction points of element pairs ----
 * Direction flag: 0 the chain enters the element at its start, 1 at its end. */
KQ_EXPORT int32_t C_bnd_getrelpt(const int32_t* element1, const int32_t* element2,
                                 int32_t flag, const double* pick, double* junction);
KQ_EXPORT int32_t C_bnd_getpoint(const int32_t* element1, const int32_t* element2,
                                 const double* near1, const double* near2, double* junction);
KQ_EXPORT void C_bnd_getendp(const int32_t* element, int32_t end, double* point);
KQ_EXPORT int32_t C_bnd_getdirs(int32_t count, double* running, int32_t type,
                                double* geometries, int32_t* flags);
KQ_EXPORT int32_t C_bnd_getpxcr(const double* point, const double* circle, double* on_circle);
KQ_EXPORT int32_t C_bnd_getlxcr(const double* line, const double* circle, double* p1,
                                double* p2);
KQ_EXPORT int32_t C_bnd_getcxcr(const double* circle1, const double* circle2, double* p1,
                                double* p2);
KQ_EXPORT int32_t C_bnd_getcxcr2(double* arc1, double* arc2, double* p1, double* p2);
KQ_EXPORT int32_t C_bnd_getmlxpt(const int32_t* element, const double* point);

/* ---- boundary copy registry (BOUND2 / BOUND3 pairs of copy and source) ----
 * Copies carry the boundary work bit and, as work word, their boundary number (999: a
 * copy that the highlight toggling leaves alone). C_bnd_bndcnt gives 0, or 100 when a
 * registration finds all 5000 pairs in use (nothing written). */
KQ_EXPORT int32_t C_bnd_bndcnt(int32_t op, const int32_t* source, const int32_t* copy);
KQ_EXPORT void C_bnd_bndbrte(int32_t mode, const int32_t* copy);
KQ_EXPORT int32_t C_bnd_bndbrtgp(int32_t mode, int32_t number);
KQ_EXPORT void C_bnd_bndclear(int32_t count, const int32_t* sources, const int32_t* copies);
KQ_EXPORT void C_bnd_setbnbit(int32_t number, int32_t count, const int32_t* elements);

/* ---- boundary copies ----
 * Pieces: a type (2 line, 3 arc) and five doubles of geometry each. Lists of copies are
 * element pointers (two words each) with a direction flag per entry. */
KQ_EXPORT int32_t C_bnd_makbnd(int32_t type, int32_t count, const double* geometry,
                               int32_t* element);
KQ_EXPORT int32_t C_bnd_makeline(const double* p1, const double* p2, int32_t* element);
KQ_EXPORT int32_t C_bnd_cvtmltln(const int32_t* multiline, int32_t* element);
KQ_EXPORT int32_t C_bnd_relbnd(int32_t* copy, const double* pick, const double* junction,
                               int32_t* direction);
KQ_EXPORT int32_t C_bnd_cvtbnd(int32_t flag, int32_t* count, int32_t* copies,
                               int32_t* directions);
KQ_EXPORT int32_t C_bnd_cvttoln(const int32_t* element, int32_t max, int32_t* types,
                                double* geometries);
KQ_EXPORT int32_t C_bnd_cvttocr(const int32_t* spline, double tolerance, int32_t max,
                                int32_t* types, double* geometries);
KQ_EXPORT int32_t C_bnd_cvttext(const int32_t* text, int32_t* types, double* geometries);
KQ_EXPORT int32_t C_bnd_cvtsmbl(const int32_t* symbol, int32_t* types, double* geometries);
KQ_EXPORT int32_t C_bnd_makcont(const int32_t* contour);
KQ_EXPORT int32_t C_bnd_cvtlnspl(const int32_t* spline, double* points);
/* ---- the automatic boundary finder ----
 * The closed loop of marked elements around (or, with BOUND.accout, above) the pick
 * point, as result records of 56 bytes in the buffer (bytes / 88 work records, at
 * least 10); the number of records, or -1 .. -5, -100. */
KQ_EXPORT int32_t C_abf_AutBndry(const double* point, uint32_t bytes, void* buffer, int32_t mask);

/* ---- the boundary dialogue ----
 * Context record: mode, pending attention, count, boundaries closed, first point
 * element (two words), prompt choice. fields: the method field and the close field.
 * Lists of 500 entries (sources, copies: two words an entry; directions preset -1).
 * Returns 200/201 closed, item + 199 another close item, 4 empty, 5 menu, 6 or the
 * attention that ends the dialogue. */
KQ_EXPORT int32_t C_bnd_create(int32_t* ctx, const int32_t* fields, int32_t* sources,
                               int32_t* copies, int32_t* directions, int32_t* element);
KQ_EXPORT void C_bnd_msgbnd(int32_t n);
KQ_EXPORT void C_bnd_msgcbnd(int32_t n, const char* value);
KQ_EXPORT void C_bnd_msgbdi(void);
KQ_EXPORT int32_t C_bnd_RsltIsavd(int32_t op, int32_t value);
/* The search-condition window on BOUND.mask and the accept flags: 0 done, 5 or 6 the
 * attention that closed it (old values back), 1 the window could not be shown. */
KQ_EXPORT int32_t C_bnd_lstattn(int32_t* mask);
/* Elements meeting the free end of the last source: their number, the last in next
 * and its meeting end in which (0 start, 1 end). */
KQ_EXPORT int32_t C_bnd_bndchain(int32_t count, const int32_t* sources, const int32_t* direction,
                                 int32_t* next, int32_t* which);
/* Loops of the temporary group, each hatched: 0, -1 at the fiftieth loop, or a status. */
KQ_EXPORT int32_t C_bnd_bndgroup(int32_t* loops, int32_t* arg);

#endif
