// The two routines gcc may emit calls to when it zeroes or copies a record.
// The DLL links no C runtime, so they live here. This file is built with
// -ffreestanding so that the loops are not turned back into calls to memset
// and memcpy themselves.
#include <stddef.h>

extern "C" void* memset(void* destination, int value, size_t count) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  while (count--) *out++ = static_cast<unsigned char>(value);
  return destination;
}

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  const unsigned char* in = static_cast<const unsigned char*>(source);
  while (count--) *out++ = *in++;
  return destination;
}
