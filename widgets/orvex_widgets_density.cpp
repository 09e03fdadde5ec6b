// The density contract: one fixed height per role and density, one generated style-sheet block
// per registered widget, and the walk that applies a new density to a whole dialog.
#include "widgets/orvex_widgets.h"

#include "core/orx_text.h"
#include "widgets/orvex_widgets_p.h"

#include <QFontMetrics>
#include <QMetaMethod>
#include <QPointer>
#include <QSizePolicy>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace orvex_widgets {

namespace D = orvex_data;

namespace {

constexpr const char* DENSITY_INVOKE = "apply_density(std::string)";
constexpr const char* SQUARE_INVOKE = "setSquareSize(int)";

bool is_compact(std::string_view density) { return normalize_ui_density(density) == D::UI_DENSITY_COMPACT; }

std::string role_text(std::string_view role, std::string_view fallback) {
  return orx::py_lower(role.empty() ? fallback : role);
}

using detail::draws_border;

// A selector for the widget's own class. Qt's style sheets name a class of a namespace with
// "--" in place of "::".
QString class_selector(const QWidget& w) {
  QString name = QString::fromLatin1(w.metaObject()->className());
  name.replace(QLatin1String("::"), QLatin1String("--"));
  return name.isEmpty() ? QStringLiteral("QWidget") : name;
}

void capture_base_style(QWidget& w, const QString& style) {
  if (w.property("orxDensityBaseCaptured").toBool()) return;
  w.setProperty("orxDensityBaseStyle", style);
  w.setProperty("orxDensityBaseCaptured", true);
}

QString base_style(const QWidget& w) { return w.property("orxDensityBaseStyle").toString(); }

int method_index(const QObject& o, const char* signature) {
  return o.metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
}

QString widget_name(const QWidget& w) {
  const QString name = w.objectName();
  return name.isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : name;
}

// One widget of the walk; throws what its apply operation throws.
void reapply_one(QWidget* w, const std::string& density) {
  const QString role = w->property("orxDensityRole").toString();
  const std::string role_s = role.toStdString();
  if (w->property("orxCustomDensity").toBool()) {
    const int idx = method_index(*w, DENSITY_INVOKE);
    if (idx >= 0) {
      w->metaObject()->method(idx).invoke(w, Qt::DirectConnection, Q_ARG(std::string, density));
      return;
    }
  }
  if (w->property("orxDensitySquare").toBool()) {
    apply_density_square(w, density, role_s);
    return;
  }
  const int v = _property_int(w, "orxDensityVPadding", -1);
  const int h = _property_int(w, "orxDensityHPadding", -1);
  apply_density_height(w, role_s, density, w->property("orxDensitySelector").toString(),
                       v < 0 ? std::nullopt : std::optional<int>(v), h < 0 ? std::nullopt : std::optional<int>(h),
                       _property_int(w, "orxDensityBorder", 0));
}

}  // namespace

std::string normalize_ui_density(std::string_view density) {
  return orx::py_lower(density) == D::UI_DENSITY_COMPACT ? D::UI_DENSITY_COMPACT : D::UI_DENSITY_COMFORTABLE;
}

int density_height(std::string_view role, std::string_view density) {
  const bool compact = is_compact(density);
  const std::string r = role_text(role, "control");
  if (r == "cta") return compact ? D::CTA_H_COMPACT : D::CTA_H_COMFORTABLE;
  if (r == "icon") return compact ? D::ICON_BTN_H_COMPACT : D::ICON_BTN_H_COMFORTABLE;
  if (r == "toggle") return compact ? D::TOGGLE_H_COMPACT : D::TOGGLE_H_COMFORTABLE;
  return compact ? D::CONTROL_H_COMPACT : D::CONTROL_H_COMFORTABLE;
}

