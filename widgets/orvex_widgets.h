// The plug-in's shared widget library: every widget class and widget function that the
// dialogs, panels and cards use.
//
// The widget base (this file's first half): the density contract through which controls take
// their height, padding and border for the comfortable or the compact density; pill buttons
// and pill groups (tabs, segmented controls, value chips); collapsible panel sections; the
// language switch; line icons (the icon set first, a vector painter for every named icon as
// the fallback) and the application icon; the Esc-hint look of buttons; opaque image loading;
// and the accessibility pass of the main dialog.
//
// The widget controls, the preview box and the camera card with its list chrome live in the
// same module; their classes are declared here with their bases, signals and class constants.
//
// Sizes: design pixels are token and constant values; `px` turns them into the device pixels
// widgets are given. Style sheets pass through `qss`. GUI thread only.
//
// Widgets that size themselves for a density ("self-sizing") set the dynamic properties
// orxCustomDensity = true and orxDensityRole, and offer
//     Q_INVOKABLE <any result> apply_density(const std::string& density);
// A widget that keeps its own square size offers Q_INVOKABLE void setSquareSize(int size).
// The density walk finds both through the meta-object system.
#pragma once

#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orvex_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class QDrag;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEnterEvent;
class QResizeEvent;
class QEvent;
class QFontMetrics;
class QHBoxLayout;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QVBoxLayout;

namespace orvex_widgets {

// ---- Names taken from the neighbours (the very same functions) -----------------------------

using orvex_data::px;
using orvex_data::qss;
using orvex_qt::no_orientations;
using orvex_qt::qframe_module;
using orvex_qt::qslot;

// Runs the module's load step (the design module first, then the registration with the Qt
// shim) unless it already ran. Translation is not needed to load.
void load();

// ---- Module constants and state -------------------------------------------------------------

// Composition guides; "Off" means none.
inline constexpr std::array<std::string_view, 5> GUIDE_KEYS{"Off", "Rule of Thirds", "Golden Ratio", "Crosshair",
                                                            "Diagonals"};
// Largest relative aspect difference for which an image covers a frame instead of fitting.
inline constexpr double FRAME_COVER_TOL = 0.02;
// Marks an anchor tag of the preview box (the one character U+2693).
inline constexpr std::string_view TAG_ANCHOR_MARK = "\u2693";
// Pixel sizes of the application icon files, in the order they are added.
inline constexpr std::array<int, 5> APP_ICON_SIZES{24, 30, 36, 48, 72};
// Drag data type of a camera: the camera handle as ASCII digits.
inline constexpr const char* CAMERA_MIME = "application/x-orvex-camera";

// The application icon once `app_icon` has built it (_APP_ICON); null before.
const QIcon* APP_ICON_();
// Hand-off between the drop target and the source of a camera drag (_GROUP_DROP): the keys
// "group" and "set"; empty between drags.
const std::vector<std::pair<std::string, QString>>& GROUP_DROP_();

// ---- Opaque images --------------------------------------------------------------------------

// An image without alpha channel (or a null image) comes back as it is, sharing its data;
// otherwise an opaque RGB32 copy (ARGB32 first, then RGB32; nothing painted underneath).
QImage opaque_image(const QImage& image);
// The image at `path` made opaque; a null image when the path is empty or nothing loads.
QImage load_opaque_image(const QString& path);

// ---- Dialog accessibility -------------------------------------------------------------------

class CameraCard;

// What the accessibility pass reads of the main dialog. Widgets are found by member name;
// nested members are written with dots ("ai_prompt.section", "view_bar.buttons.render",
// "w_ai_project.btn_folder", "ai_prompt.w_notes.btn_more"). A name the dialog does not hold
// (yet) answers null or an empty list.
class AccessibilityHost {
 public:
  virtual ~AccessibilityHost() = default;

  virtual QWidget* a11y_widget(std::string_view name) const = 0;
  // Lists in their order: "_filter_buttons" (the chips; each may carry its label texts as the
  // dynamic property "_orx_labels", a QStringList), "_vis_rows" (HideItemRow widgets),
  // "comments_box.editors", "w_ai_setup.focus_chain".
  virtual std::vector<QWidget*> a11y_widgets(std::string_view name) const { return {}; }
  // The handles of the listed cameras, in list order (_all_cameras).
  virtual std::vector<std::int64_t> a11y_camera_handles() const { return {}; }
  // Camera handle -> card, in mapping order (_camera_cards).
  virtual std::vector<std::pair<std::int64_t, CameraCard*>> a11y_camera_cards() const { return {}; }
  // The physical camera panel's (control, translated name) pairs (_dynamic_focus_controls).
  virtual std::vector<std::pair<QWidget*, QString>> a11y_dynamic_focus_controls() const { return {}; }

