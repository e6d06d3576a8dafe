/*
 * store_core.cpp - the model element store's own footing: the per-model working words,
 * element-pointer checks, header-record and data-block allocation with area growth,
 * member and parent lists, erasure of a record, and the context reset. The
 * model-invariant checker (kq_store_check) is in store_check.cpp.
 *
 * Header records are taken from the erased-record chain (MODEL word 3) first, else
 * appended after the end of the used header area (word 4); a record taken from the
 * chain is first removed from any set that still names it, elements that still
 * name it as their owner go to the top level and a member chain that still runs through
 * it is rebuilt (an erase in place leaves all of these alone); that visits the records
 * the index kept when kq_md_erase erased it in place (what could still name it), else
 * costs one scan of the header area, and is skipped for a record the store erased
 * itself (its status word holds only kStClean). A data block takes an erased block of its length that the
 * store erased (the index's free list), else it is appended after the end of the used
 * data area (word 5); an erased block keeps its length (control word 0), so the data
 * area stays a gapless run of blocks that the checker can walk. The area limits (words 18, 19) give status 100;
 * an area that has to grow is reallocated with the core allocator (about doubling,
 * never past the limit) and the base words follow it; when that fails the status is
 * 212 and the model is left as it was. Models hold from a few hundred to a few hundred
 * thousand records; every operation here is constant time or costs what it touches
 * (the owned tree of an erasure, through member chains and the index), except the
 * reuse of a record erased in place behind the index's back and the gathering under a
 * broken chain (one pass over the header area each). Any erased record is taken again (only set-start marks
 * keep creations above them); the walk order of a class is the index's creation
 * sequence, not position order.
 */
#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqvmi_erased.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

