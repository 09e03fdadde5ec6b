#include "standin/scripts.h"

#include <algorithm>

namespace standin {

void ScriptDispatcher::on_text(std::string text, Handler handler, std::string label) {
  std::erase_if(exact_, [&](const Entry& e) { return e.text == text; });
  Entry e;
  e.label = std::move(label);
  e.text = std::move(text);
  e.handler = std::move(handler);
  exact_.push_back(std::move(e));
}

void ScriptDispatcher::on_regex(const std::string& pattern, Handler handler, std::string label) {
  Entry e;
  e.label = std::move(label);
  e.re.emplace(pattern, std::regex::ECMAScript);
  e.handler = std::move(handler);
  regex_.push_back(std::move(e));
}

std::size_t ScriptDispatcher::remove(const std::string& label) {
  return std::erase_if(exact_, [&](const Entry& e) { return e.label == label; }) +
         std::erase_if(regex_, [&](const Entry& e) { return e.label == label; });
}

HostValue ScriptDispatcher::execute(const std::string& text) {
  log_.push_back(text);
  // The handler runs from a copy: it may add or remove handlers (or run other texts), which
  // moves the entries it was found in.
  for (auto& e : exact_)
    if (e.text == text) {
      ++e.runs;
      const Handler h = e.handler;
      return h(ScriptCall{text, {}});
    }
  for (auto& e : regex_) {
    ScriptCall call{text, {}};
    if (std::regex_search(text, call.match, *e.re)) {
      ++e.runs;
      const Handler h = e.handler;
      return h(call);
    }
  }
  std::string head = text.substr(0, text.find('\n'));
  if (head.size() > 80) head = head.substr(0, 80) + "...";
  throw HostError("-- Syntax error: the stand-in host cannot run this script: " + head);
}

std::size_t ScriptDispatcher::runs(const std::string& label) const {
  std::size_t n = 0;
  for (const auto* list : {&exact_, &regex_})
    for (const auto& e : *list)
      if (e.label == label) n += e.runs;
  return n;
}

}  // namespace standin
