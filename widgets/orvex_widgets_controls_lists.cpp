// The layer picker dialog and the rows of a camera's hide list.
#include "widgets/orvex_widgets.h"

#include "widgets/orvex_widgets_p.h"

#include "core/orx_json.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_density.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvex_widgets {

using detail::color;
using detail::font_size;
using detail::qs;

// ---- Layer picker -------------------------------------------------------------------------------

namespace {

std::string parent_density(QWidget* parent) {
  if (const auto* dialog = dynamic_cast<orvex_density::AdaptiveDensityMixin*>(parent))
    return normalize_ui_density(dialog->_density_profile);
  return normalize_ui_density(orvex_data::UI_DENSITY_COMFORTABLE);
}

QString checkbox_sheet(int depth) {
  const QString radius = QString::fromLatin1(orvex_data::RADIUS_MICRO);
  return qss(QStringLiteral("QCheckBox { color: ") + color("text") + QStringLiteral("; font-size: ") + font_size("m") +
             QStringLiteral("; padding: 3px 0; margin-left: ") + QString::number(16 * depth) + QStringLiteral("px; }") +
             QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: ") + radius +
             QStringLiteral("; border: 1px solid ") + color("border") + QStringLiteral("; background: ") +
             color("bg_dark") + QStringLiteral("; }") + QStringLiteral("QCheckBox::indicator:checked { background: ") +
             color("primary") + QStringLiteral("; }"));
}

QString lowered(const QString& text) { return qs(orx::py_lower(text.toStdString())); }

}  // namespace

LayerPickerDialog::LayerPickerDialog(const QStringList& layer_names, const QStringList& hidden_layers,
                                     const QString& camera_name, QWidget* parent, const QHash<QString, int>& depths)
    : QDialog(parent) {
  const std::string density = parent_density(parent);
  setWindowTitle(orvex_i18n::tq("dlg_layers_title").replace(QStringLiteral("{cam}"), camera_name));
  setMinimumSize(px(300), px(200));
  QDialog::setStyleSheet(qss(orvex_data::DARK_STYLE()));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(px(12), px(12), px(12), px(12));
  lay->setSpacing(px(8));

  lbl_hint = new QLabel(orvex_i18n::tq("dlg_layers_hint"), this);
  lbl_hint->setWordWrap(true);
  lbl_hint->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") +
                              font_size("s") + QStringLiteral("; background:transparent;")));
  lay->addWidget(lbl_hint);

  txt_search = new QLineEdit(this);
  txt_search->setPlaceholderText(orvex_i18n::tq("dlg_layers_search"));
  txt_search->setClearButtonEnabled(true);
  guard_max_typing(txt_search);
  connect(txt_search, &QLineEdit::textChanged, this,
          qslot([this](const QString& text) noexcept { orvex_qt::contain("Layer filter failed: ", [&] { _filter(text); }); }));
  lay->addWidget(txt_search);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(qss(QStringLiteral("QScrollArea { border: 1px solid ") + color("border") +
                            QStringLiteral("; border-radius: ") + QString::fromLatin1(orvex_data::RADIUS_CARD) +
                            QStringLiteral("; background: ") + color("bg_dark") + QStringLiteral("; }")));
  scroll->viewport()->setStyleSheet(qss(QStringLiteral("background: ") + color("bg_dark") + QStringLiteral(";")));
  auto* content = new QWidget();
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(px(8), px(8), px(8), px(8));
  list->setSpacing(px(4));
  for (const QString& name : layer_names) {
    auto* box = new QCheckBox(name, content);
    box->setChecked(hidden_layers.contains(name));
    box->setAccessibleName(name);
    box->setStyleSheet(checkbox_sheet(depths.value(name, 0)));
    list->addWidget(box);
    _checkboxes.emplace_back(name, box);
  }
  list->addStretch();
  scroll->setWidget(content);
  lay->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  btn_cancel = new QPushButton(orvex_i18n::tq("dlg_cancel"), this);
  btn_cancel->setProperty("class", QStringLiteral("secondary"));
  apply_density_height(btn_cancel, "control", density, QStringLiteral("QPushButton"));
  connect(btn_cancel, &QPushButton::clicked, this,
          qslot([this]() noexcept { orvex_qt::contain("Layer picker cancel failed: ", [&] { reject(); }); }));
  btn_ok = new QPushButton(orvex_i18n::tq("dlg_ok"), this);
  apply_density_height(btn_ok, "cta", density, QStringLiteral("QPushButton"));
  connect(btn_ok, &QPushButton::clicked, this,
          qslot([this]() noexcept { orvex_qt::contain("Layer picker apply failed: ", [&] { accept(); }); }));
  buttons->addWidget(btn_cancel);
  buttons->addWidget(btn_ok);
  lay->addLayout(buttons);
}

