// Whole pixel buffers through a 3D LUT.
//
// Every word is interpolated directly, slices of the buffer on the shared kernel threads: a
// memo of distinct colours gives the same bytes but costs several times more on photographs,
// whose colours are nearly all distinct.
//
// The bytes equal the one-colour reference `lut_colour`: the same double operations in the
// same order, each rounded on its own (the build keeps the compiler from fusing a multiply
// and an add). What is done once per call instead of once per pixel: the rounding of reduced
// bit depths, the grid index and fraction of every byte value, and the table itself, laid out
// with a node's three outputs side by side in one aligned block of four doubles, so that one
// vector load fetches a node and the three channels are interpolated together.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__GNUC__) && defined(__x86_64__)
#define ORX_LUT_AVX2 1
#include <immintrin.h>
#endif

namespace orvex_aiadjust {
namespace {

std::atomic<bool> g_vector{true};

// The per-byte part of the look-up for one table and one bit depth, the rounding folded in:
// for an input byte v, the node offset of its lower grid index along each axis (in doubles
// of the packed table), its fraction, and the alpha byte that comes out.
struct ByteParts {
  std::array<std::uint32_t, 256> red{}, green{}, blue{};
  std::array<double, 256> frac{};
  std::array<std::uint32_t, 256> alpha{};  // already shifted into bits 24..31
};

ByteParts byte_parts(int n, int bits) {
  const ByteTable round = bits < 8 ? _rounding(bits) : IDENTITY;
  ByteParts k;
  for (int v = 0; v < 256; ++v) {
    const int u = round[static_cast<std::size_t>(v)];
    const double x = static_cast<double>(u * (n - 1)) / 255.0;
    const int lo = std::min(static_cast<int>(x), n - 2);
    const auto i = static_cast<std::size_t>(v);
    k.frac[i] = x - lo;
    k.red[i] = static_cast<std::uint32_t>(lo) * 4u;
    k.green[i] = static_cast<std::uint32_t>(lo * n) * 4u;
    k.blue[i] = static_cast<std::uint32_t>(lo * n * n) * 4u;
    k.alpha[i] = static_cast<std::uint32_t>(u) << 24;
  }
  return k;
}

struct AlignedFree {
  void operator()(double* p) const { ::operator delete[](p, std::align_val_t{64}); }
};
using Packed = std::unique_ptr<double[], AlignedFree>;

// Node p's red, green and blue at 4p, 4p + 1 and 4p + 2; 4p + 3 is zero.
Packed packed_nodes(const CubeTable& table) {
  const std::size_t count = table.r.size();
  Packed nodes(static_cast<double*>(::operator new[](count * 4 * sizeof(double), std::align_val_t{64})));
  double* T = nodes.get();
  detail::parallel_for(static_cast<long long>(count), 1 << 14, [&](long long b, long long e) {
    for (auto p = static_cast<std::size_t>(b); p < static_cast<std::size_t>(e); ++p) {
      T[p * 4] = table.r[p];
      T[p * 4 + 1] = table.g[p];
      T[p * 4 + 2] = table.b[p];
      T[p * 4 + 3] = 0.0;
    }
  });
  return nodes;
}

struct Kernel {
  const ByteParts* k;
  const double* T;
  std::size_t sg, sb;  // one step in green and in blue, in doubles
};

// One word through the table, channel by channel in plain doubles.
inline std::uint32_t one_word(const Kernel& K, const unsigned char* s) {
  const ByteParts& k = *K.k;
  const double fR = k.frac[s[2]], fG = k.frac[s[1]], fB = k.frac[s[0]];
  const double* a00 = K.T + k.red[s[2]] + k.green[s[1]] + k.blue[s[0]];
  const double* a01 = a00 + K.sg;
  const double* a10 = a00 + K.sb;
  const double* a11 = a10 + K.sg;
  std::uint32_t out = k.alpha[s[3]];
  for (int c = 0; c < 3; ++c) {
    const double c00 = a00[c] + (a00[c + 4] - a00[c]) * fR;
    const double c01 = a01[c] + (a01[c + 4] - a01[c]) * fR;
    const double c10 = a10[c] + (a10[c + 4] - a10[c]) * fR;
    const double c11 = a11[c] + (a11[c + 4] - a11[c]) * fR;
    const double c0 = c00 + (c01 - c00) * fG;
    const double c1 = c10 + (c11 - c10) * fG;
    const double v = c0 + (c1 - c0) * fB;
    out |= static_cast<std::uint32_t>(static_cast<int>(v * 255.0 + 0.5)) << (16 - 8 * c);
  }
  return out;
}

void run_plain(const Kernel& K, const unsigned char* src, unsigned char* dst, long long b, long long e) {
  for (long long i = b; i < e; ++i) {
    const std::uint32_t w = one_word(K, src + i * 4);
    unsigned char* d = dst + i * 4;
    d[0] = static_cast<unsigned char>(w);
    d[1] = static_cast<unsigned char>(w >> 8);
    d[2] = static_cast<unsigned char>(w >> 16);
    d[3] = static_cast<unsigned char>(w >> 24);
  }
}

#ifdef ORX_LUT_AVX2
// The same operations on the three channels at once (the fourth lane is zero throughout).
// Lanes are computed independently and each operation rounds exactly as the plain one does.
__attribute__((target("avx2"))) inline __m256d lerp4(__m256d a, __m256d b, __m256d f) {
  return _mm256_add_pd(a, _mm256_mul_pd(_mm256_sub_pd(b, a), f));
}

__attribute__((target("avx2"))) void run_avx2(const Kernel& K, const unsigned char* src, unsigned char* dst, long long b,
                                              long long e) {
  const ByteParts& k = *K.k;
  const double* T = K.T;
  const std::size_t sg = K.sg, sb = K.sb;
  const __m256d scale = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
  // Lane 0 (red) to byte 2, lane 1 (green) to byte 1, lane 2 (blue) to byte 0; byte 3 zero.
  const __m128i order = _mm_setr_epi8(8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (long long i = b; i < e; ++i) {
    std::uint32_t w;
    std::memcpy(&w, src + i * 4, 4);
    const unsigned R = (w >> 16) & 0xFFu, G = (w >> 8) & 0xFFu, B = w & 0xFFu;
    const double* a00 = T + k.red[R] + k.green[G] + k.blue[B];
    const double* a10 = a00 + sb;
    const __m256d fR = _mm256_broadcast_sd(&k.frac[R]);
    const __m256d c00 = lerp4(_mm256_load_pd(a00), _mm256_load_pd(a00 + 4), fR);
    const __m256d c01 = lerp4(_mm256_load_pd(a00 + sg), _mm256_load_pd(a00 + sg + 4), fR);
    const __m256d c10 = lerp4(_mm256_load_pd(a10), _mm256_load_pd(a10 + 4), fR);
    const __m256d c11 = lerp4(_mm256_load_pd(a10 + sg), _mm256_load_pd(a10 + sg + 4), fR);
    const __m256d fG = _mm256_broadcast_sd(&k.frac[G]);
    const __m256d c0 = lerp4(c00, c01, fG), c1 = lerp4(c10, c11, fG);
    const __m256d v = lerp4(c0, c1, _mm256_broadcast_sd(&k.frac[B]));
    const __m128i bytes = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(v, scale), half));
    const std::uint32_t out =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(bytes, order))) | k.alpha[w >> 24];
    std::memcpy(dst + i * 4, &out, 4);
  }
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

}  // namespace

