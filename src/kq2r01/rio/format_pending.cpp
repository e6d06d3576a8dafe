/*
 * format_pending.cpp - placeholder rows of the format table for modules not yet built.
 *
 * Each row answers "function not implemented" to all nine operations, so a file of that
 * type is recognised but refused cleanly. When a module is built, its own file defines
 * its row and the line here goes.
 */
#include "src/kq2r01/rio/rio_module.h"

#define RIO_PENDING_ROW                                                                \
  {rio_not_implemented, rio_not_implemented, rio_not_implemented, rio_not_implemented, \
   rio_not_implemented, rio_not_implemented, rio_not_implemented, rio_not_implemented, \
   rio_not_implemented}

