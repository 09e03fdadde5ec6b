// The status line's rules, in their order of precedence.
#include "i18n/orvex_i18n.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <gtest/gtest.h>

namespace {

using orvex_revirazo_ui::StatusFacts;
using orvex_revirazo_ui::status_text;

StatusFacts facts(const std::string& phase, int ready, int captured) {
  StatusFacts f;
  f.phase = phase;
  f.capturing = phase == "previews" || phase == "alts" || phase == "alt_previews";
  f.ready = ready;
  f.captured = captured;
  f.result_ok = true;
  return f;
}

TEST(StatusLine, RulesInOrder) {
  orvex_i18n::set_lang("en");
  const QString done = "Tick the shots to keep, then “Keep”. Closing gives the viewport back; the scene is unchanged.";
  const QString keys = " ← → change shot · Space = tick.";
  struct Row {
    const char* name;
    StatusFacts f;
    std::optional<QString> want;
  };
  std::vector<Row> rows;
  rows.push_back({"planning leaves the label", facts("planning", 3, 0), std::nullopt});
  rows.push_back({"a failed plan leaves the label", facts("error", 0, 0), std::nullopt});
  rows.push_back({"progress from zero", facts("previews", 5, 0), QString("Capturing previews… (0/5)")});
  rows.push_back({"progress", facts("previews", 5, 2), QString("Capturing previews… (2/5)")});
  rows.push_back({"alternatives searched", facts("alts", 5, 5), QString("Looking for alternatives…")});
  rows.push_back({"all previews present", facts("alt_previews", 5, 5), done});
  rows.push_back({"no shot found", facts("done", 0, 0), QString("No shot found for this object. Open “Options” and try "
                                                                "another Mode, Eye height or Lens.")});
  {
    StatusFacts f = facts("done", 0, 0);
    f.front_turn = true;
    rows.push_back({"no shot with the chosen face", f,
                    QString("No shot found with this face as the main face. Pick another at “Main face”, or open "
                            "“Options” to change Mode, Eye height or Lens.")});
  }
  {
    StatusFacts f = facts("done", 0, 0);
    f.result_ok = false;
    rows.push_back({"no successful result yet: done text", f, done});
  }
  {
    StatusFacts f = facts("done", 2, 2);
    f.viewing_title = "3/4 view";
    rows.push_back({"viewing in the large view", f, "The viewport shows “3/4 view”." + keys});
    f.big = false;
    rows.push_back({"viewing in the grid", f, QString("The viewport shows “3/4 view”.")});
  }
  for (const auto& [phase, captured] : std::vector<std::pair<const char*, int>>{{"previews", 1}, {"planning", 0}}) {
    StatusFacts f = facts(phase, 3, captured);
    f.override_text = "The viewport is back to your view.";
    rows.push_back({"override dropped", f,
                    std::string(phase) == "planning" ? std::nullopt : std::optional<QString>("Capturing previews… (1/3)")});
  }
  {
    StatusFacts f = facts("done", 0, 0);
    f.override_text = "The viewport is back to your view.";
    f.viewing_title = "x";
    rows.push_back({"override wins over no-shot and viewing", f, f.override_text});
  }
  rows.push_back({"done", facts("done", 2, 2), done});
  for (const Row& r : rows) EXPECT_EQ(status_text(r.f), r.want) << r.name;
}

}  // namespace
