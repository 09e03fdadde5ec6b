// The lookups every centre feature uses: the centre camera, the AI hub while it has a project,
// the centre camera's AI versions and the one it shows, and the tag line and caption of a
// shown version; with them the detail header's AI button and the centre's texts after a
// language change.
#include "dialog/orvex_viewer_ui_p.h"

#include "ai_project/orvex_aiproject.h"
#include "ai_project/orvex_aiset.h"
#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"

#include "core/orx_numbers.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace orvex_viewer_ui {

using orvex_center_links::CenterHub;
using orvex_i18n::tq;
using orx::Json;

// ---- Version numbers ----

namespace detail_ {

long long version_number(const Json& record) {
  const std::optional<long long> v = orx::py_int(orx::get(record, "v"));
  if (!v) throw orx::ValueError("version number is not a whole number: " + orx::text_of(orx::get(record, "v")));
  return *v;
}

std::vector<long long> version_numbers(const std::vector<Json>& versions) {
  std::vector<long long> numbers;
  numbers.reserve(versions.size());
  for (const Json& record : versions) numbers.push_back(version_number(record));
  return numbers;
}

QString version_label(long long v) { return QString::asprintf("v%02lld", v); }

}  // namespace detail_

namespace {

// A map member of a record, read in place; a missing or empty value counts as an empty map,
// another kind of value fails.
const Json& map_member(const Json& record, const std::string& key) {
  static const Json empty = Json::object();
  if (!record.is_object()) return empty;
  const auto it = record.find(key);
  if (it == record.end() || !orx::truthy(*it)) return empty;
  if (!it->is_object()) throw orx::TypeError("'" + key + "' is not a record");
  return *it;
}

// Runs a retranslation method a part of the dialog may offer.
void retranslate_part(QObject* part) {
  if (part && part->metaObject()->indexOfMethod("retranslate()") >= 0)
    QMetaObject::invokeMethod(part, "retranslate", Qt::DirectConnection);
}

}  // namespace

void CenterViewMixin::_on_goto_ai_clicked() {
  auto& dlg = self();
  for (const auto& [index, widgets] : dlg._detail_tab_pages())
    if (index == orvex_layout::DialogLayoutMixin::DETAIL_TAB_AI) {
      dlg.show_detail_tab(index);
      return;
    }
}

void CenterViewMixin::_center_retranslate() {
  auto& dlg = self();
  _center_retranslate_parts();
  dlg.sync_ai_words();
  retranslate_part(dlg.member("w_ai_project"));
  retranslate_part(dlg.member("w_ai_setup"));
  if (view_bar) {
    view_bar->retranslate();
    center_sync();
  }
}

std::optional<Handle> CenterViewMixin::_center_handle() {
  if (_note_handle_set) return _note_handle;
  return self()._selected_cam_handle;
}

CenterHub* CenterViewMixin::_center_hub() {
  try {
    CenterHub* hub = orvex_center_links::hub_of(self().ai_hub.data());
    return hub && hub->has_project() ? hub : nullptr;
  } catch (...) {
    return nullptr;  // a hub that cannot answer counts as no hub
  }
}

std::pair<std::string, std::vector<Json>> CenterViewMixin::center_ai_versions(std::optional<Handle> handle) {
  if (!handle) handle = _center_handle();
  CenterHub* hub = _center_hub();
  if (hub == nullptr || !handle) return {};
  try {
    std::string cam_id = hub->id_of(*handle);
    const Json& entry = map_member(map_member(hub->data(), "cameras"), cam_id);
    const auto found = entry.find("versions");
    std::vector<Json> out;
    if (found != entry.end() && orx::truthy(*found)) {
      const Json& versions = *found;
      if (!versions.is_array()) throw orx::TypeError("'versions' is not a list");
      out.assign(versions.begin(), versions.end());
    }
    return {std::move(cam_id), std::move(out)};
  } catch (const std::exception& e) {
    orvex_log::_err("Dang xem: AI versions not read: " + orx::one_line_report(e));
    return {};
  }
}

long long CenterViewMixin::center_ai_version(std::optional<Handle> handle) {
  if (!handle) handle = _center_handle();
  const std::vector<long long> numbers = detail_::version_numbers(center_ai_versions(handle).second);
  if (numbers.empty()) return 0;
  if (handle) {
    if (auto it = _center_ai_v.find(*handle);
        it != _center_ai_v.end() && std::find(numbers.begin(), numbers.end(), it->second) != numbers.end())
      return it->second;
  }
  return numbers.back();
}

