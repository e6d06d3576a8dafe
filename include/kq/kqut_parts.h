/*
 * kqut_parts.h - utility-layer calls the part edits and the parametric import options
 * ask (platform/util/style_inherit.cpp, parametric_marks.cpp): the style-inheritance
 * switches, the text-cache abort of a moved text and the least of the parametric
 * library (a constraint mark per element, set by tests and tools, and one constraint
 * table element per model).
 */
#ifndef KQ_KQUT_PARTS_H
#define KQ_KQUT_PARTS_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// Style-inheritance switches 0..4, 1 at load; another number reads 0 and is not written.
KQ_EXPORT int32_t C_styl2_gtinhert(int32_t which);
KQ_EXPORT void C_styl2_stinhert(int32_t which, int32_t value);

// The text cache of a moved text (type given) is given up: 0 when e is a live element
// of that type, 1 otherwise; traced.
KQ_EXPORT int32_t C_fkgp1_stcabort(const int32_t* e, int32_t type);

// Parametric library: the constraint count of an element (mode 0), 0 when it has none.
KQ_EXPORT int32_t C_pdu_qrycsp(int32_t mode, const int32_t* e);
// 0 when the element's constraint of that type qualifies (its mark says so), else 1.
KQ_EXPORT int32_t C_pdu_tstpcs(const int32_t* e, int32_t type, int32_t one, int32_t* out);
// Non-zero when the element is parametric (it has a constraint mark).
KQ_EXPORT int32_t C_pdu_pdelm(const int32_t* e, int32_t a, int32_t b, int32_t c);
// The constraint table element of the active model (mode 0): 0 and the element, or 1.
KQ_EXPORT int32_t C_pdu_qrycptb(int32_t mode, int32_t* table);
// Frees the parametric data (every constraint mark of the active model) and the
// constraint data (nothing kept here beside the table element, which stays until it
// is erased); traced.
KQ_EXPORT void C_pdu_mfree(void);
KQ_EXPORT void C_pdu_cptfree(void);
// The parametric move: 0 when the selection's parametric elements may be moved with it
// (C_pdu_pdtmp_chk); the temporary sub-group copied with its parametric marks into the
// container, the copies named by the last-set list (0; -1 no memory, -2 model full, no
// copy left); the copy's state released. Non-zero when an element carries parametric
// data (C_mgqry_getpdb). Tests: the answer of pdtmp_chk, the result of the next pdcopy.
KQ_EXPORT int32_t C_pdu_pdtmp_chk(int32_t mode);
KQ_EXPORT int32_t C_pdu_pdcopy(const int32_t* container);
KQ_EXPORT void C_pdu_pdfree(void);
KQ_EXPORT int32_t C_mgqry_getpdb(const int32_t* e);
KQ_EXPORT void kq_pdu_set_pdtmp(int32_t answer);
KQ_EXPORT void kq_pdu_fail_pdcopy(int32_t result);
// Tests and tools: mark an element with a constraint count and whether its constraint
// qualifies for C_pdu_tstpcs (count 0 removes the mark); register a model's table.
KQ_EXPORT void kq_pdu_mark(const int32_t* e, int32_t count, int32_t qualifies);
KQ_EXPORT void kq_pdu_set_table(const int32_t* table);

// ---- parametric parts (platform/util/parametric_parts.cpp) ----
// Set-up by tests and tools: a named parameter (at most 8 characters) with its value and
// the parameter text showing it (null: none); a dimension with its value element (data
// words 0-1 the value), text element and driven line (null: none), angle or length; a
// pick class of an element (1 dimension, 2 parameter text, 3, 4, -4..-1); the answer of
// the next C_pdu_newdim(1), the next form result and its six problem flags. 0, or 1 for
// a bad name, value or element.
KQ_EXPORT int32_t kq_pd_param(const char* name, double value, const int32_t* text);
KQ_EXPORT int32_t kq_pd_dim(const int32_t* dim, const int32_t* value, const int32_t* text, const int32_t* line,
                            int32_t angle);
KQ_EXPORT int32_t kq_pd_class(const int32_t* e, int32_t cls);
KQ_EXPORT void kq_pd_flags(int32_t newdim, int32_t form, const int32_t* flags);
// A parameter's value (NaN when unknown); the reset forgets everything (and closes the list).
KQ_EXPORT double kq_pd_value(const char* name);
KQ_EXPORT void kq_pd_reset(void);

// Parameters: their count, index by name (-1 unknown), record i (name blank padded in
// 9 bytes, a word not used, value, kind 1 when shown by a parameter text), the text of a
// parameter (0, or 1 when it has none). C_pdu_prmval mode 2 sets, mode 3 exchanges
// (*value receives the old value): the index, -1 for an unknown name or mode.
KQ_EXPORT int32_t C_pdu_prmcnt(void);
KQ_EXPORT int32_t C_pdu_prmfind(const char* name);
KQ_EXPORT int32_t C_pdu_rtcprm(const int32_t* table, int32_t i, char* name, int32_t* word, double* value,
                               int32_t* kind);
