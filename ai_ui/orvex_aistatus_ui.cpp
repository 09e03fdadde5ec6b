// Other-job status words and the live job clock.
#include "ai_ui/orvex_aistatus_ui.h"

#include "ai_project/orvex_aiproject.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "i18n/orvex_i18n.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_aistatus_ui {
namespace {

long long whole(double v, const char* what) {
  const std::optional<long long> n = orx::trunc_int(v);
  if (!n) throw orx::ValueError(std::string("status words: ") + what + " is no whole number");
  return *n;
}

using orvex_aiprogress::detail::text;

// A number answered by the hub or held in a live record: NaN and infinities are unreadable.
double finite(const Json& v, const char* what) {
  const std::optional<double> d = orx::py_float(v);
  if (!d || !std::isfinite(*d)) throw orx::ValueError(std::string("status words: ") + what + " is no number");
  return *d;
}

}  // namespace

std::pair<std::string, std::optional<long long>> flow_phase(const Json& stage, const Json& percent, bool describing,
                                                            const Json& ahead) {
  return orvex_aiproject::flow_phase(stage, percent, describing, ahead);
}

std::string flow_phase_words(const std::string& phase, std::optional<double> percent, const std::string& svc) {
  const bool known = std::find(FLOW_PHASE_WORDS.begin(), FLOW_PHASE_WORDS.end(), phase) != FLOW_PHASE_WORDS.end();
  const std::string word = known ? phase : "drawing";
  std::string out = orvex_i18n::t("card_phase_" + word, svc);
  if (word == "drawing" && percent) out += " " + std::to_string(whole(*percent, "percent")) + " %";
  return out;
}

std::string flow_other_text(const std::string& name, const std::string& phase, std::optional<double> percent,
                            const std::string& clock, double queue, double more, const std::string& svc) {
  std::string out;
  if (queue != 0) {
    const long long n = whole(queue, "queue place");
    out = orvex_aiprogress::fill(orvex_i18n::t("flow_live_other_queue", svc),
                                 {{"cam", name}, {"n", std::to_string(n)}, {"ahead", std::to_string(std::max(0LL, n - 1))}});
  } else {
    out = orvex_aiprogress::fill(orvex_i18n::t("flow_live_other_phase", svc),
                                 {{"phase", flow_phase_words(phase, percent, svc)}, {"cam", name}, {"time", clock}});
  }
  if (more != 0)
    out += orvex_aiprogress::fill(orvex_i18n::t("flow_live_other_more"), {{"n", std::to_string(whole(more, "count"))}});
  return out;
}

std::string _clock(std::optional<double> seconds) {
  const long long s = std::max(0LL, whole(seconds.value_or(0.0), "seconds"));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

int flow_tick_ms(double elapsed) {
  const double e = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0.0;
  const double wait = (std::floor(e) + 1 - e) * 1000;
  return std::max(static_cast<int>(wait) + FLOW_TICK_SLACK_MS, 1);
}

long long _flow_queue(ProgressHub* panel, const std::string& cam_id) {
  if (!panel) return 0;
  std::optional<Json> answer;
  try {
    answer = panel->flow_queue(cam_id);
  } catch (const std::exception&) {
    return 0;
  }
  if (!answer || !orx::truthy(*answer)) return 0;
  return whole(finite(*answer, "queue place"), "queue place");
}

OtherPhase _other_phase(ProgressHub* panel, const std::string& cam_id, long long queue) {
  if (queue != 0) return {"queued", std::nullopt, queue};
  Json live;
  if (panel) {
    try {
      live = panel->flow_live(cam_id);
    } catch (const std::exception&) {
      live = nullptr;
    }
  }
  if (!live.is_object() || text(orx::get(live, "kind")) != "busy") return {"drawing", std::nullopt, 0};
  Json ahead = orx::get(live, "ahead");
  if (!orx::truthy(ahead)) ahead = 0;
  const auto [word, pct] = flow_phase(orx::get(live, "stage"), orx::get(live, "percent"), false, ahead);
  if (word == "queued") return {"queued", std::nullopt, whole(finite(ahead, "ahead"), "ahead") + 1};
  return {word, pct, 0};
}

std::pair<long long, int> _flow_clock(ProgressHub* panel, const std::string& cam_id, std::optional<double> seconds) {
  Json elapsed;
  if (panel) {
    try {
      elapsed = panel->flow_elapsed(cam_id).value_or(Json());
    } catch (const std::exception&) {
      elapsed = nullptr;
    }
  }
  if (elapsed.is_null()) return {std::max(0LL, whole(seconds.value_or(0.0), "seconds")), 1000};
  const double e = finite(elapsed, "elapsed time");
  return {whole(e, "elapsed time"), flow_tick_ms(e)};
}

}  // namespace orvex_aistatus_ui
