#include "foundation/orvex_errors.h"

#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <set>

namespace {

using namespace orvex_errors;
using orx::Json;

// English texts of the catalogue, in stored order.
const std::pair<const char*, const char*> ENGLISH[] = {
    {"ORX-BAT-001", "Output folder is empty or unavailable"},
    {"ORX-BAT-002", "Output format is invalid"},
    {"ORX-BAT-003", "Camera Render failed"},
    {"ORX-BAT-004", "Batch execution failed"},
    {"ORX-BAT-005", "Render finished without a new, non-empty output file"},
    {"ORX-BAT-006", "A Render Element was not written to a new file"},
    {"ORX-BAT-007", "The scene was closed (Open / New / Reset) during the batch; stopped"},
    {"ORX-CAP-001", "Quick export check failed"},
    {"ORX-CAP-002", "Camera thumbnail update failed"},
    {"ORX-CAM-001", "Camera node is unavailable"},
    {"ORX-CAM-002", "The camera could not be read and was skipped"},
    {"ORX-ENV-001", "HDRI file is missing or not selected"},
    {"ORX-ENV-002", "The environment (HDRI) Recipe could not be applied"},
    {"ORX-ENV-003", "The camera's post preset could not be applied"},
    {"ORX-VIS-001", "The hide-layers Recipe could not be applied"},
    {"ORX-VIS-002", "One or more hidden layers / objects are missing from the scene"},
    {"ORX-RST-001", "Layer state could not be restored completely"},
    {"ORX-RST-002", "Environment state could not be restored completely"},
    {"ORX-RST-003", "Render Hidden Geometry state could not be restored"},
    {"ORX-RST-004", "Viewport state could not be restored after capture"},
    {"ORX-RST-005", "3ds Max quiet mode could not be restored"},
    {"ORX-RST-006", "Render Element file names could not be restored"},
    {"ORX-RST-007", "Render Setup settings could not be put back after a test render"},
    {"ORX-SNP-001",
     "The scene state (layers/environment) could not be captured; stopped to avoid an incomplete restore"},
    {"ORX-DAT-001", "Camera AppData is corrupt and write protection is active"},
    {"ORX-OUT-001", "Output filename collision was resolved automatically"},
    {"ORX-OUT-002", "The output file already exists and will be overwritten"},
    {"ORX-REN-001", "The Renderer does not support this feature; a fallback was used"},
};

// No translation is installed in this program: the catalogue shows its English texts.
class ErrorTextsEnglish : public ::testing::Test {
 protected:
  void SetUp() override { set_text_lookup(nullptr); }
};

TEST(ErrorCatalog, RowsAreTheCodesInStoredOrderWithTheirDerivedKeys) {
  ASSERT_EQ(ERROR_CATALOG.size(), std::size(ENGLISH));
  std::set<std::string_view> codes;
  for (std::size_t i = 0; i < ERROR_CATALOG.size(); ++i) {
    const auto& row = ERROR_CATALOG[i];
    EXPECT_EQ(row.code, ENGLISH[i].first);
    // "ORX-AAA-NNN" -> "err_aaa_nnn"
    std::string key = "err_";
    for (char c : row.code.substr(4, 3)) key += static_cast<char>(c - 'A' + 'a');
    key += "_" + std::string(row.code.substr(8));
    EXPECT_EQ(row.key, key);
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
  }
  EXPECT_EQ(catalog_key("ORX-DAT-001"), "err_dat_001");
  EXPECT_FALSE(catalog_key("ORX-UNK-000").has_value());
}

TEST_F(ErrorTextsEnglish, EachCodeResolvesToItsEnglishTextAndCodesWithoutARowToThemselves) {
  for (const auto& [code, text] : ENGLISH) EXPECT_EQ(_resolve_error_text(code), text) << code;
  for (const char* code : {"ORX-UNK-000", "ORX-RES-001", "ORX-VIS-003", "", "not a code"})
    EXPECT_EQ(_resolve_error_text(code), code);
}

TEST_F(ErrorTextsEnglish, MakeIssue) {
  Json issue = make_issue("ORX-CAM-001");
  EXPECT_EQ(issue, Json::parse(R"({"code": "ORX-CAM-001", "camera": "", "stage": "",
      "error": "Camera node is unavailable", "severity": "error", "action": ""})"));

  issue = make_issue("ORX-BAT-003", {.camera = "Cam_01", .stage = "render", .message = "Out of memory",
                                      .severity = "", .action = "Lower the size"});
  EXPECT_EQ(issue, Json::parse(R"({"code": "ORX-BAT-003", "camera": "Cam_01", "stage": "render",
      "error": "Out of memory", "severity": "error", "action": "Lower the size"})"));

  issue = make_issue("", {.camera = nullptr, .stage = 3, .severity = "warning"});
  EXPECT_EQ(issue["code"], "") << "no default takes the empty code's place";
  EXPECT_EQ(issue["error"], "");
  EXPECT_EQ(issue["camera"], "");
  EXPECT_EQ(issue["stage"], "3");
  EXPECT_EQ(issue["severity"], "warning");
}

TEST(FormatIssue, PlaceAndTextForms) {
  struct Case {
    const char* issue;
    const char* line;
  } cases[] = {
      {R"({"code": "ORX-BAT-003", "camera": "Cam_01", "stage": "render", "error": "Camera Render failed"})",
       "[ORX-BAT-003] Cam_01 / render: Camera Render failed"},
      {R"({"code": "ORX-BAT-003", "error": "Camera Render failed"})", "[ORX-BAT-003] Camera Render failed"},
      {R"({"code": "ORX-BAT-003", "camera": "Cam_01", "stage": "", "error": "Camera Render failed"})",
       "[ORX-BAT-003] Cam_01: Camera Render failed"},
      {R"({"code": "ORX-BAT-003", "camera": null, "stage": "render", "error": "x"})", "[ORX-BAT-003] render: x"},
      {"{}", "[ORX-UNK-000] "},
      {R"({"code": "", "error": "e"})", "[] e"},
      {R"({"code": 7, "camera": 2, "error": 1.5})", "[7] 2: 1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_issue(Json::parse(c.issue)), c.line) << c.issue;
  EXPECT_THROW(format_issue(Json::array()), orx::TypeError);
}

TEST(OperationResult, DefaultsAndConversions) {
  EXPECT_EQ(_operation_result(), Json::parse(R"({"ok": false, "changed": false, "code": "", "message": "",
      "data": {}, "warnings": []})"));

  Json data = Json::parse(R"({"handle": 1001})");
  Json result = _operation_result({.ok = true, .changed = true, .code = "ORX-CAM-001", .message = "done",
                                   .data = data, .warnings = Json::array({1, 2.5, "w", true})});
  EXPECT_EQ(result, Json::parse(R"({"ok": true, "changed": true, "code": "ORX-CAM-001", "message": "done",
      "data": {"handle": 1001}, "warnings": ["1", "2.5", "w", "True"]})"));

  EXPECT_THROW(_operation_result({.data = Json::array({1})}), orx::TypeError);
  EXPECT_THROW(_operation_result({.warnings = "one"}), orx::TypeError);
}

class OutputFile : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return tmp_.path(name); }
  static void write(const std::string& p, const std::string& bytes) { orx_test::write_all(p, bytes); }
  static void set_mtime(const std::string& p, time_t sec, long nsec) {
    timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }

 private:
  const orx_test::TempDir tmp_{"orx_out"};
};

TEST_F(OutputFile, StampIsSizeAndNanosecondTimeOrNothing) {
  std::string p = path("a.png");
  EXPECT_FALSE(output_file_state(p).has_value());
  EXPECT_FALSE(output_file_state("").has_value());
  write(p, "12345");
  set_mtime(p, 1700000000, 123456789);
  OutputFileStamp stamp = output_file_state(p);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->first, 5);
  EXPECT_EQ(stamp->second, 1700000000123456789LL);
  EXPECT_THROW(output_file_state(std::string("a\0b", 3)), orx::ValueError);
}