  // The keyboard orders the pass composed (_accessibility_tab_order, _settings_tab_order).
  virtual void a11y_store_tab_order(std::vector<QPointer<QWidget>> order) = 0;
  virtual void a11y_store_settings_tab_order(std::vector<QPointer<QWidget>> order) = 0;
};

// One text key to its text in the current language; callers pass
// [](std::string_view key) { return orvex_i18n::t(key); }.
using Translate = std::function<std::string(std::string_view key)>;

// Names and describes the dialog's controls, ties form labels to their fields, takes the
// scroll areas out of keyboard focus and sets both keyboard orders. Run again after every
// change of the dialog's widgets. Failures of `translate` or of a widget reach the caller.
void sync_dialog_accessibility(AccessibilityHost& host, const Translate& translate);

// ---- Density contract -----------------------------------------------------------------------

// "compact" for any letter case of exactly that text; "comfortable" for everything else.
std::string normalize_ui_density(std::string_view density);
// Height of a role ("cta", "icon", "toggle"; anything else is "control") in design pixels.
int density_height(std::string_view role = "control",
                   std::string_view density = orvex_data::UI_DENSITY_COMFORTABLE);
// Fixes the widget's height for the role and density, composes one height block onto its
// own style sheet and records the inputs; returns the height in device pixels (0: no widget).
// Paddings are design pixels, absent = automatic; `border` is never scaled.
int apply_density_height(QWidget* widget, std::string_view role = "control",
                         std::string_view density = orvex_data::UI_DENSITY_COMFORTABLE,
                         const QString& selector = QString(), std::optional<int> vertical_padding = std::nullopt,
                         std::optional<int> horizontal_padding = std::nullopt, int border = 0);
// Fixes a square size for the role; returns the role height in design pixels (0: no widget).
int apply_density_square(QWidget* widget, std::string_view density = orvex_data::UI_DENSITY_COMFORTABLE,
                         std::string_view role = "icon");
// Applies `density` again to every registered descendant of `root`; the issues met
// ("name" for a minimum height above the maximum, "name:message" for a failure).
std::vector<std::string> reapply_registered_density(QWidget* root, std::string_view density);
// The property as an integer (ints, bools, reals cut toward zero, whole decimal text), else
// `default_value`.
int _property_int(const QObject* widget, const char* name, int default_value);
// Advance width of `text`.
int _text_width(const QFontMetrics& fm, const QString& text);

// ---- Widget controls and preview ------------------------------------------------------------
//
// Painted controls (labels, link lines, the note editor, recipe chips, hide-list rows, the tag
// bar, the toggle switch), the layer picker, the hero preview box and its zoom overlay. They
// hold no scene data: owners feed them values and listen to their signals. The image fitting,
// composition guides and region outline they draw with are in orvex_widgets_geometry.h.

// Asks the host to keep its keyboard shortcuts away from `widget` while it has the focus, so
// typed keys reach the widget. True when the host took the request; false for a null widget,
// outside the host, or when the host's facility fails (nothing is logged). Never undone.
bool guard_max_typing(QWidget* widget) noexcept;
// The host's "no accelerators while focused" facility behind guard_max_typing, called with
// (widget, true). A host that has one installs it; an empty function removes it.
using TypingGuard = std::function<void(QWidget* widget, bool on)>;
void set_typing_guard(TypingGuard guard);
// Appends a keyboard-focus border rule to a button's own style sheet (call it after styling the
// button). `selector` defaults to the widget's class; a selector not starting with "Q" becomes
// QPushButton or QToolButton by the widget's kind.
void add_focus_ring(QWidget* widget, const QString& selector = QString());

// One line of text painted by the label itself and cut on the right with an ellipsis when the
// label is narrower; the whole text is always its tooltip. The text colour is the first
// "color:" entry of the label's own style sheet, else the palette's window text.
class ElidedLabel_ : public QLabel {  // _ElidedLabel
  Q_OBJECT
 public:
  explicit ElidedLabel_(const QString& text = QString(), QWidget* parent = nullptr);
  // Replaces QLabel::setText (not virtual: owners hold the label by its own type).
  void setText(const QString& text);
  // Horizontal alignment of the painted text; the label's own alignment plays no part.
  void set_horizontal_align(Qt::Alignment align);

  QString _full_text;
  QString _elide_cache;                                  // the text as last painted
  std::optional<std::pair<QString, int>> _elide_cache_key;  // (full text, width); none = stale
  std::optional<QColor> _cached_fg;                      // from the own style sheet
  Qt::Alignment _align = Qt::AlignLeft;

 protected:
  bool event(QEvent* event) noexcept override;
  void resizeEvent(QResizeEvent* event) noexcept override;
  void changeEvent(QEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
  void _read_sheet_color();
  QColor _main_color() const;
};

// A Qt label with an optional leading icon drawn in the indent before the text and an optional
// trailing icon right after the text (not while the label word-wraps).
class IconLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int ICON = 12;

  explicit IconLabel(const QString& text = QString(), QWidget* parent = nullptr);
  // Icons are action names; no colour draws them in the palette's text colour.
  void set_icon(const QString& name = QString(), const std::optional<QString>& color = std::nullopt,
                const QString& post = QString());
  QString icon_name() const { return _icon; }
  QString post_icon() const { return _post; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QString _icon;
  QString _post;
  std::optional<QString> _icon_color;

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;
};

// The tail of a meta label: an anchor mark and a state word (in its own colour, optionally led
// by an icon), after the main text or, with `first`, before it.
struct MetaTail {
  bool anchor = false;
  QString state;
  QString color;  // empty: the "warning" colour
  bool first = false;
  QString icon;
};

// A one-line label whose main text shares the width with a tail (see MetaTail): tail last, the
// tail text gives way first, down to a floor; state first, the main text gives way entirely.
class MetaLabel : public ElidedLabel_ {
  Q_OBJECT
 public:
  explicit MetaLabel(const QString& text = QString(), QWidget* parent = nullptr);
  void set_tail(const MetaTail& tail = {});
  std::pair<bool, QString> tail() const { return {_anchor, _state}; }
  QString tail_icon() const { return _state_icon; }
  // The line as plain text, without icons and without eliding.
  QString display_text() const;
  // Width the tail needs beside the main text.
  int tail_width() const;
  QSize sizeHint() const override;
  int _paint_state_icon(QPainter& painter, int x, int icon);
  void _paint_state_first(QPainter& painter, const QFontMetrics& metrics, int icon);