QStringList LayerPickerDialog::get_hidden_layers() const {
  QStringList out;
  for (const auto& [name, box] : _checkboxes)
    if (box->isChecked()) out << name;
  return out;
}

void LayerPickerDialog::_filter(const QString& text) {
  const QString needle = lowered(qs(orx::py_strip(text.toStdString())));
  for (const auto& [name, box] : _checkboxes) box->setVisible(needle.isEmpty() || lowered(name).contains(needle));
}

// ---- Hide item row ------------------------------------------------------------------------------

namespace {

QString mark_icon(const QString& key) {
  for (const auto& [k, icon] : HideItemRow::MARKS_)
    if (key == QLatin1String(k.data(), static_cast<qsizetype>(k.size())))
      return QString::fromLatin1(icon.data(), static_cast<qsizetype>(icon.size()));
  return QStringLiteral("object");
}

int index_of(const orx::Json& item) {
  const orx::Json v = orx::get(item, "index");
  if (v.is_null()) return 0;
  const long long i = orx::py_int(v).value_or(0);
  return static_cast<int>(std::clamp<long long>(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString text_member(const orx::Json& item, const char* key, const QString& fallback) {
  const orx::Json v = orx::get(item, key);
  if (v.is_null()) return fallback;
  return qs(v.is_string() ? v.get_ref<const std::string&>() : orx::text_of(v));
}

}  // namespace

HideItemRow::HideItemRow(const orx::Json& record, const QString& detail_text, const QString& remove_tip,
                         const QString& also, QWidget* parent)
    : QFrame(parent),
      kind(text_member(record, "kind", QStringLiteral("node"))),
      index(index_of(record)),
      item(record) {
  setObjectName(QStringLiteral("OrxHideRow"));
  setStyleSheet(qss(QStringLiteral("QFrame#OrxHideRow { background:transparent; border:none; border-bottom:1px solid ") +
                    color("border") + QStringLiteral("; }")));
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(px(4), px(2), px(2), px(2));
  lay->setSpacing(px(6));

  const bool missing = orx::truthy(orx::get(record, "missing"));
  QString mark_color;
  if (missing) {
    mark_key = QStringLiteral("missing");
    mark_color = QStringLiteral("#ffb74d");
  } else if (orx::truthy(orx::get(record, "light"))) {
    mark_key = QStringLiteral("light");
    mark_color = color("dot_vis");
  } else {
    mark_key = kind;
    mark_color = color("text_muted");
  }

  lbl_mark = new QLabel(this);
  lbl_mark->setFixedSize(px(14), px(14));
  lbl_mark->setAlignment(Qt::AlignCenter);
  lbl_mark->setPixmap(icon_pixmap(mark_icon(mark_key), mark_color, 13));
  lbl_mark->setStyleSheet(qss(QStringLiteral("background:transparent;")));
  lay->addWidget(lbl_mark);

  const QString name = text_member(record, "name", QString());
  lbl_name = new ElidedLabel_(name, this);
  lbl_name->setStyleSheet(qss(QStringLiteral("color:") + (missing ? QStringLiteral("#ffb74d") : color("text")) +
                              QStringLiteral("; font-size:") + font_size("s") + QStringLiteral("; background:transparent;")));
  lbl_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lay->addWidget(lbl_name, 1);

  lbl_detail = new ElidedLabel_(detail_text, this);
  lbl_detail->set_horizontal_align(Qt::AlignRight);
  const QString detail_size = orvex_data::FONTS.contains("xs") ? font_size("xs") : font_size("s");
  lbl_detail->setStyleSheet(qss(QStringLiteral("color:") + color("text_muted") + QStringLiteral("; font-size:") +
                                detail_size + QStringLiteral("; background:transparent;")));
  lbl_detail->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  lay->addWidget(lbl_detail);

  // A flat, icon-only button that lights up under the pointer, as an auto-raised tool button.
  btn_remove = new QPushButton(this);
  btn_remove->setFlat(true);
  btn_remove->setIcon(action_icon(QStringLiteral("close"), color("text_muted"), 12));
  btn_remove->setIconSize(QSize(px(12), px(12)));
  btn_remove->setFixedSize(px(20), px(20));
  btn_remove->setStyleSheet(qss(QStringLiteral("QPushButton { background:transparent; border:1px solid transparent; "
                                               "border-radius:3px; padding:0px; min-height:0px; }"
                                               "QPushButton:hover { background:") +
                                color("bg_hover") + QStringLiteral("; }QPushButton:focus { border:1px solid ") +
                                color("border_focus") + QStringLiteral("; }")));
  // Only its click, Space, Delete and Backspace remove the entry: inside a dialog a push button
  // would also take Return while focused, which a tool button leaves to the dialog.
  btn_remove->setAutoDefault(false);
  btn_remove->setCursor(Qt::PointingHandCursor);
  btn_remove->setFocusPolicy(Qt::StrongFocus);
  btn_remove->setToolTip(remove_tip);
  btn_remove->setAccessibleName(remove_tip);
  connect(btn_remove, &QPushButton::clicked, this, qslot([this](bool checked) noexcept {
            orvex_qt::contain("Hide row remove failed: ", [&] { _emit_remove(checked); });
          }));
  btn_remove->installEventFilter(this);
  lay->addWidget(btn_remove);

  QString tip = name;
  if (!detail_text.isEmpty()) tip += QLatin1Char('\n') + detail_text;
  if (!also.isEmpty()) tip += QLatin1Char('\n') + also;
  setToolTip(tip);
}

void HideItemRow::_emit_remove(bool /*checked*/) { Q_EMIT removeRequested(kind, index); }

void HideItemRow::_cap_detail(bool force) {
  auto* lay = qobject_cast<QHBoxLayout*>(layout());
  if (lay == nullptr) return;
  const QMargins m = lay->contentsMargins();
  const int avail = width() - m.left() - m.right() - lbl_mark->width() - btn_remove->width() - 3 * lay->spacing();
  lbl_name->ensurePolished();
  lbl_detail->ensurePolished();
  const int want = lbl_detail->fontMetrics().horizontalAdvance(lbl_detail->_full_text) + px(4);
  const int name_w = lbl_name->fontMetrics().horizontalAdvance(lbl_name->_full_text) + px(4);
  int cap = std::max(avail - name_w, static_cast<int>(std::trunc(avail * DETAIL_SHARE)));
  cap = std::min(cap, want);
  cap = std::max(cap, lbl_detail->minimumWidth());
  if (force || lbl_detail->maximumWidth() != cap) {
    lbl_detail->setMaximumWidth(cap);
    lay->invalidate();
    lay->activate();
  }
}

void HideItemRow::resizeEvent(QResizeEvent* event) noexcept {
  orvex_qt::contain("Hide row sizing failed: ", [&] {
    QFrame::resizeEvent(event);
    _cap_detail();
  });
}

void HideItemRow::showEvent(QShowEvent* event) noexcept {
  orvex_qt::contain("Hide row sizing failed: ", [&] {
    QFrame::showEvent(event);
    _cap_detail(true);
  });
}

bool HideItemRow::eventFilter(QObject* obj, QEvent* event) noexcept {
  if (obj == btn_remove.data() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
      orvex_qt::contain("Hide row remove failed: ", [&] { _emit_remove(); });
      return true;  // the key never reaches the button
    }
  }
  bool taken = false;
  orvex_qt::contain("Hide row event failed: ", [&] { taken = QFrame::eventFilter(obj, event); });
  return taken;
}

}  // namespace orvex_widgets
