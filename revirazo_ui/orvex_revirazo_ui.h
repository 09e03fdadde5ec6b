// The smart-camera window: the user selects objects in the host scene, the window plans camera
// shots around them in small timed steps, shows the shots as pictures (one large over a strip
// of thumbnails, or all of them as cards in a grid) and keeps the ticked ones as scene cameras.
//
// The module holds the shot texts (titles, meta lines, chips, notes, the image signature), the
// result widgets (`FrameView`, `ShotCard`, `ShotThumb`), the window `RevirAzoDialog` and its one
// entry `open_for_host`. Its load step registers that entry with the main dialog
// (orx::providers::RevirazoUi), which sits below this folder and reaches it by name only.
//
// Everything runs on the host's user-interface thread; the planner and the preview captures
// are driven by the window's single-shot step timer, one small piece of work per firing.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"
#include "revirazo/orvex_revirazo.h"
#include "revirazo/orvex_revirazo_max.h"
#include "revirazo/orvex_revirazo_records.h"

#include <QDialog>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSlider;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvex_host {
class LegacyWidgetView;
}
namespace orvex_widgets {
class PillGroup;
class ToggleSwitch;
class ElidedLabel_;
}  // namespace orvex_widgets

namespace orvex_revirazo_ui {

using orvex_revirazo::PlanBase;
using orvex_revirazo::PlanResult;
using orvex_revirazo::Vector;
using orvex_runtime::HostValue;
using View = orvex_host::LegacyWidgetView;

// ---------------------------------------------------------------------------------------------
// Module tables

inline constexpr const char* SETTINGS_ORG = "Velmar";
inline constexpr const char* SETTINGS_APP = "Orvex";
inline const std::array<std::string, 2> VIEW_CHOICES{"big", "grid"};
inline const std::array<std::string, 3> MODE_CHOICES{"auto", "interior", "exterior"};
inline const std::array<std::optional<double>, 4> EYE_CHOICES{std::nullopt, 1100.0, 1500.0, 1600.0};
inline const std::array<std::optional<double>, 4> LENS_CHOICES{std::nullopt, 24.0, 35.0, 50.0};
inline const std::array<std::string, 3> CAMERA_CHOICES{"Physical", "VRayPhysicalCamera", "CoronaCam"};
inline const std::array<std::optional<std::string>, 4> FRONT_CHOICES{std::nullopt, "left", "right", "back"};
inline const std::vector<std::string> FAVOR_SIDE{"side"};
inline constexpr int CELL_MIN = 140;
inline constexpr int CELL_MAX = 400;
inline constexpr int CELL_STEP = 20;
inline constexpr int CELL_DEFAULT = 220;
inline constexpr int STRIP_H = 62;
inline constexpr int SIDE_W = 260;
inline constexpr int PREVIEW_LONG = 800;
inline constexpr int STEP_MS = 20;
inline constexpr double WIDE_ASPECT = 16.0 / 9.0;

// Settings keys of the window.
inline constexpr const char* KEY_VIEW = "RevirAzo/view";
inline constexpr const char* KEY_FOLLOW = "RevirAzo/follow";
inline constexpr const char* KEY_CELL = "RevirAzo/cell";
inline constexpr const char* KEY_FAVOR = "RevirAzo/favor";
inline constexpr const char* KEY_OPTS_OPEN = "RevirAzo/opts_open";
inline constexpr const char* KEY_WINDOW = "RevirAzo/window";

// ---------------------------------------------------------------------------------------------
// Numbers

// `x` cut toward zero; orx::ValueError for a value that is not finite or out of range. Every
// real that becomes a pixel size, a stored size or a whole number in a text goes through it.
long long whole(double x);
// `x` rounded to the nearest whole number, halves to the even neighbour; checked as `whole`.
long long round_even(double x);

// The grid cell width a slider value snaps to (a multiple of CELL_STEP, halves to the even
// step), and how many cards of width `cell_w` with `spacing` between them fit in `avail`
// (at least one).
int snap_cell(int value);
int grid_columns(int avail, int cell_w, int spacing);

// ---------------------------------------------------------------------------------------------
// Shots

// A planned shot as the window holds it: the planner's shot, or a shot that found no camera
// position, whose `error` names why ("no_position"). The window's items, cards and thumbnails
// share one record per shot, so a change written into it (two-point) is seen everywhere.
struct Shot : orvex_revirazo::PlannedShot {
  std::optional<std::string> error;
};
using ShotRef = std::shared_ptr<Shot>;

// A shot with its `error` present and not empty.
bool has_error(const Shot& shot);
// A shared shot from the planner's record, and the error entry of a shot that found no place.
ShotRef make_shot(const orvex_revirazo::PlannedShot& planned);
ShotRef error_shot(const std::string& error = "no_position");

// ---------------------------------------------------------------------------------------------
// Shot texts and image signature

QString shot_title(const std::string& key, const Shot& shot, const std::string& mode);
QString shot_meta(const Shot& shot);
QStringList shot_chips(const Shot& shot);
QStringList shot_notes(const Shot& shot);
// Width over height of the frame drawn for the shot: 16/9 for a shot with an error and for an
// aspect that is not a positive finite number, the shot's aspect otherwise.
double _shot_aspect(const Shot& shot);
QString _miss_hint(const Shot& shot, const std::optional<std::string>& mode = std::nullopt);

// The values that decide what a shot's preview picture looks like. Pictures are cached under
// `text()`, a canonical text, so that values that are not numbers still find their entry.
struct ImageSignature {
  std::array<double, 3> eye{}, target{};
  double lens_mm = 0.0, aspect = 0.0, shift = 0.0, clip_mm = 0.0, subject_mm = 0.0;
  int two_point = 0;
  bool operator==(const ImageSignature&) const = default;
  std::string text() const;
};
struct ImageSignatureHash {
  std::size_t operator()(const ImageSignature& s) const noexcept;
};
ImageSignature image_signature(const Shot& shot);

// ---------------------------------------------------------------------------------------------
// Result widgets

// One shot's preview picture in a rounded frame of the shot's aspect, centred in the widget,
// or a word-wrapped text while there is no picture; the viewing tag as a pill or a dot.
class FrameView : public QWidget {
  Q_OBJECT
 public:
  explicit FrameView(std::optional<double> aspect = WIDE_ASPECT, bool dot_tag = false, QWidget* parent = nullptr);

