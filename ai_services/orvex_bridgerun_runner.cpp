// One Render AI job through the bridge: checks, connection and version, one bridge job per
// image followed by the wait loop, the copy of each image beside the job, and the ending
// that `run_job` records for every way a run can end.
#include "ai_services/orvex_bridgerun.h"

#include "core/orx_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace orvex_bridgerun {
namespace {

// Extensions of the images a job may upload (letter case ignored).
constexpr std::array<const char*, 4> IMAGE_EXTS{"png", "jpg", "jpeg", "webp"};

bool has_image_ext(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = orx::py_lower(path.substr(dot + 1));
  return std::any_of(IMAGE_EXTS.begin(), IMAGE_EXTS.end(), [&](const char* e) { return ext == e; });
}

long long whole_seconds(double s) { return s > 0 && std::isfinite(s) ? static_cast<long long>(std::min(s, 1e15)) : 0; }

std::string nn(const char* fmt, long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}

Json first_of(const Json& result, const char* key) {
  const Json list = orx::get(result, key);
  if (!list.is_array() || list.empty()) return nullptr;
  return list.front();
}

bool login_wait(const Json& status) {
  const Json st = orx::get(status, "status");
  const bool login = st.is_string() && std::any_of(LOGIN_STATES.begin(), LOGIN_STATES.end(), [&](const char* s) {
                       return st.get_ref<const std::string&>() == s;
                     });
  return login && !orx::truthy(orx::get(status, "ready"));
}

}  // namespace

Runner::Runner(std::optional<QuillonClient> c, SleepFn s, ClockFn k, ProcessStarter* p)
    : client(c ? std::move(c) : std::optional<QuillonClient>(make_client())),
      sleep(s ? std::move(s) : SleepFn(&_nap)),
      clock(k ? std::move(k) : ClockFn(&monotonic_clock)),
      popen(p) {}

