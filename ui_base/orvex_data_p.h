// Load-time state of the token module, shared by its source files.
#pragma once

#include "ui_base/orvex_data.h"

#include <QPixmap>
#include <QRegularExpression>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvex_data::detail {

struct State {
  QString DARK_STYLE;
  QRegularExpression QSS_PX_;        // a pixel length in a style sheet, compiled once
  std::optional<double> UI_SCALE_;   // no value until measured

  std::optional<QString> ICON_ROOT_OVERRIDE_;  // given by set_icon_root
  std::optional<QString> ICON_ROOT_RESOLVED_;  // found by the search, kept once found
  // (icon file, colour, whole size) -> pixmap, null for a remembered failure; never trimmed
  std::map<std::tuple<QString, QString, long long>, QPixmap> LUCIDE_ICON_CACHE_;
  bool LUCIDE_SOURCE_LOGGED_ = false;          // the one console report was made

  std::vector<std::string> module_search_path;
  std::optional<std::string> module_file_override;
};

State& st();

}  // namespace orvex_data::detail
