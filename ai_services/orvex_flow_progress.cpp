// What the hub shows of a running job on its poll: stage and percent, the wait for the
// image asked for last, a finished job's length, and the small record of recent lengths
// whose median estimates the next job.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvex_flow {
namespace {

constexpr double DURATION_MIN = 10.0;
constexpr double DURATION_MAX = 900.0;

// Every record of `job_events` has a text `kind`: read in place.
std::string_view kind_of(const Json& ev) { return event_kind_(ev); }

bool in_stages(const std::string& s) {
  return std::any_of(STAGES.begin(), STAGES.end(), [&](const char* x) { return s == x; });
}

// An image number as the hub reads it: a whole number, digits in a text, a fraction
// truncated (Python's int()); nothing when it cannot be read.
std::optional<long long> image_number(const Json& v) { return v.is_boolean() ? std::nullopt : orx::py_int(v); }

bool duration_ok(double v) { return v >= DURATION_MIN && v <= DURATION_MAX; }

// Python's round(x, 1): the shortest decimal text of x decides the tie, as "%.1f" does on
// the exact binary value (42.25 is exact and goes to 42.2; 42.26 to 42.3).
double round_tenth(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return std::strtod(buf, nullptr);
}

}  // namespace

std::optional<double> finite_number_(const Json& value) noexcept {
  if (!value.is_number()) return std::nullopt;  // booleans are no numbers here
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

JobProgress job_progress(const std::string& job_id) {
  JobProgress p;
  for (const auto& ev : *job_events_view_(job_id)) {
    const std::string_view k = kind_of(ev);
    const Json* sf = member_(ev, "stage");
    const std::string stage = !sf || sf->is_null() ? std::string() : sf->is_string() ? sf->get<std::string>()
                                                                                     : orx::text_of(*sf);
    if (k == "accepted" || k == "attached" || k == "ratio") {
      if (p.stage == "queued") p.stage = "attach";
    } else if (k == "sent" || k == "waiting") {
      if (p.stage == "queued" || p.stage == "attach") p.stage = "making";
    } else if (k == "progress" && stage == "download") {
      p.stage = "download";
    } else if (k == "progress" && stage == "making") {
      if (p.stage == "queued" || p.stage == "attach" || p.stage == "making") {
        p.stage = "making";
        const Json* pc = member_(ev, "percent");
        if (auto d = pc ? finite_number_(*pc) : std::nullopt) {
          // Truncated toward zero, then held to 0..100; a huge value is simply 100.
          const double t = std::trunc(*d);
          p.percent = t >= 100.0 ? 100 : t <= 0.0 ? 0 : static_cast<long long>(t);
        }
      }
    } else if (k == "done" || k == "error") {
      if (in_stages(p.stage)) p.before = p.stage;
      p.stage = k;
      p.code = k == "error" ? text_form_(orx::get(ev, "code")) : std::string();
    }
  }
  if (in_stages(p.stage)) p.before = p.stage;
  return p;
}

std::optional<double> image_wait(const std::string& job_id, std::optional<double> now) {
  std::optional<double> since;
  long long asked = 0;
  for (const auto& ev : *job_events_view_(job_id)) {
    const std::string_view k = kind_of(ev);
    if (k == "sent") {
      const double t = event_time(ev);
      since = t == 0.0 ? std::nullopt : std::optional<double>(t);
      const Json* np = member_(ev, "n");
      const auto n = np ? image_number(*np) : std::nullopt;
      asked = n && *n != 0 ? *n : 1;
    } else if (k == "progress" && since && text_member_(ev, "stage") == "download") {
      const Json* np = member_(ev, "n");
      const long long got = (np ? image_number(*np) : std::nullopt).value_or(0);
      if (got >= asked) since.reset();
    } else if (k == "done" || k == "error") {
      since.reset();
    }
  }
  if (!since) return std::nullopt;
  return std::max(0.0, now.value_or(orx::platform::wall_now()) - *since);
}

std::vector<std::pair<std::string, double>> durations() {
  std::vector<std::pair<std::string, double>> out;
  const Json data = _read_json(_path(DURATIONS), Json::object());
  if (!data.is_object()) return out;
  const Json jobs = orx::get(data, "jobs");
  if (!jobs.is_object()) return out;
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    const auto v = finite_number_(it.value());
    if (v && duration_ok(*v)) out.emplace_back(it.key(), *v);
  }
  return out;
}

bool record_duration(const std::string& job_id, const Json& seconds, std::optional<double> now) {
  // Text holding a number is read as Python's float() would; NaN and infinities cannot be
  // a duration and are refused like any unreadable value.
  std::optional<double> secs = finite_number_(seconds);
  if (!secs && seconds.is_string()) {
    auto f = orx::py_float(seconds);
    if (f && std::isfinite(*f)) secs = *f;
  }
  if (!secs && seconds.is_boolean()) secs = seconds.get<bool>() ? 1.0 : 0.0;
  if (!secs || !duration_ok(*secs)) return false;

  Json data = _read_json(_path(DURATIONS), Json::object());
  if (!data.is_object()) data = Json::object();
  Json jobs = orx::get(data, "jobs");
  if (!jobs.is_object()) jobs = Json::object();
  Json order = Json::array();
  const Json old_order = orx::get(data, "order");
  if (old_order.is_array())
    for (const auto& item : old_order) {
      const std::string id = item.is_string() ? item.get<std::string>() : orx::text_of(item);
      if (jobs.contains(id)) order.push_back(id);
    }
  if (jobs.contains(job_id)) return false;
  jobs[job_id] = round_tenth(*secs);
  order.push_back(job_id);
  while (order.size() > DURATIONS_KEEP) {
    const std::string first = order.front().get<std::string>();
    order.erase(order.begin());
    jobs.erase(first);
  }
  try {
    const double at = now.value_or(orx::platform::wall_now());
    if (!std::isfinite(at)) throw orx::ValueError("time of the record is no finite number");
    Json out = Json::object();
    out["jobs"] = jobs;
    out["order"] = order;
    out["at"] = at;
    _write_json(_path(DURATIONS), out);
  } catch (const std::exception& e) {
    _quiet("record_duration", e);
    return false;
  }
  return true;
}

double typical_duration(double fallback) {
  std::vector<double> v;
  for (const auto& [id, secs] : durations()) v.push_back(secs);
  if (v.empty()) return fallback;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

std::optional<double> job_length(const std::string& job_id, const Json& written) {
  for (const auto& ev : *job_events_view_(job_id)) {
    if (kind_of(ev) != "done") continue;
    const double end = event_time(ev);
    const double start = _number(written);
    if (end != 0.0 && start != 0.0 && end > start) return end - start;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvex_flow
