#include "core/orx_error.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <typeinfo>

namespace orx {

std::string type_name_of(const std::exception& e) {
  if (auto* o = dynamic_cast<const Error*>(&e)) return o->type_name();
  if (auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    return f->code() == std::errc::no_such_file_or_directory ? "FileNotFoundError" : "OSError";
  if (auto* s = dynamic_cast<const std::system_error*>(&e))
    return s->code() == std::errc::no_such_file_or_directory ? "FileNotFoundError" : "OSError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "MemoryError";
  if (dynamic_cast<const std::invalid_argument*>(&e)) return "ValueError";
  if (dynamic_cast<const std::out_of_range*>(&e)) return "IndexError";
  return "Exception";
}

bool is_not_found_error(const std::exception& e) {
  if (auto* o = dynamic_cast<const OSError*>(&e)) return o->is_not_found();
  if (auto* s = dynamic_cast<const std::system_error*>(&e))
    return s->code() == std::errc::no_such_file_or_directory;
  return false;
}

std::string message_chain(const std::exception& e) {
  std::string out = e.what();
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    out += ": " + message_chain(inner);
  } catch (...) {
  }
  return out;
}

std::string one_line_report(const std::exception& e) {
  const std::string text = type_name_of(e) + ": " + message_chain(e);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') out += " | ";
    else out += text[i];
  }
  return out;
}

}  // namespace orx
