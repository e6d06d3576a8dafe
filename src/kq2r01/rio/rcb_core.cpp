/*
 * rcb_core.cpp - creating, driving and closing raster control blocks (see rcb.h).
 *
 *   rio_common_open                                   a fresh RCB
 *   rioOpenRead, rioOpenWrite, rioOpenShared          opens
 *   rioReadRasterSline, rioWriteRasterSline           one line each
 *   rioRotateSline                                    current <-> reference line
 *   rioClose                                          end of page, module close, release
 *   rio_get_error ... rio_set_rows_limit              bookkeeping accessors
 *
 * The core calls the format table's operations at fixed points and keeps the first error.
 * An open that fails releases the RCB and everything allocated for it and returns null
 * with the code. rioClose writes the header of a page that got no line (so even an empty
 * page is a complete file), and reports the first failure among the output's header,
 * end of page and close, so a page whose end could not be written is not reported as
 * closed cleanly.
 */
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/rio_module.h"

namespace {

void release_handle(RioHandle& h) {
  if (h.ptr != nullptr && h.release != nullptr) h.release(h.ptr);
  h.ptr = nullptr;
  h.release = nullptr;
}

void release_state(void*& state, void (*release)(void*)) {
  if (state != nullptr) {
    if (release != nullptr) release(state);
    else std::free(state);
  }
  state = nullptr;
}

// Frees everything the RCB owns, then the RCB.
void rio_release(RCB* rcb) {
  release_state(rcb->readstate, rcb->readstate_release);
  release_state(rcb->writestate, rcb->writestate_release);
  std::free(rcb->outbuffer);
  rcb->outbuffer = nullptr;
  rio_drop_peek(rcb);
  rio_free_slines(rcb);
  std::free(rcb->extradata);
  rcb->extradata = nullptr;
  release_handle(rcb->cals2);
  release_handle(rcb->tiffin);
  release_handle(rcb->tiffout);
  release_handle(rcb->gif);
  release_handle(rcb->jpeg);
  std::free(rcb);
}

RCB* fail_open(RCB* rcb, int32_t code, int32_t* error) {
  if (rcb != nullptr) rio_release(rcb);
  if (error != nullptr) *error = code;
  return nullptr;
}

// open, readHeader, allocSlines of the input type, each only while no error occurred.
int32_t open_input(RCB* rcb) {
  const RioFormatOps* ops = rio_format_ops(rcb->intype);
  if (ops == nullptr) return kRioBadType;
  int32_t r = ops->open(rcb);
  if (r == 0) r = ops->readHeader(rcb);
  if (r == 0) r = ops->allocSlines(rcb);
  return r;
}

int32_t open_output(RCB* rcb) {
  const RioFormatOps* ops = rio_format_ops(rcb->outtype);
  if (ops == nullptr) return kRioBadType;
  int32_t r = ops->open(rcb);
  if (r == 0) r = ops->allocSlines(rcb);
  return r;
}

int32_t recognise_input(RCB* rcb) {
  int32_t err = 0;
  const int32_t type = rio_auto_format(rcb, &err);
  if (type == 0) return err != 0 ? err : kRioBadHeader;
  rcb->intype = type;
  return 0;
}

}  // namespace

