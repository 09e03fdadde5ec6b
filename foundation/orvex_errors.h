// One vocabulary for problems and one shape for the results of scene work: the error codes
// ("ORX-" area "-" number) with their catalogue of translation keys, the issue record, the
// scene-operation result, the output-file stamp with its check, and SnapshotError.
#pragma once

#include "foundation/orx_error.h"
#include "foundation/orx_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvex_errors {

struct CatalogRow {
  std::string_view code;
  std::string_view key;  // "err_" + area in lower case + "_" + number
};

// Code -> translation key, in stored order. Codes of the same scheme without a row
// ("ORX-UNK-000", "ORX-RES-001", ...) show as the code itself.
inline constexpr std::array<CatalogRow, 28> ERROR_CATALOG{{
    {"ORX-BAT-001", "err_bat_001"}, {"ORX-BAT-002", "err_bat_002"}, {"ORX-BAT-003", "err_bat_003"},
    {"ORX-BAT-004", "err_bat_004"}, {"ORX-BAT-005", "err_bat_005"}, {"ORX-BAT-006", "err_bat_006"},
    {"ORX-BAT-007", "err_bat_007"}, {"ORX-CAP-001", "err_cap_001"}, {"ORX-CAP-002", "err_cap_002"},
    {"ORX-CAM-001", "err_cam_001"}, {"ORX-CAM-002", "err_cam_002"}, {"ORX-ENV-001", "err_env_001"},
    {"ORX-ENV-002", "err_env_002"}, {"ORX-ENV-003", "err_env_003"}, {"ORX-VIS-001", "err_vis_001"},
    {"ORX-VIS-002", "err_vis_002"}, {"ORX-RST-001", "err_rst_001"}, {"ORX-RST-002", "err_rst_002"},
    {"ORX-RST-003", "err_rst_003"}, {"ORX-RST-004", "err_rst_004"}, {"ORX-RST-005", "err_rst_005"},
    {"ORX-RST-006", "err_rst_006"}, {"ORX-RST-007", "err_rst_007"}, {"ORX-SNP-001", "err_snp_001"},
    {"ORX-DAT-001", "err_dat_001"}, {"ORX-OUT-001", "err_out_001"}, {"ORX-OUT-002", "err_out_002"},
    {"ORX-REN-001", "err_ren_001"},
}};

// The translation key of a catalogue code, or no value.
std::optional<std::string_view> catalog_key(std::string_view code);

// The text of a code in the user's language; the code itself when it has no row or the
// translation fails.
std::string _resolve_error_text(std::string_view code);

// Optional members of an issue; any value, converted to text.
struct IssueArgs {
  orx::Json camera = "";
  orx::Json stage = "";
  orx::Json message = "";   // empty: the catalogue text of the code
  orx::Json severity = "error";  // empty: "error"
  orx::Json action = "";
};

// IssueRecord: {code, camera, stage, error, severity, action}, all text. The code is kept
// as given (an empty code stays empty).
orx::Json make_issue(const orx::Json& code, const IssueArgs& args = {});

// "[code] camera / stage: error" with empty parts left out; a record without `code` shows
// "ORX-UNK-000". orx::TypeError when `issue` is not a record.
std::string format_issue(const orx::Json& issue);

struct OperationArgs {
  bool ok = false;
  bool changed = false;
  orx::Json code = nullptr;
  orx::Json message = nullptr;
  orx::Json data = nullptr;      // a record, or empty
  orx::Json warnings = nullptr;  // a list, or empty
};

// SceneOpResult: {ok, changed, code, message, data, warnings}; `data` and `warnings` are new
// containers of their own. orx::TypeError when `data` is not a record or `warnings` not a list.
orx::Json _operation_result(const OperationArgs& args = {});

// (size in bytes, modification time in nanoseconds), or no value when the file's status
// cannot be read.
using OutputFileStamp = std::optional<std::pair<std::int64_t, std::int64_t>>;

// orx::ValueError for a path holding a NUL character (not a path at all).
OutputFileStamp output_file_state(std::string_view path);

// Empty when the run wrote a new, non-empty file; else "Output file was not written",
// "Output file is empty" or "Output file was not updated by this run".
std::string check_output_file(std::string_view path, const OutputFileStamp& before = std::nullopt);

// The scene state that work would later restore could not be captured.
class SnapshotError : public orx::RuntimeError {
 public:
  using orx::RuntimeError::RuntimeError;
  static constexpr const char* code = "ORX-SNP-001";
  const char* type_name() const noexcept override { return "SnapshotError"; }
};

}  // namespace orvex_errors
