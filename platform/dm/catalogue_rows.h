// Drawing-manager layer, inside only: the parts catalogue's rows as its writers, its
// search and the journal of pending registrations work on them (parts_catalogue.cpp,
// catalogue_journal.cpp).
//
// A catalogue call loads the rows it needs of one library inside its transaction:
// those whose first 20 key bytes or whose part number it names, found through the
// store's key and number indexes, and the damaged rows, so that a writer still fails
// whole on one. Rows keep catalogue order (the store's seq).
#ifndef KQ_PLATFORM_DM_CATALOGUE_ROWS_H
#define KQ_PLATFORM_DM_CATALOGUE_ROWS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dm/dm_internal.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/dm/parts_libraries.h"

namespace kqdm::catalogue {

constexpr std::size_t kKey = 12;  // the key's first byte in a record
constexpr std::size_t kKeyLen = 40;
constexpr std::size_t kId = 52;  // number (16) and sub number (4)
constexpr std::size_t kIdLen = 20;
constexpr std::size_t kNumberLen = 16;

using Rec = std::array<unsigned char, KQ_PAR_CATALOGUE>;

struct Row {
  int64_t seq = 0;   // the store's position; 0 for a row this call adds
  Rec rec{};         // kind, nchild and level big-endian
  bool bad = false;  // a row of another length or kind: unreadable
  enum { kKept, kChanged, kAdded, kErased } what = kKept;
};

// Which rows of a library a call loads: every row, or those whose first 20 key bytes
// are one of keys or whose part number (16 bytes) is one of numbers; damaged rows always.
struct Scope {
  bool all = false;
  std::vector<std::string> keys, numbers;
};

int32_t get_be(const unsigned char* at);
bool tagged(unsigned char first);
bool plain(unsigned char c);
bool committed(const Rec& r);
bool zero(const unsigned char* p, std::size_t n);
bool live(const Row& r);

// The key and number indexes, made once per connection of the store (a writer's
// transaction that rolls back makes the next one make them again).
int32_t ensure_indexes(Db* db);
void forget_indexes();
// Whether a pass's transaction (kq_par_pass_begin) is open on the store's connection:
// each catalogue call is then a savepoint of it.
bool pass_open();
// Adds the scope's rows not loaded yet to rows, in catalogue order; *last gets the
// library's last seq. A writer (write) fails with KQ_PARTS2_BAD_ROW on a damaged row.
int32_t load_rows(Db* db, const std::string& library, bool write, const Scope& scope, std::vector<Row>& rows,
                  int64_t* last);
// What the work changed, written back inside the caller's transaction.
int32_t write_rows(Db* db, const std::string& library, const std::vector<Row>& rows, int64_t last);
// The committed rows of a call by key and part id, to bring tagged rows to committed
// form (see parts_catalogue.cpp). The rows must not be added to while it is used.
class Committed {
 public:
  explicit Committed(std::vector<Row>& rows);
  bool commit(Row& r);

 private:
  std::map<std::string, Row*> by_;
};

// ---- the journal (catalogue_journal.cpp) ----
// The journal's side of one writer call of a tagged key.
struct Journal {
  const unsigned char* stamp_key = nullptr;  // a key carrying the process stamp, or null
  const unsigned char* id_key = nullptr;     // a key whose drawing id the filing now has
  bool restores = false;                     // the call brings entries to committed form
};
// Notes the call in the journal after its rows are written, in its transaction;
// KQ_PAR_BUSY when another pending registration holds the same library drawing.
// rows: the call's rows after its work (a record of the stamp among them saves a query).
int32_t journal_note(Db* db, const std::string& library, const Journal& j, const std::vector<Row>& rows);
// A process's first catalogue call resolves its host's dead registrations.
void recover_dead_once();

}  // namespace kqdm::catalogue

#endif
