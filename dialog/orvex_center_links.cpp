#include "dialog/orvex_center_links.h"

#include <QObject>

namespace orvex_center_links {
namespace {

std::optional<CenterLinks>& slot() {
  static std::optional<CenterLinks> entry;
  return entry;
}

}  // namespace

void provide(CenterLinks entry) {
  if (!entry.hub && !entry.prompt && !entry.file_menu) slot().reset();
  else slot() = std::move(entry);
}

const CenterLinks* center_links() { return slot() ? &*slot() : nullptr; }

CenterHub* hub_of(QObject* hub) {
  const CenterLinks* links = center_links();
  return hub && links && links->hub ? links->hub(*hub) : nullptr;
}

CenterPrompt* prompt_of(QObject* panel) {
  const CenterLinks* links = center_links();
  return panel && links && links->prompt ? links->prompt(*panel) : nullptr;
}

}  // namespace orvex_center_links