TEST_F(OutputFile, CheckAfterARun) {
  std::string p = path("render.png");
  OutputFileStamp nothing_before = output_file_state(p);
  EXPECT_EQ(check_output_file(p, nothing_before), "Output file was not written");
  EXPECT_EQ(check_output_file(p, std::make_pair(std::int64_t{5}, std::int64_t{1})), "Output file was not written");

  write(p, "");
  EXPECT_EQ(check_output_file(p), "Output file is empty");
  EXPECT_EQ(check_output_file(p, nothing_before), "Output file is empty");

  write(p, "image");
  set_mtime(p, 1700000000, 1);
  OutputFileStamp before = output_file_state(p);
  EXPECT_EQ(check_output_file(p, before), "Output file was not updated by this run");
  EXPECT_EQ(check_output_file(p), "");

  write(p, "IMAGE");  // same size, new time
  set_mtime(p, 1700000000, 2);
  EXPECT_EQ(check_output_file(p, before), "");
}

TEST(SnapshotErrorKind, CarriesItsCodeAndIsARuntimeError) {
  try {
    throw SnapshotError("layers could not be read");
  } catch (const orx::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "layers could not be read");
    EXPECT_EQ(orx::type_name_of(e), "SnapshotError");
  }
  EXPECT_STREQ(SnapshotError::code, "ORX-SNP-001");
}

}  // namespace
