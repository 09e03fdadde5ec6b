// One vocabulary for problems and one shape for the results of scene work: the error codes
// ("ORX-" area "-" number) with their catalogue of translation keys, the issue record, the
// scene-operation result, the output-file stamp with its check, and SnapshotError.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvex_errors {

struct CatalogRow {
  std::string_view code;
  std::string_view key;      // "err_" + area in lower case + "_" + number
  std::string_view english;  // the key's English text, shown while no translation is installed
};

// Code -> translation key, in stored order. Codes of the same scheme without a row
// ("ORX-UNK-000", "ORX-RES-001", ...) show as the code itself.
inline constexpr std::array<CatalogRow, 28> ERROR_CATALOG{{
    {"ORX-BAT-001", "err_bat_001",
     "Output folder is empty or unavailable"},
    {"ORX-BAT-002", "err_bat_002",
     "Output format is invalid"},
    {"ORX-BAT-003", "err_bat_003",
     "Camera Render failed"},
    {"ORX-BAT-004", "err_bat_004",
     "Batch execution failed"},
    {"ORX-BAT-005", "err_bat_005",
     "Render finished without a new, non-empty output file"},
    {"ORX-BAT-006", "err_bat_006",
     "A Render Element was not written to a new file"},
    {"ORX-BAT-007", "err_bat_007",
     "The scene was closed (Open / New / Reset) during the batch; stopped"},
    {"ORX-CAP-001", "err_cap_001",
     "Quick export check failed"},
    {"ORX-CAP-002", "err_cap_002",
     "Camera thumbnail update failed"},
    {"ORX-CAM-001", "err_cam_001",
     "Camera node is unavailable"},
    {"ORX-CAM-002", "err_cam_002",
     "The camera could not be read and was skipped"},
    {"ORX-ENV-001", "err_env_001",
     "HDRI file is missing or not selected"},
    {"ORX-ENV-002", "err_env_002",
     "The environment (HDRI) Recipe could not be applied"},
    {"ORX-ENV-003", "err_env_003",
     "The camera's post preset could not be applied"},
    {"ORX-VIS-001", "err_vis_001",
     "The hide-layers Recipe could not be applied"},
    {"ORX-VIS-002", "err_vis_002",
     "One or more hidden layers / objects are missing from the scene"},
    {"ORX-RST-001", "err_rst_001",
     "Layer state could not be restored completely"},
    {"ORX-RST-002", "err_rst_002",
     "Environment state could not be restored completely"},
    {"ORX-RST-003", "err_rst_003",
     "Render Hidden Geometry state could not be restored"},
    {"ORX-RST-004", "err_rst_004",
     "Viewport state could not be restored after capture"},
    {"ORX-RST-005", "err_rst_005",
     "3ds Max quiet mode could not be restored"},
    {"ORX-RST-006", "err_rst_006",
     "Render Element file names could not be restored"},
    {"ORX-RST-007", "err_rst_007",
     "Render Setup settings could not be put back after a test render"},
    {"ORX-SNP-001", "err_snp_001",
     "The scene state (layers/environment) could not be captured; stopped to avoid an incomplete restore"},
    {"ORX-DAT-001", "err_dat_001",
     "Camera AppData is corrupt and write protection is active"},
    {"ORX-OUT-001", "err_out_001",
     "Output filename collision was resolved automatically"},
    {"ORX-OUT-002", "err_out_002",
     "The output file already exists and will be overwritten"},
    {"ORX-REN-001", "err_ren_001",
     "The Renderer does not support this feature; a fallback was used"},
}};

// The translation key of a catalogue code, or no value.
std::optional<std::string_view> catalog_key(std::string_view code);

// The text of a code in the user's language; the code itself when it has no row or the
// translation fails. Before a translation is installed, the row's English text.
std::string _resolve_error_text(std::string_view code);

// The catalogue shows its texts through the translation, which sits above it: the
// translation installs its lookup (key -> text in the current language) when it loads.
// Null uninstalls it. The lookup may throw; the catalogue then falls back to the code.
using TextLookup = std::string (*)(std::string_view key);
void set_text_lookup(TextLookup lookup) noexcept;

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
