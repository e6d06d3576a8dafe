/*
 * store_internal.h - layout of the model element store inside a model's areas, shared
 * by the files of the store (see DESIGN.md beside them for the whole picture).
 *
 * Header record: 12 words at 1-based header index p = 1, 13, 25, ... (word offsets
 * below are from p). Data block at 1-based data index d: word d block length (data
 * words + 2), word d + 1 the owner's header position (0 = erased block), data word i at
 * d + 2 + i. The data area is a gapless sequence of blocks from index 1 to the data end.
 * Per-model words: MODEL 3 erased-record chain, 4 end of the used header area (last
 * word in use), 5 end of the used data area, 18 and 19 the area limits, 30 and 31 the
 * capacities; for a model that is not current they sit in its information record.
 */
#ifndef KQ_PLATFORM_STORE_INTERNAL_H
#define KQ_PLATFORM_STORE_INTERNAL_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/util/block_words.h"

namespace kqs {

// Header words, as offsets from the record's position p.
constexpr int kHType = 0;    // GT bits 16-31, SUBGT bits 8-15, LW bits 0-7
constexpr int kHEnds = 1;    // END1 bits 24-31, END2 bits 16-23, DISPLY bits 0-15
constexpr int kHStyle = 2;   // LS bits 0-15, COLOR bits 16-31
constexpr int kHWork = 3;    // work word (work bit k = bit k)
constexpr int kHStat = 4;    // status bits below
constexpr int kHView = 5;    // owner position (0 = top level)
constexpr int kHData2 = 6;   // second data block, 0 none
constexpr int kHData = 7;    // data block, 0 none
constexpr int kHSet = 8;     // set pointer: member list of a set, parent list otherwise
constexpr int kHAttr = 9;    // attribute-record block, 0 none
constexpr int kHUp = 10;     // previous member in the owner's chain (the owner when first)
constexpr int kHDown = 11;   // next member in the owner's chain (the owner when last)
constexpr int kRecordWords = 12;

// Status bits (header word p + 4).
constexpr int32_t kStShow = 1 << 0;
constexpr int32_t kStHidden = 1 << 1;
constexpr int32_t kStBright = 1 << 2;
constexpr int32_t kStPartShow = 1 << 3;   // part-show state: 1 = blanked
constexpr int32_t kStNbx = 1 << 4;        // simplified-show flag
constexpr int32_t kStEraseProt = 1 << 5;
constexpr int32_t kStPartDisp = 1 << 6;
constexpr int32_t kStModelHdr = 1 << 7;   // registered model header element
constexpr int kStGroupShift = 8;          // group bits 1-4 at bits 8-11
constexpr int32_t kStBndWork = 1 << 12;   // boundary work bit
// Some element has been given this one as its owner (by creation or an owner change):
// only elements with this bit can own anything, so the others erase, copy and count
// their attributes without looking at the header area.
constexpr int32_t kStOwns = 1 << 13;
constexpr int32_t kStLive = static_cast<int32_t>(0x80000000u);
// The whole status word of a record the store itself erased: no live record names it,
// so taking it again needs no scan (an erase in place leaves the word 0).
constexpr int32_t kStClean = 1 << 30;

// Per-model word numbers in MODEL.
constexpr int kMErased = 3;
constexpr int kMHeaderEnd = 4;
constexpr int kMDataEnd = 5;
constexpr int kMHeaderLimit = 18;
constexpr int kMDataLimit = 19;
constexpr int kMHeaderCap = 30;
constexpr int kMDataCap = 31;

// Statuses.
constexpr int32_t kOk = 0;
constexpr int32_t kFull = 100;
constexpr int32_t kBadPointer = 150;
constexpr int32_t kNoMemory = 212;
constexpr int32_t kBadArgument = 300;

// Element types the store itself knows.
constexpr int32_t kGtModelSet = 3011;
constexpr int32_t kGtNamedSet = 3012;
constexpr int32_t kGtSetMember0 = 3013;  // member 0 of a named set, made with it
constexpr int32_t kGtAttribute = 3008;
constexpr int32_t kGtView = 3005;
constexpr int32_t kGtDetail = 3007;
constexpr int32_t kGtPartElement = 2003;
constexpr int32_t kGtPartHeader = 3410;

// Member chains of containers (views, details, top containers, part headers): data
// words 17 (first member), 18 (last member) and 19 (written with 18, the same value) of
// the container; an empty container holds its own position in all three. Members link
// through header words UP (previous, the container for the first) and DOWN (next, the
// container for the last). A container's data block has at least kContainerWords words.
constexpr int32_t kChainFirst = 17;
constexpr int32_t kChainLast = 18;
constexpr int32_t kChainCopy = 19;
constexpr int32_t kContainerWords = 20;
inline bool is_container(int32_t gt) {
  return gt == kGtView || gt == kGtDetail || gt == kGtPartHeader || gt == 3099;
}
// Part header data word 30: the part element that places the header.
constexpr int32_t kPartElementWord = 30;
// False for the types that never own other elements (points, lines, circles, sets and
// attribute elements); an attribute element may still be attached to any element.
bool can_own(int32_t gt);

// The per-model working word w (one of 3, 4, 5, 18, 19, 30, 31) of a model: in MODEL
// for the current model, else in its information record.
// The area addresses of a model, taken through the handle table once per generation of
// its slot (the generation changes whenever an area is replaced, moved or swapped, and
// when the slot is opened or closed).
struct Areas {
  uint32_t generation = 0;
  bool known = false;
  bool loaded = false;  // the slot was open when the addresses were taken
  int32_t* h = nullptr;
  int32_t* d = nullptr;
  unsigned char* info = nullptr;  // the information record
  const int32_t* slot = nullptr;  // the slot's seven words
};
extern Areas g_areas[1001];
extern const uint32_t* const g_generations;
Areas& areas_fill(int32_t model);
inline Areas& areas_of(int32_t model) {
  Areas& a = g_areas[model];
  if (!a.known || a.generation != g_generations[model]) return areas_fill(model);
  return a;
}
// Both areas at once; false (and nulls) when the model is not loaded.
inline bool areas(int32_t model, int32_t** h, int32_t** d) {
  *h = *d = nullptr;
  if (model < 1 || model > 1000) return false;
  const Areas& a = areas_of(model);
  // Opening and closing touch the generation; the slot limit is read each time.
  if (!a.loaded || model > kq::bw(MD, 0)) return false;
  *h = a.h;
  *d = a.d;
  return true;
}

// The per-model working word w of a model that is not current (its information record).
int32_t& mword_info(int32_t model, int w);
inline int32_t& mword(int32_t model, int w) {
  if (model == kq::bw(MD, 2)) return kq::bw(MODEL, w);
  return mword_info(model, w);
}
inline bool model_loaded(int32_t model) {
  if (model < 1 || model > 1000) return false;
  const Areas& a = areas_of(model);
  return a.loaded && model <= kq::bw(MD, 0);
}
inline int32_t* harea(int32_t model) {  // first word of the header area (index 1)
  if (model < 1 || model > 1000) return kq_md_area(model, 0);
  return areas_of(model).h;
}
inline int32_t* darea(int32_t model) {
  if (model < 1 || model > 1000) return kq_md_area(model, 1);
  return areas_of(model).d;
}


// 1-based word access.
inline int32_t& H(int32_t model, int32_t i) { return harea(model)[i - 1]; }
inline int32_t& D(int32_t model, int32_t i) { return darea(model)[i - 1]; }

bool is_set_type(int32_t gt);
inline int32_t gt_of(int32_t model, int32_t p) { return H(model, p + kHType) >> 16; }
inline int32_t sgt_of(int32_t model, int32_t p) {
  return static_cast<int8_t>((H(model, p + kHType) >> 8) & 0xff);
}

// A resolved element pointer: the model and position of a live element.
struct Ep {
  int32_t model = 0;
  int32_t pos = 0;
  explicit operator bool() const { return pos != 0; }
};
// p is the position of a live record of a loaded model.
inline bool live_at(int32_t model, int32_t p) {
  if (model < 1 || model > 1000) return false;
  const Areas& a = areas_of(model);
  if (!a.loaded || model > kq::bw(MD, 0)) return false;
  if (p < 1 || static_cast<uint32_t>(p - 1) % kRecordWords != 0) return false;
  int32_t end = mword(model, kMHeaderEnd);
  if (p + kRecordWords - 1 > end || end > a.slot[1]) return false;
  return (a.h[p - 1 + kHStat] & kStLive) != 0;
}
// Resolves &e (two words); a null Ep when it does not name a live element.
inline Ep live(const int32_t* e) {
  if (e == nullptr || !live_at(e[0], e[1])) return {};
  return {e[0], e[1]};
}
inline void put_ep(int32_t* out, Ep e) {
  if (out) {
    out[0] = e.pos ? e.model : 0;
    out[1] = e.pos;
  }
}

// Allocation inside a model. Each returns kOk or kFull / kNoMemory and leaves the
// model unchanged on failure.
// Takes a record, zeroed: the erased-record chain's head when it lies above position
// `above` (the highest set-start mark), else a new record after the used end.
int32_t reserve_header(int32_t model, int32_t* p_out, int32_t above = 0);
void unreserve_header(int32_t model, int32_t p);  // gives a reserved record back
int32_t reserve_data(int32_t model, int32_t words, int32_t* d_out);  // block, data zeroed
// Room check without allocating: elements new records, words data words.
int32_t room(int32_t model, int32_t elements, int32_t words);
// Grows an area of the model to hold word `index` (1-based); kOk or kNoMemory.
int32_t ensure_area(int32_t model, int area, int32_t index);
// The free list of erased data blocks, kept by the index (store_index.cpp): a block
// the store erased is filed under its length; index_take_block gives one of exactly
// that length (0 none); index_block_absorbed drops one a growing block took in.
// index_room_left files erased room at d (its length word written, control word 0)
// that no new block takes, only the block before it when it grows (building the index
// when it is not); index_room_known says whether d is erased room the store left, either
// kind, still of its length, so that a growing block may take it in.
void index_block_freed(int32_t model, int32_t d);
int32_t index_take_block(int32_t model, int32_t length);
void index_block_absorbed(int32_t model, int32_t d);
void index_room_left(int32_t model, int32_t d);
bool index_room_known(int32_t model, int32_t d);
// Marks a block erased (control word 0); a later block of its length takes it.
inline void free_block(int32_t model, int32_t d) {
  if (d > 0) {
    D(model, d + 1) = 0;
    index_block_freed(model, d);
  }
}
// A block's data words: length - 2.
inline int32_t block_words(int32_t model, int32_t d) { return d > 0 ? D(model, d) - 2 : 0; }

// Grows the block that header word `which` of element p names to hold `words` data
// words (moving it to the end of the data area when it cannot grow in place);
// kOk / kFull / kNoMemory, the old block intact on failure.
int32_t grow_block(int32_t model, int32_t p, int which, int32_t words);

// Member-list and parent-list blocks: [len][owner][count][entries].
int32_t list_count(int32_t model, int32_t d);
int32_t list_add(int32_t model, int32_t p, int which, int32_t entry, int32_t at);
void list_remove(int32_t model, int32_t d, int32_t entry);
// A group operation's removals from attribute and carrier lists (kq_store_listbatch):
// on, each removal from a list of 64 or more entries moves the list's last entry into
// its place; off (the outermost), every such list is put back into its order.
void list_batch(bool on);

// Attribute elements shared by carriers (store_attr.cpp): header word DATA2 of a carrier
// names the list block of its attribute elements, that of an attribute element the list
// block of its carriers; the two always name each other. att_list gives the block, 0
// when there is none (also when a direct writer cleared its control word).
int32_t att_list(int32_t model, int32_t p);
// kOk when both lists have room for one more entry, else kFull.
int32_t att_room(int32_t model, int32_t a, int32_t e);
// Attribute a onto carrier e at position `at` (from 1; past the end appends); kOk or
// kFull with nothing changed.
int32_t att_attach(int32_t model, int32_t a, int32_t e, int32_t at);
// Takes a off e; false when e did not carry it.
bool att_detach(int32_t model, int32_t a, int32_t e);
// Before p is erased: the lists that name it let it go; attribute elements left without
// a carrier are added to orphans.
void att_erasing(int32_t model, int32_t p, std::vector<int32_t>* orphans);
// Code word index (data-area index) of an element's attribute record, 0 missing.
int32_t attr_record(int32_t model, int32_t p, int32_t code);
// Creates an element in a model under an owner; data may be null (zeros).
int32_t create_in(int32_t model, int32_t owner, const int32_t* typerec, int32_t words,
                  const int32_t* data, bool with_block, int32_t* p_out);
// The store target: model and owner position for new elements; kOk, or 150 when the
// target position is not a live element, 300 when it names an element that cannot own.
int32_t target(int32_t* model, int32_t* owner);
// Resets the target to its model's top level when it is among the erased records.
void target_erased(int32_t model, const std::vector<int32_t>& gone);

// The member 0 of named set s (entry 1 of its member list when it is of type 3013 and
// names s), 0 none.
int32_t set_member0(int32_t model, int32_t s);
// Erasure of one record and everything it owns.
void erase_record(int32_t model, int32_t p);
// p and everything it owns, parents before children, each once.
std::vector<int32_t> owned_tree(int32_t model, int32_t p);

// Chains (store_chain.cpp). has_chain: c is a live container whose block holds the
// chain words. The edits keep both directions and the container words; each tolerates
// links left broken by a direct writer (the chain is then rebuilt from the owner words).
bool has_chain(int32_t model, int32_t c);
int32_t& chain_word(int32_t model, int32_t c, int32_t word);
void chain_init(int32_t model, int32_t c);
void chain_append(int32_t model, int32_t c, int32_t p);
// True when p is linked in c's chain: its previous or its next member (or the
// container's first or last word) names it.
bool chain_holds(int32_t model, int32_t c, int32_t p);
void chain_unlink(int32_t model, int32_t c, int32_t p);
// Follows c's chain from the first member; false when it is broken (a link to an
// element that is not c's member, a cycle, a wrong previous link or container word).
bool chain_members(int32_t model, int32_t c, std::vector<int32_t>* out);
// Rebuilds c's chain from the owner words: the intact run from the first member, the
// members no intact run reaches in position order, then the intact run up to the last
// member (so one record erased in place inside a chain loses no order).
void chain_repair(int32_t model, int32_t c);
// Owner change of p to v (0 = top level): an element linked in its old owner's chain
// leaves it for the end of v's chain; one a direct writer has unlinked changes its owner
// word only (the writer links it).
void move_owner(int32_t model, int32_t p, int32_t v);

// The index beside a model's areas (store_index.cpp): built from the areas when first
// needed and whenever they were replaced; the calls below keep a built index in step
// (each does nothing when the model has none, except index_record, which builds it so
// that the class lists hold creation order), the queries build it. Entries are
// checked against the records when used.
struct Index;
Index* index_of(int32_t model);
bool index_fresh(int32_t model);
void index_areas_moved(int32_t model, bool was_fresh);  // after the store grew an area
void index_record(int32_t model, int32_t p);  // p created, or its type, class or attribute text changed
void index_forget(int32_t model, int32_t p);  // before p is erased or taken again
void index_owner(int32_t model, int32_t p, int32_t old_owner, int32_t new_owner);
void index_nested(int32_t model, int32_t set, int32_t member, bool linked);  // a set nested in a named set
std::vector<int32_t> index_of_type(int32_t model, int32_t gt);
// Set-start marks (store_sets.cpp): the seven mark types, and the highest position of a
// live mark that MRKDT names in the model (0 none).
bool is_mark_type(int32_t gt);
int32_t highest_mark(int32_t model);  // live elements of an indexed type, by position
void remember_mdlh(int32_t model, int32_t code, int32_t pos);   // the registered element of a code (store_query.cpp)
void forget_mdlh(int32_t model, int32_t code);  // what was kept for a code (its registration changed)
// The registered model header element of a code in a model, 0 none (store_query.cpp);
// trust_none: a "none" found since the areas last changed wholesale is believed.
int32_t find_mdlh(int32_t model, int32_t code, bool trust_none);
// The model's detail list (store_detail_list.cpp): the registered model header element
// 3003, data word 0 the number N of details, words 1 .. N their positions in the order
// they were made; without one, the details in position order. The store makes it when a
// detail is made below a live detail and keeps it from then on; no walk hands out the
// registered list while it stands at the top level, where the store makes it (walked).
constexpr int32_t kGtDetailList = 3003;
inline bool walked(int32_t model, int32_t p) {
  return !(gt_of(model, p) == kGtDetailList && (H(model, p + kHStat) & kStModelHdr) && H(model, p + kHView) == 0);
}
// Room detail p (its record reserved, not yet filed) needs beyond its own record and
// block: records and words.
void detail_list_room(int32_t model, int32_t p, int32_t* records, int32_t* words);
// After detail p was made (and filed): p goes last in the list, which is made (the live
// details in position order, then p) when the model has none and p lies below a live
// detail; kOk, kFull, kNoMemory.
int32_t detail_list_add(int32_t model, int32_t p);
// Before record p is erased or taken again: the list lets it go.
void detail_list_remove(int32_t model, int32_t p);
// Null when the registered list names every live detail once and nothing but details
// or erased records; the reason otherwise (kq_store_check).
const char* detail_list_check(int32_t model);
int32_t index_next_of_type(int32_t model, int32_t gt, int32_t after);  // 0 none
int32_t index_rank_of_type(int32_t model, int32_t gt, int32_t p);      // 1-based rank of p among its type
std::vector<int32_t> index_children(int32_t model, int32_t owner);     // owner not a container
std::vector<int32_t> index_set_parents(int32_t model, int32_t set);    // by position
std::vector<int32_t> index_attributes(int32_t model, int32_t number, int32_t kind, const char* text,
                                      int32_t length);  // candidates, by position
// Next live element of traversal class c after element `after` (0 = the first) in
// creation order; 0 at the end.
int32_t index_class_next(int32_t model, int32_t c, int32_t after);
// What could still name a record a direct writer erases in place (store_core.cpp
// gathers it just before the words are cleared): kept by the index until the record is
// taken again or filed (links null: nothing kept, the reuse scans); taken once.
void index_keep_erased_links(int32_t model, int32_t p, std::vector<int32_t>* links);
bool index_take_erased_links(int32_t model, int32_t p, std::vector<int32_t>* out);
// A record reserve_header appended was given back before it was filed.
void index_unreserved(int32_t model, int32_t p);
const char* index_check(int32_t model);  // null when the index agrees with the areas
// Extent boxes (store_extent.cpp): element_box gives kBoxFound and the box (x1, y1, x2,
// y2) in box, kBoxEverywhere for an element every area question answers, kBoxNone for
// one no area question finds. The index files every live element under it; index_extent
// files p again after its data changed (each write call of the store that changes an
// element's data calls it); index_boxes gives the live elements of the classes in
// `classes` (the walk's mask, -1 all) whose boxes meet the box, in class-walk order.
constexpr int kBoxNone = 0, kBoxFound = 1, kBoxEverywhere = 2;
int element_box(int32_t model, int32_t p, double* box);
void index_extent(int32_t model, int32_t p);
// The box after a change that touched only data words [first, first + words) and
// inserted them (`inserted`) or wrote them in place, from the box the element had before
// (kind, box): what element_box gives for the data now, read from the changed words
// alone when the change can only add points to the box or touches no word the box reads
// (a polyline growing point by point, its count written); -1 when the whole data must be
// read. The index files p under it (index_extent_changed), so a polyline of n points
// grown one point at a time costs n, not n squared.
int element_box_changed(int32_t model, int32_t p, int32_t first, int32_t words, bool inserted, int kind,
                        double* box);
void index_extent_changed(int32_t model, int32_t p, int32_t first, int32_t words, bool inserted);
std::vector<int32_t> index_boxes(int32_t model, const double* box, int32_t classes);
// The index's kept answer to the same question, without a copy: valid until the next
// filing, forgetting or area question of the model; it may hold positions a direct
// writer erased in place since, which a reader passes over (live_at).
const std::vector<int32_t>& index_boxes_kept(int32_t model, const double* box, int32_t classes);
// The same elements for other questions: boxes that come within `pad` of the segment
// (x1, y1, x2, y2), in class-walk order; the k elements whose boxes lie nearest the
// point, nearest first (equal distances in class-walk order; "everywhere" counts as 0);
// the box p is filed under (kBoxNone when it is not live or has none).
std::vector<int32_t> index_segment(int32_t model, const double* segment, double pad, int32_t classes);
std::vector<int32_t> index_nearest(int32_t model, const double* point, int32_t k, int32_t classes);
int index_filed_box(int32_t model, int32_t p, double* box);

// Store state that is not part of a model (one per process).
struct Context {
  int32_t target[2] = {0, 0};     // store target container
  int32_t container[2] = {0, 0};  // current view, detail or part (walk context)
  int32_t ctx_a = 0, ctx_b = 0;
  double axis[5] = {0, 0, 1, 0, 1};
  int32_t axis_element[2] = {0, 0};
  int32_t classes = -1;           // bit c for class c; -1 = all, class 0 included
  int32_t walk_container[2] = {0, 0};
  int32_t walk_hint[2] = {0, 0};  // last member handed out by a chain walk, and its next
  int32_t walk_class = 0;          // class of the last element handed out by nexte3
  int32_t update = 1;
  int32_t copy_mode = 0;
  int32_t current_part[1001] = {};  // current part header per model
};
extern Context g_context;  // constant-initialized
inline Context& ctx() { return g_context; }
int32_t class_of(int32_t gt);
// The traversal class of a record: 8 for a temporary work element (the boundary work bit
// set), else class_of its type.
int32_t class_of_record(int32_t model, int32_t p);

}  // namespace kqs

#endif