namespace kqs {

namespace {

int info_word_for(int w) {
  switch (w) {
    case 2: case 3: case 4: case 5: case 6: return w + 4;
    case 18: return 15;
    case 19: return 16;
    case 30: return 17;
    case 31: return 18;
    default: return -1;
  }
}

int32_t g_dummy_word = 0;

}  // namespace

Context g_context;

int32_t& mword_info(int32_t model, int w) {
  unsigned char* rec = model >= 1 && model <= 1000 ? areas_of(model).info : nullptr;
  int iw = info_word_for(w);
  if (rec == nullptr || iw < 0) {
    g_dummy_word = 0;
    return g_dummy_word;
  }
  return *reinterpret_cast<int32_t*>(rec + 4 * iw);
}

Areas g_areas[1001];
const uint32_t* const g_generations = kq_md_generations();

Areas& areas_fill(int32_t model) {
  Areas& a = g_areas[model];
  a.h = kq_md_area(model, 0);
  a.d = kq_md_area(model, 1);
  a.info = kq_md_info(model);
  a.slot = kq_md_slotw(model);
  a.loaded = kq_md_valid(model) != 0;
  a.generation = g_generations[model];
  a.known = true;
  return a;
}

bool is_set_type(int32_t gt) { return gt == kGtModelSet || gt == kGtNamedSet; }

int32_t ensure_area(int32_t model, int area, int32_t index) {
  int32_t cap = kq_md_capacity(model, area);
  if (index <= cap) return kOk;
  int32_t limit = mword(model, area == 0 ? kMHeaderLimit : kMDataLimit);
  int64_t want = static_cast<int64_t>(cap) * 2;
  if (want > limit) want = limit;
  if (want < index) want = index;
  int32_t* slot = kq_md_slotw(model);
  void* old = kq_md_area(model, area);
  const bool indexed = index_fresh(model);
  void* grown = C_subcore_realloc(old, static_cast<size_t>(want) * 4);
  if (grown == nullptr) return kNoMemory;
  std::memset(static_cast<int32_t*>(grown) + cap, 0, static_cast<size_t>(want - cap) * 4);
  kq_md_moved(model, area, grown);
  index_areas_moved(model, indexed);  // the store's own growth leaves its index whole
  slot[area == 0 ? 1 : 3] = static_cast<int32_t>(want);
  mword(model, area == 0 ? kMHeaderCap : kMDataCap) = static_cast<int32_t>(want);
  if (model == kq::bw(MD, 2)) kq_md_point_base();
  return kOk;
}

int32_t room(int32_t model, int32_t elements, int32_t words) {
  if (elements < 0 || words < 0) return kBadArgument;
  // An erased record counts when any creation is sure to take it: a creation takes the
  // chain's head unless set-start marks stand above it, so the records from the head on
  // count up to the first one below the highest mark.
  const int32_t top = mword(model, kMErased) != 0 && elements > 0 ? highest_mark(model) : 0;
  int64_t free_records = 0;
  for (int32_t p = mword(model, kMErased); p != 0 && free_records < elements;) {
    if (!(p >= 1 && p <= mword(model, kMHeaderEnd)) || p <= top) break;
    ++free_records;
    p = H(model, p);
  }
  int64_t hneed = static_cast<int64_t>(mword(model, kMHeaderEnd)) +
                  (elements - free_records > 0 ? (elements - free_records) * kRecordWords : 0);
  int64_t dneed = static_cast<int64_t>(mword(model, kMDataEnd)) + words;
  if (hneed > mword(model, kMHeaderLimit) || dneed > mword(model, kMDataLimit)) return kFull;
  return kOk;
}

namespace {
// The reuse of a record erased in place scans the header area even where the index kept
// what named the record (kq_store_reuse_scan, for the tests that compare both).
bool g_reuse_scan = false;
int32_t g_reused_from_links = 0;  // reuses that visited only the kept records

// What the scan does for one live record q before p, erased in place, is taken again:
// q's set list and attribute or carrier list let p go; q owned by p goes to the top
// level; a chain whose links or container words name p is noted for a rebuild.
void unname(int32_t model, int32_t p, int32_t q, std::vector<int32_t>* mend) {
  list_remove(model, H(model, q + kHSet), p);  // member list or parent list
  list_remove(model, att_list(model, q), p);   // attribute or carrier list
  int32_t o = H(model, q + kHView);
  if (o == p) {
    H(model, q + kHView) = 0;
    index_owner(model, q, p, 0);
    H(model, q + kHUp) = 0;
    H(model, q + kHDown) = 0;
  } else if ((H(model, q + kHUp) == p || H(model, q + kHDown) == p) && o != 0 && has_chain(model, o)) {
    mend->push_back(o);
  }
  if (has_chain(model, q) && (chain_word(model, q, kChainFirst) == p || chain_word(model, q, kChainLast) == p))
    mend->push_back(q);
}

// Before a record erased in place is taken again: a set or an owner word may still name
// it, and a chain may still run through it; the new element must not inherit that
// membership or those members (they go to the top level), and the chain is rebuilt
// without it. The records the index kept when p was erased in place are the only ones
// that can name it, so only they are visited; without them, one pass over the header
// area visits every live record. Each record is visited once, and what a visit changes
// is the record's own lists and words, so the two give the same model.
void forget_record(int32_t model, int32_t p) {
  std::vector<int32_t> kept;
  const bool known = index_take_erased_links(model, p, &kept) && !g_reuse_scan;
  // A direct writer's relink may have written p's chain words since.
  const int32_t up = H(model, p + kHUp), down = H(model, p + kHDown);
  index_forget(model, p);
  detail_list_remove(model, p);  // a detail erased in place leaves the list now
  int32_t end = mword(model, kMHeaderEnd);
  std::vector<int32_t> mend;
  if (known) {
    ++g_reused_from_links;
    kept.push_back(up);
    kept.push_back(down);
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    for (int32_t q : kept)
      if (q != p && live_at(model, q)) unname(model, p, q, &mend);
  } else {
    for (int32_t q = 1; q + kRecordWords - 1 <= end; q += kRecordWords)
      if (H(model, q + kHStat) & kStLive) unname(model, p, q, &mend);
  }
  for (int k = 0; k < kRecordWords; ++k) H(model, p + k) = 0;
  std::sort(mend.begin(), mend.end());
  mend.erase(std::unique(mend.begin(), mend.end()), mend.end());
  for (int32_t c : mend) chain_repair(model, c);
}

// The entries of the list block at d (set, attribute or carrier list, whatever its
// control word says: a direct writer clears that of an attribute list it empties) onto
// out; false when d names no whole block.
bool list_entries(int32_t model, int32_t d, std::vector<int32_t>* out) {
  if (d == 0) return true;
  const int32_t dend = mword(model, kMDataEnd);
  if (d < 1 || d + 2 > dend) return false;
  const int32_t length = D(model, d), count = D(model, d + 2);
  if (length < 3 || d + length - 1 > dend || count < 0 || count > length - 3) return false;
  out->insert(out->end(), &D(model, d + 3), &D(model, d + 3) + count);
  return true;
}

// Just before a direct writer erases live record p in place: the records that can name
// it. Sets and members, carriers and attribute elements always name each other, so the
// lists naming p are those p's own lists name (and the named sets p is nested in, which
// the index keeps); what p owns comes from its chain or the index; a chain that runs
// through p is named by p's neighbours and its owner. Nothing names p after the erase
// that does not now: the store's calls take only live elements into lists, owners and
// chains. false when that cannot be said (a broken chain, a list block that is not whole):
// the reuse then scans.
bool erased_links(int32_t model, int32_t p, std::vector<int32_t>* out) {
  if (!list_entries(model, H(model, p + kHSet), out)) return false;
  if (!list_entries(model, H(model, p + kHData2), out)) return false;
  if (gt_of(model, p) == kGtNamedSet) {
    const std::vector<int32_t> parents = index_set_parents(model, p);
    out->insert(out->end(), parents.begin(), parents.end());
  }
  if (H(model, p + kHStat) & kStOwns) {
    if (is_container(gt_of(model, p))) {
      std::vector<int32_t> members;
      if (!has_chain(model, p) || !chain_members(model, p, &members)) return false;
      out->insert(out->end(), members.begin(), members.end());
    } else {
      const std::vector<int32_t> owned = index_children(model, p);
      out->insert(out->end(), owned.begin(), owned.end());
    }
  }
  out->push_back(H(model, p + kHView));
  out->push_back(H(model, p + kHUp));
  out->push_back(H(model, p + kHDown));
  return true;
}
}  // namespace

int32_t reserve_header(int32_t model, int32_t* p_out, int32_t above) {
  int32_t head = mword(model, kMErased);
  int32_t end = mword(model, kMHeaderEnd);
  int32_t p;
  if (head > above && head >= 1 && head + kRecordWords - 1 <= end && (head - 1) % kRecordWords == 0 &&
      (H(model, head + kHStat) & kStLive) == 0) {
    p = head;
    mword(model, kMErased) = H(model, p);
    // A record the store erased itself is named by nothing.
    if (H(model, p + kHStat) != kStClean) forget_record(model, p);
  } else {
    p = end + 1;
    int32_t last = p + kRecordWords - 1;
    if (last > mword(model, kMHeaderLimit)) return kFull;
    if (ensure_area(model, 0, last) != kOk) return kNoMemory;
    // The temporary group list must cover the element numbers the header area can
    // now hold before the record is stored.
    if (model == kq::bw(MD, 2) && C_group_extend(last / kRecordWords) != 0) return kNoMemory;
    mword(model, kMHeaderEnd) = last;
  }
  for (int k = 0; k < kRecordWords; ++k) H(model, p + k) = 0;
  *p_out = p;
  return kOk;
}

// Gives back a record taken by reserve_header (creation failed later).
void unreserve_header(int32_t model, int32_t p) {
  for (int k = 0; k < kRecordWords; ++k) H(model, p + k) = 0;
  if (p + kRecordWords - 1 == mword(model, kMHeaderEnd)) {
    mword(model, kMHeaderEnd) = p - 1;
    index_unreserved(model, p);
  } else {
    H(model, p) = mword(model, kMErased);
    mword(model, kMErased) = p;
  }
}

static int32_t reserve_block(int32_t model, int32_t owner, int32_t words, int32_t* d_out) {
  if (words < 0) return kBadArgument;
  // An erased block of the same length is taken again before the area grows.
  if (int32_t fd = index_take_block(model, words + 2)) {
    for (int32_t i = fd + 2; i < fd + 2 + words; ++i) D(model, i) = 0;
    D(model, fd + 1) = owner;
    *d_out = fd;
    return kOk;
  }
  int32_t d = mword(model, kMDataEnd) + 1;
  int64_t last = static_cast<int64_t>(d) + words + 1;
  if (last > mword(model, kMDataLimit)) return kFull;
  if (ensure_area(model, 1, static_cast<int32_t>(last)) != kOk) return kNoMemory;
  for (int64_t i = d; i <= last; ++i) D(model, static_cast<int32_t>(i)) = 0;
  D(model, d) = words + 2;
  D(model, d + 1) = owner;
  mword(model, kMDataEnd) = static_cast<int32_t>(last);
  *d_out = d;
  return kOk;
}

int32_t reserve_data(int32_t model, int32_t words, int32_t* d_out) {
  return reserve_block(model, 0, words, d_out);
}

int32_t grow_block(int32_t model, int32_t p, int which, int32_t words) {
  int32_t d = H(model, p + which);
  if (d == 0) {
    int32_t nd;
    int32_t st = reserve_block(model, p, words, &nd);
    if (st != kOk) return st;
    H(model, p + which) = nd;
    return kOk;
  }
  int32_t have = block_words(model, d);
  if (have >= words) return kOk;
  int32_t dend = mword(model, kMDataEnd);
  if (d + D(model, d) - 1 == dend) {
    int64_t last = static_cast<int64_t>(d) + words + 1;
    if (last > mword(model, kMDataLimit)) return kFull;
    if (ensure_area(model, 1, static_cast<int32_t>(last)) != kOk) return kNoMemory;
    for (int64_t i = dend + 1; i <= last; ++i) D(model, static_cast<int32_t>(i)) = 0;
    D(model, d) = words + 2;
    mword(model, kMDataEnd) = static_cast<int32_t>(last);
    return kOk;
  }
  // The erased block right after it, taken in place when the store left it (room a move
  // to the end left, a block it erased): a block with control word 0 may also be a list
  // a direct writer emptied that its carrier's DATA2 word still names, or a block erased
  // in place, and those are never taken in.
  // One-word gaps right behind it (the parts' header-table shrink writes a length one
  // word shorter and leaves one; a list that lost its first entry leaves one in front of
  // it) are taken in first: nothing names a gap. A table that loses a slot and gains one
  // again (a part erased and another made, as the global refresh does for every part) so
  // grows in place instead of moving to the end each time with its room.
  int32_t gaps = 0;
  while (d + D(model, d) + gaps <= dend && D(model, d + D(model, d) + gaps) == 0 && have + gaps < words) ++gaps;
  if (have + gaps >= words) {
    D(model, d) = words + 2;  // the gap words taken are 0 already
    return kOk;
  }
  const int32_t next = d + D(model, d) + gaps;
  if (next + 1 <= dend && D(model, next) >= 2 && D(model, next + 1) == 0 && have + gaps + D(model, next) >= words &&
      index_room_known(model, next)) {
    index_block_absorbed(model, next);
    const int32_t left = have + gaps + D(model, next) - words;
    for (int32_t i = d + 2 + have; i < d + 2 + words; ++i) D(model, i) = 0;
    D(model, d) = words + 2;
    if (left >= 2) {
      D(model, d + 2 + words) = left;  // what is left stays an erased block
      D(model, d + 3 + words) = 0;
      index_room_left(model, d + 2 + words);
    } else if (left == 1) {
      D(model, d + 2 + words) = 0;  // a one-word gap
    }
    return kOk;
  }
  // Moved to the end with as much room again behind it, as an erased block, so that a
  // block growing word by word (the header table) is not copied at every step.
  const int32_t spare = words >= 16 ? words : 16;
  int32_t nd;
  int32_t st = reserve_block(model, p, words + spare, &nd);
  const bool with_spare = st == kOk;
  if (!with_spare) st = reserve_block(model, p, words, &nd);
  else {
    D(model, nd) = words + 2;
    D(model, nd + 2 + words) = spare;
    D(model, nd + 3 + words) = 0;
  }
  if (st != kOk) return st;
  std::memcpy(&D(model, nd + 2), &D(model, d + 2), static_cast<size_t>(have) * 4);
  free_block(model, d);
  H(model, p + which) = nd;
  if (with_spare) index_room_left(model, nd + 2 + words);  // the store's own room, for this block
  return kOk;
}

int32_t list_count(int32_t model, int32_t d) { return d > 0 ? D(model, d + 2) : 0; }

namespace {

// Removals from attribute and carrier lists while a group operation runs
// (kq_store_listbatch): a removal moves the list's last entry into the gap, so it
// costs a constant wherever the entry stands, and the list is put back into its order
// (the order it had when the operation first took an entry out of it, less what left)
// once when the operation ends. In between the list is whole (its count and entries
// right), only its order differs. Lists are known by owner record and model.
struct Batched {
  int32_t model = 0, owner = 0, d = 0;
  std::vector<int32_t> original;  // the entries in order, first removal
  std::vector<int32_t> where;     // by entry's record: its place now (1-based), 0 gone
  int32_t held = 0;               // entries the list holds now
  int32_t place(int32_t e) const {
    const size_t r = static_cast<size_t>(e - 1) / kRecordWords;
    return e >= 1 && (e - 1) % kRecordWords == 0 && r < where.size() ? where[r] : 0;
  }
  int32_t& slot(int32_t e) { return where[static_cast<size_t>(e - 1) / kRecordWords]; }
};
struct ListBatch {
  int32_t depth = 0;
  std::unordered_map<uint64_t, Batched> lists;
};
ListBatch& list_batch() {
  static auto* b = new ListBatch;
  return *b;
}
uint64_t batch_key(int32_t model, int32_t owner) {
  return static_cast<uint64_t>(static_cast<uint32_t>(model)) << 32 | static_cast<uint32_t>(owner);
}

// Puts one batched list back into its order, when it is still the list it was (same
// block, owner and entries where the batch put them); otherwise it is left as it
// stands, whole.
void restore_order(const Batched& b) {
  const int32_t m = b.model, d = b.d;
  if (!model_loaded(m) || b.owner < 1 || b.owner + kRecordWords - 1 > mword(m, kMHeaderEnd)) return;
  if (H(m, b.owner + kHData2) != d || d <= 0 || D(m, d + 1) != b.owner) return;
  const int32_t count = D(m, d + 2);
  if (count != b.held || count > block_words(m, d) - 1) return;
  for (int32_t i = 1; i <= count; ++i)
    if (b.place(D(m, d + 2 + i)) != i) return;
  int32_t k = 0;
  for (int32_t e : b.original)
    if (b.place(e) != 0) D(m, d + 2 + ++k) = e;
}

// The batched list of (model, owner) ends now: a call that adds to it needs its order.
void end_batched(int32_t model, int32_t owner) {
  ListBatch& lb = list_batch();
  auto it = lb.lists.find(batch_key(model, owner));
  if (it == lb.lists.end()) return;
  restore_order(it->second);
  lb.lists.erase(it);
}

// The removal of a batched list: false when the list is not batched (short lists and
// lists outside a batch take the ordered removal).
bool batched_remove(int32_t model, int32_t d, int32_t owner, int32_t entry) {
  ListBatch& lb = list_batch();
  if (lb.depth == 0) return false;
  const int32_t count = D(model, d + 2);
  auto it = lb.lists.find(batch_key(model, owner));
  if (it == lb.lists.end() || it->second.d != d) {
    if (count < 64) return false;
    Batched b;
    b.model = model, b.owner = owner, b.d = d, b.held = count;
    b.original.assign(&D(model, d + 3), &D(model, d + 3) + count);
    b.where.assign(static_cast<size_t>(mword(model, kMHeaderEnd) / kRecordWords) + 1, 0);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t e = b.original[static_cast<size_t>(i)];
      if (e < 1 || (e - 1) % kRecordWords != 0 || e + kRecordWords - 1 > mword(model, kMHeaderEnd) ||
          b.place(e) != 0)
        return false;  // not a record, or twice: the ordered removal
      b.slot(e) = i + 1;
    }
    it = lb.lists.insert_or_assign(batch_key(model, owner), std::move(b)).first;
  }
  Batched& b = it->second;
  const int32_t at = b.place(entry);
  if (at == 0) return true;  // not in the list
  if (at > count || count != b.held || D(model, d + 2 + at) != entry) {  // changed behind the batch
    lb.lists.erase(it);
    return false;
  }
  const int32_t last = D(model, d + 2 + count);
  D(model, d + 2 + at) = last;
  b.slot(last) = at;
  b.slot(entry) = 0;
  b.held = count - 1;
  D(model, d + 2 + count) = 0;
  D(model, d + 2) = count - 1;
  return true;
}

}  // namespace

