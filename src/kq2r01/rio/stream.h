/*
 * stream.h - buffered byte streams over a C library FILE.
 *
 * A Stream moves file bytes in blocks of 16384 through a buffer it owns; the FILE stays
 * the caller's (stream_close leaves it open). A read stream starts empty (cur == end); a
 * write stream starts with cur at the buffer start and end at the buffer end. A write
 * stream remembers whether every block write was complete (writeok), which stream_close
 * reports. Format modules read and write through a stream byte by byte or in small
 * groups; only modules that hand the FILE to another library use it directly.
 */
#ifndef KQ2R01_RIO_STREAM_H
#define KQ2R01_RIO_STREAM_H

#include <cstdint>
#include <cstdio>

constexpr int32_t kStreamBufferSize = 16384;

struct Stream {
  uint8_t* buffer;  // kStreamBufferSize bytes, owned
  uint8_t* cur;     // next byte to deliver or to fill
  uint8_t* end;     // read: end of valid bytes; write: end of the buffer
  FILE* file;       // the caller's
  int32_t mode;     // 0 read, 1 write
  int32_t writeok;  // 1 until a block write comes up short
};

extern "C" {
Stream* stream_open(FILE* file, const char* mode);
int32_t stream_close(Stream* s);
int32_t stream_read(void* destination, int32_t size, Stream* s);
int32_t stream_write(const void* source, int32_t length, Stream* s);
int32_t stream_read_block(Stream* s);
int32_t stream_write_block(Stream* s);
int32_t stream_flush(Stream* s);
void stream_ignore(Stream* s);
void stream_reverse_bit_order(Stream* s);
}

#endif