  // Width over height; assigned directly by the large view's owner (takes effect at the next
  // repaint). A value that is not a positive finite number is drawn as 16/9.
  double aspect = WIDE_ASPECT;

  void set_pixmap(const std::optional<QPixmap>& pm);
  bool has_image() const { return _pm.has_value(); }
  void set_text(const QString& text);
  QString text() const { return _text; }
  void set_tag(bool on);
  bool tagged() const { return _tag; }
  QRect frame_rect() const;
  QFont _text_font() const;
  bool text_fits() const;
  // The size in device pixels the picture is scaled to for a frame at a device pixel ratio.
  static QSize _scaled_size(const QRect& frame, double dpr);

  // The picture and its scaled copy (tests look at the copy's size).
  const std::optional<QPixmap>& pixmap() const { return _pm; }
  const std::optional<QPixmap>& _scaled_pixmap() const { return _scaled; }

 Q_SIGNALS:
  void clicked();
  void double_clicked();

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void mouseDoubleClickEvent(QMouseEvent* event) noexcept override;

 private:
  std::optional<QPixmap> _pm, _scaled;
  QString _text;
  bool _tag = false;
  bool _dot = false;
};

// A shot's tile in the grid: picture, keep box, title and meta line.
class ShotCard : public QFrame {
  Q_OBJECT
 public:
  ShotCard(std::string key, ShotRef shot, const std::string& mode, QWidget* parent = nullptr, int cell = CELL_DEFAULT);

  std::string key;
  ShotRef shot;
  FrameView* image = nullptr;
  QCheckBox* check = nullptr;
  QLabel* title = nullptr;
  QLabel* meta = nullptr;

  void set_cell(int cell);
  void refresh(const std::string& mode);
  void set_image(const std::optional<QPixmap>& pm);
  void set_selected(bool on);

 Q_SIGNALS:
  void clicked(const QString& key);
  void double_clicked(const QString& key);
  void toggled(const QString& key, bool on);

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void mouseDoubleClickEvent(QMouseEvent* event) noexcept override;

 private:
  std::optional<bool> _selected;
};

// A shot's tile in the strip of the large view: a framed picture at the strip's height with
// a keep box in its bottom-right corner and a border for the current shot.
class ShotThumb : public QFrame {
  Q_OBJECT
 public:
  ShotThumb(std::string key, ShotRef shot, QWidget* parent = nullptr);