void list_batch(bool on) {
  ListBatch& lb = list_batch();
  if (on) {
    ++lb.depth;
    return;
  }
  if (lb.depth == 0 || --lb.depth > 0) return;
  for (auto& [key, b] : lb.lists) restore_order(b);
  lb.lists.clear();
}

int32_t list_add(int32_t model, int32_t p, int which, int32_t entry, int32_t at) {
  if (which == kHData2 && list_batch().depth > 0) end_batched(model, p);
  int32_t d = H(model, p + which);
  int32_t count = list_count(model, d);
  int32_t cap = d > 0 ? block_words(model, d) - 1 : 0;
  if (count + 1 > cap) {
    int32_t want = count < 4 ? 4 : count * 2;
    int32_t st = grow_block(model, p, which, want + 1);
    if (st != kOk) return st;
    d = H(model, p + which);
  }
  if (at < 1 || at > count) at = count + 1;
  for (int32_t k = count; k >= at; --k) D(model, d + 3 + k) = D(model, d + 2 + k);
  D(model, d + 2 + at) = entry;
  D(model, d + 2) = count + 1;
  return kOk;
}

// Takes entry out of a list block, keeping the order. A list holds an entry once (the
// checker verifies it), so this finds it searching from both ends at once and closes the gap
// from the nearer end: an entry near the end moves the entries after it down; one near
// the front of a member, parent or carrier list moves the block's head words
// and the entries before it up by one word and starts the block a word later (the word
// left behind is a one-word gap, which the data area allows), and the header word that
// names the block follows it. Taking entries out of a large list one by one from either
// end (a group erase in position order of the carriers of one attribute element) so
// costs what was moved, not the list's size each time.
void list_remove(int32_t model, int32_t d, int32_t entry) {
  if (d <= 0) return;
  int32_t count = D(model, d + 2);
  const int32_t owner = D(model, d + 1);
  const bool owner_record = owner >= 1 && (owner - 1) % kRecordWords == 0 &&
                            owner + kRecordWords - 1 <= mword(model, kMHeaderEnd);
  int which = -1;  // the owner's header word naming the block
  if (owner_record && H(model, owner + kHSet) == d) which = kHSet;
  else if (owner_record && H(model, owner + kHData2) == d) which = kHData2;
  if (which == kHData2) {
    try {
      if (batched_remove(model, d, owner, entry)) return;
    } catch (const std::bad_alloc&) {
      end_batched(model, owner);  // no room to batch: this list takes the ordered removal
    }
  }
  int32_t at = 0;
  for (int32_t lo = 1, hi = count; lo <= hi; ++lo, --hi) {
    if (D(model, d + 2 + lo) == entry) {
      at = lo;
      break;
    }
    if (D(model, d + 2 + hi) == entry) {
      at = hi;
      break;
    }
  }
  if (at == 0) return;
  // A carrier's list of its attribute elements is the list C_mgqry_getatptr hands out:
  // the parts code keeps that index while it lets the attributes go one by one and then
  // clears the list's control word, so that list never moves (its entries close up).
  const bool handed_out = which == kHData2 && gt_of(model, owner) != kGtAttribute;
  const bool rebase = d > 1 && at - 1 < count - at && which >= 0 && !handed_out;
  if (rebase) {
    // Words d .. d + 2 + at - 1 (length, owner, count, entries before it) move up one.
    for (int32_t w = d + 2 + at - 1; w >= d; --w) D(model, w + 1) = D(model, w);
    D(model, d) = 0;  // a one-word gap
    const int32_t nd = d + 1;
    D(model, nd) -= 1;
    D(model, nd + 2) = count - 1;
    H(model, owner + which) = nd;
    return;
  }
  std::memmove(&D(model, d + 2 + at), &D(model, d + 3 + at), static_cast<size_t>(count - at) * 4);
  D(model, d + 2 + count) = 0;
  D(model, d + 2) = count - 1;
}

