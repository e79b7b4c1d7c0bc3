// The world of the battle, its start value, and its copy, comparison and hash.
#include "battle/world.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

World world;

void reset_world() {
  std::memset(&world, 0, sizeof world);
  world.random_state = 1;
}

void copy_world(World& to, const World& from) { std::memcpy(&to, &from, sizeof(World)); }

bool same_world(const World& a, const World& b) { return std::memcmp(&a, &b, sizeof(World)) == 0; }

namespace {

constexpr uint64_t kMul[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                              0xD6E8FEB86659FD93ull};

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// Eight lanes over 64-byte stripes. Each word is added to its neighbour lane whole, and
// the product of its two halves, keyed by a secret and by the stripe's place, to its own:
// no byte is lost to a zero product and moving words about changes the hash. The lanes
// do not wait on each other, so the loop runs as wide as the processor goes.
namespace {

void stripe(uint64_t lane[8], uint64_t& place, const uint8_t* b) {
  for (int l = 0; l < 8; ++l) {
    uint64_t d = load64(b + 8 * l);
    uint64_t k = d ^ (kMul[l & 3] + place);
    lane[l ^ 1] += d;
    lane[l] += (k & 0xFFFFFFFFu) * (k >> 32);
  }
  place += kMul[1];
}

#if defined(__x86_64__)
// The same sums, four lanes to a register; the whole stripes, returning the bytes taken.
__attribute__((target("avx2"))) size_t stripes_avx2(const uint8_t* p, size_t size, uint64_t lane[8],
                                                    uint64_t place) {
  __m256i acc[2];
  for (int j = 0; j < 2; ++j) acc[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane + 4 * j));
  const __m256i key =
      _mm256_set_epi64x(int64_t(kMul[3]), int64_t(kMul[2]), int64_t(kMul[1]), int64_t(kMul[0]));
  const __m256i step = _mm256_set1_epi64x(int64_t(kMul[1]));
  __m256i placev = _mm256_set1_epi64x(int64_t(place));
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m256i k0 = _mm256_add_epi64(key, placev);
    for (int j = 0; j < 2; ++j) {
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32 * j));
      __m256i k = _mm256_xor_si256(d, k0);
      __m256i product = _mm256_mul_epu32(k, _mm256_srli_epi64(k, 32));
      __m256i neighbour = _mm256_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
      acc[j] = _mm256_add_epi64(acc[j], _mm256_add_epi64(product, neighbour));
    }
    placev = _mm256_add_epi64(placev, step);
  }
  for (int j = 0; j < 2; ++j) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane + 4 * j), acc[j]);
  return i;
}

// Two lanes to a register, the x86-64 baseline.
size_t stripes_sse2(const uint8_t* p, size_t size, uint64_t lane[8], uint64_t place) {
  __m128i acc[4], key[2];
  for (int j = 0; j < 4; ++j) acc[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane + 2 * j));
  key[0] = _mm_set_epi64x(int64_t(kMul[1]), int64_t(kMul[0]));
  key[1] = _mm_set_epi64x(int64_t(kMul[3]), int64_t(kMul[2]));
  const __m128i step = _mm_set1_epi64x(int64_t(kMul[1]));
  __m128i placev = _mm_set1_epi64x(int64_t(place));
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    for (int j = 0; j < 4; ++j) {
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * j));
      __m128i k = _mm_xor_si128(d, _mm_add_epi64(key[j & 1], placev));
      __m128i product = _mm_mul_epu32(k, _mm_srli_epi64(k, 32));
      acc[j] = _mm_add_epi64(acc[j], _mm_add_epi64(product, _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    placev = _mm_add_epi64(placev, step);
  }
  for (int j = 0; j < 4; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(lane + 2 * j), acc[j]);
  return i;
}

const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif

uint64_t hash(const void* data, size_t size, HashPath path) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t lane[8];
  for (int l = 0; l < 8; ++l) lane[l] = kMul[l & 3] + uint64_t(l);
  uint64_t place = kMul[0] ^ size;
  size_t i = 0;
#if defined(__x86_64__)
  if (path == HashPath::kBest && has_avx2) i = stripes_avx2(p, size, lane, place);
  if (path == HashPath::kSse2 || (path == HashPath::kBest && !has_avx2))
    i = stripes_sse2(p, size, lane, place);
  place += kMul[1] * uint64_t(i / 64);
#else
  (void)path;
#endif
  for (; i + 64 <= size; i += 64) stripe(lane, place, p + i);
  uint8_t tail[64] = {};
  std::memcpy(tail, p + i, size - i);
  stripe(lane, place, tail);
  uint64_t h = size;
  for (int l = 0; l < 8; ++l) h = mix(h ^ lane[l]) + kMul[l & 3];
  return mix(h);
}

}  // namespace

uint64_t hash_bytes64(const void* data, size_t size) { return hash(data, size, HashPath::kBest); }
uint64_t hash_bytes64_by(HashPath path, const void* data, size_t size) { return hash(data, size, path); }

uint64_t hash_world(const World& w) { return hash_bytes64(&w, sizeof(World)); }

namespace {
const bool initial_world_set = (reset_world(), true);
}  // namespace
