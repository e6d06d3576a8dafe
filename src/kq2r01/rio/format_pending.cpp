/*
 * format_pending.cpp - the row a format type of the table takes while it has no module.
 *
 * Every format type has its module now, so no row is pending here. Such a row
 * (RIO_PENDING_ROW) answers "function not implemented" to all nine operations, so a file
 * of that type is recognised but refused cleanly; when the module is built, its own file
 * defines its row and the line here goes.
 */
#include "src/kq2r01/rio/rio_module.h"

#define RIO_PENDING_ROW                                                                \
  {rio_not_implemented, rio_not_implemented, rio_not_implemented, rio_not_implemented, \
   rio_not_implemented, rio_not_implemented, rio_not_implemented, rio_not_implemented, \
   rio_not_implemented}

