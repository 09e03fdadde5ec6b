// The AI progress preview: progress strips per situation and language, and an adjusted render.
#include "app/ai_progress_preview.h"

#if __has_include("ai_ui/orvex_aiprogress_ui.h") && __has_include("ai_project/orvex_aiadjust.h")
#define ORX_APP_HAS_AI_PROGRESS 1
#include "ai_project/orvex_aiadjust.h"
#include "ai_ui/orvex_aiprogress_ui.h"
#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "standin/standin.h"
#include "ui_base/orvex_data.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#endif

namespace orx_app {

#ifndef ORX_APP_HAS_AI_PROGRESS

bool ai_progress_preview_available() { return false; }
QWidget* make_ai_progress_preview(standin::Scene&) { return nullptr; }

#else

namespace {

namespace D = orvex_data;
namespace UI = orvex_aiprogress_ui;
using orx::Json;

double now() { return orx::platform::wall_now(); }

// The AI hub of one situation: fixed answers, with the running clocks counted from when the
// preview opened.
class ScriptedHub : public orvex_aiprogress::ProgressHub {
 public:
  double t0 = now();
  Json state, live, timeline = Json::object(), edit = Json::object(), active;
  std::string reason = "Gemini did not answer in time";
  std::optional<std::string> fail_code;
  bool live_clock = false;    // live "elapsed" grows with the clock
  bool drawing = false;       // the percent grows too

  Json flow_state(const std::string&) override { return state; }
  Json flow_live(const std::string&) override {
    Json l = live;
    if (live_clock && l.is_object()) {
      const double e = now() - t0 + 47;
      l["elapsed"] = e;
      if (drawing) l["percent"] = std::min(99.0, 20.0 + e / 2.0);
    }
    return l;
  }
  std::string flow_fail_reason(const std::string&) override { return reason; }
  Json flow_timeline(const std::string&) override { return timeline; }
  std::string _flow_job_of(const std::string&) override { return orx::text_of(orx::get(live, "job", "")); }
  Json data() override { return Json(); }
  Json camera_of(const std::string&) override { return Json(); }
  std::string name_of(const std::string& cam) override { return cam == "cam2" ? "Bếp · Kitchen" : cam; }
  std::optional<std::string> job_engine(const std::string&) override { return std::string("gemini"); }
  std::optional<Json> edit_job(const std::string&) override { return edit; }
  std::optional<std::string> flow_fail_code(const std::string&) override { return fail_code; }
  std::optional<Json> flow_active() override {
    Json a = active;
    if (a.is_array())
      for (Json& e : a) e[1] = static_cast<long long>(now() - t0) + 65;
    return a;
  }
  std::optional<Json> flow_elapsed(const std::string&) override { return now() - t0 + 65; }
  std::optional<bool> flow_stop(const std::string&) override { return false; }
};

class NoDialog : public UI::ProgressHost {
 public:
  int _apply_button_role(QPushButton* b, const std::string&, const std::optional<QString>& padding) override {
    b->setFixedHeight(D::px(26));
    if (padding) b->setStyleSheet(D::qss("padding: " + *padding + ";"));
    return b->height();
  }
  orvex_widgets::CameraCard* _camera_card(std::int64_t) override { return nullptr; }
  void _on_camera_card_picked(const Json&) override {}
};

// One situation's panel. Its clock refreshes the block in the panel's own language.
class SituationPanel : public QWidget, public UI::RenderProgressMixin {
 public:
  SituationPanel(const char* lang, std::string held) : lang_(lang), held_(std::move(held)) {
    auto* clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, [this]() noexcept { refresh(); });
    _flow_clock = clock;
  }
  void refresh() noexcept {
    const std::string before = orvex_i18n::current_lang();
    orvex_i18n::set_lang(lang_);
    _show_flow_quiet();
    orvex_i18n::set_lang(before);
  }
  ScriptedHub hub;
  NoDialog dialog;
  std::string source;

