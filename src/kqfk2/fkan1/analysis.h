// The analysis command's functions shared inside KQFK2 (hidden): the sub-commands of
// the analysis menu, the element pick loop and its wait, the result window, the pointer
// dump window and the user-variable parser and list window.
#ifndef KQ_SRC_KQFK2_FKAN1_ANALYSIS_H
#define KQ_SRC_KQFK2_FKAN1_ANALYSIS_H

#include <cstdint>
#include <string>
#include <vector>

// ---- sub-commands: each returns the kind of the attention that ended it ----
int32_t C_fkan1_anlyss();    // element analysis
int32_t C_fkan1_sction();    // section properties (section_command.cpp)
int32_t C_fkan1_massprp();   // mass properties (mass_command.cpp)
int32_t C_fkan1_variable();  // user variables
int32_t C_fkan1_anptr();     // element pointer inspection

// ---- element analysis ----
// The wait of the pick loop and of the interactive analyzers: the result window handles
// its own events; returns the attention kind (10 for an event the command must see).
int32_t C_fkan1_anattn(int32_t mask, const int32_t* default_element);
// The relation of two elements (element, other, pick point, other pick point, axis):
// distance rows or meeting rows, the temporary line, point and mark drawn; 0, or the
// kind of the attention that acknowledged a full model.
int32_t C_fkan1_anrel(const int32_t* first, const int32_t* second, const double* pick, const double* other_pick,
                      const double* axis);
// Erases the temporary elements of the last relation (the pick loop, at its next
// attention and at its end).
void erase_relation_elements();

// Test access to the pick loop's library-lifetime state: pop_stat (1 while the user
// wants the result window) and the view records of the last analysed element.
int32_t kq_fkan1_pop_stat();
void kq_fkan1_reset();
struct ViewRecords {
  double axis[5];
  double projection_axis[5];
  double projection_view[12];
};
const ViewRecords& kq_fkan1_last_records();
// The analyzer the dispatch chose for the last element (its function name, or "" when
// the type has none).
const std::string& kq_fkan1_last_analyzer();
// The last relation analysed: its two elements and pick points, and how often it ran
// (recorded by the pick loop).
struct Relation {
  int32_t first[2], second[2];
  double pick[2], other_pick[2];
  int32_t calls;
};
const Relation& kq_fkan1_last_relation();

// Members of a set, or components of an annotation or compound (from 0): the count, and
// member index ((0, 0) and 1 past the end).
int32_t member_count(const int32_t* e);
int32_t member_at(const int32_t* e, int32_t index, int32_t* member);

// ---- result window (136) ----
constexpr int32_t kResultWindow = 136;
int32_t C_fkan1_elmpop_make(int32_t relation, int32_t* window);
void C_fkan1_elmpop_del();
int32_t C_fkan1_elmpop_clear(int32_t mode);
int32_t C_fkan1_elmpop_item(int32_t row, const char* label, const char* value, int32_t strip);
int32_t C_fkan1_elmpop_view(const char* id);
int32_t C_fkan1_elmpop_note(int32_t label, const int32_t* text_element, int32_t strip);
int32_t C_fkan1_elmpop_event();
// The window and object of the event C_fkan1_elmpop_event handled last: closing the
// window by its close button takes the event with it, and the pick loop still needs to
// know that it was the close button.
void handled_event(int32_t* window, int32_t* object);
void forget_handled_event();
int32_t C_fkan1_elmdet(const int32_t* element);
// The note text element ((0, 0) none), its length in characters, the temporary drawing.
const int32_t* kq_fkan1_note_text();
int32_t kq_fkan1_note_length();
int32_t kq_fkan1_note_model();

// ---- pointer inspection (110) ----
constexpr int32_t kDumpWindow = 110;
int32_t C_fkan1_anhdlist(int32_t operation, int32_t* record);
int32_t C_fkan1_anhdlist_evt(int32_t* record);
int32_t C_fkan1_anchain(int32_t direction, int32_t* record);
int32_t kq_fkan1_dump_cur();
int32_t kq_fkan1_dump_max();

// ---- user variables (104) ----
constexpr int32_t kVariableWindow = 104;
int32_t C_fkan1_vardef(const char* line);
int32_t C_fkan1_varpop_dsp();
int32_t C_fkan1_varpop_evt(int32_t window);
int32_t C_fkan1_varpop_add(int32_t window, int32_t index);
int32_t variable_clear(int32_t window);
// The 90-character list line of a variable.
std::string get_str(int32_t index, const char* name, const char* expression, const char* comment, double value);

