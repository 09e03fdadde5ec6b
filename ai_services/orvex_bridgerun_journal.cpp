// The job event journal: one writer of event and journal lines, the one-ending rule, the
// counted report of swallowed failures, and the questions asked of the files afterwards
// (has the job ended, how did the last job end, how many images does a job ask for).
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"
#include "platform/orx_platform_process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace orvex_bridgerun {

long long quiet_bump_(const std::string& where, const std::string& type);

namespace {

std::string journal_path() { return _flow_path("events", LOG_NAME); }

std::string events_path(const std::string& job_id) {
  if (!orvex_flow::job_name_ok(job_id))
    throw orx::ValueError("job id is no plain name: " + orx::py_repr(job_id));
  return _flow_path("events", job_id + ".jsonl");
}

bool terminal(std::string_view kind) { return kind == "done" || kind == "error"; }

// Lines of a byte tail, each decoded on its own with U+FFFD for bad bytes.
std::vector<std::string> tail_lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= bytes.size()) {
    std::size_t j = bytes.find('\n', i);
    if (j == std::string::npos) j = bytes.size();
    std::string line = bytes.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(orx::valid_utf8(line));
    i = j + 1;
  }
  return out;
}

std::optional<Json> parse_object(const std::string& line) {
  try {
    Json v = orx::loads(line);
    if (v.is_object()) return v;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// A whole number as `last_job` reads `total`: numbers truncated (NaN and infinities are
// unreadable), texts of a whole number.
std::optional<long long> whole_of(const Json& v) { return v.is_boolean() ? std::nullopt : orx::py_int(v); }

// Rotates the journal aside once it has grown past its limit; a failure keeps it as it is.
void rotate_journal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || st.st_size < JOURNAL_ROTATE_BYTES_) return;
  std::rename(path.c_str(), (path + ".1").c_str());
}

}  // namespace

std::string _flow_path_of(std::initializer_list<std::string_view> parts) {
  std::string out = orvex_flow::root();
  for (auto p : parts) out = orvex_flow::join_path_(out, p);
  return out;
}

void _append(const std::string& path, std::string_view kind, const Json& f) {
  orvex_flow::append_event(path, f, kind);
}

void journal_line_(std::string_view kind, const Json& f) {
  const std::string path = journal_path();
  rotate_journal(path);
  _append(path, kind, f);
}

void log(std::string_view kind, const Json& f) {
  try {
    journal_line_(kind, f);
  } catch (const orx::OSError&) {
    // the journal is a help, never a reason to fail
  } catch (const std::filesystem::filesystem_error&) {
  }
}

void quiet(std::string_view where, const std::exception& error, bool gone_ok) noexcept {
  try {
    if (gone_ok && orx::is_not_found_error(error)) return;
    const std::string place(where);
    const std::string type = orx::type_name_of(error);
    const long long n = quiet_bump_(place, type);
    if (std::find(QUIET_AT.begin(), QUIET_AT.end(), n) != QUIET_AT.end())
      log("quiet", fields({{"where", place}, {"error", type}, {"n", n}}));
  } catch (...) {
  }
}

bool job_event(const std::string& job_id, std::string_view kind, const Json& f) {
  const std::string path = events_path(job_id);
  if (!terminal(kind)) {
    _append(path, kind, f);
    return true;
  }
  std::lock_guard lock(END_LOCK_());
  std::vector<std::string> ends;
  for (const auto& ev : *orvex_flow::job_events_view_(job_id)) {
    const std::string k = ev["kind"].get<std::string>();
    if (terminal(k)) ends.push_back(k);
  }
  const Json rec = orx::get(f, "recovered");
  const bool reopen = kind == "done" && rec.is_boolean() && rec.get<bool>() && !ends.empty() && ends.back() == "error";
  if (!ends.empty() && !reopen) {
    log("end_again", fields({{"job", job_id},
                             {"end", std::string(kind)},
                             {"code", orx::cp_left(orvex_flow::text_form_(orx::get(f, "code")), 32)},
                             {"thread", orx::cp_left(orx::platform::thread_name(), 24)}}));
    return false;
  }
  _append(path, kind, f);
  return true;
}

bool job_finished(const std::string& job_id) {
  for (const auto& ev : *orvex_flow::job_events_view_(job_id))
    if (terminal(ev["kind"].get<std::string>())) return true;
  return false;
}

bool _ended(const std::string& job_id) {
  if (!orvex_flow::job_name_ok(job_id)) return false;
  std::string bytes;
  try {
    bytes = orvex_flow::read_tail_(_flow_path("events", job_id + ".jsonl"), 4096).first;
  } catch (const std::exception&) {
    return false;
  }
  const auto lines = tail_lines(bytes);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (orx::is_blank(*it)) continue;
    const auto v = parse_object(*it);
    if (!v) return false;
    const Json k = orx::get(*v, "kind");
    return k.is_string() && terminal(k.get<std::string>());
  }
  return false;
}

std::optional<Json> last_job() {
  // The newest journal first, then the one rotated aside: a rotation just after a job's
  // line must not hide the last outcome.
  const std::string path = journal_path();
  std::set<std::string> late_jobs;
  bool any_read = false;
  for (const std::string& file : {path, path + ".1"}) {
    std::string bytes;
    try {
      bytes = orvex_flow::read_tail_(file, LAST_JOB_BYTES).first;
      any_read = true;
    } catch (const std::exception& e) {
      if (file == path) quiet("last_job", e, true);
      continue;
    }
    const auto lines = tail_lines(bytes);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (it->find("\"job\"") == std::string::npos) continue;
      const auto v = parse_object(*it);
      if (!v) continue;
      const Json kind = orx::get(*v, "kind");
      if (kind == "late") late_jobs.insert(orvex_flow::text_form_(orx::get(*v, "job")));
      if (kind != "job") continue;
      const std::string end = orvex_flow::text_form_(orx::get(*v, "end"));
      if (end.empty() || end == "stopped") continue;
      Json out = Json::object();
      out["t"] = orvex_flow::text_form_(orx::get(*v, "t"));
      if (end != "done" && late_jobs.count(orvex_flow::text_form_(orx::get(*v, "job")))) {
        out["end"] = "done";
        out["n"] = 0;
        out["secs"] = 0;
        return out;
      }
      const Json images = orx::get(*v, "images");
      const auto secs = whole_of(orx::get(*v, "total"));
      out["end"] = end;
      out["n"] = images.is_array() ? static_cast<long long>(images.size()) : 0LL;
      out["secs"] = secs && *secs > 0 ? *secs : 0LL;
      return out;
    }
  }
  (void)any_read;
  return std::nullopt;
}

long long job_count(const Json& job) {
  const Json variants = orx::get(job, "variants");
  long long usable = 0;
  if (variants.is_array())
    for (const auto& v : variants)
      if (v.is_string() && !orx::is_blank(v.get_ref<const std::string&>())) ++usable;
  if (usable > 0) return std::min(usable, MAX_COUNT);
  const Json count = orx::get(job, "count");
  if (!orx::truthy(count)) return 1;
  std::optional<long long> n;
  if (count.is_string()) {
    n = orx::py_int(Json(orx::py_strip(count.get<std::string>())));
  } else {
    n = whole_of(count);
  }
  if (!n) return 1;
  return std::clamp<long long>(*n, 1, MAX_COUNT);
}

}  // namespace orvex_bridgerun