  bool _anchor = false;
  QString _state;
  QString _state_color;
  bool _state_first = false;
  QString _state_icon;

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;
};

// An elided line that acts as a text link: pointing hand, underline and the link colour while
// hovered or focused; `clicked` on a left press or on Return, Enter or Space. Focus by Tab only.
class LinkLine : public ElidedLabel_ {
  Q_OBJECT
 public:
  explicit LinkLine(const QString& text = QString(), QWidget* parent = nullptr);
  // The owner's sheet, kept as the base on which the hover/focus decoration is laid. Replaces
  // QWidget::setStyleSheet (not virtual: owners hold the line by its own type).
  void setStyleSheet(const QString& sheet);
  void _paint_state();

  QString _base_sheet;
  bool _hot = false;

 Q_SIGNALS:
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) noexcept override;
  void leaveEvent(QEvent* event) noexcept override;
  void focusInEvent(QFocusEvent* event) noexcept override;
  void focusOutEvent(QFocusEvent* event) noexcept override;
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
  // The keys that click a link line.
  static bool _is_click_key(const QKeyEvent& event);
};

// A link line for a camera's note: only the text (measured whole) plus a small slack at its end
// is the link; a left press beside it is swallowed.
class NoteLine : public LinkLine {
  Q_OBJECT
 public:
  explicit NoteLine(QWidget* parent = nullptr);
  void _hover(int x);
  bool _in_text_zone(int x) const;

 protected:
  void enterEvent(QEnterEvent* event) noexcept override;
  void mouseMoveEvent(QMouseEvent* event) noexcept override;
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
};

// A plain-text editor for notes and comments, kept from the host's shortcuts; `editingFinished`
// on every loss of focus.
class NoteEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit NoteEdit(QWidget* parent = nullptr);
  explicit NoteEdit(const QString& text, QWidget* parent = nullptr);

 Q_SIGNALS:
  void editingFinished();

 protected:
  void focusOutEvent(QFocusEvent* event) noexcept override;
};

// The status chips of a camera card: environment, visibility and post overrides (a warning look
// when broken), the LightMix chip when that feature is on, and a note icon. Hidden when empty.
class RecipeDots : public QWidget {
  Q_OBJECT
 public:
  explicit RecipeDots(const QString& mode = QStringLiteral("list"), QWidget* parent = nullptr);
  void set_mode(const QString& mode);
  // Sets every chip, the row's visibility and its tooltip from a camera's CameraAppData record
  // with the derived keys _env_missing, _vis_missing and _vis_count.
  void update_from_appdata(const orx::Json& app_data);
  QString chip_text(const QString& key) const;
  bool has_note() const;
  void _set_chip(const QString& key, bool visible, const QString& color, const QString& tooltip, bool error = false,
                 const std::optional<QString>& text = std::nullopt);
  QLabel* _chip(const QString& key) const;

  QString _mode;
  QStringList _visible_items;
  QHBoxLayout* _layout = nullptr;
  std::vector<std::pair<QString, QLabel*>> _chips;  // in chip order
  QLabel* _note_chip = nullptr;
};

// The modal dialog in which the user picks the scene layers a camera hides: a hint, a search
// field and one indented check box per layer. It only collects the choice.
class LayerPickerDialog : public QDialog {
  Q_OBJECT
 public:
  // `depths`: nesting depth by layer name; absent names are at depth 0. The parent's density
  // (an AdaptiveDensityMixin dialog) sizes the buttons.
  LayerPickerDialog(const QStringList& layer_names, const QStringList& hidden_layers,
                    const QString& camera_name = QString(), QWidget* parent = nullptr,
                    const QHash<QString, int>& depths = {});
  // The checked layers in the order given, filtered out of view or not.
  QStringList get_hidden_layers() const;
  void _filter(const QString& text);

  QLabel* lbl_hint = nullptr;
  QLineEdit* txt_search = nullptr;
  std::vector<std::pair<QString, QCheckBox*>> _checkboxes;  // in the order of the names
  QPushButton* btn_cancel = nullptr;
  QPushButton* btn_ok = nullptr;
};

// One row of a camera's hide list: a mark by kind, the name, a right-aligned detail and a
// remove button (also Delete or Backspace on the focused button).
class HideItemRow : public QFrame {
  Q_OBJECT
 public:
  // Icon name of the row's mark by entry kind (_MARKS); other kinds draw "object".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> MARKS_{
      {{"layer", "layer"}, {"node", "object"}, {"light", "light"}, {"missing", "warning"}}};
  static constexpr double DETAIL_SHARE = 0.45;

  // `item`: a HideItem record ("kind", "index", "name", "missing", "light").
  explicit HideItemRow(const orx::Json& item = orx::Json::object(), const QString& detail = QString(),
                       const QString& remove_tip = QString(), const QString& also = QString(),
                       QWidget* parent = nullptr);
  void _emit_remove(bool checked = false);
  void _cap_detail(bool force = false);
  bool eventFilter(QObject* obj, QEvent* event) noexcept override;

  QString kind;
  int index = 0;
  orx::Json item;
  QString mark_key;
  QLabel* lbl_mark = nullptr;
  ElidedLabel_* lbl_name = nullptr;
  ElidedLabel_* lbl_detail = nullptr;
  QPointer<QPushButton> btn_remove;  // flat and icon-only, like an auto-raised tool button

 Q_SIGNALS:
  void removeRequested(const QString& kind, int index);

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;
  void showEvent(QShowEvent* event) noexcept override;
};

// A one-line strip of rounded tag chips that ends with a "..." chip when crowded; the tooltip
// lists every tag.
class TagBar : public QWidget {
  Q_OBJECT
 public:
  inline static const QColor BG_COLOR_{QString::fromLatin1(orvex_data::COLORS.at("bg_light"))};        // _BG_COLOR
  inline static const QColor TEXT_COLOR_{QString::fromLatin1(orvex_data::COLORS.at("text_secondary"))};  // _TEXT_COLOR

