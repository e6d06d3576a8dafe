/*
 * undo_link.cpp - process-wide undo links: the closed undo steps of every picture.
 *
 *   UndoMemorySizeSet, UndoTmpAreaPathSet            budget and folder prefix
 *   UndoLinkIsExist, UndoLinkUpdate                  closing a step into a link
 *   UndoLinkToggle                                   swapping every link with the pictures
 *   UndoLinkReset                                    discarding every link
 *   tpUndoLinkForget                                 dropping the links of a freed picture
 *
 * A link holds one closed step of one picture: for each saved slot its index in the
 * picture's slot array and its saved value. While the running total of linked entries
 * since the last reset stays below the budget (MaxUndoMemory / 128 entries, fixed at the
 * first close of a step: the first reset or link), a link keeps its saved tiles in memory; beyond it the saved tile images
 * go to an undo file and the tiles are freed. Links are chained newest first; a toggle
 * swaps every link with the current slots, newest to oldest, and reverses the chain, so
 * that a second toggle replays the steps forward.
 *
 * Undo files. They live in a private folder (mode 0700, made with mkdtemp) that the
 * process creates under the temporary area prefix the first time it needs one, and they
 * are named from that folder, "rUndo" and a running number. Each is created with
 * O_CREAT | O_EXCL | O_NOFOLLOW (mode 0600) and opened for reading with O_NOFOLLOW, so
 * no planted file or link is ever written or read. A record is the slot index (4 bytes,
 * big-endian) and the 128-byte tile image. The link also keeps the slot indices in
 * memory: a file read back must have exactly the expected size and indices, so a damaged
 * or altered file is refused rather than trusted, and discarding a file link needs only
 * memory (a lost file cannot block a reset).
 *
 * A file link is written completely and closed before anything else changes: only then
 * are the slot marks cleared, the saved tiles freed and the picture's step emptied. A
 * failed or short write (a full temporary area) deletes the file and leaves the
 * picture's undo step exactly as it was. A toggle of a file link reads the old file
 * whole, writes the new one whole and only then swaps the slots.
 *
 * Links name their picture. A freed picture drops its links (tpUndoLinkForget), so no
 * link ever points into freed memory.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/picture/undo_link_internal.h"

namespace {

struct UndoLink {
  int32_t count = 0;      // entries (slots) in the step
  int32_t inmemory = 0;   // 1: values below; 0: tile images in the file
  TPicture* picture = nullptr;
  std::vector<uint32_t> index;       // slot indices, for both kinds
  std::vector<TPictureSlot> value;   // saved values (memory links only)
  std::string filename;              // file links only
  UndoLink* next = nullptr;
};

constexpr size_t kRecordBytes = 4 + kTileBytes;
constexpr size_t kTmpAreaPathMax = 255;

UndoLink* TPUndoLinkList = nullptr;
int64_t TPUndoTiles_nr = 0;
int64_t MaxUndoMemory = 524288;
int64_t MaxUndoTiles = 0;
bool BudgetFixed = false;

// The tile limit from the budget, fixed at the first close of a step, whether that
// discards the links (single step) or adds one (multi-step: a first creation or load in
// that mode fixes it too, or every step would go to an undo file).
void fixBudget() {
  if (BudgetFixed) return;
  MaxUndoTiles = MaxUndoMemory / 128;
  BudgetFixed = true;
}
int FileNo = 0;
std::string TmpAreaPath;
std::string PrivateFolder;  // the process's private undo folder, empty until needed
long WriteBudget = -1;      // test hook: bytes the next writes may still put, -1 unlimited

// ---- files ---------------------------------------------------------------------

bool ensureFolder() {
  if (!PrivateFolder.empty()) return true;
  std::string base = TmpAreaPath;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = (t && *t) ? t : "/tmp";
    base += '/';
  }
  std::string templ = base + "kqundo.XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return false;
  PrivateFolder = buf.data();
  return true;
}

std::string fileName(int number) { return PrivateFolder + "/rUndo" + std::to_string(number); }

bool writeAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    size_t chunk = n;
    if (WriteBudget >= 0) {
      if (WriteBudget == 0) {
        errno = ENOSPC;
        return false;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(WriteBudget));
    }
    const ssize_t w = ::write(fd, p, chunk);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return false;
    }
    if (WriteBudget >= 0) WriteBudget -= w;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool readAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void putBe32(unsigned char* b, uint32_t v) {
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

uint32_t getBe32(const unsigned char* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The 128-byte image of a slot value (uniform slots as the constant tiles).
const uint32_t* imageOf(TPictureSlot v) {
  if (slotIsWhite(v)) return AllWhiteTile;
  if (slotIsBlack(v)) return AllBlackTile;
  return slotTile(v);
}

// Writes a new undo file holding, per index, the index and the image given by image(i).
// Returns the file's name, or empty on failure (the file then removed).
template <typename Image>
std::string writeUndoFile(const std::vector<uint32_t>& index, Image image) {
  if (!ensureFolder()) return "";
  ++FileNo;
  const std::string name = fileName(FileNo);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "";
  bool ok = true;
  std::vector<unsigned char> rec(kRecordBytes);
  for (size_t i = 0; ok && i < index.size(); ++i) {
    putBe32(rec.data(), index[i]);
    std::memcpy(rec.data() + 4, image(i), kTileBytes);
    ok = writeAll(fd, rec.data(), rec.size());
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return "";
  }
  return name;
}

// Reads a link's undo file back whole into images (count x 128 bytes), checking its
// size and every slot index against the link. False when it cannot be read or differs.
bool readUndoFile(const UndoLink& link, std::vector<unsigned char>& images) {
  const int fd = ::open(link.filename.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) == link.index.size() * kRecordBytes;
  images.resize(link.index.size() * kTileBytes);
  unsigned char head[4];
  for (size_t i = 0; ok && i < link.index.size(); ++i) {
    ok = readAll(fd, head, 4) && getBe32(head) == link.index[i] &&
         readAll(fd, images.data() + i * kTileBytes, kTileBytes);
  }
  ::close(fd);
  return ok;
}

// The slot of a link's entry, or null when the index no longer fits the picture.
TPictureSlot* slotOf(const UndoLink& link, size_t i) {
  if (link.index[i] >= link.picture->tilecount) return nullptr;
  return tpSlots(link.picture) + link.index[i];
}

// Frees a link's saved tiles (memory link) or deletes its file; clears the marks of
// its slots when clearMarks.
void discardLink(UndoLink* link, bool clearMarks) {
  for (size_t i = 0; i < link->index.size(); ++i) {
    if (link->inmemory) tpSlotFreeTile(link->value[i]);
    if (clearMarks)
      if (TPictureSlot* s = slotOf(*link, i)) *s = slotValue(*s);
  }
  if (!link->inmemory && !link->filename.empty()) ::unlink(link->filename.c_str());
  delete link;
}

// Swaps a file link with the current slots: old images in, current images out.
bool toggleFileLink(UndoLink& link) {
  std::vector<unsigned char> old;
  if (!readUndoFile(link, old)) return false;
  const size_t n = link.index.size();
  std::vector<TPictureSlot*> slots(n);
  for (size_t i = 0; i < n; ++i)
    if (!(slots[i] = slotOf(link, i))) return false;
  // Every slot ends holding a tile with the old image: uniform slots need a new one,
  // allocated before anything changes. A slot appearing twice is not possible within
  // one step, so each gets its own tile.
  std::vector<uint32_t*> fresh(n, nullptr);
  bool ok = true;
  for (size_t i = 0; ok && i < n; ++i)
    if (!slotIsTile(*slots[i])) ok = (fresh[i] = tpTileNew()) != nullptr;
  std::string name;
  if (ok) name = writeUndoFile(link.index, [&](size_t i) { return imageOf(*slots[i]); });
  if (!ok || name.empty()) {
    for (uint32_t* t : fresh) tpTileFree(t);
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    uint32_t* t = fresh[i] ? fresh[i] : slotTile(*slots[i]);
    std::memcpy(t, old.data() + i * kTileBytes, kTileBytes);
    *slots[i] = tileSlot(t) | kTPictureUndoMark;
  }
  ::unlink(link.filename.c_str());
  link.filename = name;
  return true;
}

int linkUpdate(TPicture* picture);
int linkToggle(TPicture* picture);

}  // namespace

void tpUndoLinkForget(TPicture* picture) {
  UndoLink** at = &TPUndoLinkList;
  while (*at) {
    UndoLink* link = *at;
    if (link->picture == picture) {
      *at = link->next;
      discardLink(link, false);
    } else {
      at = &link->next;
    }
  }
}

void tpUndoLinkTestReset() {
  while (TPUndoLinkList) {
    UndoLink* next = TPUndoLinkList->next;
    discardLink(TPUndoLinkList, false);
    TPUndoLinkList = next;
  }
  if (!PrivateFolder.empty()) ::rmdir(PrivateFolder.c_str());
  PrivateFolder.clear();
  TPUndoTiles_nr = 0;
  MaxUndoMemory = 524288;
  MaxUndoTiles = 0;
  BudgetFixed = false;
  FileNo = 0;
  TmpAreaPath.clear();
  WriteBudget = -1;
}

void tpUndoInjectWriteBudget(long bytes) { WriteBudget = bytes; }
int64_t tpUndoMaxTiles() { return MaxUndoTiles; }
int64_t tpUndoTilesTotal() { return TPUndoTiles_nr; }
std::string tpUndoFolder() { return PrivateFolder; }
std::vector<std::string> tpUndoLinkFiles() {
  std::vector<std::string> out;
  for (UndoLink* l = TPUndoLinkList; l; l = l->next) out.push_back(l->inmemory ? "" : l->filename);
  return out;
}

extern "C" {

/* UndoMemorySizeSet: the budget in bytes (truncated). It sets the link budget only at
 * the first UndoLinkReset or UndoLinkUpdate. */
