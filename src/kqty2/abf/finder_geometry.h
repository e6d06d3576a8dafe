// Geometry primitives of the automatic boundary finder (inside KQTY2, not exported):
// turning angles at junctions, equality of points, angles, element pointers and bay
// positions, arc and ellipse tests, points, bay ends and lengths at bay positions,
// moves along a curve and the traversal classes of a search mask.
//
// Turning angle: the clockwise sweep at a junction from the ray back along the
// arrival to the ray of departure, in [0, 2 pi) (straight on = pi). A bay position is
// two doubles (bay, t); a bay range four. Tolerances: tol = UNITS.ltol,
// ptol = UNITS.ptol, angtol = KQPF3 byte 352.
#ifndef KQ_KQTY2_ABF_FINDER_GEOMETRY_H
#define KQ_KQTY2_ABF_FINDER_GEOMETRY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

double C_abf_ptang(int32_t flag, const double* v, const double* a, const double* b);
double C_abf_lnang(const double* ends, const double* x, const double* a, int32_t* dir);
double C_abf_crang(const double* circle, const double* x, const double* a, int32_t* dir);
double C_abf_spang(const int32_t* curve, const double* x, const double* position,
                   const double* a, int32_t* dir);
int32_t C_abf_ptsame(const double* p, const double* q, double factor);
int32_t C_abf_elmsame(const int32_t* e1, const int32_t* e2);
int32_t C_abf_angsame(double a, double b);
int32_t C_abf_ckcir(const double* circle);
void C_abf_fmlang(double* angles);
int32_t C_abf_ckelp(const double* range);
int32_t C_abf_crincpt(const double* circle, const double* point);
int32_t C_abf_elincpt(const int32_t* ellipse, const double* point);
void C_abf_lnends(const double* line, double* ends);
int32_t C_abf_baycmp(int32_t bay_a, double t_a, int32_t bay_b, double t_b);
int32_t C_abf_baycmp2(const double* a, const double* b);
int32_t C_abf_baytopt(const int32_t* element, int32_t bay, double t, double* point);
int32_t C_abf_bayends(const int32_t* element, int32_t k, double* ends);
double C_abf_mlleng(const int32_t* element, const double* a, const double* b);
double C_abf_spleng(const int32_t* curve, int32_t bay_a, double t_a, int32_t bay_b, double t_b);
int32_t C_abf_spalong(int32_t sense, const int32_t* curve, double length, const double* position,
                      double* point);
void C_abf_sttrvs(int32_t mask);
void C_abf_SwapSt(void* a, void* b);

#ifdef __cplusplus
}
#endif

#endif
