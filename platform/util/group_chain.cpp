/*
 * group_chain.cpp - the chunk chain of the temporary group list.
 *
 * The temporary group list keeps one bit per element number in chunks of 6400
 * elements (four bit planes of 200 words, two arrays of 200 words), chained from the
 * first chunk, which is block GPLIST itself, by back and forward links at bytes 0 and
 * 4804 (handles of the process-wide registry, as every address word); GPCOM2 word 0
 * counts the chunks (1 at load). Whoever adds header records to the current model
 * extends the chain first, by this rule: with n chunks and element number e, when
 * e > 6400 (n - 1) add ((e - 6400 n) / 6400) + 1 chunks (truncating division). The
 * chain therefore grows as soon as e passes the first element number of the last
 * chunk. A chunk stays until the owner of the list clears it.
 *
 * The sub-group calls used around a change of the active window (copy the sub-group
 * list, move the lists to the new model, copy the temporary list into the sub-group)
 * only need to keep the chain intact here; they count their calls for tests.
 */
#include <cstdlib>
#include <cstring>

#include "kq/handle.h"
#include "kq/kqut.h"
#include "platform/util/block_words.h"
#include "platform/util/util_internal.h"

static_assert(sizeof(GPLIST) >= sizeof(GroupChunk), "GPLIST holds the first chunk");

namespace {
GroupChunk* first_chunk() { return reinterpret_cast<GroupChunk*>(kq::block_bytes(GPLIST)); }
GroupChunk* chunk_of(int32_t h) { return static_cast<GroupChunk*>(kq_handle_get(static_cast<uint32_t>(h))); }
// The handle that names GPLIST itself (made once, when the chain first grows).
int32_t g_first_handle = 0;
int32_t first_handle() {
  if (g_first_handle == 0 || kq_handle_get(static_cast<uint32_t>(g_first_handle)) != first_chunk())
    g_first_handle = static_cast<int32_t>(kq_handle_put(first_chunk()));
  return g_first_handle;
}
int32_t g_sub_calls = 0;
}  // namespace

KQ_EXPORT int32_t C_group_extend(int32_t e) {
  int32_t n = kq::bw(GPCOM2, 0);
  if (n < 1) n = 1;
  if (e <= kGroupChunkElements * (n - 1)) return 0;
  int32_t add = ((e - kGroupChunkElements * n) / kGroupChunkElements) + 1;
  GroupChunk* last = first_chunk();
  int32_t last_h = 0;
  while (chunk_of(last->fwd) != nullptr) {
    last_h = last->fwd;
    last = chunk_of(last_h);
  }
  if (last_h == 0) last_h = first_handle();
  for (int32_t k = 0; k < add; ++k) {
    auto* chunk = static_cast<GroupChunk*>(C_subcore_malloc(sizeof(GroupChunk)));
    int32_t h = chunk ? static_cast<int32_t>(kq_handle_put(chunk)) : 0;
    if (h == 0 || last_h == 0) {
      std::free(chunk);
      C_subcore_msgflg(4);
      return 212;
    }
    std::memset(chunk, 0, sizeof *chunk);
    chunk->back = last_h;
    chunk->fwd = 0;
    last->fwd = h;
    kq::bw(GPCOM2, 0) += 1;
    last = chunk;
    last_h = h;
  }
  return 0;
}

KQ_EXPORT int32_t C_group_chunks(void) {
  int32_t n = 1;
  for (GroupChunk* c = chunk_of(first_chunk()->fwd); c != nullptr; c = chunk_of(c->fwd)) ++n;
  return n;
}

KQ_EXPORT void C_group_freechain(void) {
  kq_group_lists_forget();
  int32_t h = first_chunk()->fwd;
  while (chunk_of(h) != nullptr) {
    GroupChunk* c = chunk_of(h);
    int32_t next = c->fwd;
    kq_handle_drop(static_cast<uint32_t>(h));
    std::free(c);
    h = next;
  }
  first_chunk()->fwd = 0;
  kq::bw(GPCOM2, 0) = 1;
  kq_handle_drop(static_cast<uint32_t>(g_first_handle));
  g_first_handle = 0;
}

KQ_EXPORT void C_group_sbcptlst(void) { ++g_sub_calls; }
KQ_EXPORT void C_group_chggpmdl(void) { ++g_sub_calls; }
KQ_EXPORT void C_group_tlstcpsb(void) { ++g_sub_calls; }
