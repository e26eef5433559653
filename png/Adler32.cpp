#include "Adler32.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLOTMETER_ADLER32_AVX2 1
#endif

namespace plotmeter {

namespace {

constexpr std::uint32_t kBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced (zlib's NMAX).
constexpr std::size_t kMaxRun = 5552;

void Scalar(std::uint32_t& s1, std::uint32_t& s2, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const std::size_t run = n < kMaxRun ? n : kMaxRun;
    n -= run;
    for (std::size_t i = 0; i < run; ++i) {
      s1 += p[i];
      s2 += s1;
    }
    p += run;
    s1 %= kBase;
    s2 %= kBase;
  }
}

#ifdef PLOTMETER_ADLER32_AVX2
// Blocks of 32 bytes: for each, s2 gains 32 times s1 before it and the bytes weighted 32 down to
// 1, s1 the bytes' sum. A run of blocks is reduced once, before its 32-bit lanes could overflow.
__attribute__((target("avx2"))) void Avx2(std::uint32_t& s1, std::uint32_t& s2,
                                          const std::uint8_t* p, std::size_t blocks) {
  constexpr std::size_t kMaxBlocks = kMaxRun / 32;
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (blocks > 0) {
    const std::size_t run = blocks < kMaxBlocks ? blocks : kMaxBlocks;
    blocks -= run;
    __m256i sums = zero;      // the bytes' sums so far, in the low half of each 64-bit lane
    __m256i before = zero;    // for each block, the sums of the blocks before it, added up
    __m256i weighted = zero;  // each block's bytes weighted 32 down to 1
    for (std::size_t b = 0; b < run; ++b, p += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      before = _mm256_add_epi32(before, sums);
      sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    alignas(32) std::uint32_t lanes[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), sums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), before);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), weighted);
    std::uint64_t sum = 0, twos = 0;
    for (int i = 0; i < 8; ++i) {
      sum += lanes[0][i];
      twos += std::uint64_t{lanes[1][i]} * 32 + lanes[2][i];
    }
    twos += std::uint64_t{s1} * 32 * run;
    s1 = static_cast<std::uint32_t>((s1 + sum) % kBase);
    s2 = static_cast<std::uint32_t>((s2 + twos) % kBase);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  std::uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
#ifdef PLOTMETER_ADLER32_AVX2
  if (HasAvx2() && size >= 32) {
    Avx2(s1, s2, data, size / 32);
    data += size / 32 * 32;
    size %= 32;
  }
#endif
  Scalar(s1, s2, data, size);
  return (s2 << 16) | s1;
}

}  // namespace plotmeter
