// The region outline of an AI edit mask: our byte-loop morphology kernel against two outside
// anchors on the same input, in the same run:
//   - Qt's own painter composition (the image drawn over itself with Lighten / Darken, then
//     Difference), the form the outline is defined by;
//   - a straightforward per-pixel QImage::pixel() reference.
// Both anchors are checked to give the very same edge image before anything is timed.
//
//   build/bench/bench_region_outline [--benchmark_filter=...]
// prints Google Benchmark's table, then the ratios anchor / ours.
#include "bench/bench_support.h"
#include "widgets/orvex_widgets_outline.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace W = orvex_widgets;

namespace {

// A painted region like the ones users brush: a soft-edged blob and a hard rectangle on black.
QImage make_mask(int w, int h) {
  QImage m(w, h, QImage::Format_RGB32);
  m.fill(Qt::black);
  QPainter p(&m);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(w * 0.2, h * 0.25, w * 0.35, h * 0.4));
  p.drawRect(QRectF(w * 0.6, h * 0.3, w * 0.25, h * 0.5));
  p.end();
  return m;
}

const QImage& mask_4000() {
  static const QImage m = make_mask(4000, 3000);
  return m;
}

QImage pixel_edges(const QImage& rgb32) {
  const int w = rgb32.width(), h = rgb32.height();
  QImage out(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      const int nb[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& d : nb) {
        const int nx = x + d[0], ny = y + d[1];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const QRgb c = rgb32.pixel(nx, ny);
        const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      }
      out.setPixel(x, y, qRgb(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]));
    }
  return out;
}

// Size of the outline: the hero preview at twice its default size, and the full mask.
struct Size {
  int w, h;
};
const Size kSizes[] = {{608, 342}, {4000, 3000}};

void BM_Edges_Ours(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const QImage scaled = W::outline_mask(mask_4000(), s.w, s.h);
  for (auto _ : state) benchmark::DoNotOptimize(W::edge_image(scaled));
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}
void BM_Edges_Anchor_Painter(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const QImage scaled = W::outline_mask(mask_4000(), s.w, s.h);
  for (auto _ : state) benchmark::DoNotOptimize(W::edge_image_reference(scaled));
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}
void BM_Edges_Anchor_Pixel(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const QImage scaled = W::outline_mask(mask_4000(), s.w, s.h);
  for (auto _ : state) benchmark::DoNotOptimize(pixel_edges(scaled));
  state.SetItemsProcessed(state.iterations() * s.w * s.h);
}
// The whole outline from the decoded mask: scale, edges, alpha merge.
void BM_Outline_Ours(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(W::region_outline_image(mask_4000(), s.w, s.h));
}
void BM_Outline_Anchor_Painter(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(W::region_outline_reference(mask_4000(), s.w, s.h));
}

BENCHMARK(BM_Edges_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edges_Anchor_Painter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edges_Anchor_Pixel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outline_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outline_Anchor_Painter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The anchors must agree with the kernel bit for bit, or the timings compare different work.
bool same_results() {
  bool ok = true;
  for (const Size& s : kSizes) {
    const QImage scaled = W::outline_mask(mask_4000(), s.w, s.h);
    const QImage ours = W::edge_image(scaled);
    const bool painter = ours == W::edge_image_reference(scaled);
    const bool pixel = ours == pixel_edges(scaled);
    const bool whole = W::region_outline_image(mask_4000(), s.w, s.h) ==
                       W::region_outline_reference(mask_4000(), s.w, s.h);
    std::printf("%dx%d: edges equal to painter %s, to per-pixel %s; outline equal %s\n", s.w, s.h,
                painter ? "yes" : "NO", pixel ? "yes" : "NO", whole ? "yes" : "NO");
    ok = ok && painter && pixel && whole;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!same_results()) {
    std::printf("the kernel and its anchors disagree; not timing\n");
    return 1;
  }
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nmask 4000x3000, two regions\n");
  for (int i = 0; i < 2; ++i) {
    const std::string arg = "/" + std::to_string(i);
    const std::string size = std::to_string(kSizes[i].w) + "x" + std::to_string(kSizes[i].h);
    orx_bench::print_ratio(reporter, "edges " + size + " (painter / ours)", "BM_Edges_Anchor_Painter" + arg, "BM_Edges_Ours" + arg);
    orx_bench::print_ratio(reporter, "edges " + size + " (per-pixel / ours)", "BM_Edges_Anchor_Pixel" + arg, "BM_Edges_Ours" + arg);
    orx_bench::print_ratio(reporter, "outline " + size + " (painter / ours)", "BM_Outline_Anchor_Painter" + arg,
                "BM_Outline_Ours" + arg);
  }
  benchmark::Shutdown();
  return 0;
}
