// Whether the brief's summary is current.
#include "ai_project/orvex_aiproject.h"

#include <limits>

namespace orvex_aiproject {
namespace {

long long stamp(const Json& v) { return _int(v, 0, std::numeric_limits<long long>::min()); }

}  // namespace

bool summary_fresh(const Json& data) {
  const Json& brief = field(data, "brief");
  const Json& summary = field(brief, "summary");
  if (text_or_empty(field(summary, "en")).empty() && text_or_empty(field(summary, "vi")).empty()) return false;
  return stamp(field(brief, "summary_at")) >= stamp(field(brief, "inputs_at"));
}

}  // namespace orvex_aiproject