namespace {
// Erases one record: its set links both ways, its blocks, and the record itself onto
// the chain in the in-place layout (first word the previously erased position, the
// other eleven words 0).
void erase_one(int32_t model, int32_t p, std::vector<int32_t>* orphans) {
  att_erasing(model, p, orphans);
  int32_t set = H(model, p + kHSet);
  const bool named = gt_of(model, p) == kGtNamedSet;
  if (named) {
    // The sets p is nested in let it go; the sets nested in p lose p as a parent.
    for (int32_t parent : index_set_parents(model, p)) list_remove(model, H(model, parent + kHSet), p);
  }
  if (set > 0) {
    int32_t n = list_count(model, set);
    for (int32_t k = 1; k <= n; ++k) {
      int32_t other = D(model, set + 2 + k);
      if (!live_at(model, other)) continue;
      if (named && gt_of(model, other) == kGtNamedSet) index_nested(model, p, other, false);
      else list_remove(model, H(model, other + kHSet), p);
    }
    free_block(model, set);
  }
  if (gt_of(model, p) == kGtDetail) detail_list_remove(model, p);
  free_block(model, H(model, p + kHData));
  free_block(model, H(model, p + kHData2));
  free_block(model, H(model, p + kHAttr));
  index_forget(model, p);
  H(model, p) = mword(model, kMErased);
  for (int k = 1; k < kRecordWords; ++k) H(model, p + k) = 0;
  H(model, p + kHStat) = kStClean;  // nothing names it any more: reuse needs no scan
  mword(model, kMErased) = p;
}
}  // namespace

