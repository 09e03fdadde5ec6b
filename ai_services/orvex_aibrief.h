// AI brief composition: the texts that go to the AI services. The structured asks (a system
// text, a user text, optional JPEG images and an answer spec, sent over a provider's model
// chain and read back as one JSON object), the context and sky asks of an image set, and the
// two-language vocabulary and line makers of the Render AI prompt.
//
// Every function is pure except the ask runner, which sends requests; none changes the AI
// project record. Lengths, limits and cuts count code points; white space is Python's
// str.isspace() set. The API key never reaches a result or a log line.
#pragma once

#include "ai_services/orvex_ai.h"
#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvex_aibrief {

using orx::Json;
using TextTable = std::map<std::string, std::string, std::less<>>;
using LangTable = std::map<std::string, TextTable, std::less<>>;

// ---- Prompt words and text helpers ------------------------------------------------------

// language ("en", "vi") -> word key -> text; both languages carry the same 38 keys.
const LangTable& LAYER_WORDS();
// The word `key` of a language passed through `_lang`; orx::KeyError for an unknown key.
const std::string& word(std::string_view lang, std::string_view key);
// The input fields of a brief in project-line order: (input key, label).
const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS(std::string_view lang);
const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS_EN();
const std::vector<std::pair<std::string, std::string>>& INPUT_LABELS_VI();
std::size_t INPUT_ITEM_MAX(std::string_view key);

// Replaces each "%s" and "%d" of `tmpl` by the next value, in order; nothing else changes.
std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> values);

// Code points of UTF-8 text (bad bytes as U+FFFD) and back.
std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);

// Python's str.splitlines() (the break characters dropped).
std::vector<std::string> splitlines(std::string_view s);
// `s` without the characters of `chars` (ASCII) at its end.
std::string rstrip_chars(std::string s, std::string_view chars);

std::string _lang(const Json& lang);             // "en" or "vi"; anything else "en"
Json _pick(const Json& item, std::string_view lang);  // a pair's entry, else its "en" entry, else ""
std::string _sentence(const Json& text);         // white space joined, tail " .;," dropped, "." added
// White space joined and trimmed, then the first `limit` characters (all without a limit).
std::string _clean(const Json& text, std::optional<std::size_t> limit = std::nullopt);

// ---- Structured ask requests and replies ---------------------------------------------------

Json _schema(const Json& spec, bool gemini);
Json build_request(std::string_view provider, const std::string& model, const std::string& system,
                   const std::string& text, const std::vector<std::string>& images_b64, const Json& spec);
// The answer object of a reply; throws orvex_ai::ReplyError "bad_reply" or "blocked".
Json reply_json(const Json& data, std::string_view provider);
std::string strip_client_wish(const Json& text);

// ---- Ask runner and key test -----------------------------------------------------------------

// One structured ask over the provider's model chain within DEADLINE_S; never throws for a
// failed ask. `post` and `clock` default to the provider's sender and the monotonic clock.
Json ask(const Json& key, std::string_view provider, const std::string& system, const std::string& text,
         const std::vector<std::string>& images_b64, const Json& spec, const std::vector<std::string>& models = {},
         orvex_ai::PostFn post = {}, orvex_ai::ClockFn clock = {});
std::shared_ptr<orvex_ai::Job> start(const std::string& kind, const Json& key, std::string_view provider,
                                     const std::string& system, const std::string& text,
                                     const std::vector<std::string>& images_b64, const Json& spec,
                                     const std::vector<std::string>& models = {});
Json test_key(const Json& key, std::string_view provider, orvex_ai::PostFn post = {}, orvex_ai::ClockFn clock = {});
std::shared_ptr<orvex_ai::Job> start_key_test(const Json& key, std::string_view provider);
std::vector<std::string> cheap_models(std::string_view provider);

// ---- Ask catalogue ----------------------------------------------------------------------------

inline constexpr std::size_t CONTEXT_ASK_MAX = 200;
inline constexpr std::size_t SKY_ASK_MAX = 240;
inline constexpr std::size_t CONTEXT_KIND_ASK_MAX = orvex_aiproject::CONTEXT_KIND_MAX;
extern const char* const SYSTEM_KEY_TEST;
extern const char* const SYSTEM_CONTEXT;
extern const char* const SYSTEM_SKY;
const std::string& _LANG_NAME(std::string_view lang);  // by `_lang` of the code
// The module's specs; request builders hand out copies.
const Json& _SCHEMA_KEY_TEST();
const Json& _SCHEMA_CONTEXT();
const Json& _SCHEMA_SKY();

// ---- Context and sky asks -----------------------------------------------------------------------

// (system text, user text, answer spec)
using AskRequest = std::tuple<std::string, std::string, Json>;

std::string context_system(const Json& ui_lang = "vi");
std::string context_text(const Json& room = "", const Json& project = "");
AskRequest context_from_anchor_request(const Json& room = "", const Json& project = "", const Json& ui_lang = "vi");
AskRequest sky_from_key_request(const Json& room = "", const Json& lang = "en");
std::string apply_context(const Json& result);
std::string apply_kind(const Json& result);
Json apply_sky(const Json& result);

// ---- Project, note and reference layers; layered composition ---------------------------

inline constexpr std::size_t SUMMARY_MAX = 300;
inline constexpr std::size_t AVOID_MAX = 240;
inline constexpr std::size_t NOTES_MAX = 240;
inline constexpr std::size_t REF_PER_GROUP = 3;
inline constexpr std::size_t REF_TEXT_MAX = 200;
inline constexpr std::size_t REF_ITEM_MAX = 170;
inline constexpr std::size_t REF_LINES_MAX = 720;

