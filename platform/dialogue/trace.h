// The trace lives in the operating-system stand-in, the layer every other stand-in
// links; this header is kept for the dialogue layer's callers.
#include "platform/os/trace.h"
