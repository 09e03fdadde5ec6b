// Temporary minimal body so that the folder builds; the full lookup and table replace it.
#include "i18n/orvex_i18n.h"

#include <QString>

namespace orvex_i18n {
namespace {
std::string& lang() {
  static auto* l = new std::string("vi");
  return *l;
}
}  // namespace
std::string get_lang() { return lang(); }
void set_lang(std::string_view l) { lang() = (l == "en") ? "en" : "vi"; }
std::string t(std::string_view key, std::string_view) { return std::string(key); }
QString tq(std::string_view key, std::string_view svc) { return QString::fromStdString(t(key, svc)); }
}  // namespace orvex_i18n