extern "C" {

RCB* rio_common_open(int32_t* error) {
  RCB* rcb = static_cast<RCB*>(std::calloc(1, sizeof(RCB)));
  if (rcb == nullptr) {
    if (error != nullptr) *error = kRioNoMemory;
    return nullptr;
  }
  rcb->columns = kRioNoLimit;
  rcb->rows = kRioNoLimit;
  std::memcpy(rcb->company, "VRQ ", 4);
  rcb->sourceid = kRioDefaultSourceId;
  rcb->orientation = 0;
  if (error != nullptr) *error = 0;
  return rcb;
}

RCB* rioOpenRead(Stream* in, int32_t type, int32_t* error) {
  if (type < 0 || type > kRioTypeTIFF) return fail_open(nullptr, kRioBadType, error);
  int32_t err = 0;
  RCB* rcb = rio_common_open(&err);
  if (rcb == nullptr) return fail_open(nullptr, err, error);
  if (in == nullptr || in->mode != 0) return fail_open(rcb, kRioBadStream, error);
  rcb->instream = in;
  rcb->reading = 1;
  rcb->writing = 0;
  if (type == 0) {
    if (int32_t r = recognise_input(rcb)) return fail_open(rcb, r, error);
  } else {
    rcb->intype = type;
  }
  if (int32_t r = open_input(rcb)) return fail_open(rcb, r, error);
  if (error != nullptr) *error = 0;
  return rcb;
}

RCB* rioOpenWrite(Stream* out, int32_t columns, int32_t type, int32_t* error) {
  int32_t err = 0;
  RCB* rcb = rio_common_open(&err);
  if (rcb == nullptr) return fail_open(nullptr, err, error);
  if (out == nullptr || out->mode != 1) return fail_open(rcb, kRioBadStream, error);
  rcb->outstream = out;
  rcb->writing = 1;
  rcb->reading = 0;
  if (columns < 0) return fail_open(rcb, kRioBadColumns, error);
  rcb->columns = columns;
  if (type < 1 || type > kRioTypeJPEG) return fail_open(rcb, kRioBadType, error);
  rcb->outtype = type;
  if (int32_t r = open_output(rcb)) return fail_open(rcb, r, error);
  if (error != nullptr) *error = 0;
  return rcb;
}

RCB* rioOpenShared(Stream* in, int32_t intype, Stream* out, int32_t outtype, int32_t* error) {
  int32_t err = 0;
  RCB* rcb = rio_common_open(&err);
  if (rcb == nullptr) return fail_open(nullptr, err, error);
  if (in == nullptr || out == nullptr || in->mode != 0 || out->mode != 1)
    return fail_open(rcb, kRioBadStream, error);
  rcb->instream = in;
  rcb->outstream = out;
  rcb->reading = rcb->writing = 1;
  if (intype == 0) {
    if (int32_t r = recognise_input(rcb)) return fail_open(rcb, r, error);
  } else if (intype < 1 || intype > kRioTypeJPEG) {
    return fail_open(rcb, kRioBadType, error);
  } else {
    rcb->intype = intype;
  }
  if (int32_t r = open_input(rcb)) return fail_open(rcb, r, error);
  if (outtype < 1 || outtype > kRioTypeJPEG) return fail_open(rcb, kRioBadType, error);
  rcb->outtype = outtype;
  if (int32_t r = open_output(rcb)) return fail_open(rcb, r, error);
  if (error != nullptr) *error = 0;
  return rcb;
}

sline* rioReadRasterSline(RCB* rcb) {
  if (rcb == nullptr) return nullptr;
  int32_t r;
  const RioFormatOps* ops = rio_format_ops(rcb->intype);
  if (ops == nullptr) r = kRioBadType;
  else if (!rcb->reading) r = kRioWrongMode;
  else r = ops->readSline(rcb);
  if (r == 0) {
    ++rcb->rowsread;
    return rcb->cursline;
  }
  rio_store_error(rcb, r);
  return nullptr;
}

int32_t rioWriteRasterSline(RCB* rcb) {
  if (rcb == nullptr) return kRioBadRCB;
  if (!rcb->writing) return rio_store_error(rcb, kRioWrongMode);
  const RioFormatOps* ops = rio_format_ops(rcb->outtype);
  if (ops == nullptr) return rio_store_error(rcb, kRioBadType);
  int32_t r = 0;
  if (!rcb->hdrdone) {
    r = ops->writeHeader(rcb);
    rcb->hdrdone = 1;
  }
  if (r == 0) r = ops->writeSline(rcb);
  ++rcb->rowswritten;
  return rio_store_error(rcb, r);
}

int32_t rioRotateSline(RCB* rcb) {
  if (rcb == nullptr) return kRioBadRCB;
  if (rcb->nslines == 2) {
    sline* t = rcb->cursline;
    rcb->cursline = rcb->prevsline;
    rcb->prevsline = t;
  }
  return 0;
}

int32_t rioClose(RCB* rcb) {
  if (rcb == nullptr) return kRioBadRCB;
  int32_t result = 0;
  if (rcb->writing) {
    if (const RioFormatOps* ops = rio_format_ops(rcb->outtype)) {
      // A page closed before its first line still needs its header.
      int32_t eop = 0;
      if (!rcb->hdrdone) {
        rcb->hdrdone = 1;
        eop = rio_store_error(rcb, ops->writeHeader(rcb));
      }
      if (eop == 0) eop = ops->writeEOP(rcb);
      const int32_t cls = ops->close(rcb);
      result = eop != 0 ? eop : cls;
    }
  }
  if (result == 0 && rcb->reading && rcb->intype != rcb->outtype) {
    if (const RioFormatOps* ops = rio_format_ops(rcb->intype)) result = ops->close(rcb);
  }
  rio_release(rcb);
  return result;
}

int32_t rio_get_error(RCB* rcb) { return rcb ? rcb->error : 0; }
int32_t rio_get_warning(RCB* rcb) { return rcb ? rcb->warning : 0; }

void rio_clearerr(RCB* rcb) {
  if (rcb == nullptr) return;
  rcb->error = 0;
  rcb->warning = 0;
}

sline* rio_get_cur_sline(RCB* rcb) { return rcb ? rcb->cursline : nullptr; }
int32_t rio_get_column_limit(RCB* rcb) { return rcb ? rcb->columns : 0; }
int32_t rio_get_rows_limit(RCB* rcb) { return rcb ? rcb->rows : 0; }

int32_t rio_set_column_limit(RCB* rcb, int32_t n) {
  if (rcb == nullptr) return kRioBadRCB;
  rcb->columns = n;
  return 0;
}

int32_t rio_set_rows_limit(RCB* rcb, int32_t n) {
  if (rcb == nullptr) return kRioBadRCB;
  rcb->rows = n;
  return 0;
}

}  // extern "C"
