#include "foundation/orvex_errors.h"

#include <atomic>

#include <sys/stat.h>

namespace orvex_errors {

namespace {

// Text of an optional member: an empty value or no value gives `fallback`.
std::string text_or(const orx::Json& v, std::string fallback) {
  return orx::truthy(v) ? orx::text_of(v) : std::move(fallback);
}

std::atomic<TextLookup> text_lookup_{nullptr};

const CatalogRow* row_of(std::string_view code) {
  for (const auto& row : ERROR_CATALOG)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

void set_text_lookup(TextLookup lookup) noexcept { text_lookup_.store(lookup); }

std::optional<std::string_view> catalog_key(std::string_view code) {
  if (const CatalogRow* row = row_of(code)) return row->key;
  return std::nullopt;
}

std::string _resolve_error_text(std::string_view code) {
  const CatalogRow* row = row_of(code);
  if (!row) return std::string(code);
  TextLookup lookup = text_lookup_.load();
  if (!lookup) return std::string(row->english);
  try {
    return lookup(row->key);
  } catch (...) {
    return std::string(code);  // a message never disappears
  }
}

orx::Json make_issue(const orx::Json& code, const IssueArgs& args) {
  std::string code_text = orx::text_of(code);
  orx::Json issue = orx::Json::object();
  issue["code"] = code_text;
  issue["camera"] = text_or(args.camera, "");
  issue["stage"] = text_or(args.stage, "");
  issue["error"] = orx::truthy(args.message) ? orx::text_of(args.message) : _resolve_error_text(code_text);
  issue["severity"] = text_or(args.severity, "error");
  issue["action"] = text_or(args.action, "");
  return issue;
}

std::string format_issue(const orx::Json& issue) {
  if (!issue.is_object()) throw orx::TypeError("issue is not a record: " + orx::text_of(issue));
  std::string code = orx::text_of(orx::get(issue, "code", "ORX-UNK-000"));
  std::string place;
  for (const char* member : {"camera", "stage"}) {
    orx::Json part = orx::get(issue, member, "");
    if (!orx::truthy(part)) continue;
    if (!place.empty()) place += " / ";
    place += orx::text_of(part);
  }
  std::string line = "[" + code + "] ";
  if (!place.empty()) line += place + ": ";
  return line + orx::text_of(orx::get(issue, "error", ""));
}

orx::Json _operation_result(const OperationArgs& args) {
  orx::Json result = orx::Json::object();
  result["ok"] = args.ok;
  result["changed"] = args.changed;
  result["code"] = text_or(args.code, "");
  result["message"] = text_or(args.message, "");

  orx::Json data = orx::Json::object();
  if (orx::truthy(args.data)) {
    if (!args.data.is_object()) throw orx::TypeError("data is not a record: " + orx::text_of(args.data));
    data = args.data;
  }
  result["data"] = std::move(data);

  orx::Json warnings = orx::Json::array();
  if (orx::truthy(args.warnings)) {
    if (!args.warnings.is_array())
      throw orx::TypeError("warnings is not a list: " + orx::text_of(args.warnings));
    for (const auto& w : args.warnings) warnings.push_back(orx::text_of(w));
  }
  result["warnings"] = std::move(warnings);
  return result;
}

OutputFileStamp output_file_state(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) throw orx::ValueError("embedded null byte");
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;  // missing, no access, bad path
  std::int64_t ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL +
                    static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return std::make_pair(static_cast<std::int64_t>(info.st_size), ns);
}

std::string check_output_file(std::string_view path, const OutputFileStamp& before) {
  OutputFileStamp now = output_file_state(path);
  if (!now) return "Output file was not written";
  if (now->first <= 0) return "Output file is empty";
  if (before && *before == *now) return "Output file was not updated by this run";
  return {};
}

}  // namespace orvex_errors
