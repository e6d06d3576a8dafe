/*
 * stream.cpp - buffered byte streams over a caller's FILE (see stream.h).
 *
 *   stream_open, stream_close                       life of a stream
 *   stream_read, stream_read_block, stream_ignore   reading
 *   stream_write, stream_write_block, stream_flush  writing
 *   stream_reverse_bit_order                        least-significant-bit-first bodies
 *
 * A read stream refills its buffer from the file whenever it runs dry; a write stream
 * writes the whole buffer when it fills. A short block write clears writeok and the
 * stream goes on; the loss shows in stream_close. stream_close of a write stream also
 * flushes the FILE and asks it for a write error, because the C library's own buffering
 * hides a full disk from the counts fwrite returns.
 */
#include "src/kq2r01/rio/stream.h"

#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rast/raster_error.h"

namespace {

constexpr uint8_t reverse_bits(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) r = static_cast<uint8_t>(r | (0x80u >> i));
  return r;
}

struct ReverseTable {
  uint8_t v[256];
  constexpr ReverseTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = reverse_bits(static_cast<uint8_t>(i));
  }
};
constexpr ReverseTable kReverse;

}  // namespace

extern "C" {

Stream* stream_open(FILE* file, const char* mode) {
  Stream* s = static_cast<Stream*>(std::calloc(1, sizeof(Stream)));
  uint8_t* buffer = s ? static_cast<uint8_t*>(std::malloc(kStreamBufferSize)) : nullptr;
  if (s == nullptr || buffer == nullptr) {
    std::free(s);
    rastLogerr(kRasterErrMemory, "stream_open");
    return nullptr;
  }
  s->buffer = buffer;
  s->file = file;
  s->writeok = 1;
  if (mode != nullptr && mode[0] == 'r') {
    s->mode = 0;
    s->cur = s->end = buffer;
  } else {
    s->mode = 1;
    s->cur = buffer;
    s->end = buffer + kStreamBufferSize;
  }
  return s;
}

int32_t stream_close(Stream* s) {
  if (s == nullptr) return 0;
  if (s->mode == 0) {
    stream_ignore(s);
  } else {
    stream_flush(s);
    if (s->file != nullptr && (std::fflush(s->file) != 0 || std::ferror(s->file))) s->writeok = 0;
  }
  const int32_t ok = s->writeok ? 1 : 0;
  std::free(s->buffer);
  std::free(s);
  return ok;
}

int32_t stream_read_block(Stream* s) {
  if (s == nullptr) return 0;
  size_t n = 0;
  if (s->file != nullptr) n = std::fread(s->buffer, 1, kStreamBufferSize, s->file);
  s->cur = s->buffer;
  s->end = s->buffer + n;
  return static_cast<int32_t>(n);
}

int32_t stream_read(void* destination, int32_t size, Stream* s) {
  if (s == nullptr || destination == nullptr || size <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  int32_t done = 0;
  while (done < size) {
    if (s->cur >= s->end && stream_read_block(s) == 0) break;
    int32_t n = static_cast<int32_t>(s->end - s->cur);
    if (n > size - done) n = size - done;
    std::memcpy(out + done, s->cur, static_cast<size_t>(n));
    s->cur += n;
    done += n;
  }
  return done;
}

int32_t stream_write_block(Stream* s) {
  if (s == nullptr) return 0;
  size_t n = 0;
  if (s->file != nullptr) n = std::fwrite(s->buffer, 1, kStreamBufferSize, s->file);
  if (n < static_cast<size_t>(kStreamBufferSize)) s->writeok = 0;
  s->cur = s->buffer;
  return static_cast<int32_t>(n);
}

int32_t stream_flush(Stream* s) {
  if (s == nullptr) return 0;
  const size_t want = static_cast<size_t>(s->cur - s->buffer);
  size_t n = 0;
  if (want > 0 && s->file != nullptr) n = std::fwrite(s->buffer, 1, want, s->file);
  if (n < want) s->writeok = 0;
  s->cur = s->buffer;
  return static_cast<int32_t>(n);
}

int32_t stream_write(const void* source, int32_t length, Stream* s) {
  if (s == nullptr || source == nullptr || length <= 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  int32_t done = 0;
  while (done < length) {
    int32_t room = static_cast<int32_t>(s->end - s->cur);
    if (room == 0) {
      if (stream_write_block(s) == 0) break;
      room = static_cast<int32_t>(s->end - s->cur);
    }
    int32_t n = length - done < room ? length - done : room;
    std::memcpy(s->cur, in + done, static_cast<size_t>(n));
    s->cur += n;
    done += n;
    if (s->cur == s->end && stream_write_block(s) == 0) break;
  }
  return done;
}

void stream_ignore(Stream* s) {
  if (s == nullptr) return;
  while (stream_read_block(s) > 0) {
  }
}

void stream_reverse_bit_order(Stream* s) {
  if (s == nullptr) return;
  for (uint8_t* p = s->cur; p < s->end; ++p) *p = kReverse.v[*p];
}

}  // extern "C"
