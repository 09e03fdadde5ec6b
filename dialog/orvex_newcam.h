// The new-camera helpers of the main dialog: the creation settings of a new camera (name
// prefix and render size, with the Ctrl key noted at the click), the viewport's move to a new
// camera, the create button's tips and the camera-type menu's icons, and the default type of
// the type selector with the user's own choice of type.
#pragma once

#include "core/orx_json.h"
#include "dialog/orvex_host.h"

#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QMenu;

namespace orvex_main {
class OrvexDialog;
}

namespace orvex_newcam {

using Handle = std::int64_t;
using orvex_main::OrvexDialog;

// The type selector's index of each camera class that can be a default type (the host's free
// camera, index 0, never is).
inline constexpr std::array<std::pair<std::string_view, int>, 3> TYPE_INDEX{
    {{"Physical", 1}, {"CoronaCam", 2}, {"VRayPhysicalCamera", 3}}};

// One icon name per camera type index; "brand:<name>" stands for a renderer's brand mark.
inline constexpr std::array<std::string_view, 4> TYPE_ICONS{"capture", "capture", "brand:corona", "brand:vray"};

// The defaults of a new camera's settings: prefix "Orvex_", 1920 x 1080, no aspect lock.
orx::Json default_prefs();

// Whether a Ctrl key is down at this moment (the system's key state, else Qt's modifiers).
bool ctrl_held();
// Notes on the dialog whether Ctrl is held at this click (Ctrl keeps the viewport's view).
void note_click(OrvexDialog& host);
// True unless Ctrl was held at the last add click.
bool switches_view(OrvexDialog& host);
// The settings of a new camera: the defaults overlaid with the dialog's setup record; with the
// host present the size is the host's render size ("New camera: Render Setup size not read: %s"
// when it cannot be read; the record's size stays).
orx::Json creation_prefs(OrvexDialog& host);
// After a camera was created: when the viewport is to move to it, views it and shows the
// pending status. True when the viewport now shows it.
bool after_created(OrvexDialog& host, std::optional<Handle> handle);

// "btn_add_camera_type" with {type}, a line break, then "tt_add_camera_ctrl".
QString add_tip(const QString& cam_type);
// The empty-state action button's tooltip: the create tip while the scene has no cameras.
void empty_tip(OrvexDialog& host, bool no_scene_cameras);

// A renderer's brand mark in `color`, drawn once per (name, colour, size); null when it cannot
// be drawn.
QIcon brand_icon(const QString& name, const QString& color, int size = 14);
// Gives the menu's checkable entries, in order, the icons of `TYPE_ICONS`.
QMenu* type_icons(QMenu* menu);

// The class name of the camera type that suits the current renderer. The smart-camera host
// side answers it; its folder stands above this one, so whoever composes the plug-in binds it
// (revirazo/orvex_revirazo_max_bind.h). Unbound, the renderer's camera class cannot be read.
using CameraClassSource = std::function<std::string()>;
void set_default_camera_class_source(CameraClassSource source);

// The default camera type of the current renderer: a selector index, or none (no host, a class
// without an index, or the class not read: "New camera: renderer not read: %s" on the debug log).
std::optional<int> default_type_index();
// Sets the type selector to the default type unless the user chose a type in this dialog.
void sync_default_type(OrvexDialog& host);
// The user picked a camera type in `add_type_combo` of `host`: a change that did not come from
// `sync_default_type` is the user's choice from then on; the empty-state tip follows the type.
void on_type_changed(orvex_host::LegacyWidgetView& host, std::optional<int> _index = std::nullopt);

}  // namespace orvex_newcam
