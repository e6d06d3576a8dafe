// The curve analysis's pieces shared by its files (hidden): the record of one analysis,
// the header rows, the point data and radius of curvature, the definition-point mode and
// the temporary elements they make.
//
//   spline_analysis.cpp           C_fkan1_anpspl, dsp_header: the dialogue on the curve
//   spline_point_data.cpp         dsp_data, C_fkan1_anspcv: the rows of a chosen point
//   spline_definition_points.cpp  def_pt, anl_defpts: the definition-point markers
#ifndef KQ_SRC_KQFK2_FKAN1_SPLINE_ANALYSIS_H
#define KQ_SRC_KQFK2_FKAN1_SPLINE_ANALYSIS_H

#include <cstdint>
#include <vector>

// The record of one curve analysis (valid for one call of C_fkan1_anpspl).
struct SplineRecord {
  double length = 0;  // arc length of the whole curve, axis units
  double offset = 0;  // offset distance of an offset curve, axis units
  int32_t defpt_flag = 0;     // 1 while the definition points are shown
  int32_t defpt_count = 0;    // their number
  int32_t defpt_current = 0;  // the one shown (from 1)
  double point[2] = {0, 0};    // the chosen point
  double tangent[2] = {0, 0};  // its tangent direction, model axes
  double parameter = 0;        // its span parameter
  int32_t span = 0;            // its span (from 1)
  double axis[5] = {0, 0, 1, 0, 1};
  double projection_axis[5] = {0, 0, 1, 0, 1};
  double projection_view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

// The list rebuilt with the header rows (length, offset, definition-point count); mode
// 0 enables key-in field 7 except for a polyline, 1 enables it, -1 disables it.
void dsp_header(int32_t mode, const int32_t* e, const SplineRecord& r);

// The chosen point's tangent marker and rows: 0 shown, 1 no data for this point (no
// rows; the marker stays), 100 the marker cannot be made. marker receives the marker.
int32_t dsp_data(const int32_t* e, const SplineRecord& r, int32_t* marker);

// Radius of curvature (model units) at parameter t of span `span`: status 0, or 1 when
// the curve is straight there or its span cannot be read.
void C_fkan1_anspcv(const int32_t* e, int32_t span, double t, double* radius, int32_t* status);

// The definition-point mode: 0 the curve was picked (pick holds the new pick point), 100
// the markers or a point's marker cannot be made, else the kind of the attention that
// ended it. last_object receives the object of the last pop-up event it met in the result
// window (0 for another window's).
int32_t def_pt(const int32_t* e, SplineRecord& r, int32_t* marker, double* pick, int32_t* last_object);

// Mode 1 makes a marker at every definition point (0, or the non-zero status of the room
// check or of a creation, with none left), mode 2 removes them; count is their number.
int32_t anl_defpts(int32_t mode, const int32_t* e, std::vector<int32_t>& markers, int32_t* count);

// The element's sub type.
int32_t sub_type(const int32_t* e);

// A temporary element of 5 data doubles (work bit set, so it walks in class 8 only):
// 0 made, or the store's status with ep (0, 0).
int32_t make_temporary(const int32_t* header, const double* data, int32_t* ep);
// Takes a temporary element off the display and erases it; ep becomes (0, 0).
void drop_temporary(int32_t* ep);

#endif