  std::string key;
  ShotRef shot;
  FrameView* image = nullptr;
  QCheckBox* check = nullptr;

  void set_image(const std::optional<QPixmap>& pm);
  void set_current(bool on);

 Q_SIGNALS:
  void clicked(const QString& key);
  void toggled(const QString& key, bool on);

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;

 private:
  std::optional<bool> _current;
};

// A keyboard shortcut owned by `parent` that fires only while the focus is in `parent` or one of
// its children; its activation runs `slot` (with `parent` as the connection's context).
QShortcut* _shortcut(const QString& seq, QWidget* parent, std::function<void()> slot);

// ---------------------------------------------------------------------------------------------
// What the window needs of the planner and of the host side, behind small interfaces: the
// defaults reach orvex_revirazo and orvex_revirazo_max, tests install scripted fakes.

// One plan as the window drives it.
class PlanRun {
 public:
  virtual ~PlanRun() = default;
  virtual void begin(const std::optional<PlanBase>& base) = 0;
  virtual bool step() = 0;
  virtual std::pair<int, int> progress() const = 0;
  virtual const std::optional<PlanResult>& result() const = 0;
  virtual std::optional<PlanBase> base() const = 0;
  virtual orvex_revirazo::AlternativesResult alternatives() = 0;
};

// Shows shots in the host viewport through a hidden camera and captures their pictures.
class ShotPreview {
 public:
  virtual ~ShotPreview() = default;
  virtual orvex_revirazo::CameraFrame show(const orvex_revirazo::PlannedShot& shot) = 0;
  virtual std::string capture(const orvex_revirazo::PlannedShot& shot, const std::string& path, int long_edge) = 0;
  virtual void restore() noexcept = 0;
};

using ProbeRef = std::shared_ptr<orvex_revirazo_max::MaxProbe>;
using KeepItems = std::vector<std::pair<std::string, orvex_revirazo::PlannedShot>>;

struct HostSide {
  std::function<std::vector<HostValue>()> selected_targets;
  std::function<double()> mm_per_unit;
  std::function<std::pair<Vector, Vector>(const std::vector<HostValue>&, double)> selection_bounds;
  std::function<std::int64_t(const HostValue&)> handle_of;
  std::function<ProbeRef(const std::vector<orvex_revirazo::Key>&)> make_probe;
  std::function<std::vector<orvex_revirazo::Sample>(const std::vector<HostValue>&, double, orvex_revirazo::Probe*)>
      selection_samples;
  std::function<orx::Json()> last_site;
  std::function<std::string()> default_camera_class;
  std::function<bool(const std::string&)> camera_class_available;
  std::function<std::string()> current_renderer_family;
  std::function<std::unique_ptr<PlanRun>(const ProbeRef&, const Vector&, const Vector&,
                                         std::vector<orvex_revirazo::Sample>, const orx::Json&)>
      make_planner;
  std::function<std::unique_ptr<ShotPreview>()> make_preview;
  std::function<std::vector<orvex_revirazo_max::KeptCamera>(const KeepItems&, const std::string&, const std::string&,
                                                             const std::string&, bool, const std::string&)>
      keep_shots;  // (items, camera class, prefix, layer name, use layer, mode)
  std::function<void()> free_grid_cache;
  std::function<bool(orvex_revirazo_max::GuardFn, orvex_revirazo_max::GuardFn, orvex_revirazo_max::GuardFn)>
      scene_guard_install;
  std::function<void()> scene_guard_remove;
};
// The host side in use; `reset_host_side` puts the defaults back.
HostSide& host_side();
void reset_host_side();

// Test seam: every single shot of the window (the deferred relayout, re-show and close) goes
// through `defer`; a scheduler set here receives them instead of Qt's timers.
using Deferred = std::function<void()>;
void defer(QObject* context, int ms, Deferred fn);
void set_scheduler_for_tests(std::function<void(int ms, Deferred fn)> scheduler);

// ---------------------------------------------------------------------------------------------
// The window

// View preferences, kept in the settings store.
struct RevirAzoPrefs {
  std::string view = "big";
  bool follow = true;
  int cell = CELL_DEFAULT;
  bool operator==(const RevirAzoPrefs&) const = default;
};

using Item = std::pair<std::string, ShotRef>;

// The window: one per main dialog, kept in the main dialog's `_revirazo_dialog` and reused by
// every opening. Operations not built yet have interim bodies in orvex_revirazo_ui_interim.cpp.
class RevirAzoDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RevirAzoDialog(View& host);
  ~RevirAzoDialog() override;

