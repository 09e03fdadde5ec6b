// Translation: the current language ("vi" or "en") and the one text table of the plug-in.
#pragma once

#include <string>
#include <string_view>

class QString;

namespace orvex_i18n {

std::string get_lang();
void set_lang(std::string_view lang);

// The text of `key` in the current language, with {svc} filled by the service's display
// name; the key itself when the table lacks it.
std::string t(std::string_view key, std::string_view svc = {});
QString tq(std::string_view key, std::string_view svc = {});

}  // namespace orvex_i18n
