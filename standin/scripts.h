// `execute(text)` of the stand-in: the plug-in sends fixed script texts, which the stand-in
// recognises by a fixed marker (the exact text, or a regular expression) and answers with a
// native handler. Every text is recorded, in order, whether it is answered or not; a text that
// no handler recognises raises HostError, as a script the host cannot run does.
#pragma once

#include "standin/values.h"

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace standin {

struct ScriptCall {
  const std::string& text;
  std::smatch match;  // the regular expression's match; empty for exact texts
};

class ScriptDispatcher {
 public:
  using Handler = std::function<HostValue(const ScriptCall&)>;

  // A handler for exactly this text. A later handler for the same text replaces the earlier.
  void on_text(std::string text, Handler handler, std::string label = {});
  // A handler for texts in which `pattern` (ECMAScript) is found; anchor it to match whole
  // texts. Regular expressions are tried in the order they were added, after the exact texts.
  void on_regex(const std::string& pattern, Handler handler, std::string label = {});
  // Removes the handlers added under `label`; returns how many.
  std::size_t remove(const std::string& label);

  // Records the text, then answers it through the first handler that recognises it.
  HostValue execute(const std::string& text);

  const std::vector<std::string>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // How often texts recognised by the handlers under `label` ran.
  std::size_t runs(const std::string& label) const;

 private:
  struct Entry {
    std::string label;
    std::string text;  // exact text, or
    std::optional<std::regex> re;
    Handler handler;
    std::size_t runs = 0;
  };
  std::vector<Entry> exact_, regex_;
  std::vector<std::string> log_;
};

}  // namespace standin