  explicit TagBar(QWidget* parent = nullptr);
  void setTags(const QStringList& tags);
  void _recompute_widths();

  QStringList tags;
  std::vector<int> _tag_widths;
  int _dots_w = 0;

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;
  void changeEvent(QEvent* event) noexcept override;
};

// The on/off switch: a check box painted as a pill track with a sliding round thumb and an
// "ON"/"OFF" word. Sizes itself for the dialog density.
class ToggleSwitch : public QCheckBox {
  Q_OBJECT
  Q_PROPERTY(double offset READ _get_offset WRITE _set_offset)
 public:
  explicit ToggleSwitch(bool checked = false, QWidget* parent = nullptr);
  // Returns the height set, in device pixels.
  Q_INVOKABLE int apply_density(const std::string& density);
  double _get_offset() const { return _offset; }
  void _set_offset(double value) {
    _offset = value;
    update();
  }
  QSize sizeHint() const override;
  // Hides QCheckBox::setChecked: a real change always slides the thumb, also with signals
  // blocked.
  void setChecked(bool checked);
  void _animate_checked_state(bool checked);

  double _offset = 0.0;
  int _track_w = 0;
  int _track_h = 0;
  int _thumb_r = 0;
  QPropertyAnimation* _anim = nullptr;
  QColor _on_color, _off_color, _thumb_color, _label_on_color, _label_off_color, _shadow_color;
  QFont _label_font;
  QPen _focus_pen;

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void keyReleaseEvent(QKeyEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
};

// The large camera preview of the main dialog: a fixed-size frame in the camera's aspect within
// size bounds, showing the viewport thumbnail, the test render or an AI image (by display
// mode), or a placeholder text; a recapture button over a stale thumbnail and a "Show edited
// area" check box over an AI image with an edit region float over it.
class HeroPreviewBox : public QFrame {
  Q_OBJECT
 public:
  explicit HeroPreviewBox(QWidget* parent = nullptr);

  // ---- Sizing ----
  // Bounds in device pixels (fractions cut off), raised to px(40) x px(24).
  void set_max_size(double max_w, double max_h);
  // Any numeric form, also numeric text; anything else, or a side of 0 or less, gives 16 x 9.
  void set_frame(const QVariant& width, const QVariant& height);
  std::pair<double, double> frame_size() const { return {_frame_w, _frame_h}; }
  void _apply_size();

  // ---- Images and modes ----
  // Kinds "no_camera", "no_selected"; anything else shows "No image yet".
  void set_placeholder(const QString& kind = QStringLiteral("no_preview"));
  void retranslate();
  void set_item(const QString& preview_path, const QString& cam_type = QString());
  bool set_render(const QString& path, const QString& label = QString());
  void clear_render();
  bool has_render() const { return _render_pm.has_value(); }
  QString render_label() const { return has_render() ? _render_label : QString(); }
  // "auto", "viewport", "render" or "ai"; anything else is "auto".
  void set_mode(const QString& mode);
  QString mode() const { return _mode; }
  // The image shown: "ai", "render", "viewport" or empty.
  QString shown() const;
  bool set_ai(const QString& path, const QStringList& tags = {QString(), QString(), QString()}, bool warn = false,
              const QString& icon = QString());
  void clear_ai();
  bool has_ai() const { return _ai_pm.has_value(); }
  QStringList ai_tags() const;
  QString ai_tag_icon() const { return has_ai() ? _ai_tag_icon : QString(); }
  bool has_image() const { return !shown().isEmpty(); }
  // The image to hand on: the AI image or the render when shown, else the held thumbnail.
  std::optional<QPixmap> pixmap() const;
  void _sync_recapture();

  // ---- Edit region ----
  void set_region(const QString& path);
  QString region_path() const { return _region_path; }
  bool region_shown() const;
  void set_region_on(bool on);
  void _on_region_toggled(bool on);
  void _sync_region_button();

  // ---- Overlays ----
  void set_guide(const QString& guide);
  QString guide() const { return _guide; }
  void set_caption(const QString& text);
  QString caption() const { return _caption; }
  // "updating" or "stale"; anything else clears the state.
  void set_state(const QString& state);
  QString state() const { return _state; }
  void set_edit_frame(bool on);
  bool edit_frame() const { return _edit_frame; }

  // ---- Painting ----
  void _paint_region(QPainter& p, const QRect& rect);
  static void _paint_tags(QPainter& p, const QRect& rect, const QStringList& tags, bool warn,
                          const QString& lead_icon = QString());

  // ---- State ----
  struct RegionCache {
    QString path;
    int width = 0;
    int height = 0;
    std::optional<QImage> outline;  // none: the mask could not be read
  };
  bool _edit_frame = false;
  QString _region_path;
  std::optional<RegionCache> _region_cache;
  bool _region_on = true;
  std::optional<QPixmap> _pixmap;
  QString _text;
  QString _caption;
  QString _state;  // empty, "updating" or "stale"
  std::optional<QPixmap> _render_pm;
  QString _render_label;
  QString _mode = QStringLiteral("auto");
  std::optional<QPixmap> _ai_pm;
  QStringList _ai_tags{QString(), QString(), QString()};
  bool _ai_warn = false;
  QPointer<QPushButton> btn_recapture;
  QPointer<QCheckBox> chk_region;
  QString _guide = QStringLiteral("Off");
  double _frame_w = 16.0;
  double _frame_h = 9.0;
  int _max_w = 0;
  int _max_h = 0;
  QString _placeholder_key = QStringLiteral("preview_none");
  QString _ai_tag_icon;

