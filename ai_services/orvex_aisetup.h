// What is still missing before AI images can be drawn on this PC, reduced to one answer: the
// checklist (key, consent, key tried, bridge and its download, WebView2, Google sign-in), the
// answer for the bridge route alone, and the bridge status row of the image-set part. Every
// user text is a translation key with named values in `args`; nothing here shows anything.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvex_bridgepkg {
class Job;
}

namespace orvex_aisetup {

using orx::Json;

inline constexpr std::array<const char*, 4> BLOCKING{"bridge", "loading", "failed", "webview2"};
inline constexpr std::array<const char*, 4> ROUTE{"bridge", "loading", "failed", "webview2"};

// The fields of a bridge package job as the answers read them (missing ones read as these
// defaults). Taken whole from a running job: each field is read once.
struct JobFacts {
  bool download = false;
  bool done = false;
  Json result = nullptr;
  long long total_bytes = 0;
  long long done_bytes = 0;
};
// A snapshot of a package job; nothing for a null job.
std::optional<JobFacts> facts_of(const orvex_bridgepkg::Job* job);

// Notes that a drawing finished now (the clock gives wall-clock seconds; default the system's).
void note_drawn(const std::function<double()>& clock = {});
// Whether a drawing has finished since the plug-in was loaded.
bool drawn();

// ("" | "checking" | "loading" | "failed", percent 0..99 while loading, else 0).
std::pair<std::string, int> job_state(const std::optional<JobFacts>& job);

// A SetupAnswer {code, line, args {mb, svc, ...extra}, act, blocks}.
Json _out(const std::string& code, const std::string& line, const std::string& act = "", const std::string& svc = "",
          const Json& extra = Json::object());

// The facts the checklist reads; each defaults to "present".
struct Facts {
  bool key = true;
  bool consent = true;
  bool tried = true;
  bool bridge = true;
  std::optional<JobFacts> job;
  bool webview2 = true;
  std::string google;
  std::string svc;
};
// The answer of the first missing step.
Json answer(const Facts& facts = {});

// A fact given as a value or asked for only when needed (at most once).
using LazyFact = std::variant<bool, std::function<bool()>>;
// The answer for the bridge route alone.
Json route_answer(bool route, const LazyFact& webview2, const LazyFact& bridge,
                  const std::optional<JobFacts>& job = std::nullopt);

// The bridge status row {show, line, args, warn, button, web, busy, setup} for an answer, the
// current package job and the update offer ({"version", "size"} or null).
Json tab_row(const Json& ans, const std::optional<JobFacts>& job = std::nullopt, const Json& update = nullptr);

// Tests start from a module that has seen no drawing.
void reset_drawn_for_tests();

}  // namespace orvex_aisetup
