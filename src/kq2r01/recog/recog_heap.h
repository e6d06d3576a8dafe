/*
 * recog_heap.h - the heap of the recognition code, with failure injection for tests.
 *
 * Every block of a pool and every picture record comes from RecogHeapAlloc, so a test
 * can make the heap refuse the k-th request from now and reach each memory-failure path.
 */
#ifndef KQ2R01_RECOG_RECOG_HEAP_H
#define KQ2R01_RECOG_RECOG_HEAP_H

#include <cstddef>

namespace kq2r01::recog {

// malloc, unless an injected refusal is due (then null).
void* RecogHeapAlloc(size_t bytes);
void RecogHeapFree(void* p);
// Takes one request's turn without allocating: false when an injected refusal is due.
// Allocations made elsewhere (pictures of the picture engine) ask it first, so tests
// reach their failure paths too.
bool RecogHeapGrant();

// Test hook: the heap refuses the request after `granted` more granted ones (0 = the
// very next); a negative value switches refusal off. Each refusal fires once.
void RecogHeapRefuseAfter(long granted);

}  // namespace kq2r01::recog

#endif