 Q_SIGNALS:
  void clicked();
  void imageChanged(bool has_image);
  void sizeApplied();
  void layersChanged(const QString& layers);
  void recaptureRequested();
  void menuAsked(const QVariant& where);  // the global position (QPoint) of the request

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
  void contextMenuEvent(QContextMenuEvent* event) noexcept override;
  void mouseReleaseEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
};

// The preview image enlarged over the whole parent (the main dialog): a dark veil, the image in
// its frame's aspect, the guide, a caption line and a close mark. Any press or Esc, Return,
// Enter or Space hides it.
class PreviewZoomOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewZoomOverlay(QWidget* parent);
  // Refuses (false, nothing changes) a null pixmap. Absent or zero frame sides become 16 / 9.
  bool show_preview(const QPixmap& pixmap, std::optional<double> frame_w, std::optional<double> frame_h,
                    const QString& guide = QStringLiteral("Off"), const QString& caption = QString());
  void sync_geometry();
  QRect image_rect() const;

  std::optional<QPixmap> _pixmap;
  QString _guide = QStringLiteral("Off");
  QString _caption;
  std::pair<double, double> _frame{16.0, 9.0};

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
};

// ---- Collapsible section --------------------------------------------------------------------

// A tool button that clicks on the press of Space, Return or Enter without modifiers and
// leaves these keys (with modifiers, and every release) to its parent.
class ExactToolButton_ : public QToolButton {  // _ExactToolButton
  Q_OBJECT
 public:
  using QToolButton::QToolButton;

 protected:
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void keyReleaseEvent(QKeyEvent* event) noexcept override;
};

// A panel section: a header row (chevron, upper-case title, muted summary on the right) above
// a body. The header, Space/Return/Enter on it, or a mouse release on the summary opens or
// closes the body.
class CollapsibleSection : public QWidget {
  Q_OBJECT
 public:
  explicit CollapsibleSection(const QString& title, bool expanded = false, QWidget* parent = nullptr);

  QVBoxLayout* body_layout() const { return _body_lay; }
  bool is_expanded() const { return _expanded; }
  void toggle();
  void set_expanded(bool expanded);
  void _set_expanded(bool expanded);
  void set_title(const QString& title);
  void set_summary(const QString& text);
  void _render_header();
  bool eventFilter(QObject* obj, QEvent* event) noexcept override;

  QString _title;
  QString _summary;
  bool _expanded = false;
  QFrame* _header_row = nullptr;
  ExactToolButton_* _header = nullptr;
  QLabel* _summary_lbl = nullptr;
  QWidget* _body = nullptr;
  QVBoxLayout* _body_lay = nullptr;
};

// ---- Pills ----------------------------------------------------------------------------------

// (height, style sheet) of the value look; sizes design pixels, height rules device-marked.
std::pair<int, QString> _pill_style(std::string_view density);

struct PillKindStyle {
  int height = 0;
  QString style;
  QString object_name;
};
// Height, style sheet and object name of a pill kind ("tab", "segment", anything else: value).
PillKindStyle _pill_kind_style(std::string_view kind, std::string_view density);

// The push button of every pill: reserves the width of its text in bold and treats Space,
// Return and Enter without modifiers as a click on the press.
class PillButton_ : public QPushButton {  // _PillButton
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

  int pill_padding = 8;  // design pixels on each side of the text
  bool reserve_bold = true;

  int _bold_hint_width() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void keyReleaseEvent(QKeyEvent* event) noexcept override;
};

// A single checkable pill with the value look that follows the density contract.
class PillToggle : public PillButton_ {
  Q_OBJECT
 public:
  explicit PillToggle(const QString& text = QString(),
                      std::string_view density = orvex_data::UI_DENSITY_COMFORTABLE, QWidget* parent = nullptr);
  // Returns the pill height in design pixels.
  Q_INVOKABLE int apply_density(const std::string& density);
};

class FlowLayout;

// The single-choice selector: a wrapping row of pills ("tab", "segment" or "value" look) with
// a combo-box-like interface. `currentIndexChanged` comes only from `setCurrentIndex` (which a
// click reaches), after the pills' check states follow; replacing the items never emits.
class PillGroup : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString currentText READ currentText)
 public:
  explicit PillGroup(const QStringList& items, int default_index = 0, QWidget* parent = nullptr,
                     bool allow_none = false, const QString& kind = QStringLiteral("value"));

  void setCurrentIndex(int index);
  int currentIndex() const { return _index; }
  QString currentText() const;
  int count() const { return static_cast<int>(_items.size()); }
  QString itemText(int index) const;
  void setItems(const QStringList& items);
  void setItemText(int index, const QString& text);
  void setItemToolTip(int index, const QString& text);
  std::vector<PillButton_*> buttons() const { return _buttons; }
  Q_INVOKABLE void apply_density(const std::string& density);
  int requiredContentWidth() const;

  // Icon names by item index ("" for none), `size` in design pixels.
  void set_item_icons(const QStringList& action_names, int size = 13);
  // True when the mode changed; refused unless every item has an icon name.
  bool set_icon_only(bool icon_only);
  bool is_icon_only() const { return _icon_only; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  // ---- Internal steps (also reached by tests) ----
  void _rebuild();
  int _item_padding() const;
  void _on_clicked(int index);
  void _sync_checks();
  void _refresh_accessible_value();
  void _sync_icon_only();
  void _apply_item_icons();
  const QString& kind() const { return _kind; }
  const std::string& density() const { return _density; }
  FlowLayout* flow_layout() const { return _layout; }

 Q_SIGNALS:
  void currentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;

 private:
  QStringList _items;
  bool _allow_none = false;
  int _index = -1;
  std::vector<PillButton_*> _buttons;
  QStringList _icon_names;
  bool _icon_only = false;
  std::string _density = orvex_data::UI_DENSITY_COMFORTABLE;
  QString _kind;
  FlowLayout* _layout = nullptr;
  int _icon_size = 13;
};