int32_t set_member0(int32_t model, int32_t s) {
  int32_t d = H(model, s + kHSet);
  if (list_count(model, d) < 1) return 0;
  int32_t z = D(model, d + 3);
  if (!live_at(model, z) || gt_of(model, z) != kGtSetMember0) return 0;
  int32_t zd = H(model, z + kHSet);
  return list_count(model, zd) >= 1 && D(model, zd + 3) == s ? z : 0;
}

namespace {
// The owned tree by one pass over the header area (when a member chain on the way is
// broken): every live record's owner gathered, then the tree taken level by level, a
// container's members in chain order when its chain is whole.
std::vector<int32_t> owned_tree_scan(int32_t model, int32_t p);
}  // namespace

std::vector<int32_t> owned_tree(int32_t model, int32_t p) {
  // Level by level: a container's members by its chain, another owner's by the index;
  // costs what the tree holds.
  if (!(H(model, p + kHStat) & kStOwns)) return {p};  // never given anything to own
  std::vector<int32_t> tree{p};
  std::vector<int32_t> chain;
  // What the tree holds is what was seen: a small tree is searched, a larger one keeps
  // a set, so the cost follows the tree and never the model's size.
  constexpr size_t kSearched = 32;
  std::unordered_set<int32_t> seen_set;
  auto seen = [&](int32_t q) {
    if (tree.size() <= kSearched) return std::find(tree.begin(), tree.end(), q) != tree.end();
    if (seen_set.empty()) seen_set.insert(tree.begin(), tree.end());
    return !seen_set.insert(q).second;
  };
  for (size_t k = 0; k < tree.size(); ++k) {
    int32_t o = tree[k];
    if (!(H(model, o + kHStat) & kStOwns)) continue;
    if (has_chain(model, o)) {
      if (!chain_members(model, o, &chain)) return owned_tree_scan(model, p);
      for (int32_t q : chain)
        if (!seen(q)) tree.push_back(q);
    } else {
      for (int32_t q : index_children(model, o))
        if (!seen(q)) tree.push_back(q);
    }
  }
  return tree;
}