void UndoMemorySizeSet(double bytes) { MaxUndoMemory = static_cast<int64_t>(bytes); }

/* UndoTmpAreaPathSet: the temporary area prefix (at most 255 characters), put directly
 * before the private folder's name, so a folder given here ends with its separator. */
void UndoTmpAreaPathSet(const char* path) {
  try {
    const char* text = path ? path : "";
    TmpAreaPath.assign(text, std::min(std::strlen(text), kTmpAreaPathMax));
  } catch (const std::bad_alloc&) {
    TmpAreaPath.clear();
  }
}

int UndoLinkIsExist(void) { return TPUndoLinkList ? 1 : 0; }

/* UndoLinkUpdate: closes the picture's current step into a new link at the head of the
 * chain: in memory while the running total stays below the budget, else in an undo
 * file. 1 (also for a null picture, no list or an empty step), or 0 when memory or the
 * file fails, the picture's step then left as it was. */
int UndoLinkUpdate(TPicture* picture) {
  fixBudget();
  try {
    return linkUpdate(picture);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int UndoLinkToggle(TPicture* picture) {
  try {
    return linkToggle(picture);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // extern "C"

namespace {

int linkUpdate(TPicture* picture) {
  if (!picture || !picture->undolist || picture->undocount <= 0) return 1;
  std::unique_ptr<UndoLink> link(new (std::nothrow) UndoLink);
  if (!link) return 0;
  TPUndoTiles_nr += picture->undocount;
  const TPictureUndoEntry* list = picture->undolist;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    if (!list[i].slot) continue;
    link->index.push_back(static_cast<uint32_t>(list[i].slot - tpSlots(picture)));
    link->value.push_back(list[i].value);
  }
  // The entries' tiles belong to the picture's list until the link is complete.
  link->picture = picture;
  link->count = static_cast<int32_t>(link->index.size());
  link->inmemory = MaxUndoTiles > TPUndoTiles_nr ? 1 : 0;
  if (!link->inmemory) {
    link->filename = writeUndoFile(link->index, [&](size_t i) { return imageOf(link->value[i]); });
    if (link->filename.empty()) return 0;
    for (TPictureSlot v : link->value) tpSlotFreeTile(v);
    link->value.clear();
  }
  for (int32_t i = 0; i < picture->undocount; ++i) {
    if (picture->undolist[i].slot) *picture->undolist[i].slot = slotValue(*picture->undolist[i].slot);
    picture->undolist[i] = {nullptr, 0};
  }
  picture->undocount = 0;
  link->next = TPUndoLinkList;
  TPUndoLinkList = link.release();
  return 1;
}

int linkToggle(TPicture* picture) {
  if (!picture) return 1;
  if (!UndoLinkUpdate(picture) || !UndoDisableTPicture(picture)) return 0;
  UndoLink* reversed = nullptr;
  while (UndoLink* link = TPUndoLinkList) {
    tpPictureChanged(link->picture);
    if (link->inmemory) {
      for (size_t i = 0; i < link->index.size(); ++i) {
        TPictureSlot* s = slotOf(*link, i);
        if (!s) continue;
        const TPictureSlot now = slotValue(*s);
        *s = link->value[i] | kTPictureUndoMark;
        link->value[i] = now;
      }
    } else if (!toggleFileLink(*link)) {
      // Keep the chain whole: the untouched rest, then the visited links reversed.
      UndoLink* tail = link;
      while (tail->next) tail = tail->next;
      tail->next = reversed;
      return 0;
    }
    TPUndoLinkList = link->next;
    link->next = reversed;
    reversed = link;
  }
  TPUndoLinkList = reversed;
  return 1;
}

}  // namespace

extern "C" {

/* UndoLinkReset: discards every link (saved tiles freed, undo files deleted, slot marks
 * cleared) and resets the total and the file number; fixes the link budget at the first
 * call. Returns 1. */
int UndoLinkReset(void) {
  fixBudget();
  while (TPUndoLinkList) {
    UndoLink* next = TPUndoLinkList->next;
    discardLink(TPUndoLinkList, true);
    TPUndoLinkList = next;
  }
  if (!PrivateFolder.empty()) ::rmdir(PrivateFolder.c_str());
  PrivateFolder.clear();
  TPUndoTiles_nr = 0;
  FileNo = 0;
  return 1;
}

}  // extern "C"