// ---- Language switch ------------------------------------------------------------------------

// A small two-item segmented control ("VI" / "EN") that holds the keyboard focus for the whole
// control. Its own checked state mirrors whether the second item is current.
class LanguageSwitch : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString currentText READ currentText)
 public:
  static constexpr int SWITCH_WIDTH = orvex_data::LANG_SWITCH_W;

  explicit LanguageSwitch(QWidget* parent = nullptr);

  void addItem(const QString& text, const QVariant& user_data = QVariant());
  void addItems(const QStringList& items);
  void setCurrentIndex(int index);
  int currentIndex() const { return _index; }
  QString currentText() const;
  // The data given to addItem; a negative index counts from the end; invalid when none.
  QVariant itemData(int index) const;
  int count() const { return static_cast<int>(_items.size()); }
  // Returns the control height in design pixels.
  Q_INVOKABLE int apply_density(const std::string& density);
  const std::vector<QPushButton*>& item_buttons() const { return _buttons; }

 Q_SIGNALS:
  void currentIndexChanged(int index);

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void mouseReleaseEvent(QMouseEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void keyReleaseEvent(QKeyEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;

 private:
  void _apply_style();
  void _refresh_buttons();
  void _on_native_toggled(bool checked);

  std::vector<std::pair<QString, QVariant>> _items;
  std::vector<QPushButton*> _buttons;
  int _index = 0;
  QHBoxLayout* _layout = nullptr;
};

// ---- Icons, application icon, hint look ------------------------------------------------------

// Draws a named line icon (24-unit grid, 2-unit round stroke) filling (0, 0)-(size, size) of
// the painter's current units. Unknown names draw nothing. The painter's transform, pen and
// brush are the same afterwards; antialiasing is the caller's choice. `checked` changes nothing.
void draw_icon_fallback(QPainter& p, const QString& icon_type, const QColor& color, double size,
                        bool checked = false);
// The names the painter knows, in the order they are compared.
const std::vector<QString>& fallback_icon_names();
// The icon set's pixmap, else the painted icon: `size` design pixels (scaled by `px`), device
// pixel ratio 2, never null.
QPixmap icon_pixmap(const QString& action_name, const QString& color, double size);
QIcon action_icon(const QString& action_name, const QString& color, double size);
// The plug-in's application icon from "<icon root>/toolbar/orvex_icon_<size>.png", built once;
// empty when no file is there.
QIcon app_icon();
// Switches the Esc-hint look (property orxEscHint); true when the look changed. With
// `clear_icon` the icon is kept aside while the look is on and given back afterwards.
bool set_hint_look(QAbstractButton* button, bool on, bool clear_icon = true);

// ---- Camera card and list chrome ------------------------------------------------------------
//
// The camera card of the camera list, the camera drag data, group headers, the flow layout,
// responsive and icon buttons, the column handle and two height-fitting containers. A card
// acts on nothing itself: every gesture ends in a signal that carries the card's CameraRecord
// (an orx::Json record read with defaults), and the dialog decides what happens.

// ---- Drag data ----

// The camera handle carried by drag data: strict ASCII, blanks around it and one sign allowed,
// digits only otherwise, within the 64-bit handle range; none for anything else.
std::optional<std::int64_t> camera_mime_handle(const QMimeData* mime);
// Drag data carrying `handle` as decimal ASCII under CAMERA_MIME alone.
QMimeData* camera_mime_data(std::int64_t handle);
// The drop note (_GROUP_DROP): the drop target notes, the drag source takes after its drag.
// None noted as an empty text; taking removes the entry (none when absent).
void note_group_drop(const QString& group);
std::optional<QString> take_group_drop();
void note_set_drop(const QString& sid);
std::optional<QString> take_set_drop();
// Runs the drag modally and returns its result; every camera drag starts through it.
Qt::DropAction _drag_exec(QDrag& drag, Qt::DropActions action);
// Test seam: replaces what `_drag_exec` runs (a replayed drag); an empty function restores it.
using DragExec = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions action)>;
void set_drag_exec_for_tests(DragExec exec);

// ---- Pointer position ----

// The x, and the point, of a mouse event's global position.
double _event_global_x(const QMouseEvent& event);
QPointF _event_global_point(const QMouseEvent& event);

// ---- Camera card ----

// What the AI features tell a card about its camera (shown in the meta line's tail).
struct CardAiMeta {
  QString text;
  bool anchor = false;
  QString state;
  std::optional<QString> color;  // none: the meta line's warning colour
  QString tip;
  QString icon;
  friend bool operator==(const CardAiMeta&, const CardAiMeta&) = default;
};

// One scene camera in the camera list: thumbnail, name, meta line, active and data-error
// badges, recipe chips, batch check box and "more" button; a fixed-height row ("list") or a
// fixed-size tile ("grid"). Style sheets address it by its class as Qt's style system names a
// class of a namespace: orvex_widgets--CameraCard.
class CameraCard : public QFrame {
  Q_OBJECT
 public:
  static constexpr int LIST_H = 44;
  static constexpr int LIST_BADGE_ROW_H = 18;
  static constexpr QSize LIST_THUMB{56, 32};
  static constexpr QSize GRID_SIZE{104, 100};
  static constexpr QSize GRID_THUMB{96, 54};

  // `aspect_ratio_str` is accepted and not used. Construction emits no signal.
  CameraCard(const QString& camera_name, const QString& aspect_ratio_str, const QString& preview_path,
             orx::Json payload, const QString& mode = QStringLiteral("list"), QWidget* parent = nullptr);

