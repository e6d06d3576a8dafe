// KQPARTS1: message numbers and the pop-up text reader.
//
//   C_parts_gtmsginf  class, block, default button, button set and number
//   C_parts_gtmsgno   block and number of a message-line message
//   C_parts_gttxtinf  class, block and number of a pop-up text
//   C_parts_gttxtno   block and number of a pop-up text
//   C_parts_gttxtdat  reads a pop-up text by its number
//
// The parts function names every text by one packed 32-bit number (messages.h has the
// layout). The decoders report the fields as they stand: a block of 0 stays 0, and
// each display function substitutes the parts block (7 for messages and dialogs, 8
// for texts). Block 8 is held open by the parts entry while the parts function runs,
// so the reader opens and closes only other blocks.
#include "src/kqparts1/parts/messages.h"

#include "platform/dialogue/popup.h"

namespace {
constexpr uint32_t kBlockMask = 0x0FC00000u;
constexpr uint32_t kButtonMask = 0x003C0000u;
constexpr uint32_t kSetMask = 0x0003C000u;
constexpr uint32_t kNumberMask = 0x00000FFFu;
constexpr int32_t block_of(uint32_t n) { return static_cast<int32_t>((n & kBlockMask) >> 22); }
constexpr int32_t kTextBlock = 8;
}  // namespace

uint32_t C_parts_gtmsginf(uint32_t number, int32_t* block, int32_t* button, int32_t* set, int32_t* num) {
  const uint32_t cls = number & kMsgClassMask;
  *block = block_of(number);
  *button = 0;
  *set = 0;
  *num = static_cast<int32_t>(number);
  if (cls == kMsgLine || cls == kMsgDialog) *num = static_cast<int32_t>(number & kNumberMask);
  if (cls == kMsgDialog) {
    *button = static_cast<int32_t>(number & kButtonMask);
    *set = static_cast<int32_t>(number & kSetMask);
  }
  return cls;
}

int32_t C_parts_gtmsgno(uint32_t number, int32_t* num) {
  *num = (number & kMsgClassMask) == kMsgLine ? static_cast<int32_t>(number & kNumberMask) : 0;
  return block_of(number);
}

uint32_t C_parts_gttxtinf(uint32_t number, int32_t* block, int32_t* zero1, int32_t* zero2, int32_t* num) {
  const uint32_t cls = number & kMsgClassMask;
  *block = block_of(number);
  *zero1 = 0;
  *zero2 = 0;
  *num = cls == kMsgText ? static_cast<int32_t>(number & kNumberMask) : static_cast<int32_t>(number);
  return cls;
}

int32_t C_parts_gttxtno(uint32_t number, int32_t* num) {
  *num = (number & kMsgClassMask) == kMsgText ? static_cast<int32_t>(number & kNumberMask) : 0;
  return block_of(number);
}

int32_t C_parts_gttxtdat(uint32_t number, char* buffer) {
  buffer[0] = '\0';
  int32_t num = 0;
  int32_t block = C_parts_gttxtno(number, &num);
  if (block < 1) block = kTextBlock;
  int32_t result = 0;
  const bool open = block != kTextBlock;
  if (open) result = DLM_text_setblock(block);
  if (num > 0) result = DLM_text_gettext(num, 512, buffer);
  if (open) result = DLM_text_endblock(block);
  return result;
}
