// Words for a Render AI job that runs for another camera than the one the AI prompt panel
// shows ("Drawing 42 % · Kitchen · 1:05 and 2 more camera(s)"), and the clock value and
// repaint interval of a live job clock. Free functions, no state.
//
// The functions that take a hub read it through `flow_queue`, `flow_live` and
// `flow_elapsed` only: an operation the hub does not offer, or one that fails, gives nothing.
#pragma once

#include "ai_ui/orvex_aiprogress.h"
#include "core/orx_json.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace orvex_aistatus_ui {

using orvex_aiprogress::Json;
using orvex_aiprogress::ProgressHub;

inline constexpr std::array<const char*, 5> FLOW_PHASE_WORDS = {"describing", "sending", "accepted", "drawing",
                                                                "downloading"};
inline constexpr int FLOW_TICK_SLACK_MS = 30;

// The translated phase text; any phase outside FLOW_PHASE_WORDS reads as "drawing", and only
// "drawing" shows a percent.
std::string flow_phase_words(const std::string& phase, std::optional<double> percent = std::nullopt,
                             const std::string& svc = "");
std::string flow_other_text(const std::string& name, const std::string& phase,
                            std::optional<double> percent = std::nullopt, const std::string& clock = "",
                            double queue = 0, double more = 0, const std::string& svc = "");
std::string _clock(std::optional<double> seconds);
// Milliseconds until 30 ms after the elapsed time passes its next whole second.
int flow_tick_ms(double elapsed);
long long _flow_queue(ProgressHub* panel, const std::string& cam_id);

struct OtherPhase {
  std::string word;
  std::optional<long long> percent;
  long long queue = 0;  // 0: not waiting; n: waiting with n - 1 jobs ahead
  bool operator==(const OtherPhase&) const = default;
};
OtherPhase _other_phase(ProgressHub* panel, const std::string& cam_id, long long queue = 0);
// (whole seconds to show, repaint interval in ms).
std::pair<long long, int> _flow_clock(ProgressHub* panel, const std::string& cam_id, std::optional<double> seconds);

// The phase word and percent of a Render AI job from its bridge stage, as the AI project
// classifies it for camera cards.
std::pair<std::string, std::optional<long long>> flow_phase(const Json& stage = "", const Json& percent = nullptr,
                                                            bool describing = false, const Json& ahead = 0);

}  // namespace orvex_aistatus_ui