// (text, fields_line): fields_line when the text was built from the labelled input fields.
std::pair<std::string, bool> _project_line(const Json& data, const Json& lang = "en");
std::string project_layer(const Json& data, const Json& lang = "en");
std::string avoid_layer(const Json& data, const Json& lang = "en", std::string_view key = "avoid");
std::string notes_layer(const Json& data, const Json& lang = "en");

std::string _ref_text(const Json& ref, const Json& lang);
// (group, line) pairs in REF_GROUPS order, at most `limit`.
std::vector<std::pair<std::string, std::string>> _reference_groups(const Json& data, std::size_t limit = 5,
                                                                   const Json& lang = "en");
std::vector<std::string> prompt_reference_lines(const Json& data, std::string_view head = "", const Json& lang = "en");
std::string space_layer(const Json& space, const Json& anchor_name = "", bool look_changed = false,
                        const Json& lang = "en", bool fields_line = false);

std::string compose3(const Json& data, const Json& space, const Json& camera_prompt, const Json& anchor_name = "",
                     bool look_changed = false, const Json& lang = "en");
std::string project_context(const Json& data, const Json& lang = "en");

// ---- Lines of the second prompt form (from a camera's resolved description) ----------------

inline constexpr std::size_t ROOM_PART_MAX = 400;
inline constexpr std::size_t LIGHT_LINE_MAX = 300;

std::string project_line_v2(const Json& data, const Json& desc, const Json& lang = "en",
                            const std::vector<std::string>& keys = {"building", "style", "materials"});
std::string room_line(const Json& desc, const Json& lang = "en", const std::vector<std::string>& levels = {"space", "camera"});
std::string materials_line(const Json& desc, const Json& lang = "en",
                           const std::vector<std::string>& levels = {"project", "space", "camera"});
std::string lighting_line(const Json& desc, const Json& lang = "en");
std::string replace_line(const Json& desc, const Json& lang = "en");
std::string _join_words(const std::vector<std::string>& items, const Json& lang);

std::vector<std::string> reference_lines_v2(const Json& data, const Json& desc, const Json& lang = "en");
std::string anchor_kind(const Json& data, std::string_view cam_id);  // "room" or "borrowed"

// Context lines of a camera: empty, or (context sentence, safety sentence).
std::vector<std::string> context_lines(const Json& data, std::string_view cam_id, const Json& lang = "en",
                                       const Json& empty = "", const std::vector<std::string>& request = {});
// The same for a view kind already known (context_lines reads it with `view_kind`).
std::vector<std::string> _context_lines_of_kind(const Json& data, std::string_view cam_id, std::string_view kind,
                                                const Json& lang = "en", const Json& empty = "",
                                                const std::vector<std::string>& request = {});
std::vector<std::string> _context_lines_ext(const Json& data, std::string_view cam_id, const TextTable& words,
                                            const std::string& empty, const std::vector<std::string>& request);

// ---- Render AI prompt composition ------------------------------------------------------------

// Frame value -> aspect keys of the project line.
const std::vector<std::string>& FRAME_KEYS(std::string_view frame);

std::string compose_for(const Json& data, std::string_view cam_id, const Json& space, const Json& record,
                        const Json& camera_prompt, const Json& anchor_name = "", bool look_changed = false,
                        const Json& lang = "en", bool light_first = false, const Json& sky = "", const Json& shared = "");
std::string compose_v2(const Json& data, std::string_view cam_id, const Json& camera_a, const Json& source,
                       const Json& option, const Json& ratio, const Json& lang = "en", const Json& anchor_name = "",
                       bool look_changed = false, const Json& in_frame = "", const Json& empty = "",
                       std::string_view kind = "", bool keep_list = false, bool light_first = false,
                       const Json& sky = "", const Json& shared = "");

// ---- Project context and camera hints -----------------------------------------------------------

inline constexpr std::size_t NAME_MAX_ = 40;  // NAME_MAX; the underscore keeps it apart from the POSIX macro
const std::string& _CONTEXT_LEVEL_RULE(std::string_view mode);  // "keep" or "add"
std::string ROOM_KIND_EN(std::string_view key);                 // the key itself when not listed

std::string project_context_v2(const Json& data, std::string_view cam_id, const Json& lang = "en",
                               std::string_view source = "");
std::string prompt_light(const Json& data, std::string_view cam_id, std::string_view source = "",
                         std::string_view option = "", const Json& lang = "en");
std::string room_hint(const Json& data, std::string_view cam_id, const Json& names = nullptr);

// ---- Suggestion asks --------------------------------------------------------------------------------

inline constexpr std::size_t SUGGEST_ITEMS = 3;
extern const char* const SYSTEM_SUGGEST;
const std::string& ASPECT_WORDS(std::string_view aspect);  // "light" for any other aspect
const std::string& SUGGEST_AXES(std::string_view aspect);
const Json& _SCHEMA_SUGGEST();

std::string suggest_system(std::string_view aspect, const Json& lang = "en", const Json& ui_lang = "vi");
std::string suggest_text(std::string_view aspect, const Json& room = "", const Json& aspects = nullptr,
                         const std::vector<std::string>& variants = {}, const std::vector<std::string>& related = {},
                         const Json& anchor_light = "", const std::vector<std::string>& shown = {}, bool image = false,
                         const Json& room_materials = "", const Json& room_light = "");
std::vector<Json> apply_suggest(const Json& result, const std::vector<std::string>& shown = {});

// ---- Set request split ------------------------------------------------------------------------------

// {"light": [...], "context": [...], "other": [...]}, clauses as written.
Json split_request(const Json& text);

}  // namespace orvex_aibrief