  // ---- Layout ----
  void setup_layout();
  void _detach_children();
  // List mode: the badges follow the meta text, or sit on a row of their own when too narrow.
  void _update_badge_split();
  void _update_more_visibility();

  // ---- Content ----
  void update_data(const orx::Json& payload);
  void _update_data_error_badge(const orx::Json& app_data);
  static QString _class_tag(const QString& raw_class);
  void refresh_tags();
  void set_ai_meta(const QString& text = QString(), bool anchor = false, const QString& state = QString(),
                   const std::optional<QString>& color = std::nullopt, const QString& tip = QString(),
                   const QString& icon = QString());
  void set_set_key(const QString& sid);
  void set_set_color(const QString& color);
  void set_preview(const QString& preview_path);
  QString preview_path() const { return _preview_path; }

  // ---- State and look ----
  void retranslate();
  void _update_accessibility();
  void _on_batch_toggled(bool state);
  void set_selected(bool on);
  void set_multi(std::optional<bool> state);
  std::optional<bool> multi() const { return _multi; }
  void set_active(bool on);
  void set_batch_checked(bool checked);
  void toggle_batch();
  void _apply_style();
  void set_group_color(const QString& color);
  void _set_drop_hint(bool on);

  // ---- Input ----
  void _start_group_drag();
  bool _accepts_drag(const QDropEvent& event) const;

  // ---- Fields ----
  orx::Json _payload;
  QString _name_str;
  bool _selected = false;
  bool _active = false;
  bool _hovered = false;
  QString _mode;
  QString _preview_path;
  QString _group_color;
  bool _drop_hint = false;
  std::optional<QPointF> _press_pos;
  std::optional<bool> _multi;
  bool _pick_on_release = false;
  QLabel* _thumb = nullptr;
  ElidedLabel_* _name = nullptr;
  MetaLabel* _meta = nullptr;
  QPointer<QCheckBox> _checkbox;
  QLabel* _active_badge = nullptr;
  QLabel* _data_error_badge = nullptr;
  QPointer<QPushButton> _more_btn;
  RecipeDots* _dots = nullptr;
  QWidget* _list_badges = nullptr;
  QHBoxLayout* _list_badges_lay = nullptr;
  QHBoxLayout* _meta_row = nullptr;
  QVBoxLayout* _text_col = nullptr;
  bool _badge_split = false;
  bool _split_pending = false;  // a split decision deferred until the card is shown
  // Set by their writers only; readers take the defaults while unset.
  QString _set_key;
  QString _set_color;
  std::optional<CardAiMeta> _ai_meta;
  // (border colour, background, accent, line, UI scale) of the sheet applied last.
  using StyleKey = std::tuple<QString, QString, QString, QString, double>;
  std::optional<StyleKey> _style_key;

 Q_SIGNALS:
  void clicked(const orx::Json& camera);
  void clickReleased(const orx::Json& camera);
  void doubleClicked(const orx::Json& camera);
  // `event` is the context-menu event (valid while delivered), null for the "more" button.
  void contextRequested(QContextMenuEvent* event, const orx::Json& camera);
  void checkToggled(const orx::Json& camera, bool checked);
  void actionRequested(const QString& action, const orx::Json& camera);
  void groupDropRequested(const orx::Json& camera, const QString& group);
  void setDropRequested(const orx::Json& camera, const QString& set_id);
  void multiPicked(const orx::Json& camera, const QString& how);

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;
  void showEvent(QShowEvent* event) noexcept override;
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void mouseMoveEvent(QMouseEvent* event) noexcept override;
  void mouseReleaseEvent(QMouseEvent* event) noexcept override;
  void mouseDoubleClickEvent(QMouseEvent* event) noexcept override;
  void contextMenuEvent(QContextMenuEvent* event) noexcept override;
  void keyPressEvent(QKeyEvent* event) noexcept override;
  void enterEvent(QEnterEvent* event) noexcept override;
  void leaveEvent(QEvent* event) noexcept override;
  void dragEnterEvent(QDragEnterEvent* event) noexcept override;
  void dragMoveEvent(QDragMoveEvent* event) noexcept override;
  void dragLeaveEvent(QDragLeaveEvent* event) noexcept override;
  void dropEvent(QDropEvent* event) noexcept override;
};

// ---- Group header ----

// The row above the cards of one camera group: tri-state batch box, chevron, colour dot,
// label and camera count. Display state only; the dialog pushes it in.
class GroupHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int BOX_X = 8;

  explicit GroupHeader(const QString& name, QWidget* parent = nullptr,
                       const std::optional<QString>& label = std::nullopt);
  // `count` converts as Python's int() does; NaN, infinities, out-of-range numbers and texts
  // that are no whole number raise orx::ValueError and change nothing. `checked` is compared
  // as a number (orx::TypeError when it is none).
  void set_state(const orx::Json& count, const orx::Json& checked, bool collapsed);
  void set_texts(const QString& batch_tip);
  bool is_collapsed() const { return _collapsed; }
  void set_label(const QString& label);
  // A colour that QColor does not accept is kept as the header's colour but draws no dot.
  void set_color(const QString& color);
  QString color() const { return _color; }
  void _set_drop_hint(bool on);
  void _render();
  void _on_batch_clicked(bool checked = false);

  QString group_name;
  QString label_text;
  int first_order = 0;
  bool _collapsed = false;
  long long _count = 0;
  QCheckBox* _batch = nullptr;
  QLabel* _chevron = nullptr;
  QString _color;
  bool _drop_hint = false;
  QLabel* _dot = nullptr;
  QLabel* _label = nullptr;
  QLabel* _count_lbl = nullptr;

 Q_SIGNALS:
  void toggled(const QString& group);
  void batchToggled(const QString& group, bool on);
  // `event` is valid only while the signal is delivered.
  void contextRequested(QContextMenuEvent* event, const QString& group);

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void contextMenuEvent(QContextMenuEvent* event) noexcept override;
  void dragEnterEvent(QDragEnterEvent* event) noexcept override;
  void dragMoveEvent(QDragMoveEvent* event) noexcept override;
  void dragLeaveEvent(QDragLeaveEvent* event) noexcept override;
  void dropEvent(QDropEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
  void _apply_header_style();
};

