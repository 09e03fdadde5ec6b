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
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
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
#include <utility>
#include <vector>

class QDrag;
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

// ---- Widget controls and preview (bodies come with the widget controls) -----------------------

class ElidedLabel_ : public QLabel {  // _ElidedLabel
  Q_OBJECT
};

class IconLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int ICON = 12;
};

class MetaLabel : public ElidedLabel_ {
  Q_OBJECT
};

class LinkLine : public ElidedLabel_ {
  Q_OBJECT
 Q_SIGNALS:
  void clicked();
};

class NoteLine : public LinkLine {
  Q_OBJECT
};

class NoteEdit : public QPlainTextEdit {
  Q_OBJECT
 Q_SIGNALS:
  void editingFinished();
};

class RecipeDots : public QWidget {
  Q_OBJECT
};

class LayerPickerDialog : public QDialog {
  Q_OBJECT
};

class HideItemRow : public QFrame {
  Q_OBJECT
 public:
  // Icon name of the row's mark by entry kind (_MARKS).
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> MARKS_{
      {{"layer", "layer"}, {"node", "object"}, {"light", "light"}, {"missing", "warning"}}};
  static constexpr double DETAIL_SHARE = 0.45;
  QPointer<QPushButton> btn_remove;
 Q_SIGNALS:
  void removeRequested(const QString& key, int kind);
};

class TagBar : public QWidget {
  Q_OBJECT
 public:
  inline static const QColor BG_COLOR_{QString::fromLatin1(orvex_data::COLORS.at("bg_light"))};        // _BG_COLOR
  inline static const QColor TEXT_COLOR_{QString::fromLatin1(orvex_data::COLORS.at("text_secondary"))};  // _TEXT_COLOR
};

class ToggleSwitch : public QCheckBox {
  Q_OBJECT
  Q_PROPERTY(double offset READ _get_offset WRITE _set_offset)
 public:
  double _get_offset() const { return _offset; }
  void _set_offset(double value) {
    _offset = value;
    update();
  }

 protected:
  double _offset = 0.0;
};

class HeroPreviewBox : public QFrame {
  Q_OBJECT
 public:
  static void _paint_tags(QPainter& p, const QRect& rect, const QStringList& tags, bool warn,
                          const QString& lead_icon = QString());
  QPointer<QPushButton> btn_recapture;
 Q_SIGNALS:
  void clicked();
  void imageChanged(bool has_image);
  void sizeApplied();
  void layersChanged(const QString& layers);
  void recaptureRequested();
  void menuAsked(const QVariant& where);
};

class PreviewZoomOverlay : public QWidget {
  Q_OBJECT
};

// ---- Collapsible section --------------------------------------------------------------------

// A tool button that clicks on the press of Space, Return or Enter without modifiers and
// leaves these keys (with modifiers, and every release) to its parent.
class ExactToolButton_ : public QToolButton {  // _ExactToolButton
  Q_OBJECT
 public:
  using QToolButton::QToolButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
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
  bool eventFilter(QObject* obj, QEvent* event) override;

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
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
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
  void paintEvent(QPaintEvent* event) override;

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
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _apply_style();
  void _refresh_buttons();
  void _on_native_toggled(bool checked);

  std::vector<std::pair<QString, QVariant>> _items;
  std::vector<QPushButton*> _buttons;
  int _index = 0;
  QHBoxLayout* _layout = nullptr;
};

// ---- Camera card and list chrome (bodies come with the camera card) ---------------------------

class CameraCard : public QFrame {
  Q_OBJECT
 public:
  static constexpr int LIST_H = 44;
  static constexpr int LIST_BADGE_ROW_H = 18;
  static constexpr QSize LIST_THUMB{56, 32};
  static constexpr QSize GRID_SIZE{104, 100};
  static constexpr QSize GRID_THUMB{96, 54};

  static QString _class_tag(const QString& raw_class);
  // Names and describes the card, its check box, its more button and its badges.
  void _update_accessibility();

  QPointer<QCheckBox> _checkbox;
  QPointer<QPushButton> _more_btn;

 Q_SIGNALS:
  void clicked(const QVariant& camera);
  void clickReleased(const QVariant& camera);
  void doubleClicked(const QVariant& camera);
  void contextRequested(const QVariant& camera, const QVariant& where);
  void checkToggled(const QVariant& camera, bool checked);
  void actionRequested(const QString& action, const QVariant& camera);
  void groupDropRequested(const QVariant& camera, const QString& group);
  void setDropRequested(const QVariant& camera, const QString& set_id);
  void multiPicked(const QVariant& camera, const QString& how);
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

class ResponsivePushButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int ICON_ONLY_MIN_W = orvex_data::HIT_TARGET_MIN;
};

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
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon_type;
};

// ---- Drag data --------------------------------------------------------------------------------

// The camera handle carried by drag data; none without the camera type or a whole number.
std::optional<std::int64_t> camera_mime_handle(const QMimeData* mime);
void note_group_drop(const QString& group);
std::optional<QString> take_group_drop();
void note_set_drop(const QString& sid);
std::optional<QString> take_set_drop();
Qt::DropAction _drag_exec(QDrag& drag, Qt::DropActions action);

class GroupHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int BOX_X = 8;
 Q_SIGNALS:
  void toggled(const QString& group);
  void batchToggled(const QString& group, bool checked);
  void contextRequested(const QVariant& where, const QString& group);
};

// Places its items left to right and wraps them into rows at the width it is given; rows can
// be justified; reports height for width.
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

// The x, and the point, of a mouse event's global position.
double _event_global_x(const QMouseEvent& event);
QPointF _event_global_point(const QMouseEvent& event);

class ColumnHandle : public QWidget {
  Q_OBJECT
 Q_SIGNALS:
  void dragged(int dx);
  void released();
  void resetRequested();
};

class HeightFitFrame : public QFrame {
  Q_OBJECT
};

class FollowScrollArea : public QScrollArea {
  Q_OBJECT
};

class MenuPushButton : public ResponsivePushButton {
  Q_OBJECT
 public:
  static constexpr std::string_view ARROW =
      " QPushButton { padding-right: 18px; } QPushButton::menu-indicator { subcontrol-origin: padding; "
      "subcontrol-position: center right; right: 6px; }";
};

}  // namespace orvex_widgets
