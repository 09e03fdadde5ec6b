// The window's construction, its run state and the view preferences it keeps in the settings
// store, and the small label factory of its layout.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "core/orx_error.h"
#include "dialog/orvex_host.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "platform/orx_settings.h"
#include "ui_base/orvex_data.h"

#include <QLabel>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace orvex_revirazo_ui {

using orvex_data::px;
using orvex_data::qss;

namespace {

// A new folder for the captured pictures: "orx_revirazo_" and six random characters in the
// system temporary folder, readable by the user alone (as mkdtemp makes it).
std::string make_tmp() {
  std::string tpl = (std::filesystem::path(orx::platform::temp_dir()) / "orx_revirazo_XXXXXX").string();
  std::vector<char> buf(tpl.begin(), tpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    const int err = errno;
    throw orx::OSError(err, std::string("cannot create the preview folder in ") + orx::platform::temp_dir() + ": " +
                                std::strerror(err));
  }
  return std::string(buf.data());
}

bool is_bool(const QVariant& v) { return v.typeId() == QMetaType::Bool; }

// A stored whole number as Python's int() reads it: integers, reals cut toward zero, and
// texts of digits with an optional sign and surrounding blanks; anything else raises.
long long stored_int(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return whole(v.toDouble());
    default:
      break;
  }
  const QString text = v.toString().trimmed();
  bool ok = false;
  const long long n = text.toLongLong(&ok, 10);
  if (!ok) throw orx::ValueError("not a whole number: " + text.toStdString());
  return n;
}

}  // namespace

RevirAzoDialog::RevirAzoDialog(View& host_) : QDialog(host_.dialog_widget()), host(host_) {
  setObjectName(QStringLiteral("OrxRevirAzoDialog"));
  setWindowTitle(orvex_i18n::tq("sc_title"));
  setStyleSheet(qss(orvex_data::DARK_STYLE()));
  setModal(false);
  resize(px(1040), px(720));
  setMinimumSize(px(640), px(520));
  tmp = make_tmp();
  prefs = _read_prefs();
  favor = _read_favor();
  opts_open = _read_opts_open();
  two_point = true;
  _build();
  _apply_view_mode();
}

RevirAzoPrefs RevirAzoDialog::_read_prefs() noexcept {
  RevirAzoPrefs p;
  try {
    orx::Settings settings;
    QSettings& s = settings.qt();
    const QString view = s.value(KEY_VIEW, QStringLiteral("big")).toString();
    p.view = view == QLatin1String("grid") ? "grid" : "big";
    const QVariant follow = s.value(KEY_FOLLOW, true);
    if (is_bool(follow)) {
      p.follow = follow.toBool();
    } else {
      const QString text = follow.toString().toLower();
      p.follow = !(text == QLatin1String("false") || text == QLatin1String("0"));
    }
    const long long raw = stored_int(s.value(KEY_CELL, CELL_DEFAULT));
    const long long floored = raw - (((raw % CELL_STEP) + CELL_STEP) % CELL_STEP);
    p.cell = int(std::clamp<long long>(floored, CELL_MIN, CELL_MAX));
  } catch (...) {
    // What was read stays; the rest keeps its default.
  }
  return p;
}

bool RevirAzoDialog::_read_favor() noexcept {
  try {
    orx::Settings settings;
    const QVariant v = settings.qt().value(KEY_FAVOR, QString());
    QStringList pieces;
    if (v.typeId() == QMetaType::QStringList)
      pieces = v.toStringList();
    else if (v.isValid() && !(is_bool(v) && !v.toBool()))
      pieces = v.toString().split(QLatin1Char(','));
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const QString& w) { return w.trimmed() == QLatin1String("side"); });
  } catch (...) {
    return false;
  }
}

void RevirAzoDialog::_save_favor() noexcept {
  try {
    orx::Settings settings;
    settings.qt().setValue(KEY_FAVOR, favor ? QStringLiteral("side") : QString());
  } catch (...) {
  }
}

void RevirAzoDialog::_save_prefs() noexcept {
  try {
    orx::Settings settings;
    QSettings& s = settings.qt();
    s.setValue(KEY_VIEW, QString::fromStdString(prefs.view));
    s.setValue(KEY_FOLLOW, prefs.follow);
    s.setValue(KEY_CELL, prefs.cell);
  } catch (...) {
  }
}

bool RevirAzoDialog::_read_opts_open() noexcept {
  try {
    orx::Settings settings;
    const QVariant v = settings.qt().value(KEY_OPTS_OPEN, false);
    if (is_bool(v)) return v.toBool();
    const QString text = v.toString().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
  } catch (...) {
    return false;
  }
}

void RevirAzoDialog::_save_opts_open() noexcept {
  try {
    orx::Settings settings;
    settings.qt().setValue(KEY_OPTS_OPEN, opts_open);
  } catch (...) {
  }
}

QLabel* RevirAzoDialog::_label(const QString& text, bool muted, bool bold) {
  auto* label = new QLabel(text);
  label->setStyleSheet(qss(QStringLiteral("color:") + detail::color(muted ? "text_muted" : "text_secondary") +
                           QStringLiteral("; font-size:") + detail::font_size("s") + QStringLiteral(";") +
                           (bold ? QStringLiteral(" font-weight:bold;") : QString()) +
                           QStringLiteral(" background:transparent;")));
  return label;
}

}  // namespace orvex_revirazo_ui
