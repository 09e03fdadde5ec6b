// The one place through which the user interface reaches Qt: the choice of the Qt binding
// for the host release, the modal helpers (`qt_exec`, `ask_box`, `same_qobject`), and the
// slot and override adapters (`qslot`, `qframe_module`) with the containment every handler
// that Qt calls must hold.
//
// This build carries one Qt major (6). The version rule still runs as it would with both:
// a host whose release asks for the other major refuses the load with its fixed text.
#pragma once

#include "foundation/orvex_log.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvex_runtime {
class HostValue;
}

namespace orvex_qt {

// ---- The binding ----------------------------------------------------------------------------

// Names of the two bindings, as the load line and the refusal texts show them.
inline constexpr const char* QT5_BINDING = "Qt5";
inline constexpr const char* QT6_BINDING = "Qt6";
// First host release that runs on Qt 6.
inline constexpr long long QT6_FIRST_RELEASE = 27000;

// Loads the named binding's facilities; throws orx::LoadError when they cannot be loaded.
using BindingLoader = std::function<void(std::string_view binding)>;

// The version choice. With a known host release only the binding that release runs on is
// tried, and its failure refuses the load (orx::LoadError with the fixed text, the failure
// nested as its cause). Outside the host Qt 6 is tried first, then Qt 5, whose failure passes
// unchanged. Only load failures are caught.
std::string choose_binding(std::optional<long long> release, const BindingLoader& load);

// The host release number from the answer of the host's maxVersion(): its first element as an
// integer (whole numbers, numbers truncated, numeric text); no value for anything else.
std::optional<long long> release_from_max_version(const orvex_runtime::HostValue& max_version);

// The host release number, asked of the host's scripting runtime directly (not through the
// runtime proxy); no value outside the host or on any failure.
std::optional<long long> _max_version_major();

// The facilities of each binding; LoadError when the binding is not part of this build.
void _import_qt5();
void _import_qt6();
void _load_binding(std::string_view binding);
// Whether the SVG module of the binding can be used.
bool _import_qtsvg(std::string_view binding);
// (major, minor) of the Qt 6 binding; no value when the binding is another.
std::optional<std::pair<int, int>> _qt6_version(std::string_view binding);

// Runs the module's load step unless it already ran: chooses the binding (a refusal fails the
// load and is tried again at the next use), reads the version facts and writes the load line
// "[ORX] Qt binding: <name>; maxVersion=<release or None>" to the console.
void load();

// Facts fixed at load.
const std::string& QT_BINDING();
std::optional<long long> host_release();
std::optional<std::pair<int, int>> QT6_VERSION_();  // (major, minor) of the Qt 6 binding
bool QT6_BEFORE_68_();                              // a Qt 6 version below 6.8
// Whether the SVG module is present (`QtSvg` has a value).
bool has_qtsvg();

// An empty set of orientation flags (a custom layout's expandingDirections).
inline Qt::Orientations no_orientations() { return Qt::Orientations{}; }

// ---- Modal helpers --------------------------------------------------------------------------

// Clears the title-bar help button of a hidden dialog; a visible one keeps its flags.
void _drop_help_button(QDialog& dialog) noexcept;

// Runs a dialog, message box or menu modally and returns what its exec gives; arguments go to
// exec unchanged (a menu takes the global position it opens at).
template <class T, class... A>
auto qt_exec(T& obj, A&&... args) -> decltype(obj.exec(std::forward<A>(args)...)) {
  if constexpr (std::is_base_of_v<QDialog, T>) _drop_help_button(obj);
  return obj.exec(std::forward<A>(args)...);
}

// One answer button of `ask_box`: a text makes a push button added under `role`; a standard
// button brings its own role.
struct Choice {
  std::variant<QString, QMessageBox::StandardButton> label;
  QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
  QString answer;
};

// An open question box with its (button, answer) pairs, as `ask_box` registers it.
struct AskEntry {
  QPointer<QMessageBox> box;
  std::vector<std::pair<QPointer<QPushButton>, QString>> buttons;
  friend bool operator==(const AskEntry& a, const AskEntry& b) {
    return a.box == b.box && a.buttons == b.buttons;
  }
};
using AskingList = std::vector<AskEntry>;

// A recorder for one answer button: appends `answer` to `said` on every click, whatever the
// signal delivers (a click's checked state included). `said` is shared, so a click that comes
// after `ask_box` returned still finds it.
inline auto _record_answer(std::shared_ptr<std::vector<QString>> said, QString answer) {
  return [said = std::move(said), answer = std::move(answer)](auto&&...) noexcept {
    try {
      said->push_back(answer);
    } catch (...) {
    }
  };
}

// Asks a prepared box (icon, title and texts set) with the given answer buttons, in order,
// and returns the answer chosen: the last click recorded, else the answer of the box's
// clicked button, else `none`. `dflt` styles the buttons primary/secondary (two or more) and
// picks the default button; `escape` picks the Esc button. While the box runs its entry stands
// in `asking`, and leaves it afterwards, also when the run fails.
QString ask_box(QMessageBox& box, const std::vector<Choice>& choices,
                const std::optional<QString>& dflt = std::nullopt,
                const std::optional<QString>& escape = std::nullopt, AskingList* asking = nullptr,
                const QString& none = QStringLiteral(""));

// Whether two pointers denote one Qt object; null is never the same, not even as null.
inline bool same_qobject(const QObject* first, const QObject* second) noexcept {
  return first != nullptr && second != nullptr && first == second;
}

// ---- Slot and override adapters -------------------------------------------------------------

// Qt reads a handler's parameter list and dispatches virtual overrides natively, so no
// trampolines are made: the switches stay off, `qslot` hands its argument back and
// `qframe_module` routes nothing. What callers rely on still holds: a handler connected to a
// signal receives the first of the signal's arguments it declares (a generic lambda with a
// pack receives them all), every connection names a context object so it ends with its
// receiver, and no failure travels into Qt's event dispatch (see `contain`).
inline constexpr bool QSLOT_ACTIVE = false;
inline constexpr bool QSLOT_UNBOUND = false;
inline constexpr bool QFRAME_ACTIVE = false;

template <class F>
constexpr std::decay_t<F> qslot(F&& slot) noexcept(std::is_nothrow_constructible_v<std::decay_t<F>, F&&>) {
  return std::forward<F>(slot);
}

inline int qframe_module(std::string_view /*module_name*/) noexcept { return 0; }

// A handler's own containment: runs `body`; a failure is logged as one error line
// `prefix` + message and reported by returning false, so the caller can apply its fallback.
template <class F>
bool contain(std::string_view prefix, F&& body) noexcept {
  try {
    std::invoke(std::forward<F>(body));
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string(prefix) + e.what());
  } catch (...) {
    orvex_log::_err(std::string(prefix) + "unknown failure");
  }
  return false;
}

// ---- Test seams -----------------------------------------------------------------------------

// Makes the SVG module count as missing (false) or present (true); no value restores the fact.
void set_qtsvg_for_tests(std::optional<bool> available);

}  // namespace orvex_qt
