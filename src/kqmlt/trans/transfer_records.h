// KQMLT transfer buffer: record helpers shared inside the library (not exported).
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_RECORDS_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_RECORDS_H

#include <cstdint>

extern "C" {
// Appends the user pattern definition record after a hatch element's data record.
int32_t C_trans_mbxputel_pattarn(const int32_t* element);
}

namespace kq::trans {

// Decodes the 12-word transfer header record `record` into the ten-slot creation
// header `hdr` (GT, SUBGT, SHOW, LS, LW, COLOR, END1, END2, work word, status bits).
void decode_header_record(const int32_t* record, int32_t* hdr);

// The owner word (offset 5) of the header record C_trans_mbxhead decoded last, the
// record at the header position: the source position of the element's owner (its
// container, or the compound it is a component of); 0 when no record is there.
int32_t header_owner_word();

// The data end of a cell (page and word of its last data word), kept with the cell's
// positions in whichever cell table is in use.
void set_cell_data_end(int32_t cell, int32_t page, int32_t word);
void get_cell_data_end(int32_t cell, int32_t* page, int32_t* word);

}  // namespace kq::trans

#endif
