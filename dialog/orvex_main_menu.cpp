// The camera card's context menu: every action on one camera, built anew at each opening and
// dispatched by the action object the menu returns.
#include "dialog/orvex_main.h"

#include "dialog/orx_providers.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"
#include "widgets/orvex_widgets.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <map>

namespace orvex_main {

using orvex_i18n::tq;

struct OrvexDialog::CameraMenuContext {
  std::optional<Handle> handle;
  Json app_data;
  QAction *select_action = nullptr, *update_action = nullptr, *test_action = nullptr;
  QAction *env_browse = nullptr, *env_toggle = nullptr, *env_clear = nullptr;
  std::map<QAction*, std::string> vis_actions;
  QAction *lm_load = nullptr, *lm_toggle = nullptr, *lm_clear = nullptr;
  std::map<QAction*, Handle> copy_actions;
  QAction* rename_action = nullptr;
  std::map<QAction*, QString> group_actions;
  QAction *note_action = nullptr, *auto_rename_action = nullptr, *duplicate_action = nullptr,
          *delete_action = nullptr;
};

namespace {

QIcon icon(const char* name) { return orvex_widgets::action_icon(name, orvex_data::COLORS["text"], 14); }

QString state_title(const char* name_key, bool on) {
  return orvex_host::fill(tq("ctx_state"), {{"name", tq(name_key)}, {"state", tq(on ? "ctx_state_on" : "ctx_state_off")}});
}

QString text_at(const Json& record, const char* key) {
  return record.contains(key) && record[key].is_string() ? QString::fromStdString(record[key].get<std::string>())
                                                         : QString();
}

bool flag_at(const Json& record, const char* key) { return record.contains(key) && orx::truthy(record[key]); }

QString base_name(const QString& path) { return QFileInfo(QString(path).replace('\\', '/')).fileName(); }

}  // namespace

void OrvexDialog::_on_camera_card_context(QContextMenuEvent*, const Json& card_record) {
  guarded("Camera card menu", [&] {
    // A copy: the record is the card's own, and the list may rebuild while the menu runs.
    const Json cam = card_record;
    // On the heap: the dialog may go while the menu runs, and takes the menu with it.
    QPointer<QMenu> owned = new QMenu(this);
    QMenu& menu = *owned;
    auto header = [&menu](const char* key) {
      QAction* a = menu.addAction(tq(key));
      a->setEnabled(false);
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
      return a;
    };
    CameraMenuContext ctx;
    ctx.handle = orvex_host::handle_of(cam);
    ctx.app_data = cam.contains("_appdata") && cam["_appdata"].is_object() ? cam["_appdata"] : Json::object();
    const Json& app = ctx.app_data;

    header("ctx_view_header");
    ctx.select_action = menu.addAction(tq("ctx_select"));
    ctx.update_action = menu.addAction(icon("thumb"), tq("ctx_update_thumb"));
    ctx.test_action = menu.addAction(icon("test_render"), tq("ctx_test_render"));
    menu.addSeparator();
    header("ctx_group_header");
    ctx.group_actions = _add_group_submenu(menu, cam);
    menu.addSeparator();

    orx::providers::MenuActions ai_actions;
    if (ai_hub)
      if (const orx::providers::AiSetUi* sets = orx::providers::aiset_ui(); sets && sets->camera_menu)
        ai_actions = sets->camera_menu(*this, menu, cam);

    header("ctx_recipe_header");
    const bool env_on = flag_at(app, "env_override");
    QMenu* env = menu.addMenu(state_title("ctx_env", env_on));
    ctx.env_toggle = env->addAction(tq("ctx_override_on"));
    ctx.env_toggle->setCheckable(true);
    ctx.env_toggle->setChecked(env_on);
    env->addSeparator();
    if (env_on && !text_at(app, "env_hdri_path").isEmpty())
      env->addAction(orvex_host::fill(tq("ctx_info_hdri"), {{"name", base_name(text_at(app, "env_hdri_path"))}}))
          ->setEnabled(false);
    ctx.env_browse = env->addAction(tq("ctx_browse_hdri"));
    env->addSeparator();
    ctx.env_clear = env->addAction(tq("ctx_clear_override"));

    const auto vis_entries = ctl::VisibilityController::context_entries(cam);
    QMenu* vis = menu.addMenu(vis_entries.title);
    for (const orvex_host::MenuEntry& entry : vis_entries.entries) {
      if (entry.key.is_string() && entry.key.get<std::string>() == "-") {
        vis->addSeparator();
        continue;
      }
      QAction* a = vis->addAction(entry.label);
      a->setEnabled(orx::truthy(entry.flag));
      const std::string key = entry.key.is_string() ? entry.key.get<std::string>() : std::string();
      if (key == "toggle") {
        a->setCheckable(true);
        a->setChecked(vis_entries.on);
      }
      if (!key.empty()) ctx.vis_actions[a] = key;
    }

    if (orvex_data::FEATURE_LIGHTMIX) {
      const bool lm_on = flag_at(app, "lm_override");
      QMenu* lm = menu.addMenu(state_title("ctx_lm", lm_on));
      ctx.lm_toggle = lm->addAction(tq("ctx_override_on"));
      ctx.lm_toggle->setCheckable(true);
      ctx.lm_toggle->setChecked(lm_on);
      lm->addSeparator();
      if (lm_on && !text_at(app, "lm_preset_path").isEmpty())
        lm->addAction(orvex_host::fill(tq("ctx_info_preset"), {{"name", base_name(text_at(app, "lm_preset_path"))}}))
            ->setEnabled(false);
      ctx.lm_load = lm->addAction(tq("ctx_load_preset"));
      lm->addSeparator();
      ctx.lm_clear = lm->addAction(tq("ctx_clear_override"));
    }

    QMenu* copy = menu.addMenu(tq("ctx_copy_recipe"));
    for (const Json& other : orvex_core::get_scene_cameras()) {
      const std::optional<Handle> h = orvex_host::handle_of(other);
      if (!h || h == ctx.handle) continue;
      const auto [label, enabled] = _copy_recipe_label(other);
      QAction* a = copy->addAction(label);
      a->setEnabled(enabled);
      ctx.copy_actions[a] = *h;
    }
    if (ctx.copy_actions.empty()) copy->addAction(QString::fromUtf8("—"))->setEnabled(false);
    menu.addSeparator();
    ctx.note_action = menu.addAction(icon("note"), tq("ctx_note"));
    ctx.rename_action = menu.addAction(tq("ctx_rename"));
    ctx.auto_rename_action = menu.addAction(tq("ctx_auto_rename"));
    ctx.duplicate_action = menu.addAction(tq("ctx_duplicate"));
    menu.addSeparator();
    ctx.delete_action = menu.addAction(icon("delete"), tq("ctx_delete"));

    const QPointer<OrvexDialog> alive(this);
    QAction* chosen = orx_modal::exec(owned, QCursor::pos());
    if (owned) owned->deleteLater();  // after the dispatch, which still reads the chosen entry
    if (alive.isNull() || chosen == nullptr) return;
    for (const auto& [action, run] : ai_actions)
      if (action == chosen) {
        if (run) run();
        return;
      }
    _handle_camera_context_action(chosen, cam, ctx);
  });
}

void OrvexDialog::_handle_camera_context_action(QAction* action, const Json& cam, const CameraMenuContext& ctx) {
  using ctl::RecipeController;
  if (!ctx.handle) return;
  const Handle handle = *ctx.handle;
  auto after_edit = [&](const char* key, std::optional<bool> saved,
                        std::initializer_list<std::pair<const char*, QString>> fields = {}) {
    RecipeController::after_edit(*this, handle, key, true, saved != false, fields);
  };
  auto save_env = [&](const Json& config) {
    return report_save_result(handle, orvex_core::save_env_config(handle, config));
  };
  auto ask_file = [&](const char* title_key, const char* filter_key, const char* patterns) {
    const QString filter = tq(filter_key) + " (" + patterns + ");;" + tq("file_filter_all") + " (*)";
    return orx_modal::open_file_name(this, tq(title_key), QString(), filter);
  };
  auto save_lm = [&](const QString& path) {
    report_save_result(handle, orvex_core::save_lm_config(handle, path.toStdString()));
  };
  const QPointer<OrvexDialog> alive(this);

  if (action == ctx.env_browse) {
    const QString path = ask_file("ctx_browse_hdri", "file_filter_hdri", "*.hdr *.exr *.hdri");
    if (alive.isNull() || path.isEmpty()) return;
    Json config = Json::object();
    config["env_override"] = true;
    config["env_hdri_path"] = path.toStdString();
    after_edit("status_env_hdri_set", save_env(config));
  } else if (action == ctx.env_toggle) {
    const bool on = action->isChecked();
    Json config = Json::object();
    config["env_override"] = on;
    after_edit(on ? "status_env_on" : "status_env_off", save_env(config));
  } else if (action == ctx.env_clear) {
    Json config = Json::object();
    config["env_override"] = false;
    config["env_hdri_path"] = "";
    config["env_hdri_filename"] = "";
    config["env_rotation"] = 0.0;
    config["env_intensity"] = 1.0;
    config["sun_enabled"] = false;
    config["sun_intensity"] = 1.0;
    after_edit("status_env_cleared", save_env(config));
  } else if (auto it = ctx.vis_actions.find(action); it != ctx.vis_actions.end()) {
    ctl::VisibilityController::handle_context_action(*this, cam, Json(it->second));
  } else if (ctx.lm_load && action == ctx.lm_load) {
    const QString path = ask_file("ctx_load_preset", "file_filter_lightmix", "*.clms *.lightmix");
    if (alive.isNull() || path.isEmpty()) return;
    save_lm(path);
    refresh_cameras();
  } else if (ctx.lm_toggle && action == ctx.lm_toggle) {
    if (action->isChecked()) {
      QString path = text_at(ctx.app_data, "lm_preset_path");
      if (path.isEmpty()) path = ask_file("ctx_load_preset", "file_filter_lightmix", "*.clms *.lightmix");
      if (alive.isNull()) return;
      if (!path.isEmpty()) save_lm(path);
    } else {
      save_lm(QString());
    }
    refresh_cameras();
  } else if (ctx.lm_clear && action == ctx.lm_clear) {
    save_lm(QString());
    refresh_cameras();
  } else if (auto copy = ctx.copy_actions.find(action); copy != ctx.copy_actions.end()) {
    const Handle src = copy->second;
    const std::optional<bool> saved = report_save_result(handle, orvex_core::copy_recipe(src, handle));
    after_edit("status_recipe_copied", saved,
               {{"src", QString::fromStdString(RecipeController::_camera_name(*this, src))}});
  } else if (action == ctx.select_action) {
    if (_on_camera_card_clicked(cam, false)) camera_card_double_clicked(cam);
  } else if (action == ctx.update_action) {
    if (RecipeController::guard_camera_change(*this, handle)) thumbnail_controller->update_thumbnail(*this, handle, cam);
  } else if (action == ctx.test_action) {
    if (_on_camera_card_clicked(cam, true)) _run_test_render(cam);
  } else if (action == ctx.note_action) {
    _edit_camera_note(cam);
  } else if (auto group = ctx.group_actions.find(action); group != ctx.group_actions.end()) {
    _apply_group_action(cam, group->second);
  } else if (action == ctx.rename_action) {
    if (_on_camera_card_clicked(cam, false)) _on_rename_clicked();
  } else if (action == ctx.auto_rename_action) {
    const std::string aspect = cam.contains("aspect") && cam["aspect"].is_string() ? cam["aspect"].get<std::string>() : "";
    const Json result = orvex_core::auto_rename_camera(handle, aspect);
    const bool failed = result.is_boolean() && !result.get<bool>();
    const QString renamed = result.is_string() ? QString::fromStdString(result.get<std::string>()) : QString();
    after_edit(failed ? "status_auto_rename_fail" : "status_auto_renamed", true, {{"new", renamed}});
  } else if (action == ctx.duplicate_action) {
    if (_on_camera_card_clicked(cam, false)) _on_duplicate_clicked();
  } else if (action == ctx.delete_action) {
    if (_on_camera_card_clicked(cam, false)) _on_delete_clicked();
  }
}

}  // namespace orvex_main
