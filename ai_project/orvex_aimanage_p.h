// Helpers shared by the files of orvex_aimanage.
#pragma once

#include "ai_project/orvex_aimanage.h"

#include <string>

namespace orvex_aimanage {

// `folder`, the platform's separator, `name`.
std::string join(const std::string& folder, const std::string& name);
// The longest start of `text` of at most `max` bytes that ends between two characters.
std::string cut_bytes(const std::string& text, std::size_t max);
// A regular file, or a folder, that is not a link.
bool plain_file(const std::string& path);
bool plain_folder(const std::string& path);
// Whether `path`, its links resolved (as far as it exists), lies in the real project folder.
bool really_inside(const std::string& folder, const std::string& path);
// The way back: each pair turned round, the last first.
MovePairs reversed(const MovePairs& pairs);

}  // namespace orvex_aimanage