  // ---- State and preferences; layout; pages; summary; view modes ----
  static RevirAzoPrefs _read_prefs() noexcept;
  static bool _read_favor() noexcept;
  void _save_favor() noexcept;
  void _save_prefs() noexcept;
  QLabel* _label(const QString& text, bool muted = false, bool bold = false);
  void _build();
  QWidget* _build_big();
  QWidget* _build_grid();
  static bool _read_opts_open() noexcept;
  void _save_opts_open() noexcept;
  void _on_tune(bool on) noexcept;
  bool eventFilter(QObject* obj, QEvent* event) noexcept override;
  QString _summary() const;
  void _update_summary();
  void _update_front();
  void _apply_view_mode();
  void _on_view_mode(int index) noexcept;
  void _on_follow(bool on) noexcept;
  void _on_cell(int value) noexcept;
  void _relayout_grid();
  void _reflow_head();
  void start(const std::vector<HostValue>& targets);
  static void _set_quiet(orvex_widgets::PillGroup* pg, int index);
  orx::Json _options() const;
  void _plan();
  void _plan_failed(const std::string& error = "plan_failed");
  void _plan_step();

  // ---- Run: steps, captures, alternatives ----
  void _step() noexcept;
  void _capture(const std::string& key);
  void _run_alts();
  void _finish();
  bool _capturing() const;
  std::vector<std::string> _keys(bool alts) const;

  // ---- Result items and cards ----
  void _clear_cards();
  void _add_item(const std::string& key, const ShotRef& shot);

  // ---- Ticks and the keep button ----
  void _set_checked(const std::string& key, bool on);
  void _sync_checks();
  void _update_keep();
  void _on_tick_all() noexcept;
  void _toggle_current() noexcept;

  // ---- Selection, large view and viewport preview ----
  void _select(const std::string& key, bool from_user = false);
  void _open_big(const std::string& key);
  void _step_current(int d) noexcept;
  void _on_big_clicked() noexcept;
  void _on_card_clicked(const std::string& key) noexcept;
  void _view(const std::string& key, bool want = false);
  void _view_back(bool say = false);

  // ---- Rendering and the status line ----
  void _render();
  void _render_status();

  // ---- Option changes, banner, front notes ----
  void _on_options(std::optional<int> _index = std::nullopt) noexcept;
  void _on_favor(std::optional<bool> _on = std::nullopt) noexcept;
  void _on_two_point(std::optional<bool> _on = std::nullopt) noexcept;
  void _on_camera_type(std::optional<int> _index = std::nullopt) noexcept;
  void _update_banner();
  QString _front_note() const;
  QString _front_why() const;
  void _busy(bool on);

  // ---- Keeping shots as cameras ----
  void _on_keep() noexcept;
  void _hand_over_images(const std::vector<orvex_revirazo_max::KeptCamera>& kept);
  void _clear_tmp() noexcept;
  // The render size for each kept camera's aspect; an aspect that is not a positive finite
  // number is logged and skipped. Returns the handles that were set.
  static std::vector<std::int64_t> _set_resolutions(const std::vector<orvex_revirazo_max::KeptCamera>& kept, int width,
                                                    int height);

  // ---- Preview session, save guards and window lifecycle ----
  void _drop_session(bool restore_view = true) noexcept;
  void _guard_pre_save() noexcept;
  void _guard_post_save() noexcept;
  void _guard_leave() noexcept;
  void place_once();
  void _save_place() noexcept;
  void done(int result) noexcept override;

  // Starts the step timer (every start goes through here, so tests can count them).
  void _start_timer(int ms = STEP_MS);

