// The progress strip of a Render AI job and the render progress block that the AI prompt
// panel inherits.
//
// `ProgressStrip` draws a progress result: a thin bar, a status line with room for buttons,
// five step labels with mark icons, and a row naming another camera's running job with a
// button that picks that camera. `RenderProgressMixin` refreshes it from the AI hub once a
// second while a job runs and drives Import, Try again, Sign in and Stop.
#pragma once

#include "ai_services/orvex_ai.h"
#include "ai_ui/orvex_aiprogress.h"
#include "core/orx_json.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace orvex_widgets {
class CameraCard;
class IconLabel;
}  // namespace orvex_widgets

namespace orvex_aiprogress_ui {

using orx::Json;
using orvex_aiprogress::ProgressHub;
using orvex_aiprogress::ProgressResult;

inline constexpr const char* OK_C = "#7fe0c9";
inline constexpr const char* WARN_C = "#f2b36b";
inline constexpr const char* FAIL_C = "#f0a070";
inline constexpr int BAR_H = 6;
// The states in which a Render AI job counts as running (the block's clock runs).
inline constexpr std::array<const char*, 7> RUNNING = {"drafting", "writing", "queued", "sending",
                                                       "accepted", "drawing", "downloading"};

// MARK_COLOURS: the icon and text colour of a step label by its mark.
QString mark_colour(std::string_view mark);
// The bar's style sheet (not passed through qss; callers do).
QString bar_qss(bool error = false);
// A step label's style sheet, passed through qss.
QString step_style(std::string_view mark);

class ProgressStrip : public QFrame {
  Q_OBJECT
 public:
  explicit ProgressStrip(QWidget* parent = nullptr);

  // Appends a widget to the status-line row after the status line.
  void add_line_widget(QWidget* widget);
  void show_result(const ProgressResult& result);
  void show_other(const QString& text = QString(), const std::optional<std::string>& cam = std::nullopt);
  std::string state() const { return result.state; }
  // Texts of the step labels that are not hidden, in step order.
  QStringList step_texts() const;
  void retranslate();

  std::function<void(const std::string& cam)> on_pick_other;
  ProgressResult result;
  std::optional<std::string> _other;

  QProgressBar* bar = nullptr;
  QHBoxLayout* row_line = nullptr;
  QLabel* lbl_line = nullptr;
  QWidget* w_steps = nullptr;
  std::vector<orvex_widgets::IconLabel*> lbl_steps;
  QWidget* row_other = nullptr;
  QLabel* lbl_other = nullptr;
  QPushButton* btn_other = nullptr;

  void _pick_other() noexcept;
  void _lock_heights() noexcept;
};

// What the block uses of the main dialog.
class ProgressHost {
 public:
  virtual ~ProgressHost() = default;
  // Gives a push button its density look (the dialog's adaptive density).
  virtual int _apply_button_role(QPushButton* button, const std::string& role = "control",
                                 const std::optional<QString>& padding = std::nullopt) = 0;
  // The camera list's card of a node handle (_camera_cards), or null.
  virtual orvex_widgets::CameraCard* _camera_card(std::int64_t handle) = 0;
  // Selects a camera as a click on its card does.
  virtual void _on_camera_card_picked(const Json& cam) = 0;
};

// The render progress block. All its state lives on the panel that inherits it; what it
// takes from the panel is declared below as virtual functions.
class RenderProgressMixin {
 public:
  virtual ~RenderProgressMixin();

  // Builds the strip, its buttons and the block's state; the panel then places `w_flow`.
  void _build_progress(ProgressHost& host);
  // One refresh. Failures that the refresh does not handle reach the caller.
  void show_flow();

  void _on_flow_stop();
  void _on_flow_login();
  void _on_flow_retry();
  Json _progress_done(ProgressHub& hub, const std::string& cam_id, const Json& state);
  // (other-job text, that camera's AI id), or none.
  std::optional<std::pair<QString, std::string>> _progress_other(ProgressHub* hub, const std::string& cam_id);
  void _progress_pick_other(const std::string& cam_id);
  void set_drafting(std::optional<std::int64_t> handle, bool on);

  // The panel's clock: interval 1000 ms, stopped; each timeout refreshes the block. The
  // timeout never lets a failure out: it is reported quietly under "show_flow".
  QTimer* _make_flow_clock(QObject* parent);
  // A refresh for timers and slots: failures are reported quietly under "show_flow".
  void _show_flow_quiet() noexcept;

  // ---- Needs: what the block takes from its panel ----
  virtual ProgressHub* _hub() = 0;
  virtual std::optional<std::int64_t> _handle() = 0;
  virtual std::string _cam_id() = 0;
  virtual std::string source_state() = 0;
  virtual void _render_tip() = 0;
  virtual void _sync_buttons() = 0;
  virtual void _on_flow_import() = 0;
  virtual void _on_render_ai() = 0;
  // Whether the panel has built its AI section.
  virtual bool _has_section() = 0;
  virtual ProgressHost* host() = 0;
  // The held review's words for a held region-edit result of the camera (empty when none).
  virtual std::string _held_words(ProgressHub& /*hub*/, const std::string& /*cam_id*/) { return {}; }

  // ---- Panel state the block reads (created with the panel) ----
  std::shared_ptr<orvex_ai::PolledJob> _job;  // the running prompt-writing job
  Json _job_ctx;                               // its context; field read: handle
  double _job_t0 = 0.0;
  std::string _flow_job;
  bool _flow_busy_now = false;
  QPointer<QTimer> _flow_clock;

  // ---- Block state ----
  orvex_aiprogress::Floors _floors;
  bool _drafting_now = false;
  std::optional<std::int64_t> _draft_handle;
  double _draft_t0 = 0.0;
  QPointer<ProgressStrip> w_flow;
  QPointer<QLabel> lbl_flow;
  QPointer<QPushButton> btn_flow_import, btn_flow_retry, btn_flow_login, btn_flow_stop;
  bool _flow_login_now = false;
  std::string _flow_stopping;
  Json _flow_edit = Json::object();
};

// One error's report on one line: its type and message, line breaks as " | ".
std::string one_line(const std::exception& e);

}  // namespace orvex_aiprogress_ui
