// Job event lines: the writer's line form and append, the readers the hub polls (status,
// times, sign-in and retry flags, engine), and the durations measured from them.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_flow {
namespace {

std::string events_path(const std::string& job_id) {
  if (!job_name_ok(job_id)) return {};
  return _path("events", job_id + ".jsonl");
}

// Every record of `job_events` has a text `kind`: read in place.
std::string_view kind_of(const Json& ev) { return event_kind_(ev); }

bool is_download(const Json& ev) { return text_member_(ev, "stage") == "download"; }

// Whether the file at `path` is non-empty and does not end in a line feed.
bool ends_cut(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // not there yet: the line goes in as it is
  char last = '\n';
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
  ::close(fd);
  return last != '\n';
}

long long round_even(double v) { return static_cast<long long>(std::nearbyint(v)); }

}  // namespace

// ---- Writer -----------------------------------------------------------------------------

std::string event_line(const Json& fields, std::string_view kind, std::optional<double> now) {
  // The writer's `t` and `kind` replace the caller's fields of those names where they stand.
  Json rec = fields.is_object() ? fields : Json::object();
  rec["t"] = orx::platform::local_text(now.value_or(orx::platform::wall_now()), "%Y-%m-%d %H:%M:%S");
  rec["kind"] = std::string(kind);
  orx::DumpOpts opts;
  opts.ensure_ascii = false;
  return orx::dumps(rec, opts) + "\n";
}

void append_event(const std::string& path, const Json& fields, std::string_view kind, std::optional<double> now) {
  std::string line = event_line(fields, kind, now);
  auto cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0) make_dirs_(path.substr(0, cut));
  if (ends_cut(path)) line.insert(line.begin(), '\n');
  orx::platform::append_bytes(path, line);
}

bool append_job_event(const std::string& job_id, const Json& fields, std::string_view kind,
                      std::optional<double> now) {
  try {
    const std::string path = events_path(job_id);
    if (path.empty()) throw orx::ValueError("job id is no plain name: " + orx::py_repr(job_id));
    append_event(path, fields, kind, now);
    return true;
  } catch (const std::exception& e) {
    _quiet("append_job_event", e);
    return false;
  }
}

// ---- Readers ------------------------------------------------------------------------------

std::vector<Json> job_events(const std::string& job_id) {
  const auto view = job_events_view_(job_id);
  return std::vector<Json>(view->begin(), view->end());
}

void parse_event_lines_(std::string_view bytes, std::vector<Json>& out) {
  // Each line on its own: a line cut inside a character costs that line, not the file.
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = bytes.find('\n', i);
    if (j == std::string_view::npos) j = bytes.size();
    std::string_view line(bytes.data() + i, j - i);
    i = j + 1;
    if (line.find('{') == std::string_view::npos) continue;
    try {
      Json v = orx::is_valid_utf8(line) ? orx::loads(line) : orx::loads(orx::valid_utf8(line));
      if (!v.is_object()) continue;
      auto k = v.find("kind");
      if (k == v.end() || !k->is_string() || k->get_ref<const std::string&>().empty()) continue;
      out.push_back(std::move(v));
    } catch (const std::exception&) {
      // not JSON (cut short, empty, damaged): skipped
    }
  }
}

std::pair<std::string, Json> job_status(const std::string& job_id) {
  const auto events = job_events_view_(job_id);
  if (events->empty()) return {"queued", Json::object()};
  Json last = events->back();
  std::string kind(kind_of(last));
  last.erase("kind");
  return {kind, last};
}

double event_time(const Json& item) {
  if (!item.is_object()) return 0.0;
  const Json t = orx::get(item, "t");
  if (!t.is_string()) return 0.0;
  return orx::platform::parse_local_stamp(t.get<std::string>()).value_or(0.0);
}

