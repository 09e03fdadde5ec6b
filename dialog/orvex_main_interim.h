// Interim: the camera editor, recipe and visibility controllers as the main dialog calls
// them, until the controllers themselves arrive. Selection, viewing a camera, the active
// marks, resolution and guide commits are done plainly through the scene services; recipe
// previews are never active here, and the hide list is left alone.
#pragma once

#include "dialog/orvex_host.h"

#include <QObject>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvex_main::interim {

using orvex_host::Handle;
using orvex_host::LegacyWidgetView;
using MaybeHandle = std::optional<Handle>;
using orx::Json;

class CameraEditorController {
 public:
  using Ratio = std::tuple<std::string, double, double>;
  static Json* _camera_payload(LegacyWidgetView& host, MaybeHandle handle);
  static std::string aspect_label(long long width, long long height, const std::vector<Ratio>& ratios);
  static std::string hud_text(const Json& camera);
  static std::optional<bool> commit_resolution(LegacyWidgetView& host, Handle handle, int width, int height);
  static std::optional<bool> commit_guide(LegacyWidgetView& host, Handle handle, const std::string& guide);
  static Json summary(const Json& camera);
  static MaybeHandle displayed_handle(MaybeHandle prefer = std::nullopt);
  static void apply_active_state(LegacyWidgetView& host, MaybeHandle handle, bool sync_resolution = false);
  static bool follow_viewport(LegacyWidgetView& host, MaybeHandle previous, MaybeHandle handle);
  static bool handle_card_clicked(LegacyWidgetView& host, const Json& cam, bool force_lazy = false);
  static bool view_camera(LegacyWidgetView& host, const Json& cam, bool live = false);
  static int fix_shift_cameras(LegacyWidgetView&, bool = false) { return 0; }
  static bool ignore_shift_fix(LegacyWidgetView&) { return false; }
  static bool refresh_shift_fix(LegacyWidgetView&, bool = false, bool = false) { return false; }
};

class RecipeController : public QObject, public orvex_host::RecipeControllerApi {
 public:
  using QObject::QObject;
  static bool is_active();
  static std::string _camera_name(LegacyWidgetView& host, MaybeHandle handle);
  static bool check_scene(LegacyWidgetView&) { return false; }
  static std::optional<std::string> check_save_notice(LegacyWidgetView&) { return std::nullopt; }
  static bool guard_camera_change(LegacyWidgetView&, MaybeHandle) { return !is_active(); }
  static void update_summary(LegacyWidgetView&, const Json& = nullptr) {}
  static bool handle_apply(LegacyWidgetView& host);
  static bool handle_restore(LegacyWidgetView&) { return false; }
  static bool ensure_restored(LegacyWidgetView&) { return !is_active(); }
  static QString after_edit(LegacyWidgetView& host, MaybeHandle handle, const std::string& key, bool refresh = false,
                            bool saved = true, std::initializer_list<std::pair<const char*, QString>> fields = {});
  void after_edit(LegacyWidgetView& host, MaybeHandle handle) override { after_edit(host, handle, std::string()); }
};

class VisibilityController : public QObject, public orvex_host::VisibilityControllerApi {
 public:
  using QObject::QObject;
  struct ContextEntries {
    QString title;
    bool on = false;
    std::vector<orvex_host::MenuEntry> entries;
  };
  static Json decorate(Handle, const Json& data) { return data.is_object() ? data : Json::object(); }
  static void refresh(LegacyWidgetView&, MaybeHandle = std::nullopt) {}
  static bool toggle(LegacyWidgetView&, bool) { return false; }
  static bool add_selected(LegacyWidgetView&, MaybeHandle = std::nullopt) { return false; }
  static bool show_layer_menu(LegacyWidgetView&) { return false; }
  static long long select_in_scene(LegacyWidgetView&) { return 0; }
  static bool show_more_menu(LegacyWidgetView&, MaybeHandle = std::nullopt, bool = false) { return false; }
  static bool viewport_mode_toggled(LegacyWidgetView&, bool) { return false; }
  static ContextEntries context_entries(const Json& cam);
  static bool handle_context_action(LegacyWidgetView&, const Json&, const Json&) { return false; }
  static bool check_viewport(LegacyWidgetView&) { return false; }
  void remove_item(LegacyWidgetView&, MaybeHandle, const QString&, int) override {}
};

}  // namespace orvex_main::interim
