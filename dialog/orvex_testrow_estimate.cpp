// The test-render row's estimates: which cameras already count as rendered, how long a test
// render of the others would take (learnt from the test renders measured while the dialog is
// open, a first guess per renderer before that) and the words of the row's button.
#include "dialog/orvex_host.h"
#include "dialog/orvex_testrow_p.h"

#include <QObject>

#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <climits>
#include <cmath>
#include <filesystem>

namespace orvex_testrow {

using orvex_i18n::tq;

namespace {

// The value as a usable number of seconds: a number greater than 0 (NaN is not).
std::optional<double> usable_seconds(const Json& v) {
  const std::optional<double> f = orx::py_float(v);
  if (f && *f > 0) return f;
  return std::nullopt;
}

}  // namespace

long long minutes(const Json& n, const Json& seconds, double cap, double first) {
  const long long count = orx::truthy(n) ? orx::py_int(n).value_or(0) : 0;
  if (count <= 0) return 0;
  double sum = 0;
  long long used = 0;
  if (seconds.is_array()) {
    for (const Json& v : seconds) {
      if (const auto s = usable_seconds(v)) {
        sum += *s;
        ++used;
      }
    }
  }
  double per = first;
  if (used > 0) {
    const double mean = sum / static_cast<double>(used);
    per = mean < cap ? mean : cap;
  }
  const double mins = std::ceil(static_cast<double>(count) * per / 60.0);
  // A result past the integer range (or no number at all) is never cast unchecked.
  if (!(mins < 9.2e18)) return std::isnan(mins) ? 1 : LLONG_MAX;
  return std::max(1LL, static_cast<long long>(mins));
}

bool measured(const Json& seconds) {
  if (!seconds.is_array()) return false;
  for (const Json& v : seconds)
    if (usable_seconds(v)) return true;
  return false;
}

std::vector<Json> pick(const std::vector<Json>& cams, const std::function<bool(const Json&)>& has_render) {
  std::vector<Json> out;
  for (const Json& cam : cams) {
    if (!orx::truthy(orx::get(cam, "checked", true))) continue;
    if (!has_render(cam)) out.push_back(cam);
  }
  return out;
}

std::pair<QString, QString> words(long long n, long long mins, long long ticked, bool guessed) {
  if (n != 0) {
    const QString nn = QString::number(n), mm = QString::number(mins);
    const QString text = orvex_host::fill(tq("btn_test_all_count"), {{"n", nn}, {"min", mm}});
    QString tip = orvex_host::fill(tq("tt_test_all_count"), {{"n", nn}, {"min", mm}});
    if (guessed) tip += QStringLiteral(" ") + tq("tt_test_all_guess");
    return {text, tip};
  }
  return {tq("btn_test_all_none"), tq(ticked != 0 ? "tt_test_all_fresh" : "tt_batch_none")};
}

bool has_render(Host& host, const Json& cam) {
  // 1. The AI prompt panel knows best which image stands for the camera.
  if (auto* source = dynamic_cast<RenderSourceOf*>(detail::panel_of(host))) {
    try {
      return !source->render_source_of(cam).first.empty();
    } catch (...) {
      detail::log_current("Test render row: render source not read: ");
    }
  }
  const std::optional<Handle> handle = orvex_host::handle_of(cam);
  // 2. A noted test render that is still current.
  try {
    if (detail::noted_render(host, handle)) return true;
  } catch (...) {
  }
  // 3-4. A batch render whose file exists and whose camera has not changed since. A key that
  // is missing or empty on either side never counts as a match.
  if (!handle || !host._batch_renders) return false;
  const auto it = host._batch_renders->find(*handle);
  if (it == host._batch_renders->end()) return false;
  try {
    const Json path = orx::get(it->second, "path"), key = orx::get(it->second, "key");
    if (!path.is_string() || !key.is_string() || key.get<std::string>().empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.get<std::string>(), ec)) return false;
    const std::optional<std::string> now = orvex_core::camera_test_render_key(*handle);
    return now && !now->empty() && *now == key.get<std::string>();
  } catch (...) {
    return false;
  }
}

Json session_seconds(Host& host) {
  Json out = Json::array();
  if (!host._test_renders) return out;
  const std::vector<Json> none;
  const std::vector<Json>& old = host._test_row_old ? *host._test_row_old : none;
  for (const auto& [handle, entry] : *host._test_renders) {
    if (!entry.is_object()) continue;
    if (orx::truthy(orx::get(entry, "kept")) || orx::truthy(orx::get(entry, "by"))) continue;
    const Json triple = Json::array({handle, orx::get(entry, "when"), orx::get(entry, "seconds")});
    bool set_aside = false;
    for (const Json& t : old) set_aside = set_aside || orx::same_value(t, triple);
    if (!set_aside) out.push_back(orx::get(entry, "seconds"));
  }
  return out;
}

double first_seconds(std::string_view renderer) {
  const std::string name = orx::py_lower(renderer);
  for (const auto& [family, seconds] : FIRST_S)
    if (family == name) return seconds;
  return CAP_S;
}

std::string _renderer() {
  try {
    return orvex_core::detect_renderer();
  } catch (...) {
    return "";
  }
}

std::pair<long long, bool> estimate(Host& host, long long n) {
  const Json seconds = session_seconds(host);
  if (measured(seconds)) return {minutes(n, seconds, LEARN_CAP_S), false};
  return {minutes(n, Json::array(), CAP_S, first_seconds(_renderer())), true};
}

}  // namespace orvex_testrow