void Runner::run(const Json& job) {
  const std::string job_id = orvex_flow::text_form_(orx::get(job, "id"));
  job_event(job_id, "accepted", fields({{"host", ENGINE}}));

  std::vector<std::string> sources;
  const Json images = orx::get(job, "images");
  if (images.is_array())
    for (const auto& im : images) {
      if (!orx::truthy(im)) continue;
      if (static_cast<long long>(sources.size()) >= MAX_IMAGES) break;
      sources.push_back(im.is_string() ? im.get<std::string>() : orx::text_of(im));
    }
  for (const auto& path : sources) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw JobError("upload_failed", "image missing");
    // Only images leave the machine, and none large enough to strain the host's memory.
    if (!has_image_ext(path)) throw JobError("upload_failed", "not an image");
    if (st.st_size > IMAGE_MAX_BYTES_) throw JobError("upload_failed", "image too large");
  }

  const long long count = job_count(job);
  const Json ratio = Json(orvex_flow::text_form_(orx::get(job, "ratio")));
  std::vector<std::string> variants;
  const Json vs = orx::get(job, "variants");
  if (vs.is_array())
    for (const auto& v : vs)
      if (v.is_string() && !orx::is_blank(v.get_ref<const std::string&>()) &&
          static_cast<long long>(variants.size()) < MAX_COUNT)
        variants.push_back(v.get<std::string>());
  std::vector<std::string> prompts;
  if (!variants.empty()) {
    for (const auto& v : variants) prompts.push_back(ratio_prompt(v, ratio));
  } else {
    const std::string main = orvex_flow::text_form_(orx::get(job, "prompt"));
    prompts.assign(static_cast<std::size_t>(count), ratio_prompt(main, ratio));
  }
  for (const auto& p : prompts)
    if (orx::is_blank(p)) throw JobError("flow_changed", "empty prompt");

  const QuillonClient& cl = *client;
  Json status = connect(cl, popen, sleep, clock);
  const std::string bridge_dir = config().first;
  auto problem_of = [&](const Json& st) {
    return version_problem(orx::get(st, "version"), bridge_on_disk(bridge_dir), orx::get(st, "protocol"));
  };
  std::string problem = problem_of(status);
  if (problem == "bridge_stale" && restart_stale(cl, sleep, clock)) {
    status = connect(cl, popen, sleep, clock);
    problem = problem_of(status);
  }
  if (!problem.empty()) {
    log(problem, fields({{"running", orx::cp_left(orvex_flow::text_form_(orx::get(status, "version")), 16)},
                         {"pinned", std::string(BRIDGE_VERSION)}}));
    if (problem == "bridge_version") throw JobError("host_error", "bridge_version");
  }

  std::vector<std::string> encoded;
  for (const auto& path : sources) encoded.push_back(orvex_bridgeclient::file_to_base64(path));
  job_event(job_id, "attached", fields({{"n", static_cast<long long>(encoded.size())}}));

  const std::string out = _flow_path("out", job_id);
  const std::string bridge_out = orvex_flow::join_path_(out, orvex_flow::BRIDGE_COPIES);
  orvex_flow::make_dirs_(bridge_out);

  const double started = clock();
  const bool remove = remove_logo_on();
  Json saved = Json::array();
  const long long total = static_cast<long long>(prompts.size());
  for (long long n = 1; n <= total; ++n) {
    _go_on();
    _job_on(job_id);
    job_event(job_id, "sent", fields({{"count", count}, {"n", n}, {"host", ENGINE}}));
    Json answer;
    try {
      answer = cl.submit_job(prompts[static_cast<std::size_t>(n - 1)], encoded, bridge_out, "2k", "png",
                             nn("orx_%02lld", n), false, remove);
    } catch (const QuillonError& e) {
      throw JobError(code_of(e.code()).value_or("host_error"), e.code());
    }
    const std::string bridge_job = orvex_flow::text_form_(orx::get(answer, "job_id"));
    out_job = bridge_job;
    const Json result = _wait(job_id, bridge_job, n, started);
    out_job.clear();

    // Only a whole image that the bridge wrote into this job's own bridge folder is taken:
    // any other path a reply names (a user's file, a link, a torn write) is no result.
    std::string picked;
    const Json files = orx::get(result, "files");
    if (files.is_array())
      for (const auto& f : files)
        if (f.is_string() && usable_result_(f.get<std::string>(), bridge_out)) {
          picked = f.get<std::string>();
          break;
        }
    if (picked.empty()) throw JobError("no_result", "no image");

    if (remove) {
      Json logo = first_of(result, "logo");
      if (!logo.is_object()) logo = fields({{"outcome", "not_supported"}});
      job_event(job_id, "logo",
                fields({{"n", n},
                        {"outcome", orx::cp_left(orvex_flow::text_form_(orx::get(logo, "outcome")), 32)},
                        {"quality", orx::cp_left(orvex_flow::text_form_(orx::get(logo, "quality")), 32)}}));
    }
    const std::string dst = orvex_flow::join_path_(out, nn("%02lld.png", n));
    copy_whole_(picked, dst);
    saved.push_back(dst);
    Json dims = first_of(result, "dimensions");
    if (!dims.is_object()) dims = Json::object();
    const Json tier = orx::get(result, "resolution_tier");
    job_event(job_id, "progress",
              fields({{"stage", "download"},
                      {"n", n},
                      {"seconds", whole_seconds(clock() - started)},
                      {"width", orx::get(dims, "width")},
                      {"height", orx::get(dims, "height")},
                      {"method", orx::get(dims, "method")},
                      {"low", !(tier.is_string() && tier.get<std::string>() == "2k_success")}}));
  }
  job_event(job_id, "done", fields({{"images", saved}, {"seconds", whole_seconds(clock() - started)}, {"host", ENGINE}}));
}