namespace {
std::optional<double> first_time(const std::string& job_id, std::string_view kind) {
  for (const auto& ev : *job_events_view_(job_id))
    if (kind_of(ev) == kind) return event_time(ev);
  return std::nullopt;
}
}  // namespace

std::optional<double> sent_at(const std::string& job_id) { return first_time(job_id, "sent"); }
std::optional<double> accepted_at(const std::string& job_id) { return first_time(job_id, "accepted"); }

bool job_login(const std::string& job_id) {
  bool on = false;
  for (const auto& ev : *job_events_view_(job_id)) {
    const std::string_view k = kind_of(ev);
    if (k == "login") {
      on = text_form_(orx::get(ev, "state")) != "over";
    } else if (k == "done" || k == "error" || k == "sent" || (k == "progress" && is_download(ev))) {
      on = false;
    }
  }
  return on;
}

bool job_resend(const std::string& job_id) {
  bool on = false;
  for (const auto& ev : *job_events_view_(job_id)) {
    const std::string_view k = kind_of(ev);
    if (k == "resend")
      on = true;
    else if (k == "done" || k == "error" || k == "sent" || (k == "progress" && is_download(ev)))
      on = false;
  }
  return on;
}

std::string job_host(const std::string& job_id) {
  auto known = [](const Json& v) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    return s == "bridge" || s == "gemini" || s == "flow";
  };
  if (auto job = read_job(job_id); job && known(orx::get(*job, "engine")))
    return (*job)["engine"].get<std::string>();
  for (const auto& ev : *job_events_view_(job_id)) {
    if (kind_of(ev) != "accepted") continue;
    const Json host = orx::get(ev, "host");
    return known(host) ? host.get<std::string>() : BRIDGE_ENGINE;
  }
  return BRIDGE_ENGINE;
}

// ---- Job marks ------------------------------------------------------------------------------

Json job_marks(const std::string& job_id) {
  const auto view = job_events_view_(job_id);
  const auto& events = *view;
  const Json job = read_job(job_id).value_or(Json::object());
  std::optional<double> accepted, sent, end;
  std::map<long long, double> sent_n, arrived_n;
  std::optional<Json> last_end;
  for (const auto& ev : events) {
    const std::string_view k = kind_of(ev);
    if (k == "done" || k == "error") last_end = ev;
    const double t = event_time(ev);
    if (t == 0.0) continue;
    const Json* np = member_(ev, "n");
    const Json n = np ? *np : Json();
    const bool whole_n = n.is_number_integer();
    if (k == "accepted") {
      if (!accepted) accepted = t;
    } else if (k == "sent") {
      if (!sent) sent = t;
      if (whole_n) sent_n[n.get<long long>()] = t;
    } else if (k == "progress" && is_download(ev)) {
      if (whole_n) arrived_n[n.get<long long>()] = t;
    } else if (k == "done" || k == "error") {
      end = t;
    }
  }
  const double created = _number(orx::get(job, "created"));
  Json marks = Json::object();
  if (created > 0 && accepted) marks["wait"] = std::max(0LL, round_even(*accepted - created));
  if (accepted && sent) marks["send"] = std::max(0LL, static_cast<long long>(std::trunc(*sent - *accepted)));
  Json images = Json::array();
  for (const auto& [n, arrived] : arrived_n) {
    auto s = sent_n.find(n);
    if (s != sent_n.end()) images.push_back(std::max(0LL, static_cast<long long>(std::trunc(arrived - s->second))));
  }
  if (!images.empty()) marks["images"] = images;
  if (end && (accepted || created > 0))
    marks["total"] = std::max(0LL, round_even(*end - (accepted ? *accepted : created)));
  if (last_end) {
    if (kind_of(*last_end) == "done") {
      marks["end"] = "done";
    } else {
      const std::string code = text_form_(orx::get(*last_end, "code"));
      marks["end"] = code.empty() ? std::string("error") : orx::cp_left(code, 32);
    }
  }
  return marks;
}

}  // namespace orvex_flow