namespace {
std::vector<int32_t> owned_tree_scan(int32_t model, int32_t p) {
  int32_t end = mword(model, kMHeaderEnd);
  size_t records = static_cast<size_t>(end / kRecordWords) + 1;
  std::vector<int32_t> first(records, 0), next(records, 0);  // children lists, by position
  std::vector<int32_t> last(records, 0);
  for (int32_t q = 1; q + kRecordWords - 1 <= end; q += kRecordWords) {
    if (!(H(model, q + kHStat) & kStLive)) continue;
    int32_t o = H(model, q + kHView);
    if (o < 1 || o > end || (o - 1) % kRecordWords != 0 || o == q) continue;
    size_t oi = static_cast<size_t>(o / kRecordWords);
    if (last[oi]) next[static_cast<size_t>(last[oi] / kRecordWords)] = q;
    else first[oi] = q;
    last[oi] = q;
  }
  std::vector<char> seen(records, 0);
  std::vector<int32_t> tree{p};
  seen[static_cast<size_t>(p / kRecordWords)] = 1;
  std::vector<int32_t> chain;
  for (size_t k = 0; k < tree.size(); ++k) {
    int32_t o = tree[k];
    size_t oi = static_cast<size_t>(o / kRecordWords);
    if (has_chain(model, o) && chain_members(model, o, &chain)) {
      for (int32_t q : chain) {
        size_t qi = static_cast<size_t>(q / kRecordWords);
        if (!seen[qi]) {
          seen[qi] = 1;
          tree.push_back(q);
        }
      }
    }
    for (int32_t q = first[oi]; q != 0; q = next[static_cast<size_t>(q / kRecordWords)]) {
      size_t qi = static_cast<size_t>(q / kRecordWords);
      if (!seen[qi]) {  // not in the chain: an attribute, a component, or an unlinked member
        seen[qi] = 1;
        tree.push_back(q);
      }
    }
  }
  return tree;
}
}  // namespace

