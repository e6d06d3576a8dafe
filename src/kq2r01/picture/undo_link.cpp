/*
 * undo_link.cpp - process-wide undo links of closed undo steps.
 */
#include "src/kq2r01/picture/undo.h"

void tpUndoLinkForget(TPicture* /*picture*/) {}
