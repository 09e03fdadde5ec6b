// The camera list at 1,000 cameras: building the cards from CameraRecord-shaped records with
// 800 x 450 PNG thumbnails (and once without thumbnails), then an active-camera change over every
// card and a language switch that re-translates every card. The outside anchor is bare Qt in the
// same run: 1,000 QFrames with the same children in the same nested layouts, given thumbnails
// decoded and scaled beforehand; then the same frames carrying the card's own style sheets (what
// the look alone costs Qt), and those frames decoding each thumbnail themselves. What building
// posts (layout requests, polishing) is delivered inside the timed part on both sides.
//
//   build/bench/bench_camera_cards [--benchmark_filter=...]
// prints Google Benchmark's table, then the ratios ours / anchor (target: at most 2x).
#include "bench/bench_support.h"
#include "bench/support/bare_card.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace W = orvex_widgets;
using orx::Json;

namespace {

constexpr int kCards = 1000;
constexpr int kDistinctImages = 10;
const char* const kClasses[] = {"Physical", "VRayPhysicalCamera", "CoronaCam", "Targetcamera", "Freecamera"};

// A viewport-like thumbnail: a lit room with a window and some furniture.
QImage thumbnail(int seed) {
  QImage img(800, 450, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient wall(0, 0, 0, 450);
  wall.setColorAt(0, QColor(180 + seed * 5, 170, 150));
  wall.setColorAt(1, QColor(90, 80, 70 + seed * 5));
  p.fillRect(img.rect(), wall);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(120 + seed * 20, 60, 220, 180), QColor(200, 225, 250));
  p.setBrush(QColor(120, 70, 40));
  p.drawRoundedRect(QRectF(300, 280 - seed * 4, 320, 90), 12, 12);
  p.setBrush(QColor(60, 90, 120));
  p.drawEllipse(QRectF(80 + seed * 30, 300, 140, 120));
  p.end();
  return img;
}

struct Data {
  QTemporaryDir dir;
  std::vector<Json> records;
  std::vector<QString> paths;
  std::vector<QPixmap> list_pixmaps;  // the anchor's pre-decoded, pre-scaled thumbnails
};

Data& data() {
  static Data* d = [] {
    auto* out = new Data();
    std::vector<QString> sources;
    for (int i = 0; i < kDistinctImages; ++i) {
      const QString path = out->dir.filePath(QStringLiteral("source_%1.png").arg(i));
      thumbnail(i).save(path);
      sources.push_back(path);
    }
    for (int i = 0; i < kCards; ++i) {
      // One file per camera, as the thumbnail folder holds them (linked, to keep the disk quiet).
      const QString path = out->dir.filePath(QStringLiteral("orx_thumb_%1.png").arg(1000 + i));
      std::filesystem::create_hard_link(sources[i % kDistinctImages].toStdString(), path.toStdString());
      out->paths.push_back(path);
      Json app{{"schema_version", 1}, {"group", i % 7 ? "Kitchen" : ""}, {"note", i % 3 ? "" : "check lamp"}};
      if (i % 4 == 0) app["env_override"] = true, app["env_hdri_path"] = "C:/maps/sky.exr";
      if (i % 5 == 0) app["vis_override"] = true, app["hidden_layers"] = Json::array({"Furniture"});
      if (i == 17) app["_appdata_corrupt"] = true;
      out->records.push_back(Json{{"name", "Camera_" + std::to_string(i)},
                                  {"handle", 1000 + i},
                                  {"class", kClasses[i % 5]},
                                  {"aspect", "16:9"},
                                  {"resolution", "1920×1080"},
                                  {"checked", i % 9 != 0},
                                  {"focal_length", 35.0},
                                  {"guide", "Off"},
                                  {"group", i % 7 ? "Kitchen" : ""},
                                  {"note", ""},
                                  {"_appdata", app}});
    }
    for (int i = 0; i < kDistinctImages; ++i) {
      const QImage scaled = QImage(sources[i]).scaled(56, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      out->list_pixmaps.push_back(QPixmap::fromImage(scaled));
    }
    return out;
  }();
  return *d;
}

// Delivers what building posted (layout requests, polishing), as the event loop of the dialog
// does between its steps; timed on both sides, since the list pays it before it shows.
void settle() { QCoreApplication::sendPostedEvents(); }

// ---- Ours ----

std::vector<std::unique_ptr<W::CameraCard>> build_cards(bool thumbnails = true) {
  Data& d = data();
  std::vector<std::unique_ptr<W::CameraCard>> cards;
  cards.reserve(kCards);
  for (int i = 0; i < kCards; ++i) {
    const Json& r = d.records[static_cast<std::size_t>(i)];
    cards.push_back(std::make_unique<W::CameraCard>(QString::fromStdString(r["name"].get<std::string>()),
                                                    QStringLiteral("16:9"),
                                                    thumbnails ? d.paths[static_cast<std::size_t>(i)] : QString(),
                                                    r, QStringLiteral("list")));
  }
  return cards;
}

// Times `build` and the delivery of what it posted; what it built is destroyed untimed.
template <class Build>
void time_builds(benchmark::State& state, Build&& build) {
  for (auto _ : state) {
    auto built = build();
    benchmark::DoNotOptimize(built.data());
    settle();
    state.PauseTiming();
    built.clear();
    state.ResumeTiming();
  }
}

void BM_Build_Ours(benchmark::State& state) {
  time_builds(state, [] { return build_cards(); });
}

// The card's own work apart from decoding: the same cards with the placeholder thumbnail.
void BM_Build_Ours_NoThumbnail(benchmark::State& state) {
  time_builds(state, [] { return build_cards(false); });
}

void BM_ActiveChange_Ours(benchmark::State& state) {
  auto cards = build_cards();
  settle();
  int active = 0;
  for (auto _ : state) {
    active = (active + 37) % kCards;
    for (int i = 0; i < kCards; ++i) cards[static_cast<std::size_t>(i)]->set_active(i == active);
  }
}

void BM_Language_Ours(benchmark::State& state) {
  auto cards = build_cards();
  settle();
  bool english = false;
  for (auto _ : state) {
    english = !english;
    orvex_i18n::set_lang(english ? "en" : "vi");
    for (auto& c : cards) c->retranslate();
  }
  orvex_i18n::set_lang("vi");
}

// ---- Bare Qt anchor ----

// The style sheets a card gives itself and its children, read from one real card, so that a
// styled anchor carries exactly the same look.
const orx_bench::CardSheets& card_sheets() {
  static const orx_bench::CardSheets sheets = [] {
    Data& d = data();
    W::CameraCard c(QStringLiteral("x"), QString(), d.paths[0], d.records[4]);
    return orx_bench::card_sheets_of(c);
  }();
  return sheets;
}

using orx_bench::BareCard;

// The bare frames own nothing by themselves: the holder deletes them when cleared or gone.
struct BareFrames : std::vector<BareCard> {
  BareFrames() = default;
  BareFrames(BareFrames&&) = default;
  ~BareFrames() { clear(); }
  void clear() {
    for (BareCard& b : *this) delete b.frame;
    std::vector<BareCard>::clear();
  }
};

BareFrames build_bare(bool pre_decoded, bool styled = false) {
  Data& d = data();
  const QPixmap badge = W::icon_pixmap(QStringLiteral("view"), QStringLiteral("#0f2524"), 11);
  const QIcon more = W::action_icon(QStringLiteral("more"), QStringLiteral("#e0e0e0"), 16);
  const orx_bench::CardSheets* sheets = styled ? &card_sheets() : nullptr;
  BareFrames frames;
  frames.reserve(kCards);
  for (int i = 0; i < kCards; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Json& r = d.records[k];
    frames.push_back(orx_bench::bare_card(QString::fromStdString(r["name"].get<std::string>()),
                                          r["checked"].get<bool>(),
                                          pre_decoded ? &d.list_pixmaps[k % kDistinctImages] : nullptr, d.paths[k],
                                          badge, more, sheets));
  }
  return frames;
}

void BM_Build_Anchor_PreDecoded(benchmark::State& state) {
  time_builds(state, [] { return build_bare(true); });
}

// The same frames with the card's own style sheets: Qt's cost of the look itself.
void BM_Build_Anchor_PreDecoded_Styled(benchmark::State& state) {
  card_sheets();
  time_builds(state, [] { return build_bare(true, true); });
}

void BM_Build_Anchor_Decoding(benchmark::State& state) {
  time_builds(state, [] { return build_bare(false, true); });
}

// The least Qt must do for an active change: the two frames whose look changes get a new
// sheet and their badge shown or hidden.
void BM_ActiveChange_Anchor(benchmark::State& state) {
  auto frames = build_bare(true, true);
  settle();
  QString active_sheet = card_sheets().frame;
  active_sheet.replace(QStringLiteral("#4c4c4c"), QStringLiteral("#2f8f87"));
  int active = 0;
  for (auto _ : state) {
    const int before = active;
    active = (active + 37) % kCards;
    for (int i : {before, active}) {
      BareCard& b = frames[static_cast<std::size_t>(i)];
      b.frame->setStyleSheet(i == active ? active_sheet : card_sheets().frame);
      b.active->setVisible(i == active);
    }
  }
}

// The same number of tooltips and accessible texts set on every frame.
void BM_Language_Anchor(benchmark::State& state) {
  auto frames = build_bare(true, true);
  settle();
  bool english = false;
  for (auto _ : state) {
    english = !english;
    const QString tip = english ? QStringLiteral("More actions") : QStringLiteral("Thêm thao tác");
    for (BareCard& b : frames)
      for (QWidget* w : b.tipped) {
        w->setToolTip(tip);
        w->setAccessibleName(tip);
      }
  }
}

void print_ours_over_anchor(const orx_bench::RatioReporter& r, const std::string& what, const std::string& ours,
                            const std::string& anchor) {
  const auto o = r.ms.find(ours), a = r.ms.find(anchor);
  if (o == r.ms.end() || a == r.ms.end() || a->second <= 0) return;
  std::printf("%-52s ours %9.2f ms  anchor %9.2f ms  ours/anchor %6.2fx\n", what.c_str(), o->second, a->second,
              o->second / a->second);
}

}  // namespace

BENCHMARK(BM_Build_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build_Ours_NoThumbnail)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build_Anchor_PreDecoded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build_Anchor_PreDecoded_Styled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build_Anchor_Decoding)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ActiveChange_Ours)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ActiveChange_Anchor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Language_Ours)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Language_Anchor)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  data();
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n1,000 cameras, ratios ours / anchor (target at most 2x):\n");
  print_ours_over_anchor(reporter, "build (anchor: pre-decoded thumbnails)", "BM_Build_Ours/iterations:3",
                         "BM_Build_Anchor_PreDecoded/iterations:3");
  print_ours_over_anchor(reporter, "build (anchor: pre-decoded, same style sheets)", "BM_Build_Ours/iterations:3",
                         "BM_Build_Anchor_PreDecoded_Styled/iterations:3");
  print_ours_over_anchor(reporter, "build (anchor: same sheets, decoding thumbnails)", "BM_Build_Ours/iterations:3",
                         "BM_Build_Anchor_Decoding/iterations:3");
  print_ours_over_anchor(reporter, "build without thumbnails (anchor: same sheets)",
                         "BM_Build_Ours_NoThumbnail/iterations:3", "BM_Build_Anchor_PreDecoded_Styled/iterations:3");
  print_ours_over_anchor(reporter, "active-camera change", "BM_ActiveChange_Ours/iterations:20",
                         "BM_ActiveChange_Anchor/iterations:20");
  print_ours_over_anchor(reporter, "language switch", "BM_Language_Ours/iterations:4",
                         "BM_Language_Anchor/iterations:4");
  benchmark::Shutdown();
  return 0;
}
