// The threads the pixel kernels share: made once, kept for the life of the process.
//
// A call splits its range into more chunks than threads and every thread takes the next free
// chunk, so a thread that the system holds back (a busy machine) delays the call by one small
// chunk, not by a whole share. The calling thread works on its own call too, so a call always
// finishes even when every pool thread is busy with another caller's work.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvex_aiadjust {
namespace {

std::atomic<int> g_threads{0};

constexpr int MAX_THREADS = 256;
// Chunks per thread: enough that a late thread costs little, few enough that taking a chunk
// stays cheap beside the work in it.
constexpr long long CHUNKS_PER_THREAD = 4;

thread_local bool t_in_pool = false;

struct Job {
  const std::function<void(long long, long long)>* fn = nullptr;
  long long count = 0, chunk = 0, chunks = 0;
  int helpers_max = 0;
  int helpers = 0;  // pool threads that joined, under the pool's lock
  std::atomic<long long> next{0};
  std::mutex mu;
  std::condition_variable cv;
  long long finished = 0;  // chunks done, under mu
  int inside = 0;          // pool threads still working on it, under mu
  std::exception_ptr error;

  // Runs chunks until none are left.
  void work(bool helper) {
    long long ran = 0;
    for (;;) {
      const long long c = next.fetch_add(1);
      if (c >= chunks) break;
      const long long b = c * chunk, e = std::min(count, b + chunk);
      try {
        (*fn)(b, e);
      } catch (...) {
        std::lock_guard lock(mu);
        if (!error) error = std::current_exception();
      }
      ++ran;
    }
    std::lock_guard lock(mu);
    finished += ran;
    if (helper) --inside;
    if (finished == chunks && inside == 0) cv.notify_all();
  }
};

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void run(Job& job) {
    {
      std::lock_guard lock(mu_);
      try {
        while (static_cast<int>(threads_.size()) < job.helpers_max) threads_.emplace_back([this] { loop(); });
      } catch (const std::system_error&) {
        // No more threads to be had: the job runs on those there are, the caller among them.
      }
      queue_.push_back(&job);
    }
    cv_.notify_all();
    job.work(false);
    {
      // From here on no pool thread joins the job; those that did are counted in `inside`,
      // and the job (on the caller's stack) lives until the last of them has left it.
      std::lock_guard lock(mu_);
      queue_.erase(std::remove(queue_.begin(), queue_.end(), &job), queue_.end());
    }
    std::unique_lock lock(job.mu);
    job.cv.wait(lock, [&] { return job.finished == job.chunks && job.inside == 0; });
  }

 private:
  // A queued job with chunks left and room for one more thread, or null.
  Job* open_job() {
    for (Job* j : queue_)
      if (j->helpers < j->helpers_max && j->next.load() < j->chunks) return j;
    return nullptr;
  }

  void loop() {
    t_in_pool = true;
    std::unique_lock lock(mu_);
    for (;;) {
      Job* job = nullptr;
      cv_.wait(lock, [&] { return stop_ || (job = open_job()) != nullptr; });
      if (stop_) return;
      ++job->helpers;
      {
        std::lock_guard job_lock(job->mu);
        ++job->inside;
      }
      lock.unlock();
      job->work(true);
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job*> queue_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

int detail::kernel_threads() {
  const int forced = g_threads.load();
  if (forced > 0) return std::min(forced, MAX_THREADS);
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS);
}

void detail::parallel_for(long long count, long long grain, const std::function<void(long long, long long)>& fn) {
  if (count <= 0) return;
  grain = std::max(1LL, grain);
  const int threads = t_in_pool ? 1 : kernel_threads();
  const long long most = count / grain;
  if (threads == 1 || most <= 1) {
    fn(0, count);
    return;
  }
  Job job;
  job.fn = &fn;
  job.count = count;
  job.chunks = std::min<long long>(most, threads * CHUNKS_PER_THREAD);
  job.chunk = (count + job.chunks - 1) / job.chunks;
  job.chunks = (count + job.chunk - 1) / job.chunk;
  job.helpers_max = static_cast<int>(std::min<long long>(threads - 1, job.chunks - 1));
  pool().run(job);
  if (job.error) std::rethrow_exception(job.error);
}

void testing::set_threads(int threads) { g_threads.store(std::max(0, threads)); }

}  // namespace orvex_aiadjust
