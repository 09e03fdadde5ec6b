// Inside the main dialog's files: the interim camera list steps.
#pragma once

#include "dialog/orvex_main.h"

#include <set>

namespace orvex_main::interim_list {

void refresh(OrvexDialog& d, bool force_rebuild);
void create_or_update_card(OrvexDialog& d, const Json& cam, bool filter_on, std::set<Handle>& new_handles);
void finish_refresh(OrvexDialog& d, const std::vector<Json>& cams, std::optional<Handle> old_selected);

}  // namespace orvex_main::interim_list