void erase_record(int32_t model, int32_t p) {
  // Everything the element owns (members of a container, attached attributes), the
  // innermost first; an owner cycle written directly into the area cannot loop.
  std::vector<int32_t> tree = owned_tree(model, p);
  int32_t owner = H(model, p + kHView);
  if (owner != 0 && has_chain(model, owner)) chain_unlink(model, owner, p);
  std::vector<int32_t> orphans;
  // A named set's member 0 is the set's own and goes with it.
  std::vector<int32_t> zeros;
  for (int32_t q : tree)
    if (gt_of(model, q) == kGtNamedSet) {
      int32_t z = set_member0(model, q);
      if (z != 0) zeros.push_back(z);
    }
  for (size_t k = tree.size(); k-- > 0;) erase_one(model, tree[k], &orphans);
  for (int32_t z : zeros)
    if (live_at(model, z)) erase_record(model, z);
  target_erased(model, tree);
  // Attribute elements whose last carrier went are erased with it.
  for (int32_t a : orphans)
    if (live_at(model, a) && att_list(model, a) == 0) erase_record(model, a);
}

int32_t class_of(int32_t gt) {
  switch (gt) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 15: case 21: case 25: return 4;
    case 1000: return 5;
    case 2000: case 2001: case 2002: case 2003: case 2005: case 2110: case 3005: case 3007: case 3099:
    case 3410:
      return 6;
    // annotations and dimensions
    case 3015: case 3016: case 3018: case 3019: case 3020: case 3021: return 7;
    default: break;
  }
  if ((gt >= 4 && gt <= 999) || (gt >= 1001 && gt <= 1999)) return 7;
  return 0;
}

int32_t class_of_record(int32_t model, int32_t p) {
  if (H(model, p + kHStat) & kStBndWork) return 8;
  return class_of(gt_of(model, p));
}

}  // namespace kqs

using namespace kqs;

KQ_EXPORT void kq_store_reset_context(void) { ctx() = Context{}; }

KQ_EXPORT void kq_store_erasing_in_place(int32_t model, int32_t p) {
  if (!model_loaded(model) || p < 1 || (p - 1) % kRecordWords != 0 ||
      p + kRecordWords - 1 > mword(model, kMHeaderEnd))
    return;
  if (!live_at(model, p)) {
    // A record the store erased is named by nothing; one erased in place already keeps
    // what it kept.
    if (H(model, p + kHStat) == kStClean) {
      std::vector<int32_t> none;
      index_keep_erased_links(model, p, &none);
    }
    return;
  }
  std::vector<int32_t> links;
  index_keep_erased_links(model, p, erased_links(model, p, &links) ? &links : nullptr);
}

KQ_EXPORT int32_t kq_store_reuse_scan(int32_t on) {
  g_reuse_scan = on != 0;
  const int32_t n = g_reused_from_links;
  g_reused_from_links = 0;
  return n;
}