  orvex_aiprogress::ProgressHub* _hub() override { return &hub; }
  std::optional<std::int64_t> _handle() override { return 1; }
  std::string _cam_id() override { return "cam1"; }
  std::string source_state() override { return source; }
  void _render_tip() override {}
  void _sync_buttons() override {}
  void _on_flow_import() override {}
  void _on_render_ai() override {}
  bool _has_section() override { return true; }
  UI::ProgressHost* host() override { return &dialog; }
  std::string _held_words(orvex_aiprogress::ProgressHub&, const std::string&) override { return held_; }

 private:
  std::string lang_;
  std::string held_;
};

QLabel* caption(const QString& text, bool title = false) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(D::qss(title ? QStringLiteral("color:#e0e0e0; font-size:10pt; font-weight:bold;")
                                : QStringLiteral("color:#a0a0a0; font-size:8pt;")));
  return l;
}

struct Situation {
  const char* name;
  std::function<void(SituationPanel&)> setup;
};

std::vector<Situation> situations() {
  const double t = now();
  const Json timeline = {{"src", "viewport"}, {"src_at", t - 400}, {"prompt_at", t - 300}, {"sent_at", t - 200},
                         {"done_at", t - 80},  {"in_at", t - 60},   {"v", 4}};
  return {
      {"Draft render", [t](SituationPanel& p) { p._drafting_now = true, p._draft_handle = 1, p._draft_t0 = t - 12; }},
      {"Prompt being written",
       [t](SituationPanel& p) {
         p._job = orvex_ai::Job::make([] { return Json(); });
         p._job_ctx = Json{{"handle", 1}};
         p._job_t0 = t - 4;
       }},
      {"Queued", [](SituationPanel& p) {
         p.hub.state = Json::array({"sending", 5});
         p.hub.live = {{"kind", "busy"}, {"job", "J3"}, {"stage", "queued"}, {"ahead", 2}};
         p.hub.live_clock = true;
       }},
      {"Drawing, blank source", [timeline](SituationPanel& p) {
         p.hub.state = Json::array({"making", 50});
         p.hub.live = {{"kind", "busy"}, {"job", "J5"}, {"stage", "making"}, {"typical", 75}};
         p.hub.live_clock = p.hub.drawing = true;
         p.hub.timeline = timeline;
         p.source = "blank";
       }},
      {"Waiting for sign-in", [](SituationPanel& p) {
         p.hub.state = Json::array({"making", 50});
         p.hub.live = {{"kind", "busy"}, {"job", "J6"}, {"stage", "making"}, {"login", true}};
         p.hub.live_clock = true;
       }},
      {"Finished", [timeline](SituationPanel& p) {
         p.hub.state = Json::array({"done", 2, "J7"});
         p.hub.timeline = timeline;
       }},
      {"Failed", [](SituationPanel& p) { p.hub.state = Json::array({"error", "flow_err_reply_no_image"}); }},
      {"Stopped", [](SituationPanel& p) {
         p.hub.state = Json::array({"error", "flow_err_interrupted"});
         p.hub.fail_code = "stopped";
       }},
      {"Held region edit", [](SituationPanel& p) { p.hub.state = Json::array({"held", 1, "J8"}); }},
      {"Another camera's job", [](SituationPanel& p) {
         p.hub.active = Json::array({Json::array({"cam2", 0, false})});
         p.hub.state = Json();
       }},
  };
}

QWidget* language_column(const char* lang, const QString& title) {
  orvex_i18n::set_lang(lang);
  auto* column = new QWidget();
  auto* lay = new QVBoxLayout(column);
  lay->setContentsMargins(D::px(8), D::px(8), D::px(8), D::px(8));
  lay->setSpacing(D::px(6));
  lay->addWidget(caption(title, true));
  for (const Situation& s : situations()) {
    std::string held;
    if (std::string(s.name) == "Held region edit") {
      held = orvex_i18n::t("held_flow");
      for (const auto& [k, v] : {std::pair<std::string, std::string>{"{cam}", "Phòng khách"}, {"{v}", "v03"}})
        if (auto at = held.find(k); at != std::string::npos) held.replace(at, k.size(), v);
    }
    auto* panel = new SituationPanel(lang, held);
    panel->_build_progress(panel->dialog);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(panel->w_flow);
    s.setup(*panel);
    panel->refresh();
    lay->addWidget(caption(QString::fromLatin1(s.name)));
    lay->addWidget(panel);
  }
  lay->addStretch(1);
  column->setFixedWidth(D::px(440));
  return column;
}

