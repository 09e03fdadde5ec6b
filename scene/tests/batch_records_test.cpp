// Failure and warning records of a run.
#include "scene/orvex_batch_p.h"

#include <gtest/gtest.h>

namespace {

using orx::Json;

struct Fresh : orvex_batch::Run {
  Fresh() {
    summary = {{"failed", Json::array()}, {"failed_details", Json::array()}, {"warnings", Json::array()},
               {"warning_details", Json::array()}};
  }
};

TEST(BatchRecords, FailuresJoinTheirErrorsAndTakeTheStageCode) {
  struct Case {
    std::string stage;
    Json errors;
    std::string code, want_code, want_error;
  };
  const Case cases[] = {
      {"environment", Json::array({"HDRI missing", "", "map not set"}), "", "ORX-ENV-002", "HDRI missing; map not set"},
      {"camera_lookup", "x", "ORX-CAM-002", "ORX-CAM-002", "x"},
      {"camera_lookup", "x", "", "ORX-CAM-001", "x"},
      {"visibility", Json::array(), "", "ORX-VIS-001", "Unknown error"},
      {"render", Json::array({"", ""}), "", "ORX-BAT-003", "Unknown error"},
      {"validation", "a; b", "", "ORX-BAT-001", "a; b"},
      {"restore", "r", "", "ORX-RST-001", "r"},
      {"output", "o", "", "ORX-BAT-005", "o"},
      {"snapshot", "s", "", "ORX-BAT-004", "s"},
  };
  for (const Case& c : cases) {
    Fresh r;
    r._record_failure("Cam_01", c.stage, c.errors, c.code);
    EXPECT_EQ(r.summary["failed_details"][0]["code"], c.want_code) << c.stage;
    EXPECT_EQ(r.summary["failed_details"][0]["error"], c.want_error) << c.stage;
  }
  Fresh r;
  r._record_failure("Cam", "render", "a");
  r._record_failure("Cam", "output", "b");
  EXPECT_EQ(r.summary["failed"], Json::array({"Cam"}));
  EXPECT_EQ(r.summary["failed_details"].size(), 2u);
}

TEST(BatchRecords, WarningsTakeTheirOwnCodeOrTheRenderDefault) {
  Fresh r;
  r._record_warning("Scene", "save", "m");
  r._record_warning("Cam", "output", "", "ORX-OUT-001");
  EXPECT_EQ(r.summary["warnings"], Json::array({"Scene [save]: m", "Cam [output]: "}));
  EXPECT_EQ(r.summary["warning_details"][0]["code"], "ORX-REN-001");
  EXPECT_EQ(r.summary["warning_details"][0]["severity"], "warning");
  EXPECT_EQ(r.summary["warning_details"][1]["code"], "ORX-OUT-001");
  EXPECT_TRUE(r.summary["failed"].empty());
}

}  // namespace