KQ_EXPORT int32_t C_pdu_fndparm(const char* name, int32_t* text);
KQ_EXPORT int32_t C_pdu_prmval(int32_t mode, const char* name, double* value);
// A keyed text split: 0 a name (into 9 bytes) and a value at *pos, 2 a name alone, 1 none.
KQ_EXPORT int32_t C_pdu_lexprm(const char* text, int32_t len, char* name, int32_t* pos);
// A value text (out 257 bytes): 0 and the number, 1 when it is no number.
KQ_EXPORT int32_t C_pdu_rtext(const char* text, int32_t len, char* out, int32_t* out_len, double* value);
// The pick class of an element (0 none; the element itself as parametric element).
KQ_EXPORT int32_t C_pdu_qrypls(const int32_t* picked, int32_t* pe);
// A dimension's value and text elements: 0, or 1 for no dimension.
KQ_EXPORT int32_t C_pdu_getdmem(const int32_t* dim, int32_t* value, int32_t* text);
// Non-zero when a dimension value does not suit its constraint (type 2 a line: a
// length above 0; else an angle below one turn).
KQ_EXPORT int32_t C_pdu_chkdmval(int32_t mode, int32_t type, int32_t sub_type, double value);
// Mode 2 highlights, 1 takes the highlight off (the highlight service).
KQ_EXPORT int32_t C_pdu_brtset(int32_t mode, const int32_t* e);
// Recomputation: traced switches; newdim answers the set-up result (0 for newdim(0));
// newform moves each length dimension's driven line so that it is as long as the
// dimension's value and gives the set-up form result and flags; oldform takes it back.
KQ_EXPORT void C_pdu_dspctl(int32_t on, int32_t b);
KQ_EXPORT void C_pdu_varyutl_set(int32_t on);
KQ_EXPORT void C_pdu_showbad(int32_t code);
KQ_EXPORT int32_t C_pdu_newdim(int32_t on);
KQ_EXPORT int32_t C_pdu_newform(int32_t mode, const int32_t* fix, int32_t* flags);
KQ_EXPORT void C_pdu_oldform(void);

// Text elements (type 1000, the layout of kq/kqut_text.h: the characters from data word
// 16), as (op, element, a, layout, c, n, text, status): ops 3 (parameter text) and 4
// (dimension text), and 0 (brktxt: any text) and 1 (modtxt: move the text to the
// position in layout[0..1]); brktxt reads the text (at most 256 bytes and a zero byte
// after them, text 257 bytes), its length n and, when a is given, the text record's type
// (1000) and code (the sub type) into a[0] and a[1]; modtxt writes n characters of text
// within the room the element has. Status 0, or 1 for no text element, a block shorter
// than 16 words or a text that does not fit (nothing written); other ops read nothing
// (1) and write nothing (0). layout (but for modtxt 1) and c untouched.
KQ_EXPORT void C_cptxt_brktxt(int32_t op, const int32_t* element, int32_t* a, double* layout, int32_t* c,
                              int32_t* n, char* text, int32_t* status);
KQ_EXPORT void C_cptxt_modtxt(int32_t op, const int32_t* element, int32_t* a, double* layout, int32_t* c,
                              int32_t* n, char* text, int32_t* status);
// Op 2 of brktxt and modtxt reads and writes the text's parameter record (six words,
// kq_text_params) through a; n, text, layout and c are left as they are.
// An element reflected with what it owns (mode 0) about the line of record (seven
// doubles: a point of the line (a c, b c), its direction (b, -a), the scale 1, the
// direction's angle and twice it; the line is taken from the first four): status 0, 300
// for a bad mode or argument, or the store's status for a bad element or line.
KQ_EXPORT void C_fkgp1_flpelm(int32_t mode, const double* record, const int32_t* element, int32_t* status);
// The text element of a text (itself) or an annotation (3018: its first member that is
// a text): status 0, or 1 for none (text (0, 0)).
KQ_EXPORT void C_cptxt_spttxt(const int32_t* element, int32_t* text, int32_t* status);
// A dimension text rewritten with a value ("%.6g").
KQ_EXPORT int32_t C_fkgp1_strdtx(const int32_t* text, double value);
// "NAME=VALUE" into its name and value; a number text into its value: 0, or 1.
KQ_EXPORT int32_t C_fkpd_asignprm(const char* text, int32_t len, char* name, double* value);
KQ_EXPORT int32_t C_fkpd_asignval(const char* text, int32_t len, double* value);

// The update list: add (mode 1 dimension, 2 parameter text, 3 parameter without text;
// the entry, negative when refused: at most 256 entries), find by element or by
// parameter index (-1 none), read (the mode, -1 past the end), delete, count, empty,
// and restore every recorded value (newest first, live elements only).
KQ_EXPORT int32_t C_fkpd_udadd(int32_t mode, const int32_t* e, int32_t index, double value, const char* text,
                               int32_t len);
KQ_EXPORT int32_t C_fkpd_udelm(const int32_t* e);
KQ_EXPORT int32_t C_fkpd_udix(int32_t index);
KQ_EXPORT int32_t C_fkpd_udget(int32_t entry, int32_t* e, int32_t* index, double* value, char* text, int32_t* len);
KQ_EXPORT int32_t C_fkpd_uddel(int32_t entry);
KQ_EXPORT int32_t C_fkpd_uduse(void);
KQ_EXPORT void C_fkpd_udclear(void);
KQ_EXPORT void C_fkpd_restall(void);

// The parameter list: pop-up window 118 (list 1 one line a parameter, close 2); 0 and
// the window, or 1 when it cannot be shown. brt highlights (1) or not (0) parameter i.
KQ_EXPORT int32_t C_fkpd_prmpop_open(int32_t* window);
KQ_EXPORT int32_t C_fkpd_prmpop_close(void);
KQ_EXPORT int32_t C_fkpd_prmpop_brt(int32_t on, int32_t index);
KQ_EXPORT void C_fkpd_prmpop_draw(void);
// The library's links to the part (traced), the parameter a picked parametric element
// stands for (its parameter text, else the first; 1 when there is none), and the
// search for the elements of a parametric element (traced).
KQ_EXPORT void C_pdu_mlink(void);
KQ_EXPORT void C_pdu_mbreak(void);
KQ_EXPORT int32_t C_fkpd_selenum(const int32_t* pe, const int32_t* picked, int32_t* index);
KQ_EXPORT int32_t C_fkpd_selfind(const int32_t* pe);
}

#endif
