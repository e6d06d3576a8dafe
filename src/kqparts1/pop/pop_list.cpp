// KQPARTS1: the doubly linked list of the parts windows.
//
//   PARTS_POP_new_list     a one-node list with a copy of a payload
//   PARTS_POP_append_list  a node behind the last node
//   PARTS_POP_delete_list  unlinks and frees one node, saying where it was
//   PARTS_POP_clear_list   frees the whole list a node belongs to
//   PARTS_POP_is_top_list  the first node
//
// Every window list (the window registry, line maps, results) is a chain of nodes,
// known by any of its nodes: the first has no previous node, the last no next. Each
// node owns a private copy of its payload. Lists are short (a few dozen nodes), so
// walks to either end are linear. Memory comes from the core allocator; when it fails
// the status is 1 and the list is exactly as it was.
#include <cstdlib>
#include <cstring>

#include "kq/kqut.h"
#include "src/kqparts1/pop/pop_window.h"

namespace {

PARTS_POP_LIST* make_node(int32_t* status, const void* payload, int32_t size) {
  if (size <= 0) {
    *status = kSigOutOfRange;
    return nullptr;
  }
  if (payload == nullptr) {
    *status = kSigNullAddress;
    return nullptr;
  }
  auto* node = static_cast<PARTS_POP_LIST*>(C_subcore_malloc(sizeof(PARTS_POP_LIST)));
  if (node == nullptr) {
    *status = kSigNoMemory;
    return nullptr;
  }
  void* copy = C_subcore_malloc(static_cast<std::size_t>(size));
  if (copy == nullptr) {
    std::free(node);
    *status = kSigNoMemory;
    return nullptr;
  }
  std::memcpy(copy, payload, static_cast<std::size_t>(size));
  *node = PARTS_POP_LIST{copy, size, nullptr, nullptr};
  *status = kSigOk;
  return node;
}

void free_node(PARTS_POP_LIST* node) {
  std::free(node->payload);
  std::free(node);
}

}  // namespace

PARTS_POP_LIST* PARTS_POP_new_list(int32_t* status, const void* payload, int32_t size) {
  return make_node(status, payload, size);
}

PARTS_POP_LIST* PARTS_POP_append_list(int32_t* status, PARTS_POP_LIST* list, const void* payload, int32_t size) {
  if (list == nullptr) return make_node(status, payload, size);
  PARTS_POP_LIST* node = make_node(status, payload, size);
  if (node == nullptr) return nullptr;
  PARTS_POP_LIST* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = node;
  node->prev = last;
  return node;
}

PARTS_POP_LIST* PARTS_POP_delete_list(int32_t* status, int32_t* position, PARTS_POP_LIST* node) {
  if (node == nullptr) {
    *status = kSigNullAddress;
    *position = 0;
    return nullptr;
  }
  *status = kSigOk;
  PARTS_POP_LIST* prev = node->prev;
  PARTS_POP_LIST* next = node->next;
  PARTS_POP_LIST* result = nullptr;
  if (prev == nullptr && next == nullptr) {
    *position = 1;
  } else if (prev == nullptr) {
    *position = 2;
    next->prev = nullptr;
    result = next;
  } else if (next == nullptr) {
    *position = 3;
    prev->next = nullptr;
    result = prev;
  } else {
    *position = 4;
    prev->next = next;
    next->prev = prev;
    result = next;
  }
  free_node(node);
  return result;
}

void PARTS_POP_clear_list(int32_t* status, PARTS_POP_LIST* node) {
  if (node == nullptr) {
    *status = kSigNullAddress;
    return;
  }
  *status = kSigOk;
  PARTS_POP_LIST* back = node->prev;
  while (back != nullptr) {
    PARTS_POP_LIST* p = back->prev;
    free_node(back);
    back = p;
  }
  while (node != nullptr) {
    PARTS_POP_LIST* n = node->next;
    free_node(node);
    node = n;
  }
}

PARTS_POP_LIST* PARTS_POP_is_top_list(int32_t* status, PARTS_POP_LIST* node) {
  *status = kSigOk;
  if (node == nullptr) return nullptr;
  while (node->prev != nullptr) node = node->prev;
  return node;
}
