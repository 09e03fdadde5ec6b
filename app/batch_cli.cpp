#include "app/batch_cli.h"

#include "foundation/orvex_errors.h"
#include "scene/orvex_core_scene.h"

#include <cstdio>

namespace orvex_app {

int run_batch(standin::Host& host, const std::string& dir) {
  standin::Scene& scene = host.scene();
  const std::string before = scene.to_file_text();
  const orx::Json r = orvex_core::batch_render_v2(dir, "png", false, [](long long p, long long n, const std::string& name) {
    std::printf("[%lld/%lld] %s\n", p, n, name.c_str());
    std::fflush(stdout);
  });
  for (const auto& [handle, path] : r["outputs"].items()) std::printf("written: %s\n", path.get<std::string>().c_str());
  for (const orx::Json& f : r["failed_details"]) std::fprintf(stderr, "failed: %s\n", orvex_errors::format_issue(f).c_str());
  for (const orx::Json& w : r["warnings"]) std::fprintf(stderr, "warning: %s\n", w.get<std::string>().c_str());
  const bool unchanged = scene.to_file_text() == before;
  std::printf("batch: %lld of %lld written; scene %s\n", r["done"].get<long long>(), r["total"].get<long long>(),
              unchanged ? "unchanged" : "CHANGED");
  const bool ok = unchanged && r["failed"].empty() && r["done"] == r["total"] && r["total"].get<long long>() > 0;
  return ok ? 0 : 1;
}

}  // namespace orvex_app