int apply_density_height(QWidget* widget, std::string_view role, std::string_view density, const QString& selector,
                         std::optional<int> vertical_padding, std::optional<int> horizontal_padding, int border) {
  if (widget == nullptr) return 0;
  const std::string d = normalize_ui_density(density);
  const bool compact = d == D::UI_DENSITY_COMPACT;
  const std::string r = role_text(role, "control");
  const bool cta = r == "cta";
  const bool auto_v = !vertical_padding.has_value();
  const bool auto_h = !horizontal_padding.has_value();
  const int design_v = std::max(0, vertical_padding.value_or(cta ? 4 : (compact ? 2 : 4)));
  const int design_h = std::max(0, horizontal_padding.value_or(cta ? (compact ? 12 : 16) : (compact ? 9 : 12)));
  border = std::max(0, border);
  if (border == 0 && draws_border(*widget)) border = 1;

  const int v_pad = px(design_v);
  const int h_pad = px(design_h);
  int target = px(density_height(r, d));
  const int font_floor = QFontMetrics(widget->font()).lineSpacing() + 2 * v_pad + 2 * border;
  target = std::max(target, font_floor);
  const int content = std::max(0, target - 2 * v_pad - 2 * border);
  const QString sel = selector.isEmpty() ? class_selector(*widget) : selector;

  capture_base_style(*widget, widget->styleSheet());
  const QString block = QStringLiteral("\n/* Orvex density contract */\n%1 { padding:%2px %3px; min-height:%4px; "
                                       "max-height:%4px; }")
                            .arg(sel)
                            .arg(v_pad)
                            .arg(h_pad)
                            .arg(content);
  set_widget_style_sheet(widget, qss(base_style(*widget) + D::device_qss(block)));

  widget->setProperty("orxDensityRole", detail::qs(r));
  widget->setProperty("orxDensitySelector", sel);
  widget->setProperty("orxDensityVPadding", auto_v ? -1 : design_v);
  widget->setProperty("orxDensityHPadding", auto_h ? -1 : design_h);
  widget->setProperty("orxDensityBorder", border);
  widget->setProperty("orxDensitySquare", false);
  widget->setMinimumHeight(target);
  widget->setMaximumHeight(target);
  QSizePolicy policy = widget->sizePolicy();
  policy.setVerticalPolicy(QSizePolicy::Fixed);
  widget->setSizePolicy(policy);
  widget->updateGeometry();
  return target;
}

int apply_density_square(QWidget* widget, std::string_view density, std::string_view role) {
  if (widget == nullptr) return 0;
  const std::string d = normalize_ui_density(density);
  const std::string r = role_text(role, "icon");
  const int size = density_height(r, d);
  const int setter = method_index(*widget, SQUARE_INVOKE);
  if (setter >= 0) {
    capture_base_style(*widget, QStringLiteral(""));
    widget->metaObject()->method(setter).invoke(widget, Qt::DirectConnection, Q_ARG(int, size));
  } else {
    capture_base_style(*widget, widget->styleSheet());
    const int border = draws_border(*widget) ? 1 : 0;
    const QString block = QStringLiteral("\n/* Orvex square density contract */\nQPushButton { ") +
                          D::square_button_constraints(size, border) + QStringLiteral(" }");
    set_widget_style_sheet(widget, qss(base_style(*widget) + block));
  }
  widget->setProperty("orxDensityRole", detail::qs(r));
  widget->setProperty("orxDensitySquare", true);
  widget->setMinimumSize(px(size), px(size));
  widget->setMaximumSize(px(size), px(size));
  widget->updateGeometry();
  return size;
}

std::vector<std::string> reapply_registered_density(QWidget* root, std::string_view density) {
  const std::string d = normalize_ui_density(density);
  std::vector<std::string> issues;
  if (root == nullptr) return issues;
  std::vector<QPointer<QWidget>> controls;
  for (QWidget* w : root->findChildren<QWidget*>()) controls.emplace_back(w);
  for (const QPointer<QWidget>& guarded : controls) {
    QWidget* w = guarded.data();
    if (w == nullptr) continue;
    if (w->property("orxDensityRole").toString().isEmpty()) continue;
    const QString name = widget_name(*w);
    try {
      reapply_one(w, d);
      if (guarded.isNull()) continue;
      if (w->minimumHeight() > w->maximumHeight()) issues.push_back(name.toStdString());
    } catch (const std::exception& e) {
      if (guarded.isNull()) continue;
      issues.push_back(name.toStdString() + ":" + e.what());
    } catch (...) {
      if (guarded.isNull()) continue;
      issues.push_back(name.toStdString() + ":unknown failure");
    }
  }
  return issues;
}

int _property_int(const QObject* widget, const char* name, int default_value) {
  if (widget == nullptr) return default_value;
  const QVariant value = widget->property(name);
  if (!value.isValid()) return default_value;
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
      bool ok = false;
      const qlonglong v = value.toLongLong(&ok);
      if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return default_value;
      return static_cast<int>(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double v = std::trunc(value.toDouble());
      if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return default_value;
      return static_cast<int>(v);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      bool ok = false;
      const int v = value.toString().trimmed().toInt(&ok, 10);
      return ok ? v : default_value;
    }
    default:
      return default_value;
  }
}

int _text_width(const QFontMetrics& fm, const QString& text) { return fm.horizontalAdvance(text); }

}  // namespace orvex_widgets