// ---- Flow layout ----

// Places its items left to right and wraps them into rows at the width it is given; rows can
// be justified; reports height for width. Widgets with the property "full_row" take a row of
// their own; "break_after" ends a row while the layout is narrower than px(600). The layout
// owns its items and deletes those it still holds when it goes.
class FlowLayout : public QLayout {
  Q_OBJECT
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int margin = 0, int spacing = 6, bool justify = true);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  void insertWidget(int index, QWidget* widget);
  int count() const override { return static_cast<int>(_itemList.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return no_orientations(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }

  static QSize _effective_item_size(const QLayoutItem& item);
  int doLayout(const QRect& rect, bool testOnly) const;

  std::vector<QLayoutItem*> _itemList;
  int _hSpace = 0;  // device pixels
  int _vSpace = 0;
  bool _justify = true;
};

// ---- Buttons ----

// A push button that can show its icon alone ("icon-only") and keep its label as tooltip and
// accessible name. It never switches by itself: row reflow code compares full_width_hint()
// with its room. setText/text hide the base accessors: always call them on this class.
class ResponsivePushButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int ICON_ONLY_MIN_W = orvex_data::HIT_TARGET_MIN;

  explicit ResponsivePushButton(const QString& text = QString(), QWidget* parent = nullptr);
  void set_min_icon_only(bool on = true);
  QSize minimumSizeHint() const override;
  void setText(const QString& text);
  QString text() const { return _full_text; }
  bool is_icon_only() const { return _icon_only; }
  int full_width_hint();
  // True when the state changed; a button without an icon never goes icon-only.
  bool set_icon_only(bool icon_only);
  void _sync_icon_only_meta();

  QString _full_text;
  bool _icon_only = false;
  bool _auto_tooltip = false;
  bool _min_icon_only = false;
};

// Sets a button's label through the responsive button's own setter when it is one, so that its
// full label (what it measures and shows again after icon-only) follows; plain buttons as usual.
void set_button_text(QAbstractButton* button, const QString& text);

// A responsive button with a drop-down menu (attached with setMenu): every style sheet gets the
// arrow rule once, and a left press opens the menu at once. setStyleSheet hides the base one:
// the density functions reach it through set_widget_style_sheet.
class MenuPushButton : public ResponsivePushButton {
  Q_OBJECT
 public:
  static constexpr std::string_view ARROW =
      " QPushButton { padding-right: 18px; } QPushButton::menu-indicator { subcontrol-origin: padding; "
      "subcontrol-position: center right; right: 6px; }";

  using ResponsivePushButton::ResponsivePushButton;
  void setStyleSheet(const QString& sheet);

 protected:
  void mousePressEvent(QMouseEvent* event) noexcept override;
};

// Sets a widget's style sheet through its own class's setter where Qt's is hidden (menu
// buttons); every re-styling of a widget of unknown class goes through it.
void set_widget_style_sheet(QWidget* widget, const QString& sheet);

// A square text-less button painting one icon of the icon set (or its vector drawing).
class VectorIconButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int ICON_PX = 18;

  explicit VectorIconButton(const QString& icon_type, QWidget* parent = nullptr);
  // Side in design pixels; replaces the style sheet by the square size rule.
  Q_INVOKABLE void setSquareSize(int size);
  QString _lucide_name() const;

 protected:
  void paintEvent(QPaintEvent* event) noexcept override;

 private:
  QString _icon_type;
};

// ---- Column handle and containers ----

// The thin splitter handle between two columns: drag sideways (`dragged` carries the whole
// offset since the press), double-click to reset; a plain hairline while not draggable.
class ColumnHandle : public QWidget {
  Q_OBJECT
 public:
  explicit ColumnHandle(QWidget* parent = nullptr);
  void set_draggable(bool draggable);
  bool is_draggable() const { return _draggable; }
  bool is_dragging() const { return _press_x.has_value(); }

  std::optional<double> _press_x;
  bool _hover = false;
  bool _draggable = true;

 Q_SIGNALS:
  void dragged(int dx);
  void released();
  void resetRequested();

 protected:
  void enterEvent(QEnterEvent* event) noexcept override;
  void leaveEvent(QEvent* event) noexcept override;
  void mousePressEvent(QMouseEvent* event) noexcept override;
  void mouseMoveEvent(QMouseEvent* event) noexcept override;
  void mouseReleaseEvent(QMouseEvent* event) noexcept override;
  void mouseDoubleClickEvent(QMouseEvent* event) noexcept override;
  void paintEvent(QPaintEvent* event) noexcept override;
};

// A frame whose size hints are as tall as its wrapping layout needs at the current width.
class HeightFitFrame : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
  bool hasHeightForWidth() const override { return false; }
  QSize _fit(const QSize& base) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) noexcept override;
};

// A vertical-only scroll area around one content widget that shows and hides with it.
class FollowScrollArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit FollowScrollArea(QWidget* content, QWidget* parent = nullptr);
  bool eventFilter(QObject* obj, QEvent* event) noexcept override;
};
}  // namespace orvex_widgets