  // ---- Fields (the run state) ----
  View& host;
  std::vector<HostValue> targets;
  ProbeRef probe;
  std::unique_ptr<PlanRun> planner;
  std::optional<PlanResult> result;
  std::string mode = "interior";
  std::vector<Item> items;
  std::map<std::string, QPointer<ShotCard>> cards;
  std::map<std::string, QPointer<ShotThumb>> thumbs;
  std::map<std::string, QPixmap> pixmaps;
  std::set<std::string> checked;
  std::optional<std::string> current, viewing, want_view, _resave_view;
  std::unique_ptr<ShotPreview> preview;
  std::deque<std::string> queue;
  std::string phase = "idle";
  std::map<std::string, PlanBase> bases;
  std::map<std::string, std::string> img_cache;  // signature text -> picture file
  int reused_images = 0;
  double plan_seconds = 0.0;
  std::string tmp;
  RevirAzoPrefs prefs;
  bool favor = false;
  bool opts_open = false;
  bool two_point = true;
  // Set by `start`.
  std::optional<std::pair<Vector, Vector>> bounds;
  std::vector<orvex_revirazo::Sample> samples;
  int site_left_out = 0;
  // A status text shown once by the next render; whether the window was placed.
  std::optional<QString> _status_override;
  bool _placed = false;
  // Step timer starts since construction (tests read it).
  int _timer_starts = 0;

  // ---- Widgets of the layout ----
  QHBoxLayout* head_row = nullptr;
  QLabel* lbl_title = nullptr;
  QLabel* lbl_sub = nullptr;
  orvex_widgets::PillGroup* pg_view = nullptr;
  orvex_widgets::ToggleSwitch* sw_follow = nullptr;
  QLabel* ic_follow = nullptr;
  QLabel* lbl_follow = nullptr;
  QToolButton* btn_tune = nullptr;
  orvex_widgets::ElidedLabel_* lbl_summary = nullptr;
  orvex_widgets::ElidedLabel_* lbl_front_note = nullptr;
  QFrame* opts_panel = nullptr;
  orvex_widgets::PillGroup* pg_mode = nullptr;
  orvex_widgets::PillGroup* pg_eye = nullptr;
  orvex_widgets::PillGroup* pg_lens = nullptr;
  orvex_widgets::PillGroup* pg_cam = nullptr;
  orvex_widgets::PillGroup* pg_front = nullptr;
  QLabel* lbl_front = nullptr;
  QHBoxLayout* front_row = nullptr;
  orvex_widgets::ToggleSwitch* sw_side = nullptr;
  QLabel* lbl_side = nullptr;
  orvex_widgets::ToggleSwitch* sw_2pt = nullptr;
  QLabel* lbl_2pt = nullptr;
  QLabel* lbl_banner = nullptr;
  QStackedWidget* stack = nullptr;
  QLabel* lbl_status = nullptr;
  QPushButton* btn_all = nullptr;
  QPushButton* btn_cancel = nullptr;
  QPushButton* btn_keep = nullptr;
  QTimer* _timer = nullptr;
  std::vector<QShortcut*> _shortcuts;

  // ---- Widgets of the large preview page ----
  QToolButton* btn_prev = nullptr;
  QToolButton* btn_next = nullptr;
  FrameView* big_image = nullptr;
  QLabel* big_title = nullptr;
  QLabel* big_meta = nullptr;
  QLabel* big_chips = nullptr;
  QCheckBox* cb_big_keep = nullptr;
  QPushButton* btn_big_view = nullptr;
  QLabel* big_note = nullptr;
  QScrollArea* strip_scroll = nullptr;
  std::map<std::string, std::pair<QLabel*, QHBoxLayout*>> strip_rows;
  QLabel* lbl_strip_alts = nullptr;

  // ---- Widgets of the grid page ----
  QScrollArea* scroll = nullptr;
  QVBoxLayout* body_lay = nullptr;
  QLabel* lbl_main = nullptr;
  QLabel* lbl_grid_hint = nullptr;
  QSlider* sl_cell = nullptr;
  QGridLayout* grid_main = nullptr;
  QLabel* lbl_alts = nullptr;
  QLabel* lbl_alts_state = nullptr;
  QGridLayout* grid_alts = nullptr;
  std::optional<int> _view_full_w;

  // ---- Run, keep and session ----
  // Hands the three scene-guard callables to the host side, bound through a QPointer.
  void _install_guard();
  bool _guard_on = false;  // this window's callables are with the host side

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;
  void showEvent(QShowEvent* event) noexcept override;
  void hideEvent(QHideEvent* event) noexcept override;
  void closeEvent(QCloseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
};

// Opens the window of the main dialog `host` for the selected objects: a warning and no window
// when nothing suitable is selected.
RevirAzoDialog* open_for_host(View& host);

// Registers `open_for_host` with the main dialog (once; later calls do nothing).
void load();

}  // namespace orvex_revirazo_ui
