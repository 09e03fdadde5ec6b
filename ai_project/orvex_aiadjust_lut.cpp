// Whole pixel buffers through a 3D LUT, and the threads the pixel kernels share.
//
// Every word is interpolated directly, slices of the buffer on several threads: a memo of
// distinct colours gives the same bytes but costs several times more on photographs, whose
// colours are nearly all distinct.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace orvex_aiadjust {
namespace {

std::atomic<int> g_threads{0};

}  // namespace

int detail::kernel_threads() {
  const int forced = g_threads.load();
  if (forced > 0) return forced;
  return std::max(1u, std::thread::hardware_concurrency());
}

void detail::parallel_for(long long count, long long grain, const std::function<void(long long, long long)>& fn) {
  if (count <= 0) return;
  const long long slices = std::max(1LL, std::min<long long>(kernel_threads(), count / std::max(1LL, grain)));
  if (slices == 1) {
    fn(0, count);
    return;
  }
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(slices - 1));
  const long long step = (count + slices - 1) / slices;
  for (long long s = 1; s < slices; ++s) {
    const long long b = s * step, e = std::min(count, b + step);
    if (b < e) workers.emplace_back([&fn, b, e] { fn(b, e); });
  }
  fn(0, std::min(count, step));
  for (auto& w : workers) w.join();
}

void testing::set_threads(int threads) { g_threads.store(std::max(0, threads)); }

ByteTable _rounding(int bits) {
  bits = std::clamp(bits, 1, 7);
  const int keep = (255 << (8 - bits)) & 255;
  const int half = 1 << (7 - bits);
  ByteTable t{};
  for (int v = 0; v < 256; ++v) t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v & keep) | half);
  return t;
}

Bytes lut_bgra(ByteView data, const CubeTable& table, int bits) {
  static_assert(sizeof(std::uint32_t) == 4, "pixel words are four bytes");
  const long long words = static_cast<long long>(data.size() / 4);
  if (words == 0) return Bytes();
  const bool reduce = bits < 8;
  const ByteTable round = reduce ? _rounding(bits) : IDENTITY;

  const int n = table.size;
  const std::size_t count = table.r.size();
  // A table made by hand rather than read would otherwise index outside its nodes.
  if (n < LUT_SIZES[0] || n > LUT_SIZES[1] || count != static_cast<std::size_t>(n) * n * n ||
      table.g.size() != count || table.b.size() != count)
    throw LutError("table", "not a " + std::to_string(n) + "-node table");
  std::array<int, 256> lo{};
  std::array<double, 256> fr{};
  for (int v = 0; v < 256; ++v) {
    const double x = static_cast<double>(v * (n - 1)) / 255.0;
    lo[static_cast<std::size_t>(v)] = std::min(static_cast<int>(x), n - 2);
    fr[static_cast<std::size_t>(v)] = x - lo[static_cast<std::size_t>(v)];
  }
  // The three outputs of a node side by side, so one node costs one cache line, not three.
  std::vector<double> nodes(count * 3);
  for (std::size_t p = 0; p < count; ++p) {
    nodes[p * 3] = table.r[p];
    nodes[p * 3 + 1] = table.g[p];
    nodes[p * 3 + 2] = table.b[p];
  }
  const std::size_t sg = static_cast<std::size_t>(n), sb = sg * sg;

  Bytes out(static_cast<std::size_t>(words) * 4);
  const unsigned char* src = data.data();
  unsigned char* dst = out.data();
  const double* T = nodes.data();
  detail::parallel_for(words, 1 << 14, [&](long long begin, long long end) {
    for (long long i = begin; i < end; ++i) {
      const unsigned char* s = src + i * 4;
      const unsigned char B = round[s[0]], G = round[s[1]], R = round[s[2]], A = round[s[3]];
      const double fR = fr[R], fG = fr[G], fB = fr[B];
      const std::size_t p00 = static_cast<std::size_t>(lo[R]) + sg * static_cast<std::size_t>(lo[G]) +
                              sb * static_cast<std::size_t>(lo[B]);
      const std::size_t p01 = p00 + sg, p10 = p00 + sb, p11 = p10 + sg;
      // Along red at the four base positions, all three outputs at once (each node's three
      // outputs sit side by side); the order of operations is the reference's.
      double c[4][3];
      const std::size_t base[4] = {p00, p01, p10, p11};
      for (int q = 0; q < 4; ++q) {
        const double* a = T + base[q] * 3;
        for (int k = 0; k < 3; ++k) c[q][k] = a[k] + (a[k + 3] - a[k]) * fR;
      }
      unsigned char* d = dst + i * 4;
      for (int k = 0; k < 3; ++k) {
        const double c0 = c[0][k] + (c[1][k] - c[0][k]) * fG;
        const double c1 = c[2][k] + (c[3][k] - c[2][k]) * fG;
        const double v = c0 + (c1 - c0) * fB;
        d[2 - k] = static_cast<unsigned char>(static_cast<int>(v * 255.0 + 0.5));  // red at offset 2
      }
      d[3] = A;
    }
  });
  return out;
}

}  // namespace orvex_aiadjust