void detail::set_vector_kernels(bool on) { g_vector.store(on); }

ByteTable _rounding(int bits) {
  bits = std::clamp(bits, 1, 7);
  const int keep = (255 << (8 - bits)) & 255;
  const int half = 1 << (7 - bits);
  ByteTable t{};
  for (int v = 0; v < 256; ++v) t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v & keep) | half);
  return t;
}

void detail::lut_into(const unsigned char* src, unsigned char* dst, long long words, const CubeTable& table, int bits) {
  if (words <= 0) return;
  const int n = table.size;
  const std::size_t count = table.r.size();
  // A table made by hand rather than read would otherwise index outside its nodes.
  if (n < LUT_SIZES[0] || n > LUT_SIZES[1] || count != static_cast<std::size_t>(n) * n * n ||
      table.g.size() != count || table.b.size() != count)
    throw LutError("table", "not a " + std::to_string(n) + "-node table");
  const ByteParts parts = byte_parts(n, bits);
  const Packed nodes = packed_nodes(table);
  const Kernel K{&parts, nodes.get(), static_cast<std::size_t>(n) * 4, static_cast<std::size_t>(n) * n * 4};
  auto run = &run_plain;
#ifdef ORX_LUT_AVX2
  if (g_vector.load() && has_avx2()) run = &run_avx2;
#endif
  detail::parallel_for(words, 1 << 13, [&](long long b, long long e) { run(K, src, dst, b, e); });
}

Bytes lut_bgra(ByteView data, const CubeTable& table, int bits) {
  static_assert(sizeof(std::uint32_t) == 4, "pixel words are four bytes");
  const long long words = static_cast<long long>(data.size() / 4);
  if (words == 0) return Bytes();
  Bytes out(static_cast<std::size_t>(words) * 4);
  detail::lut_into(data.data(), out.data(), words, table, bits);
  return out;
}

}  // namespace orvex_aiadjust
