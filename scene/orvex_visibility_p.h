// Inside orvex_visibility: the module's state (the change journal) and the host names its
// operations share, as thin typed helpers. Not for other modules.
#pragma once

#include "scene/orvex_visibility.h"
#include "scene/orx_host_truth.h"

#include <exception>
#include <string>
#include <string_view>

namespace orvex_visibility::detail {

struct State {
  Journal JOURNAL;  // `_JOURNAL`: empty when the module loads
};
State& st();

using orx::host_truth;
// The text form of a host value as the plug-in takes names: texts as they are, none as "".
std::string text_or_empty(const HostValue& v);
// The failure text of a caught exception.
std::string failure_text(const std::exception& e);

// The items of an array or of a host collection (`selection`, `lights`, `objects`).
orvex_runtime::HostArray items_of(const HostValue& v);

// `LayerManager` calls.
long long layer_count();
HostValue layer_at(long long index);
HostValue layer_from_name(const std::string& name);

// A node's `name` as text (raises when it cannot be read).
std::string name_of(const HostValue& node);
bool is_deleted(const HostValue& v);
// `rt.completeRedraw()` / `rt.redrawViews()`.
void complete_redraw();

// The record's `hidden_layers` as texts (none for an absent or empty value).
std::vector<std::string> stored_layer_names(const Json& app_data);
// The record's `hide_layer_ids` as texts (null, false and empty entries as "").
std::vector<std::string> stored_layer_ids(const Json& app_data);
// A record value as text: texts as they are, others in their text form.
std::string json_text(const Json& v);

// Walks over a list of records that take each record off as it is handled, so a walk that
// fails as a whole leaves the records it did not reach (see the journal).
long long revert_pending(Journal& pending);
long long reapply_pending(Journal& pending);
// Puts records that were not put back at the front of the journal.
void keep_unrestored_records(Journal&& pending);

// `names` joined with ", ", the first `MISSING_QUOTED` of them.
std::string first_names(const std::vector<std::string>& names);

}  // namespace orvex_visibility::detail