// ---- text block 12 ----
// Text n of block 12 (the block opened and closed around the read).
std::string analysis_text(int32_t n);
// The chosen line of a list (0 none).
int32_t chosen_line(int32_t window, int32_t list);

// ---- the analyzers (element, analysis axis, projection axis, projection view) ----
// Each fills the result window with rows and returns the kind of the attention that
// ended it (0: prompt for the next pick).
int32_t C_fkan1_anpnt(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anmisc(const int32_t* e, const double* axis, const double* pax, const double* pvu);
void C_fkan1_angetp(const int32_t* e, double* position);
int32_t C_fkan1_anline(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_ancrcl(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anball(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anusym(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_andito(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anmtln(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anbkot(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_anaxis(const double* axis, const double* pax, const double* pvu);
int32_t C_fkan1_antext(const int32_t* e, const double* axis, const double* pax, const double* pvu);
// Part analysis: its rows, then (part analysis with descriptions on) the description
// window: 0, its result 1, 5 or 6, or 10 when a result-window button ended it. The hook
// the description window calls after each attention (non-zero ends that window).
int32_t C_fkan1_anpart(const int32_t* e, const double* axis, const double* pax, const double* pvu);
int32_t C_anpart_callback(void* attention);
// The kind row of a dimension and its text (no view record is needed).
int32_t C_fkan1_andim(const int32_t* e);
// Curves other than ellipses: the dialogue on the curve; pick is updated when the curve
// is picked again, second and second_pick receive another element picked meanwhile
// (result 20: the relation button, the pair exchanged).
int32_t C_fkan1_anpspl(const int32_t* e, double* pick, int32_t* second, double* second_pick, const double* axis,
                       const double* pax, const double* pvu);
int32_t C_fkan1_anelip(const int32_t* e, const double* axis, const double* pax, const double* pvu);
double C_fkan1_anaxps(double x1, double y1, double z1, double x2, double y2, double z2);
// The one text of an element in the note (0, or -1 refused with a message), and the
// stepping through the texts of a symbol annotation with a temporary marker circle.
int32_t C_fkan1_anmsgtxt(const int32_t* e);
int32_t C_fkan1_anmsgvtx(const int32_t* annotation);
// The marker of the last stepping ((0, 0) once erased) and the texts it showed, in
// order (test access).
const int32_t* kq_fkan1_marker();
const std::vector<int32_t>& kq_fkan1_shown_texts();

// The marker circle of the stepping analyzers ((0, 0) while none exists): place makes it
// at the point or moves it there, draws and highlights it (0, or the store's status:
// 100 model full, no marker made); erase takes it away.
struct PointMarker {
  int32_t ep[2] = {0, 0};
  int32_t place(const double* point);
  bool picked(const int32_t* e) const;
  void erase();
};
// Message 8 and a wait for any attention (the acknowledgement): its kind.
int32_t model_full_acknowledged();

// The five data doubles of a line or circle and its end points in the axis frame; false
// (nothing to show) when either cannot be read.
bool read_curve(const int32_t* e, const double* axis, double* p1, double* p2, double* data5);

// Rows of the result window, numbered from 1, with text block 12 open while they last.
class Rows {
 public:
  Rows();
  ~Rows();
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  // A heading: label " " and plain text n.
  void heading(int32_t text);
  // Label text and format text filled with one double, two/three integers.
  void number(int32_t label, int32_t format, double value);
  // Label text n followed by the number k ("X3"), a format filled with one double.
  void numbered(int32_t label, int32_t k, int32_t format, double value);
  void dms(int32_t label, const int32_t* parts);
  void integer(int32_t label, int32_t format, int32_t value);
  // Label text and the value " " (not stripped), or a value as it stands.
  void blank(int32_t label);
  // Label text and a whole value text of the block (leading blanks dropped).
  void whole(int32_t label, int32_t text);
  void plain(int32_t label, const char* value);
  // A point in the analysis axis frame (labels 5, 9) and in three dimensions (heading
  // 14, labels 5, 9, 13) from a model point.
  void frame_point(const double* axis, const double* p);
  void space_point(const double* pax, const double* pvu, const double* p);

 private:
  void add(const char* label, const char* value, int32_t strip);
  int32_t row_ = 0;
};

#endif
