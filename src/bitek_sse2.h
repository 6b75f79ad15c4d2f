// The bit tricks that take vector registers, where the processor has SSE2, and the word code that
// stands in for them elsewhere; see bitek.h.
//
// `BITEK_SSE2` is defined where they are built. A build can leave them out (the option
// FAJLRENDSZER_PORTABLE_ONLY), so that the word code that other processors run is the code tested
// on this one too.
#pragma once

#include <cstdint>

#include "bitek.h"

#if defined(__SSE2__) && !defined(FAJLRENDSZER_PORTABLE_ONLY)
#define BITEK_SSE2 1
#include <emmintrin.h>

namespace bitek {

// The whitespace bytes among the 32 from `p`, one bit each.
inline std::uint32_t feherek32(const char* p) {
  std::uint32_t maszk = 0;
  for (int i = 0; i < 2; ++i) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // 0x09 to 0x0D: what stays at most 4 once 9 is taken away, with wrap-around.
    const __m128i t = _mm_sub_epi8(b, _mm_set1_epi8('\t'));
    const __m128i u = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                   _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t));
    maszk |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(u)))
             << (16 * i);
  }
  return maszk;
}

// The bytes up to blank (0x20) among the 32 from `p`, one bit each.
inline std::uint32_t szokozIg32(const char* p) {
  std::uint32_t maszk = 0;
  for (int i = 0; i < 2; ++i) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i u = _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8(' ')), b);
    maszk |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(u)))
             << (16 * i);
  }
  return maszk;
}

}  // namespace bitek

#else

namespace bitek {

inline std::uint32_t feherek32(const char* p) {
  std::uint32_t maszk = 0;
  for (int i = 0; i < 4; ++i) maszk |= feherek8(szo(p + 8 * i)) << (8 * i);
  return maszk;
}

inline std::uint32_t szokozIg32(const char* p) {
  std::uint32_t maszk = 0;
  for (int i = 0; i < 4; ++i) maszk |= szokozIg8(szo(p + 8 * i)) << (8 * i);
  return maszk;
}

}  // namespace bitek

#endif
