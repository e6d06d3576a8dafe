// The mass properties' shared pieces inside KQFK2 (hidden): the mass work state, the
// segment mass integrals with their accumulator, the stepping's mass entries, the mass
// note (writer, readers, fill-in) and the summation of mass notes.
#ifndef KQ_SRC_KQFK2_FKAN1_MASS_H
#define KQ_SRC_KQFK2_FKAN1_MASS_H

#include <cstdint>
#include <string>

// ---- the mass work state: one record of the library, shared by the mass command's
// steps (definition, regions, integrals, note) ----
// The 14 mass values, in this order everywhere: ID WT XBAR YBAR ZBAR IXX IYY IZZ PXY
// PXZ PYZ DENS VOL LENG.
enum MassValue : int32_t {
  kMassId, kMassWt, kMassXbar, kMassYbar, kMassZbar, kMassIxx, kMassIyy, kMassIzz,
  kMassPxy, kMassPxz, kMassPyz, kMassDens, kMassVol, kMassLeng, kMassValues
};
struct MassWork {
  int32_t isbodyrev;        // 0 prism, 1 body of revolution
  double density;           // mass per unit volume
  double thickness;         // wall thickness (0: filled region)
  double profdata[12];      // profile x axis, y axis, normal (model), then the view origin
  double profax[6];         // axis record of the profile view
  double mp_axis[5];        // prism: hinge direction; revolution: a x + b y = c
  double mp_s1, mp_z1, mp_s2, mp_z2;  // bottom and top plane z = z + s v
  double mp_theta, mp_phi;  // sweep angle and its middle, radians
  // Running totals: first moments, moments and products about totref (model
  // coordinates), the first region's point; totals about the model origin (the note
  // summation's) have totref 0.
  double massproptotdata[14];
  double totref[3];
  int32_t totref_set;  // 0 until the first region sets totref
};
MassWork& kq_mass_work();
// The record as a fresh library has it (tests): identity profile frame, density 0.1,
// prism, no totals, the accumulator waiting for a first vertex.
void kq_mass_reset();

// ---- segment mass integrals ----
// A new computation: no totals (about the model origin until a region closes), no open
// loop, the next vertex starts a loop.
void C_fkan1_mp_segc_init();
// One vertex (SCTON.results[0..1], absolute axis coordinates) under SCTON.segmode: 0 a
// chord to it, 3 the last chord of the loop (the region is then added to or subtracted
// from the totals by the sign of SCTON.wtfact); the first vertex of a loop only places
// the pen. A subtraction that leaves a total WT or VOL below 0.001 sets segmode -1.
void C_fkan1_mp_segc_prop();
// Turns the totals into the final values (density, centroid in model coordinates,
// moments about the centroid) in place and copies the 14 values to result. Totals of zero weight or
// volume give zeros in place of the quotients.
void C_fkan1_mp_segc_compute(double* result);
// Drops the open loop (its chords so far) so that the next vertex starts a new loop;
// the totals stay.
void kq_mass_drop_loop();

// The eleven profile integrals of one chord: area (or strip), x, y, y^2, x^2, x y, y^3,
// x^3, x y^2, x^2 y, length; t below 0.0001 the triangle to the origin, else a wall
// strip of thickness t along the chord.
void kq_mass_chord(double x1, double y1, double x2, double y2, double t, double* out11);

// The stepping of an arc or curve of the boundary into vertices for the mass integrals
// (absolute axis coordinates); the start point is the vertex already in SCTON.
void C_fkan1_mp_crcl(const int32_t* arc, const double* axis, int32_t direction);
void C_fkan1_mp_pign(const int32_t* curve, const double* axis, int32_t direction);

// ---- the mass note ----
// The 12-character number field of a value (exactly 12 characters, no terminator
// needed by callers: the string holds them).
std::string kq_mass_field(double v);
// The data line of values (188 characters): the ID right-aligned in columns 1 to 4
// (blank when id is 0), then WT to LENG (LENG as its absolute value).
std::string kq_mass_data_line(const double* values, int32_t id);
// The header line: English (188 characters) or Japanese (376 bytes of Shift-JIS).
std::string kq_mass_header_line(bool japanese);
// Reads a text as a mass data line: true and the 14 values when it holds 14 finite
// numbers and the first (the ID) is from 1 to 99. length bytes of
// text are read, never more.
bool kq_mass_read_line(const char* text, int32_t length, double* values);
// As above with the count of numbers read (at most 15 looked for) and no ID test: the
// summation's target rule takes any text of exactly 14 numbers.
int32_t kq_mass_scan(const char* text, int32_t length, double* values);
// The value of placeholder text (length 8 to 12, any letter case) against the 14 tags:
// the tag's index, or -1 when it is no placeholder.
int32_t kq_mass_placeholder(const char* text, int32_t length);
// The length characters that replace a placeholder of value index i.
std::string kq_mass_fill(int32_t index, double value, int32_t length);
// A mass data line of a picked element (a text of type 1000, sub type 0): true and
// its values.
bool kq_mass_picked_line(const int32_t* e, double* values);

// Entry after a computation (attention 1 pick or 2 indicated point starts the note),
// the note step, the fill-in and the view name of a start point.
int32_t C_fkan1_mpmsg(int32_t attention, int32_t field, int32_t item, double value);
int32_t C_fkan1_mpnte(int32_t notpoint, int32_t attention, double* point, double value, const int32_t* menu);
int32_t C_fkan1_mpfmt();
void C_fkan1_msgcmn(const int32_t* element);
// Writes a mass note at the point: the header (unless havelabel) and one line below it
// the data line, both drawn; the elements made ((0, 0) when none); 0, or the store's
// status (100 model full: the lines made so far erased). KANJI word 8 is restored.
int32_t kq_mass_write_note(int32_t havelabel, const std::string& dataline, const double* point, int32_t* header,
                           int32_t* data);
// The line pitch of note texts (1.5 text heights).
double kq_mass_pitch();

// ---- the summation of mass notes ----
int32_t C_fkan1_masssum(double* totals);
// One note's values moved to the origin and added to the sums.
void mass_add(const double* values, double* sums);

#endif