AiTags CenterViewMixin::_center_ai_tags(const std::string& cam_id, const std::vector<Json>& versions, long long v) {
  CenterHub* hub = _center_hub();
  Json record = Json::object();
  for (const Json& candidate : versions)
    if (orx::py_int(orx::get(candidate, "v")) == v) {
      record = candidate;
      break;
    }
  QStringList tags;
  AiTags out;

  try {
    if (hub == nullptr) throw orx::RuntimeError("no AI hub with a project");
    const auto [role, set] = hub->set_role(cam_id);
    if (role == "key" && orx::py_int(orx::get(set, "v")) == v) {
      const Json name = orx::get(set, "name");
      const QString space = orx::truthy(name) ? QString::fromStdString(name.is_string() ? name.get<std::string>()
                                                                                          : orx::text_of(name))
                                              : QStringLiteral("-");
      tags << orvex_host::fill(tq("view_tag_key"), {{"space", space}});
      out.icon = QStringLiteral("anchor");
    } else if (role == "follower" && !versions.empty()) {
      Json entry = orx::get(map_member(hub->data(), "cameras"), cam_id);
      if (!orx::truthy(entry)) entry = Json{{"versions", Json(versions)}, {"anchor", 0}};
      if (v == orvex_aiproject::current_v(entry)) {
        const Json code = orx::get(hub->set_codes(), cam_id);
        if (code == "stale") {
          tags << tq("view_tag_stale");
          out.icon = QStringLiteral("state_redo");
          out.warn = true;
        } else if (code == "redo") {
          const std::optional<orvex_center_links::CardState> state = hub->card_state(cam_id, orx::get(set, "space"));
          QString why;
          if (state && !state->reasons.empty())
            why = QString::fromStdString(orvex_aiset::why_short(orvex_i18n::t("card_why_short_" + state->reasons.front())));
          tags << (why.isEmpty() ? tq("view_tag_redraw_bare") : orvex_host::fill(tq("view_tag_redraw"), {{"why", why}}));
          out.icon = QStringLiteral("state_redo");
          out.warn = true;
        } else if (code == "own") {
          tags << tq("view_tag_own");
          out.icon = QStringLiteral("state_own");
        }
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err("Dang xem: AI tags not read: " + orx::one_line_report(e));
  }

  const Json edit_value = orx::get(record, "edit");
  const Json edit = edit_value.is_object() && !edit_value.empty() ? edit_value : Json(nullptr);
  const bool adjust = !edit.is_null() && orx::get(edit, "kind") == "adjust";
  if (!edit.is_null() && tags.isEmpty()) {
    const Json of = orx::get(edit, "of");
    long long src = 0;
    if (orx::truthy(of)) {
      const std::optional<long long> n = orx::py_int(of);
      if (!n) throw orx::ValueError("edit source is not a whole number: " + orx::text_of(of));
      src = *n;
    }
    const bool found = std::any_of(versions.begin(), versions.end(),
                                   [&](const Json& x) { return orx::py_int(orx::get(x, "v")) == src; });
    const char* key = adjust ? (found ? "view_tag_adjust" : "view_tag_adjust_gone")
                             : (found ? "view_tag_edit" : "view_tag_edit_gone");
    tags << orvex_host::fill(tq(key), {{"v", detail_::version_label(src)}});
    out.icon = QStringLiteral("write");
  }

  QString label;
  if (adjust) {
    label = tq("view_src_local");
  } else if (orx::get(record, "maker") == "flow") {
    const Json flow = orx::get(record, "flow");
    const Json engine = flow.is_object() ? orx::get(flow, "engine") : Json(nullptr);
    label = tq("view_src_flow", engine.is_string() ? engine.get<std::string>() : std::string());
  } else {
    label = tq("view_src_import");
  }

  QString time;
  if (const Json at = orx::get(record, "at"); orx::truthy(at)) {
    const std::optional<double> seconds = orx::py_float(at);
    const std::optional<long long> whole = seconds ? orx::trunc_int(*seconds) : std::nullopt;
    if (!whole) throw orx::ValueError("version time is not a number: " + orx::text_of(at));
    time = QDateTime::fromSecsSinceEpoch(*whole).toString(QStringLiteral("HH:mm"));
  }

  QStringList caption;
  for (const QString& part : {label, time, detail_::version_label(v)})
    if (!part.isEmpty()) caption << part;
  out.caption = caption.join(QStringLiteral(" · "));
  out.tags = tags.join(QStringLiteral(" · "));
  return out;
}

}  // namespace orvex_viewer_ui
