// Example and hint texts of the AI description fields, and the view kind of a camera read
// from names (inside, outside, aerial) without looking at the scene.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiexamples {

using orx::Json;

inline constexpr std::array<std::string_view, 4> KINDS{"interior", "exterior", "aerial", ""};
inline constexpr std::array<std::string_view, 3> MODES{"keep", "add", ""};
inline constexpr std::array<std::string_view, 3> SOURCES{"render", "viewport", ""};
inline constexpr std::array<std::string_view, 10> FIELDS{"start",        "avoid",          "building",      "materials",
                                                          "light",        "style",          "room_context",  "room_materials",
                                                          "cam_materials", "cam_notes"};
// Example key and hint key ("" for none) of each field.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> GENERAL{{
    {"hub_start_ph", "hub_start_hint"},
    {"hub_ph_avoid", "hub_hint_avoid"},
    {"hub_ph_building", ""},
    {"hub_ph_materials", "hub_hint_materials"},
    {"hub_ph_light", "hub_hint_light"},
    {"hub_ph_style", ""},
    {"hub_sp_context_pl", "hub_hint_room_context"},
    {"hub_sp_materials_pl", ""},
    {"ai_pl_materials", "hub_hint_cam_materials"},
    {"ai_pl_notes", "hub_hint_cam_notes"},
}};
inline constexpr std::array<std::string_view, 13> AERIAL_WORDS{
    "aerial",      "tong the",   "toan canh", "overview", "bird",     "flycam", "drone",
    "quy hoach",   "master plan", "masterplan", "tren cao", "top view", "topview"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 7> KEPT_TAG_KINDS{{
    {"overview", "interior"},
    {"wide", "interior"},
    {"closeup", "interior"},
    {"aerial", "aerial"},
    {"street", "exterior"},
    {"view34", ""},
    {"front", ""},
}};

// The translation of `key` in `lang` (current language when empty), else the English text,
// else "" (a missing key gives "", unlike orvex_i18n::t).
std::string _lookup(std::string_view key, std::string_view lang = {});
std::vector<std::string> keys(std::string_view field, std::string_view kind = {}, std::string_view mode = {},
                              std::string_view source = {}, std::string_view prefix = "ex");
std::string example(std::string_view field, std::string_view kind = {}, std::string_view mode = {},
                    std::string_view source = {}, std::string_view lang = {});
std::string hint(std::string_view field, std::string_view kind = {}, std::string_view mode = {},
                 std::string_view source = {}, std::string_view lang = {});

std::string _fold(const Json& text);
// The shot tag of a kept-shot name ("orvex <tag>[ alt][ <digits>]" once folded), or "".
std::string kept_tag(const Json& name);
std::string kind_of_name(const Json& name);
// `exterior` counts only when it is a boolean.
std::string kind_of(const Json& room_name = "", const Json& cam_names = Json::array(), const Json& in_frame = nullptr,
                    const Json& exterior = nullptr);
std::string kind_of_camera(const Json& data, const std::string& cam_id, const Json& names = nullptr);

}  // namespace orvex_aiexamples