// A gently warm, slightly crushed 17-node cube in the process's temporary folder.
std::string write_demo_lut() {
  const std::string path = QDir::temp().filePath(QStringLiteral("orvex_preview_warm.cube")).toStdString();
  std::ofstream f(path);
  f << "TITLE \"warm preview\"\nLUT_3D_SIZE 17\n";
  char line[96];
  for (int b = 0; b < 17; ++b)
    for (int g = 0; g < 17; ++g)
      for (int r = 0; r < 17; ++r) {
        const double x = r / 16.0, y = g / 16.0, z = b / 16.0;
        const double s = 0.5 - 0.5 * std::cos(M_PI * 0.5 * (x + y + z) / 1.5);  // a soft S over the luminance
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", std::min(1.0, x * 0.9 + 0.12 * s), y * 0.92 + 0.05 * s,
                      z * 0.8 + 0.02 * s);
        f << line;
      }
  return path;
}

QWidget* adjusted_column(standin::Scene& scene) {
  auto* column = new QWidget();
  auto* lay = new QVBoxLayout(column);
  lay->setContentsMargins(D::px(8), D::px(8), D::px(8), D::px(8));
  lay->addWidget(caption(QStringLiteral("Colour adjustment"), true));
  standin::RenderRequest req;
  if (auto cam = scene.node_by_name("CAM_Living_Wide")) req.camera = cam->handle;
  req.width = 560;
  req.height = 315;
  const QImage before = scene.render_image ? scene.render_image(scene, req).convertToFormat(QImage::Format_RGB32) : QImage();
  if (before.isNull()) {
    lay->addWidget(caption(QStringLiteral("The scene gave no render")));
    return column;
  }
  const std::string lut = write_demo_lut();
  const Json params = {{"contrast", 15}, {"shadows", 20}, {"saturation", 25}, {"lut", lut}, {"lut_amount", 80}};
  QImage after;
  try {
    after = orvex_aiadjust::render(before, params, orvex_aiadjust::load_cube(lut).get());
  } catch (const std::exception& e) {
    lay->addWidget(caption(QString::fromUtf8(e.what())));
  }
  for (const auto& [text, img] : {std::pair{QStringLiteral("Render"), before},
                                  std::pair{QStringLiteral("Adjusted: warm LUT at 80 %, contrast +15, shadows +20, "
                                                           "saturation +25"),
                                            after}}) {
    lay->addWidget(caption(text));
    auto* pic = new QLabel();
    QPixmap pm = QPixmap::fromImage(img.scaledToWidth(D::px(560), Qt::SmoothTransformation));
    pic->setPixmap(pm);
    lay->addWidget(pic);
  }
  lay->addStretch(1);
  return column;
}

}  // namespace

bool ai_progress_preview_available() { return true; }

QWidget* make_ai_progress_preview(standin::Scene& scene) {
  const std::string lang = orvex_i18n::current_lang();
  auto* window = new QWidget();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("AI progress (preview)"));
  window->setObjectName(QStringLiteral("OrxGalleryPane"));
  window->setStyleSheet(QStringLiteral("QWidget#OrxGalleryPane { background:#3c3c3c; }"));
  auto* lay = new QHBoxLayout(window);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(language_column("vi", QStringLiteral("Tiếng Việt")));
  lay->addWidget(language_column("en", QStringLiteral("English")));
  lay->addWidget(adjusted_column(scene));
  orvex_i18n::set_lang(lang);
  return window;
}

#endif

}  // namespace orx_app
