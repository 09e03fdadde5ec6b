// Background jobs of the text AI: one detached thread per request, a result box that a UI
// timer polls, the fixed local result, and the registry of running jobs that host shutdown
// stops and waits for, so no thread runs on inside a plug-in that is going away.
#include "ai_services/orvex_ai.h"

#include "foundation/orvex_log.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvex_ai {

namespace {

struct Registry {
  std::mutex mu;
  std::condition_variable idle;
  std::size_t live = 0;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: threads may end after static teardown
  return *r;
}

std::atomic<bool> stop_flag{false};

}  // namespace

const TextTable LOCAL_PART_A{
    {"en",
     "everything this image shows, each thing in its own place, shape and size; add no building, opening or object "
     "and remove none"},
    {"vi",
     "mọi thứ ảnh này đang có, đúng vị trí, hình dạng và kích thước của từng thứ; không thêm, không bớt công trình, "
     "ô cửa hay vật thể nào"},
};

std::shared_ptr<Job> Job::make(std::function<Json()> fn) { return std::shared_ptr<Job>(new Job(std::move(fn))); }

const Json& Job::result() const noexcept {
  static const Json empty = Json::object();
  return done() ? result_ : empty;
}

void Job::start() {
  if (started_) throw orx::RuntimeError("job already started");
  auto self = shared_from_this();
  {
    std::lock_guard lock(registry().mu);
    ++registry().live;
  }
  try {
    std::thread([self] { self->run(); }).detach();
  } catch (...) {
    std::lock_guard lock(registry().mu);
    --registry().live;
    throw;
  }
  started_ = true;
}

void Job::run() noexcept {
  try {
    result_ = fn_();
  } catch (const std::exception& e) {
    const std::string type = orx::type_name_of(e);
    orvex_log::_err("AI prompt job failed: " + type);
    result_ = _failure("server", type);
  } catch (...) {
    orvex_log::_err("AI prompt job failed: Exception");
    result_ = _failure("server", "Exception");
  }
  fn_ = nullptr;  // the inputs (key, image) are not kept beyond the run
  done_.store(true, std::memory_order_release);
  Registry& r = registry();
  std::lock_guard lock(r.mu);
  if (--r.live == 0) r.idle.notify_all();
}

Json local_result(std::string_view lang) {
  Json out = Json::object();
  out["ok"] = true;
  out["prompt_a"] = LOCAL_PART_A.find(normalize_lang(lang))->second;
  out["explain_vi"] = "";
  out["model"] = std::string(LOCAL_MODEL);
  out["seconds"] = 0.0;
  return out;
}

std::shared_ptr<LocalJob> start_local_job(std::string_view lang) {
  return std::make_shared<LocalJob>(local_result(lang));
}

bool is_local(const Json& record) { return detail::as_text(orx::get(record, "model")) == LOCAL_MODEL; }

std::shared_ptr<Job> start_job(const DescribeRequest& req) {
  DescribeRequest r = req;
  r.post = nullptr;
  r.clock = nullptr;
  if (normalize_lang(r.lang) != "vi") r.lang = "en";
  auto job = Job::make([r = std::move(r)] { return generate(r); });
  job->start();
  return job;
}

std::size_t live_jobs() {
  std::lock_guard lock(registry().mu);
  return registry().live;
}

bool stop_jobs(std::chrono::milliseconds wait) {
  stop_flag.store(true);
  Registry& r = registry();
  std::unique_lock lock(r.mu);
  return r.idle.wait_for(lock, wait, [&] { return r.live == 0; });
}

bool stop_requested() noexcept { return stop_flag.load(); }

const std::atomic<bool>& _stop_flag() noexcept { return stop_flag; }

void clear_stop_for_tests() noexcept { stop_flag.store(false); }

}  // namespace orvex_ai
