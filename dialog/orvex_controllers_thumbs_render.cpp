// Test renders on the big preview: the entry of the selected camera, kept renders taken again,
// noting and dropping a render.
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_controllers_p.h"

#include "foundation/orvex_log.h"

namespace orvex_controllers {

std::string ThumbnailController::_test_render_folder(const View& host) {
  std::string root = detail::text(host._thumbnail_cache_root);
  if (root.empty()) {
    const std::string temp = detail::text(host.temp_dir);
    root = detail::absolute(temp.empty() ? "." : temp);
  }
  return root + "/test_render";
}

std::optional<Json> ThumbnailController::test_render_entry(View& host, Handle handle) {
  if (!host._test_renders || !host._test_renders->contains(handle)) return _kept_test_render(host, handle);
  const Json entry = host._test_renders->at(handle);
  const std::optional<std::string> present = detail::test_render_key(handle);
  const Json noted = orx::get(entry, "key");
  const bool exists = detail::is_file(text_form(orx::get(entry, "path")));
  if (!present && exists) return std::nullopt;  // cannot be compared now: neither shown nor dropped
  const bool same = present ? (noted.is_string() && noted.get<std::string>() == *present) : noted.is_null();
  if (same && exists) return entry;
  host._test_renders->erase(handle);
  orvex_log::_info("test render dropped: handle=" + std::to_string(handle) + (same ? " file gone" : " key changed"));
  return std::nullopt;
}

std::optional<Json> ThumbnailController::_kept_test_render(View& host, std::optional<Handle> handle) {
  if (!handle) return std::nullopt;
  try {
    const std::string folder = _test_render_folder(host);
    const Json stamp = detail::kept_stamp(folder);
    if (!orx::truthy(stamp)) return std::nullopt;
    std::pair<Json, std::optional<ScopeKey>> mark{stamp, host._thumbnail_scope_identity};
    if (host._test_kept_tried && host._test_kept_tried->contains(*handle) &&
        host._test_kept_tried->at(*handle) == mark) {
      return std::nullopt;
    }
    bool settled = false;
    std::optional<Json> entry = detail::kept_entry(*handle, folder, stamp, settled);
    if (settled) {
      if (!host._test_kept_tried) host._test_kept_tried.emplace();
      (*host._test_kept_tried)[*handle] = std::move(mark);
    }
    if (!entry) return std::nullopt;
    if (!host._test_renders) host._test_renders.emplace();
    (*host._test_renders)[*handle] = *entry;
    orvex_log::_info("test render taken again from an earlier window / session: handle=" + std::to_string(*handle) +
                     " file=" + detail::base_name(text_form((*entry)["path"])));
    return entry;
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Kept test render lookup failed: ") + e.what());
    return std::nullopt;
  }
}

void ThumbnailController::note_test_render(View& host, Handle handle, const std::string& path, const Json& seconds,
                                           const std::string& by) {
  const std::optional<std::string> key = detail::test_render_key(handle);
  Json entry = Json::object();
  entry["path"] = path;
  entry["key"] = key ? Json(*key) : Json();
  entry["when"] = detail::local_clock_text();
  entry["seconds"] = seconds;
  if (!by.empty()) entry["by"] = by;
  if (!host._test_renders) host._test_renders.emplace();
  (*host._test_renders)[handle] = entry;
  try {
    detail::set_test_render_by(path, by);
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Test render mark not set: ") + e.what());
  }
  try {
    detail::keep_test_render(handle, path, entry["key"], seconds, by);
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Test render not noted for later: ") + e.what());
  }
  show_test_render(host, handle);
}

void ThumbnailController::drop_test_render(View& host, Handle handle) {
  if (host._test_renders) host._test_renders->erase(handle);
  try {
    detail::forget_test_render(handle, _test_render_folder(host));
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("Kept test render not forgotten: ") + e.what());
  }
  show_test_render(host, handle);
}

bool ThumbnailController::show_test_render(View& host, Handle handle) {
  if (!host.has_hero()) return false;
  if (host._selected_cam_handle != handle) return false;
  const std::optional<Json> entry = test_render_entry(host, handle);
  if (!entry) {
    host.hero_clear_render();
    return false;
  }
  return host.hero_show_render(QString::fromStdString(text_form((*entry)["path"])),
                               QString::fromStdString(detail::render_label(*entry)));
}

}  // namespace orvex_controllers
