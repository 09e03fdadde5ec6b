// Temporary minimal body so that the folder builds; the full log module replaces it.
#include "foundation/orvex_log.h"

#include <QString>
#include <cstdio>

namespace orvex_log {
std::string get_log_file() { return {}; }
std::string get_log_folder() { return {}; }
void _write_log(std::string_view) noexcept {}
void _err(std::string_view m) noexcept { std::fprintf(stdout, "[ORX] %.*s\n", int(m.size()), m.data()); }
void _info(std::string_view m) noexcept { _err(m); }
void _dbg(std::string_view) noexcept {}
void _err(const QString& m) noexcept { _err(m.toStdString()); }
void _info(const QString& m) noexcept { _info(m.toStdString()); }
void _dbg(const QString&) noexcept {}
void _err(const char* m) noexcept { _err(std::string_view(m ? m : "")); }
void _info(const char* m) noexcept { _info(std::string_view(m ? m : "")); }
void _dbg(const char*) noexcept {}
void _quiet(std::string_view, const std::exception&, bool) noexcept {}
void log_render_test(std::string_view, std::string_view, double, std::string_view, bool, std::string_view) noexcept {}
void log_render_blank(std::string_view, const orx::Json&, std::string_view) noexcept {}
void log_session_banner(std::string_view) noexcept {}
}  // namespace orvex_log
