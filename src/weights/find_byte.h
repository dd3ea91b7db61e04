// Finding one byte in a long run of text: the weight-table reader looks for a Ctrl-Z in every
// byte it reads.
#ifndef TAMREL_WEIGHTS_FIND_BYTE_H
#define TAMREL_WEIGHTS_FIND_BYTE_H

#include <stddef.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>

// The first `byte` in [p, p + n), or none, as memchr gives it, 64 bytes compared at a time.
// Nothing outside [p, p + n) is read.
inline const char* find_byte_sse2(const char* p, char byte, size_t n) {
  const char* const end = p + n;
  const __m128i needle = _mm_set1_epi8(byte);
  const auto equal = [&](const char* at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), needle);
  };
  while (end - p >= 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(equal(p), equal(p + 16)), _mm_or_si128(equal(p + 32), equal(p + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
    p += 64;
  }
  while (end - p >= 16) {
    const int found = _mm_movemask_epi8(equal(p));
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
    p += 16;
  }
  for (; p < end; ++p) {
    if (*p == byte) return p;
  }
  return nullptr;
}
#endif

// The first `byte` in [p, p + n), or none. The Windows C runtime, as Wine has it, compares one
// byte at a time: for a table of a million values that cost about as much as converting them.
// The C library of Linux searches faster than the SSE2 loop.
inline const char* find_byte(const char* p, char byte, size_t n) {
#if defined(_WIN32) && defined(__SSE2__)
  return find_byte_sse2(p, byte, n);
#else
  return static_cast<const char*>(memchr(p, byte, n));
#endif
}

#endif
