// Package download: an 80 MiB `fetch_file` (TLS on loopback, streamed to disk with the
// SHA-256 computed while it streams and the size cap checked per chunk), against the
// outside tools on the same file and the same server: `curl -o /dev/null` (transfer only)
// and `openssl dgst -sha256` (hashing only).
//
// The server is `openssl s_server -WWW` on 127.0.0.1 with a certificate made for this run.
//   build/bench/bench_updater_fetch
// prints Google Benchmark's table, then the ratios anchor / ours.
#include "bench/bench_support.h"
#include "updater/orvex_updater.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
namespace U = orvex_updater;

namespace {

struct Fixture {
  std::string dir, blob, sha, url, ca;
  int port = 0;
  long long size = U::MAX_BYTES;
  bool ok = false;

  Fixture() {
    char tmpl[] = "/tmp/orx-bench-fetch-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    blob = dir + "/blob";
    {
      std::mt19937_64 rng(12);
      std::string chunk(1 << 20, '\0');
      std::ofstream out(blob, std::ios::binary);
      for (long long done = 0; done < size; done += static_cast<long long>(chunk.size())) {
        for (auto& c : chunk) c = static_cast<char>(rng());
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      }
    }
    port = free_port();
    ca = dir + "/cert.pem";
    const std::string mk = "cd " + dir +
                           " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem"
                           " -out cert.pem -days 1 -subj /CN=localhost"
                           " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 >/dev/null 2>&1"
                           " && (openssl dgst -sha256 -r blob | cut -c1-64 > sha)"
                           " && (openssl s_server -quiet -WWW -accept 127.0.0.1:" + std::to_string(port) +
                           " -cert cert.pem -key key.pem >/dev/null 2>&1 & echo $! > pid)";
    if (std::system(mk.c_str()) != 0) return;
    std::ifstream(dir + "/sha") >> sha;
    url = "https://localhost:" + std::to_string(port) + "/blob";
    for (int i = 0; i < 100 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ok = listening() && sha.size() == 64;
  }
  ~Fixture() {
    if (dir.empty()) return;
    std::system(("kill $(cat " + dir + "/pid) 2>/dev/null").c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }
  bool listening() const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return up;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Fetch_CurlCli(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no loopback TLS server");
  const std::string cmd = "curl -s -o /dev/null --cacert " + f.ca + " " + f.url;
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("curl failed");
}

void BM_Fetch_OpensslDgst(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no loopback TLS server");
  const std::string cmd = "openssl dgst -sha256 " + f.blob + " >/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("openssl failed");
}

void BM_Fetch_FetchFile(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no loopback TLS server");
  U::testing::Seams s;
  s.hosts = std::vector<std::string>{"localhost"};
  s.port = f.port;
  s.ca_file = f.ca;
  U::testing::Override use(s);
  const std::string dest = f.dir + "/pkg.download";
  for (auto _ : state) {
    const orx::Json r = U::fetch_file(f.url, dest, f.size, f.sha, U::DOWNLOAD_TIMEOUT_S);
    if (!r.value("ok", false)) return state.SkipWithError(("fetch_file: " + r.dump()).c_str());
  }
  state.SetBytesProcessed(state.iterations() * f.size);
}

BENCHMARK(BM_Fetch_CurlCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Fetch_OpensslDgst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Fetch_FetchFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  orx_bench::print_ratio(reporter, "80 MiB download vs curl -o /dev/null", "BM_Fetch_CurlCli/iterations:3/real_time",
                         "BM_Fetch_FetchFile/iterations:3/real_time");
  orx_bench::print_ratio(reporter, "80 MiB download vs openssl dgst -sha256", "BM_Fetch_OpensslDgst/iterations:3/real_time",
                         "BM_Fetch_FetchFile/iterations:3/real_time");
  benchmark::Shutdown();
  return 0;
}
