#include "ui_base/orvex_qt.h"

#include "foundation/orvex_runtime.h"
#include "core/orx_error.h"
#include "core/orx_json.h"
#include "core/orx_loader.h"
#include "platform/orx_platform.h"

#include <QLibraryInfo>
#include <QStyle>
#include <QVersionNumber>

#include <algorithm>
#include <exception>
#include <memory>

namespace orvex_qt {
namespace {

struct State {
  std::string QT_BINDING;
  std::optional<long long> host_release;
  std::optional<std::pair<int, int>> QT6_VERSION_;
  bool QT6_BEFORE_68_ = false;
  bool QtSvg = false;
};

std::string load_line(const std::string& binding, std::optional<long long> release) {
  return "[ORX] Qt binding: " + binding + "; maxVersion=" + (release ? std::to_string(*release) : "None");
}

State* load_state() {
  auto s = std::make_unique<State>();
  s->host_release = _max_version_major();
  s->QT_BINDING = choose_binding(s->host_release, &_load_binding);
  s->QT6_VERSION_ = _qt6_version(s->QT_BINDING);
  s->QT6_BEFORE_68_ = s->QT6_VERSION_ && *s->QT6_VERSION_ < std::pair{6, 8};
  s->QtSvg = _import_qtsvg(s->QT_BINDING);
  orx::platform::console_line(load_line(s->QT_BINDING, s->host_release));
  return s.release();
}

State& st() { return orx::loader::state<State>("orvex_qt", &load_state); }

std::optional<bool>& qtsvg_override() {
  static std::optional<bool> value;
  return value;
}

const char* built_binding() { return QT_VERSION_MAJOR == 6 ? QT6_BINDING : QT5_BINDING; }

}  // namespace

std::string choose_binding(std::optional<long long> release, const BindingLoader& load) {
  auto only = [&](const char* binding, const std::string& refusal) {
    try {
      load(binding);
    } catch (const orx::LoadError&) {
      std::throw_with_nested(orx::LoadError(refusal));
    }
    return std::string(binding);
  };
  if (release && *release < QT6_FIRST_RELEASE)
    return only(QT5_BINDING, std::string("Orvex requires ") + QT5_BINDING + " in 3ds Max 2023-2024. " +
                                 QT6_BINDING + " fallback is intentionally blocked because the host uses Qt5.");
  if (release)
    return only(QT6_BINDING, std::string("Orvex requires ") + QT6_BINDING + " in 3ds Max 2025-2027. " +
                                 QT5_BINDING + " fallback is intentionally blocked because the host uses Qt6.");
  try {
    load(QT6_BINDING);
    return QT6_BINDING;
  } catch (const orx::LoadError&) {
  }
  load(QT5_BINDING);
  return QT5_BINDING;
}

std::optional<long long> release_from_max_version(const orvex_runtime::HostValue& max_version) {
  if (!max_version.is_array() || max_version.as_array().empty()) return std::nullopt;
  const orvex_runtime::HostValue& first = max_version.as_array().front();
  if (first.is_int()) return first.as_int();
  // Truncated numbers and whole-number text read as int() reads them.
  if (first.is_double()) return orx::py_int(orx::Json(first.as_number()));
  if (first.is_string()) return orx::py_int(orx::Json(first.as_string()));
  return std::nullopt;  // booleans, names, objects: not a release number
}

std::optional<long long> _max_version_major() {
  try {
    auto iface = orvex_runtime::host::import_interface(orvex_runtime::HOST_INTERFACE_NAME);
    std::shared_ptr<orvex_runtime::HostRuntime> runtime = iface ? iface->runtime() : nullptr;
    if (!runtime) return std::nullopt;
    return release_from_max_version(runtime->get("maxVersion").call());
  } catch (...) {
    return std::nullopt;
  }
}

void _import_qt5() {
  if (QT_VERSION_MAJOR != 5) throw orx::LoadError("the Qt5 binding is not part of this build");
}

void _import_qt6() {
  if (QT_VERSION_MAJOR != 6) throw orx::LoadError("the Qt6 binding is not part of this build");
}

void _load_binding(std::string_view binding) {
  if (binding == QT5_BINDING) _import_qt5();
  else _import_qt6();
}

bool _import_qtsvg(std::string_view binding) { return binding == built_binding(); }

std::optional<std::pair<int, int>> _qt6_version(std::string_view binding) {
  if (binding != QT6_BINDING) return std::nullopt;
  QVersionNumber v = QLibraryInfo::version();
  if (v.segmentCount() < 2) return std::nullopt;
  return std::pair{v.majorVersion(), v.minorVersion()};
}

void load() { st(); }

const std::string& QT_BINDING() { return st().QT_BINDING; }
std::optional<long long> host_release() { return st().host_release; }
std::optional<std::pair<int, int>> QT6_VERSION_() { return st().QT6_VERSION_; }
bool QT6_BEFORE_68_() { return st().QT6_BEFORE_68_; }

bool has_qtsvg() {
  if (qtsvg_override()) return *qtsvg_override();
  return st().QtSvg;
}

void set_qtsvg_for_tests(std::optional<bool> available) { qtsvg_override() = available; }

void _drop_help_button(QDialog& dialog) noexcept {
  try {
    if (dialog.isVisible()) return;
    Qt::WindowFlags flags = dialog.windowFlags();
    if (flags & Qt::WindowContextHelpButtonHint) dialog.setWindowFlags(flags & ~Qt::WindowContextHelpButtonHint);
  } catch (...) {
  }
}

namespace {

QPushButton* add_choice(QMessageBox& box, const Choice& choice) {
  if (const QString* text = std::get_if<QString>(&choice.label)) {
    auto* button = new QPushButton(*text);
    box.addButton(button, choice.role);
    if (button->parent() == nullptr) {  // the box refused the role and did not take the button
      delete button;
      throw orx::ValueError("message box refused the button role " + std::to_string(int(choice.role)));
    }
    return button;
  }
  QPushButton* button = box.addButton(std::get<QMessageBox::StandardButton>(choice.label));
  if (button == nullptr) throw orx::ValueError("not a standard message-box button");
  return button;
}

void style_as(QPushButton* button, bool primary) noexcept {
  try {
    button->setProperty("class", primary ? "primary" : "secondary");
    button->style()->unpolish(button);
    button->style()->polish(button);
  } catch (...) {
  }
}

// Takes the entry out of the caller's list when it is still there, also after a failed run.
struct AskingGuard {
  AskingList* list;
  const AskEntry& entry;
  ~AskingGuard() {
    if (list == nullptr) return;
    auto it = std::find(list->rbegin(), list->rend(), entry);
    if (it != list->rend()) list->erase(std::next(it).base());
  }
};

}  // namespace

QString ask_box(QMessageBox& box, const std::vector<Choice>& choices, const std::optional<QString>& dflt,
                const std::optional<QString>& escape, AskingList* asking, const QString& none) {
  auto said = std::make_shared<std::vector<QString>>();
  AskEntry entry{&box, {}};
  for (const Choice& choice : choices) {
    QPushButton* button = add_choice(box, choice);
    QObject::connect(button, &QAbstractButton::clicked, button, qslot(_record_answer(said, choice.answer)));
    entry.buttons.emplace_back(button, choice.answer);
  }
  for (const auto& [button, answer] : entry.buttons) {
    if (dflt && entry.buttons.size() >= 2) style_as(button, answer == *dflt);
    if (dflt && answer == *dflt) box.setDefaultButton(button);
    if (escape && answer == *escape) box.setEscapeButton(button);
  }
  if (asking) asking->push_back(entry);
  {
    AskingGuard guard{asking, entry};
    qt_exec(box);
  }
  if (!said->empty()) return said->back();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : entry.buttons)
    if (same_qobject(button, clicked)) return answer;
  return none;
}

}  // namespace orvex_qt