Json Runner::_wait(const std::string& job_id, const std::string& bridge_job, long long n, double started) {
  double deadline = clock() + static_cast<double>(JOB_TIMEOUT_S);
  double shown = 0;
  bool waiting = false;  // the previous status read found a sign-in wait
  double since = 0;      // ... at this clock reading
  double extended = 0;
  bool signing_in = false;
  bool resent = false;
  const QuillonClient& cl = *client;
  while (clock() < deadline) {
    _go_on();
    _job_on(job_id);
    const Json record = cl.get_job(bridge_job);
    const Json status = orx::get(record, "status");
    if (status == "succeeded") {
      SIGNED_OUT_().set(std::nullopt);
      const Json result = orx::get(record, "result");
      return orx::truthy(result) ? result : Json::object();
    }
    if (status == "failed") {
      std::string code = orvex_flow::text_form_(orx::get(record, "error_code"));
      if (code.empty()) code = "provider_error";
      if (code == "provider_error" && signed_out_words(orx::get(record, "error"))) {
        SIGNED_OUT_().set(clock());
        log("signed_out", fields({{"code", code}}));
        throw JobError("login_required", "signed_out");
      }
      throw JobError(code_of(code).value_or("flow_error"), code);
    }
    const Json retrying = orx::get(record, "retrying");
    if (retrying.is_boolean() && retrying.get<bool>() && !resent) {
      job_event(job_id, "resend", fields({{"n", n}}));
      resent = true;
    }
    const double now = clock();
    if (now - shown >= PROGRESS_EVERY_S) {
      shown = now;
      job_event(job_id, "progress", fields({{"stage", "making"}, {"n", n}, {"seconds", whole_seconds(now - started)}}));
      Json st;
      try {
        st = cl.get_status();
      } catch (const QuillonError& e) {
        quiet("_wait", e);
        st = Json::object();
      }
      if (login_wait(st)) {
        if (waiting) {
          const double extra = std::min(static_cast<double>(LOGIN_WAIT_MAX_S) - extended, now - since);
          if (extra > 0) {
            deadline += extra;
            extended += extra;
          }
        }
        since = now;
        waiting = true;
      } else {
        waiting = false;
      }
      const bool readable = st.is_object() && !st.empty();
      const bool state = readable ? waiting : signing_in;
      if (!signing_in && state) job_event(job_id, "login", fields({{"state", "window"}}));
      if (signing_in && !state) job_event(job_id, "login", fields({{"state", "over"}}));
      signing_in = state;
    }
    sleep(JOB_POLL_S);
    _go_on();
    _job_on(job_id);
  }
  throw JobError("no_result", "timeout");
}

void run_job(Runner& runner, const Json& job) {
  const std::string job_id = orvex_flow::text_form_(orx::get(job, "id"));
  try {
    runner.run(job);
  } catch (const Stopped&) {
    throw;
  } catch (const Dropped&) {
    job_event(job_id, "error", fields({{"code", "stopped"}, {"detail", "user"}}));
    const std::string answer = release_bridge(runner);
    log("dropped", fields({{"job", job_id}, {"bridge", answer}}));
  } catch (const JobError& e) {
    _after_error(e.code());
    job_event(job_id, "error", fields({{"code", e.code()}, {"detail", orx::cp_left(e.detail(), 80)}}));
    if (e.code() == "blocked" || e.code() == "quota") log("blocked", fields({{"code", e.detail()}}));
    if (e.code() == "refused") log("refused", fields({{"code", e.detail()}}));
  } catch (const std::exception& e) {
    const std::string type = orx::type_name_of(e);
    _after_error("host_error");
    job_event(job_id, "error", fields({{"code", "host_error"}, {"detail", type}}));
    log("host_error", fields({{"error", type}, {"msg", orx::cp_left(orx::valid_utf8(e.what()), 160)}}));
  }
  try {
    Json line = fields({{"job", job_id}});
    const Json marks = orvex_flow::job_marks(job_id);
    for (auto it = marks.begin(); it != marks.end(); ++it) line[it.key()] = it.value();
    journal_line_("job", line);
  } catch (const std::exception& e) {
    log("marks_error", fields({{"error", orx::type_name_of(e)}}));
  }
}

}  // namespace orvex_bridgerun
