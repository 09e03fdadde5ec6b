// The AI project: one record per project folder (`project.json`), its constants, the small
// text, id, path and disk primitives every writer of the record uses, the cleaners that make
// any stored or incoming value a valid record, and the version setters and queries.
//
// Records are `orx::Json` values. A cleaner takes any value, never changes it, never throws
// and logs nothing; it returns a complete new record, an empty record or no value, and its
// caller leaves out what yields no value. Texts are UTF-8; every length and cut counts code
// points; "white space" is Python's str.isspace set (U+001C..U+001F included).
#pragma once

#include "core/orx_json.h"
#include "platform/orx_platform_fileops.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvex_aiproject {

using orx::Json;

// ---------------------------------------------------------------------------------------
// Identifiers, files and versions
inline constexpr int SCHEMA = 2;
inline constexpr const char* PROJECT_FILE = "project.json";
inline constexpr const char* FOLDER_SUFFIX = "_AI";
inline constexpr const char* SCENE_KEY = "ai_project";
inline constexpr const char* CAMERA_KEY = "ai_id";
inline constexpr std::size_t PROJECT_ID_LEN = 32;
inline constexpr std::size_t CAMERA_ID_LEN = 16;
inline constexpr std::size_t SPACE_ID_LEN = 8;
inline constexpr std::size_t LINK_SIG_LEN = 20;
inline constexpr const char* SOURCE_DIR = "_src";
inline constexpr const char* SAMPLE_FOLDER = "_anh_mau";
inline constexpr const char* MATCH_SUFFIX = "_match";
inline constexpr int RAYS_V = 1;
inline constexpr int LIGHT_SEEDS_V = 2;
inline constexpr int CONTEXT_V = 2;

// Limits: texts in characters, files in bytes, times in seconds.
// NAME_MAX of the record; the trailing underscore keeps it apart from the POSIX macro.
inline constexpr std::size_t NAME_MAX_ = 80;
inline constexpr std::size_t NOTE_MAX = 600;
inline constexpr std::size_t PROMPT_MAX = 4000;
inline constexpr std::size_t BRIEF_MAX = 8000;
inline constexpr std::size_t INPUT_MAX = 600;
inline constexpr std::size_t REF_TEXT_MAX = 400;
inline constexpr std::size_t REL_MAX = 120;
inline constexpr long long JSON_MAX_BYTES = 8388608;
inline constexpr long long IMAGE_MAX_BYTES = 67108864;
inline constexpr long long MIN_FREE_BYTES = 524288000;
inline constexpr int VERSION_MAX = 999;
inline constexpr double LOCK_STALE_S = 10.0;
inline constexpr std::size_t LIGHT_VARIANTS_MAX = 29;
inline constexpr std::size_t TRY_LIGHTS_MAX = 4;
inline constexpr std::size_t LIGHT_NAME_MAX = 40;
inline constexpr std::size_t LIGHT_TEXT_MAX = 300;
inline constexpr std::size_t LIGHT_AUTO_WORDS = 5;
inline constexpr std::size_t DESC_MATERIALS_MAX = 400;
inline constexpr std::size_t DESC_NOTES_MAX = 400;
inline constexpr std::size_t CONTEXT_MAX = 300;
inline constexpr std::size_t SKY_MAX = 300;
inline constexpr std::size_t REQUEST_MAX = 400;
inline constexpr std::size_t RAYS_MAX_SAMPLES = 2000;
inline constexpr std::size_t RAYS_MAX_SIGHT = 50000;
inline constexpr int RAYS_MAX_TOTAL = 10000;
inline constexpr std::size_t ROOM_MOVES_MAX = 12;
inline constexpr std::size_t ROOM_KEPT_MAX = 50;
inline constexpr std::size_t ROOM_MOVE_TEXT_MAX = 300;
inline constexpr std::size_t ROOM_QUOTE_MAX = 600;
inline constexpr std::size_t SUGGEST_CACHE_MAX = 50;
inline constexpr std::size_t SUGGEST_ITEMS_MAX = 12;
inline constexpr std::size_t SUGGEST_TEXT_MAX = 110;
inline constexpr std::size_t SUGGEST_WHY_MAX = 140;
inline constexpr const char* SUGGEST_RULES = "rules-37";

// The member `key` of a record, or a null value (also for a non-record); never copies.
const Json& field(const Json& record, std::string_view key);
// The member `key` of a record, to change or take over; null when absent (nothing is added).
Json* member_of(Json& record, std::string_view key);
// An empty record with room for `n` members, for the large records the cleaners build.
Json record_with_room(std::size_t n);

// Enumerations and fixed values.
template <std::size_t N>
using Names = std::array<std::string_view, N>;
inline constexpr Names<7> IMAGE_EXTS{".png", ".jpg", ".jpeg", ".webp", ".bmp", ".tif", ".tiff"};
inline constexpr Names<5> REF_GROUPS{"style", "light", "material", "tone", "furniture"};
inline constexpr Names<6> BRIEF_FIELDS{"site", "style", "materials", "light", "audience", "avoid"};
inline constexpr Names<6> BRIEF_INPUTS{"building", "style", "materials", "light", "avoid", "extra"};
inline constexpr Names<3> MAKERS{"manual", "flow", "api"};
inline constexpr Names<5> SOURCES{"viewport", "test_render", "batch", "file", ""};
struct RelateThresholds {
  double same;
  double near;
};
inline constexpr RelateThresholds RELATE_DEFAULT{0.35, 0.1};
inline constexpr Names<4> ASPECTS{"light", "style", "materials", "avoid"};
inline constexpr Names<9> LIGHT_SEEDS{"morning", "day", "golden", "sunset", "lamps", "night", "rain", "mist", "overcast"};
inline constexpr Names<4> LIGHT_SEEDS_OLD{"day", "golden", "night", "overcast"};
inline constexpr const char* LIGHT_PROJECT = "project";
inline constexpr const char* LIGHT_RENDER = "render";
inline constexpr const char* LIGHT_SAMPLE = "sample";
inline constexpr const char* LIGHT_FALLBACK = "golden";
inline constexpr Names<3> VIEW_KINDS{"interior", "exterior", "aerial"};
inline constexpr Names<2> PLACE_VALUES{"interior", "exterior"};
inline constexpr Names<2> CONTEXT_MODES{"keep", "add"};
inline constexpr const char* CONTEXT_DEFAULT = "add";
inline constexpr const char* CONTEXT_OLD_DEFAULT = "keep";
inline constexpr Names<3> CONTEXT_STYLES{"garden", "dalat", "sea"};
inline constexpr Names<2> MASSING_MODES{"finish", "keep"};
inline constexpr const char* MASSING_DEFAULT = "finish";
inline constexpr Names<2> CONTEXT_BY{"ai", "user"};
inline constexpr Names<2> BIG_SIZES{"2K", "4K"};
inline constexpr Names<2> PROJECT_LIGHT_OLD_NAMES{"du an", "project"};
inline constexpr Names<7> ROOM_MOVE_SRC{"extra", "materials", "light", "style", "building", "avoid", "ai"};
inline constexpr Names<3> SUGGEST_ASPECTS{"light", "materials", "space_materials"};
// Linking words before which a long light phrase is cut (compared after case folding).
extern const Names<34> NAME_BREAK_WORDS;
// Folded Vietnamese two-word expressions that a four-word cut must not split.
extern const Names<60> NAME_COMPOUNDS;

// Stock light sentences per seed key, one per view kind in the order of VIEW_KINDS; an empty
// cell where the key has no sentence for that kind. The prompt client words its lights with
// these same tables.
using DirectionRow = std::array<std::string_view, 3>;
extern const std::array<std::pair<std::string_view, DirectionRow>, 9> DIRECTION_TEXT;
extern const std::array<std::pair<std::string_view, DirectionRow>, 9> DIRECTION_TEXT_VI;

template <std::size_t N>
constexpr bool one_of(std::string_view s, const Names<N>& names) {
  for (std::string_view n : names)
    if (n == s) return true;
  return false;
}
// A Json value that is a text equal to one of `names`.
template <std::size_t N>
bool text_one_of(const Json& v, const Names<N>& names) {
  return v.is_string() && one_of(*v.get_ptr<const Json::string_t*>(), names);
}

// ---------------------------------------------------------------------------------------
// Patterns of the schema. Each is matched in full, without flags; `pattern` is its source.
struct TextPattern {
  std::string_view pattern;
  bool (*fullmatch)(std::string_view s) noexcept;
  bool operator()(std::string_view s) const noexcept { return fullmatch(s); }
  bool operator()(const std::string& s) const noexcept { return fullmatch(s); }
  bool operator()(const char* s) const noexcept { return fullmatch(s); }
  bool operator()(const Json& v) const noexcept;  // false for anything but a text
};
namespace detail {
bool is_hex(std::string_view s) noexcept;
bool is_variant_id(std::string_view s) noexcept;
bool is_sig(std::string_view s) noexcept;
bool is_move_id(std::string_view s) noexcept;
bool is_bad_name_char(char32_t c) noexcept;
}  // namespace detail
inline constexpr TextPattern HEX_{"^[0-9a-f]+$", &detail::is_hex};
inline constexpr TextPattern VARIANT_ID_{"^[a-z0-9_]{1,16}$", &detail::is_variant_id};
inline constexpr TextPattern SIG_{"^[0-9a-f]{8,64}$", &detail::is_sig};
inline constexpr TextPattern MOVE_ID_{"^[0-9a-f]{10}$", &detail::is_move_id};
// One character not allowed in a file or folder name.
struct CharPattern {
  std::string_view pattern;
  bool (*matches)(char32_t c) noexcept;
  bool search(std::string_view s) const noexcept;  // any character of `s` matches
};
inline constexpr CharPattern BAD_NAME_{"[<>:\"/\\\\|?*\\x00-\\x1f]", &detail::is_bad_name_char};
// The 22 Windows device names, lower case.
extern const Names<22> RESERVED_;
bool is_reserved_name(std::string_view name);  // its lower-cased whole text is in RESERVED_

// The module's load step: binds the runtime proxy, the log and the per-camera prompt helpers
// of the plug-in foundation, then its tables. Runs once; later calls return at once.
void load();
// The runtime flag as bound when the module loaded.
bool HAS_MAX();

// ---------------------------------------------------------------------------------------
// Text, id, path and disk primitives
inline constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

// White-space runs turned into single blanks, none at the ends.
std::string collapse_ws(std::string_view s);
// A text as its code points, and back; for cuts and searches at character positions.
std::u32string code_points(std::string_view s);
std::string utf8_of(std::u32string_view s);
// The value as text, as Python's str() gives it: a text as it is, True/False, 12, 1.5,
// None, lists and records in their repr.
std::string text_form(const Json& value);
// The same, with the empty text for an empty value (null, false, 0, "", [], {}).
std::string text_or_empty(const Json& value);
// Multi-line text: null gives ""; CR LF and lone CR become LF; trailing white space goes;
// the first `limit` characters.
std::string _text(const Json& value, std::size_t limit);
// One line: an empty value gives ""; white-space runs become single blanks; then the cut.
std::string _line(const Json& value, std::size_t limit = NAME_MAX_);
// White space collapsed, then cut to `n` characters. A cut never leaves white space at the
// end of any of these texts, so a cleaned text cleans to itself.
std::string collapse_cut(std::string_view s, std::size_t n);
// `_text(value, 2n)`, white space collapsed, then cut to `n`.
std::string _flat(const Json& value, std::size_t n);
// For values handed over: `_text(value, limit)`, taking the stored text itself when it already
// has that form; and `clean(value)` for a cleaning that keeps a collapsed text of at most `n`
// characters as it is.
std::string take_text(Json&& value, std::size_t limit);
std::string take_collapsed(Json&& value, std::size_t n, const std::function<std::string(const Json&)>& clean);
// The value as a lower-case hex id of exactly `length` digits, or "".
std::string _hex_id(const Json& value, std::size_t length);
std::string hex_id_of(std::string_view text, std::size_t length);  // of a text, "" included
// Bytes as lower-case hexadecimal digits.
std::string hex_of(const unsigned char* bytes, std::size_t n);
std::string new_project_id();
std::string new_camera_id();
std::string new_space_id();
// An integer within low..high (no upper bound when `high` is empty), else `def`. Numbers
// beyond the 64-bit range, infinities and NaN give `def`.
long long _int(const Json& value, long long def = 0, long long low = 0, std::optional<long long> high = std::nullopt);
// Python's float() reading of a number, true/false or numeric text; no value otherwise.
std::optional<double> number_of(const Json& value);
// A file-safe name of at most NAME_MAX_ characters and at most NAME_BYTES_MAX UTF-8 bytes.
inline constexpr std::size_t NAME_BYTES_MAX = 240;
std::string safe_name(const Json& name, std::string_view fallback = "camera");
// A safe relative path with backslash separators, or "".
std::string clean_rel(const Json& rel);
// The last path component after "\", "/" or a drive colon.
std::string file_name_of(std::string_view text);

// Paths follow the OS profile of the platform layer (posix, or the windows rules as logic).
std::string _norm(std::string_view path);
bool is_inside(std::string_view root, std::string_view path);
bool is_network_path(const Json& path);
long long free_bytes(const std::string& folder);
// Throws orx::TypeError when `need` is not a number.
bool enough_space(const std::string& folder, const Json& need = 0);
// Throws orx::ValueError("file too large") past `limit`, orx::OSError when the file cannot
// be opened or read.
std::string sha256_file(const std::string& path, long long limit = IMAGE_MAX_BYTES);

// ---------------------------------------------------------------------------------------
// Description language and image-set helpers shared with the cleaners
std::string _fold(const Json& text);
std::string fold_text(std::string_view s);  // _fold of a text, the empty text included
std::string pair_key(std::string_view a, std::string_view b);
std::string join_key(const Json& a, const Json& b);
std::string _context_anchor(const Json& value);
std::string _move_id(std::string_view room, std::string_view materials, std::string_view light);
std::optional<Json> _clean_move(const Json& raw);
std::optional<Json> _clean_suggest_item(const Json& raw);
Json _clean_suggest(const Json& raw);
// Rebuilds `data.brief.moves`; `ai_moves` defaults to the stored AI moves.
void _refresh_moves(Json& data, const Json* ai_moves = nullptr);
// How often `_refresh_moves` ran in this process (the cleaner's upgrade step calls it).
long long refresh_moves_calls();

// ---------------------------------------------------------------------------------------
// Light variants and light names
std::optional<Json> _clean_variant(const Json& raw);
bool _is_seed_sentence(std::string_view seed, const Json& words);
std::string light_name_from(const Json& text);
std::size_t name_cut_at(const std::vector<std::string>& parts, std::size_t limit);
std::string cut_words(const Json& text, std::size_t limit);

// Description and aspect cleaners
Json _upgrade_aspects(const Json& brief, const Json& look_at);
Json _add_new_seeds(const Json& variants);
Json _clean_aspects(const Json& raw);
Json _clean_desc(const Json& raw, std::size_t limit_materials = DESC_MATERIALS_MAX);
Json _clean_version_desc(const Json& raw);
Json _clean_version_desc(Json&& raw);  // the same result; takes over what needs no change

// View rays
Json _empty_rays();
Json _clean_rays(const Json& raw);
Json _clean_rays(Json&& raw);  // the same result; takes over what needs no change

// Version records
std::optional<Json> _clean_version(const Json& raw);
std::optional<Json> _clean_version(Json&& raw);  // the same result; takes over what needs no change
Json _clean_match(const Json& raw);
Json _clean_big(const Json& raw);
// The file name built from a stored value: the last path component of its text, cut to
// 160 characters ("" for an empty value). Only a text can make a valid image name.
std::string image_name_of(const Json& value);
// Where the extension of a file name begins, or npos.
std::size_t extension_start(std::string_view name);
// The extension of a file name, lower-cased ("" when none; leading dots begin none).
std::string extension_of(std::string_view name);
bool is_image_name(std::string_view name);

// Camera records
std::optional<Json> _clean_camera(const Json& raw);
std::optional<Json> _clean_camera(Json&& raw);  // the same result; takes over what needs no change
Json _clean_camera_fields(const Json& raw, Json versions, long long anchor, long long used, long long looked,
                          const std::vector<std::string>& pending);
std::optional<Json> _clean_geo(const Json& raw);
std::optional<Json> _clean_ref(const Json& raw);

// The record
Json empty_project(const Json& name = nullptr, const Json& project_id = nullptr);
Json empty_desc();
// The stored form: each set of `spaces` carries `pos`, its 0-based index.
Json for_disk(const Json& data);
// The stored `schema` of a raw record as a whole number of 1 or more, or no value. A store
// refuses to write a project whose stored schema is above SCHEMA: the cleaner reads it as
// SCHEMA and would drop what the newer version added.
std::optional<long long> stored_schema(const Json& raw);
// Any value made a valid record, or no value (not a record, bad schema, bad id).
std::optional<Json> clean_project(const Json& raw);
// The same result from a value the caller hands over (a record just read): its large parts
// are taken over where they need no change instead of copied.
std::optional<Json> clean_project(Json&& raw);
// A relation score rounded to 4 decimals exactly as Python's round(x, 4).
double round4(double x);

// Cleaners of records owned by the timeline and edit modules. They sit above this module, so
// they install their cleaners here when they load; until then a non-record gives {} and a
// record passes as given.
using RecordCleaner = std::function<Json(const Json& raw)>;
void set_timeline_cleaner(RecordCleaner fn);
void set_edit_cleaner(RecordCleaner fn);
Json clean_timeline(const Json& raw);  // orvex_aitimeline::clean_record
Json clean_edit(const Json& raw);      // orvex_aiedit::clean

// ---------------------------------------------------------------------------------------
// Project store: `project.json` in the project folder, changed only by update_project, which
// holds the folder's lock, re-reads and cleans the record, applies the change, raises `rev`
// and replaces the file atomically. Reads take no lock: the file only ever changes by one
// rename, so a reader sees the old or the new record whole.
struct ProjectResult {
  std::optional<Json> record;
  // "" on success, else "missing", "too_large", "corrupt", "busy", "space", "write",
  // "network", "exists", "newer" (made by a newer version: readable, never written).
  std::string error;
};
// A change returns false exactly when it changed nothing; then nothing is written and `rev`
// stays. A change may throw: the lock is released, the file is unchanged and the error
// reaches the caller (who catches it at its Qt boundary).
using Change = std::function<bool(Json& record)>;

inline constexpr const char* LOCK_FILE = ".project.lock";
inline constexpr double LOCK_WAIT_S = 3.0;
inline constexpr double LOCK_POLL_S = 0.05;
inline constexpr int RENAME_TRIES = 7;
inline constexpr double RENAME_FIRST_WAIT_S = 0.02;

std::string project_path(const std::string& folder);
ProjectResult read_project(const std::string& folder);
ProjectResult update_project(const std::string& folder, const Change& change);
ProjectResult create_project(const std::string& folder, const Json& name);
// The proposed project folder beside a scene file ("" for an unsaved scene).
std::string default_folder(const std::string& max_file);
// The project folder relative to the scene file's folder, "\"-joined, or "".
std::string rel_for(const std::string& max_file, const std::string& folder);

// The text of a stored JSON file: UTF-8 as it stands, keys sorted, one blank of indentation,
// "\n" line ends, no final newline (Python's json.dumps(sort_keys=True, indent=1,
// ensure_ascii=False)).
std::string json_file_text(const Json& data);
// json_file_text(for_disk(record)) without copying the record: each set holds its `pos` only
// while the text is made, so the record comes back as it was.
std::string disk_text(Json& record);
// Writes the text to `path` + "." + 8 random hex digits + ".tmp", forces it to disk, renames
// it over `path` (retrying a refused rename 6 times, 0.02 s doubling) and forces the folder.
// `replace` false: the rename refuses an existing target (orx::OSError EEXIST). Throws
// orx::OSError; the target is unchanged on every failure.
void write_text_atomic(const std::string& path, std::string_view text, bool replace = true, int mode = 0666);
void _write_json_atomic(const std::string& path, const Json& data);

// The project lock: an flock on the folder's persistent `.project.lock`, polled every
// LOCK_POLL_S up to LOCK_WAIT_S on the monotonic clock. `ok` tells whether it was taken; the
// lock goes with the guard (and with the process, should it die).
class _Lock {
 public:
  explicit _Lock(const std::string& folder);
  _Lock& enter();
  std::string path;
  bool ok = false;

 private:
  orx::platform::FileLock lock_;
};

// ---------------------------------------------------------------------------------------
// Per-user registry of projects and preferences: `ai_projects.json` in Velmar/Orvex under the
// local application-data folder (folders made 0700, the file 0600). Writers hold an flock on
// `ai_projects.json.lock`. A file that exists but cannot be read, is corrupt or is too large
// is never overwritten: the next write moves it aside as `ai_projects.json.bad-<stamp>`.
inline constexpr double REGISTRY_POLL_S = 0.005;
struct RegistrySetting {
  std::string path;  // when not empty, the registry's path as it stands
};
RegistrySetting& _REGISTRY();
std::string registry_path();
Json _registry_read_raw();
Json _registry_read();
std::string registry_get(const std::string& project_id);
bool registry_put(const std::string& project_id, const std::string& folder);
Json pref_get(const std::string& key, const Json& def = nullptr);
bool pref_put(const std::string& key, const Json& value);

// ---------------------------------------------------------------------------------------
// The scene's pointer to its project (member SCENE_KEY of the root node's scene data) and
// where the project is found. Without the host every host call answers its plain result.
Json clean_pointer(const Json& raw);
bool _matches(const std::string& folder, const std::string& project_id);
// The project folder of a pointer's `rel` ("\"-separated as stored) below `here`, in the
// separators of the OS profile.
std::string rel_folder(const std::string& here, const std::string& rel);
Json resolve(const std::string& max_file, const Json& pointer);
std::optional<Json> found_summary(const std::string& folder);
Json read_pointer();
std::optional<bool> write_pointer(const std::string& project_id, const std::string& rel);
bool mark_scene_changed();

// ---------------------------------------------------------------------------------------
// Camera identity: which AI camera id each scene camera carries.
struct SceneCameraEntry {
  std::int64_t handle = 0;
  std::string name;
  std::string stored_id;  // camera_ai_id of its data record; "" when none
};
using HandleIds = std::vector<std::pair<std::int64_t, std::string>>;  // in input order
struct CameraIdPlan {
  HandleIds ids;                       // every camera: the id it is to carry
  HandleIds writes;                    // the cameras whose stored id must be written
  std::vector<std::int64_t> relinked;  // linked again to an existing record
};
// The comparable form of a camera or record name: one line of at most NAME_MAX_, case-folded.
std::string name_key(const Json& name);
std::string camera_ai_id(const Json& app_data);
HandleIds camera_link_sigs(const std::vector<std::int64_t>& handles);
ProjectResult note_link_sigs(const std::string& folder, const Json& sigs);
CameraIdPlan plan_camera_ids_ex(const std::vector<SceneCameraEntry>& cameras, const Json& project_cameras,
                                const std::vector<std::string>& held = {}, const HandleIds& sigs = {});
long long record_rank(const Json& record);

// ---------------------------------------------------------------------------------------
// Camera records and the ids in the scene's cameras.
inline constexpr const char* CAMERAS_DIR = "cameras";
// Writes each id (and, for `copied` handles, a marked copy of the prompt) into the camera's
// data record outside the user's undo; the handles written, in order.
std::vector<std::int64_t> write_camera_ids(const HandleIds& writes, const std::vector<std::int64_t>& copied = {});
// Entries: records {ai_id, name, group, sig}. True when a record changed.
bool sync_cameras(Json& data, const Json& cameras);
std::vector<std::string> orphan_records(const Json& data, const std::vector<std::string>& scene_ids = {});
std::vector<std::pair<std::string, long long>> free_named_records(const Json& data, const Json& name,
                                                                  const std::string& own_id = "",
                                                                  const std::vector<std::string>& scene_ids = {});
std::string camera_dir(const std::string& folder, const Json& data, const std::string& ai_id);
long long next_version(const Json& record);
std::string _unique(const std::string& path);

// ---------------------------------------------------------------------------------------
// Room kinds and light variants. Names are compared in folded form (`_fold`).
struct RoomWords {
  std::string_view kind;
  std::vector<std::string_view> words;  // folded
};
extern const std::array<RoomWords, 11> ROOM_WORDS;
// The kind key of a name, or "": the kind whose whole word starts earliest; ties go to the
// kind listed first.
std::string room_kind(const Json& name);
void set_kind_labels(const Json& labels);
Json KIND_LABELS();
// The labels of one or two kinds found among the names, joined with " + "; "" otherwise.
std::string kind_name(const std::vector<std::string>& names);
Json light_variants(const Json& data);
std::string light_default(const Json& data);
std::optional<Json> variant_of(const Json& data, const std::string& vid);

// ---------------------------------------------------------------------------------------
// Material elements and clauses.
using KeySet = std::set<std::string>;
struct MaterialClause {
  std::string text;
  KeySet elements;
  bool operator==(const MaterialClause&) const = default;
};
inline constexpr Names<12> MATERIAL_ELEMENT_KEYS{"kitchen_top", "tv_wall", "bath",    "window", "door",      "stairs",
                                                 "ceiling",     "floor",   "wall",    "curtain", "furniture", "metal"};
inline constexpr Names<3> EXTERIOR_KINDS{"exterior", "garden", "balcony"};
inline constexpr Names<7> INTERIOR_ELEMENTS{"floor", "furniture", "curtain", "ceiling", "kitchen_top", "tv_wall", "bath"};
KeySet _elements_of(const Json& clause);
std::vector<MaterialClause> material_clauses(const Json& text);
KeySet material_cover(const std::vector<Json>& texts);
std::vector<std::string> material_elements(const Json& text);
std::string material_family(const Json& text);
// True when the text names a material (MATERIAL_NOUNS).
bool names_material(const std::string& text);
std::pair<std::string, std::vector<MaterialClause>> filter_materials(const Json& text, const KeySet& cover);
KeySet camera_room_kinds(const Json& data, const std::string& ai_id);
KeySet foreign_elements(const Json& data, const std::string& ai_id);

// ---------------------------------------------------------------------------------------
// View kinds and brief values.
// The sentence of the light choice "keep the render's own light", by language code.
extern const std::array<std::pair<std::string_view, std::string_view>, 2> LIGHT_RENDER_TEXT;
// Brief field key -> the label words (lower case, tried in order) that a value may echo.
extern const std::array<std::pair<std::string_view, std::vector<std::string_view>>, 4> LABEL_ECHO;
Json view_geo(const Json& data, std::string_view ai_id);
// (kind, source): source is "chosen", "label", "geo", "ai", "name", "lean" or "default".
std::pair<std::string, std::string> view_kind_source(const Json& data, std::string_view ai_id, bool chosen = true);
std::string view_kind_guess(const Json& data, std::string_view ai_id);
std::string view_kind(const Json& data, std::string_view ai_id);
bool _is_exterior(const Json& data, std::string_view ai_id);
std::string variant_text(const Json& data, const Json& variant, std::string_view lang = "en",
                         std::string_view ai_id = "");
std::string _brief_value(const Json& data, std::string_view key, std::string_view lang);
// The value as collapsed text without the field's own label echoed at its start.
std::string strip_label_echo(const Json& value, std::string_view key);
std::string _ref_fill(const Json& data, std::string_view group, std::string_view lang);

// Image sets as the description language reads them.
// True when the brief's summary has an "en" or "vi" text and is not older than the inputs.
bool summary_fresh(const Json& data);
// The displayed image sets, in display order: records {key, name, named, cams, lead, anchor
// ([camera id, v] or null), adjacent, join, auto, status, look_changed}.
Json spaces(const Json& data, const Json& names = nullptr);

// ---------------------------------------------------------------------------------------
// Camera relations.
inline constexpr std::size_t ANCHOR_BORROW_MAX = 1;
struct RelatedCamera {
  std::string id;
  std::string level;  // "same" (same image set) or "near"
  double score = 0;
  bool operator==(const RelatedCamera&) const = default;
};
struct StaleRef {
  std::string cam;
  long long v = 0;    // the version recorded as the reference
  long long now = 0;  // that camera's anchor now; 0 when the camera is gone
  bool operator==(const StaleRef&) const = default;
};
double relation(const Json& data, std::string_view a, std::string_view b);
std::string relation_level(const Json& data, double score, bool same_group = false);
std::vector<RelatedCamera> related(const Json& data, std::string_view ai_id);
// Anchor pairs [camera id, v] that the camera may borrow as references.
std::vector<Json> anchors_for(const Json& data, std::string_view ai_id, std::size_t limit = ANCHOR_BORROW_MAX,
                              const Json& names = nullptr);
std::vector<StaleRef> out_of_sync(const Json& data, std::string_view ai_id);

// ---------------------------------------------------------------------------------------
// Description change tracking, anchors and outdated aspects.
inline constexpr Names<2> ANCHOR_ASPECTS{"materials", "style"};
inline constexpr Names<3> OLD_ASPECTS{"light", "materials", "style"};
// The comparison key of a materials text: its folded clauses, without those that speak only of
// elements in `cover` (unless their folded text is in `keep`).
std::vector<std::string> _clause_key(const Json& text, const KeySet& cover, const KeySet& keep = {});
bool _same_words(const Json& a, const Json& b);
long long _desc_changed_at(const Json& data, std::string_view ai_id, const std::vector<std::string>& aspects);
// Keys of "light", "materials", "style" whose current words differ from the snapshot.
std::vector<std::string> _words_changed(const Json& data, std::string_view ai_id, const Json& desc);
std::vector<std::string> _project_alts(const Json& data, std::string_view key, const KeySet& cover = {});
std::vector<std::string> _same_meaning(const Json& data, std::string_view ai_id, std::string_view key);
KeySet _materials_cover_of(const Json& data, std::string_view ai_id);
KeySet _materials_keep_of(const Json& data, std::string_view ai_id);
// The part of a project-wide text that applies to the camera's own room.
std::string own_room_text(const Json& data, std::string_view ai_id, const Json& text);

// `v` 0 clears the camera's anchor; otherwise the version becomes its anchor and the other
// cameras of its set lose theirs.
ProjectResult set_anchor(const std::string& folder, const std::string& ai_id, long long v);
// A copy of the record whose camera picks the light variant `vid`; the record itself when the
// camera is unknown.
Json with_light(const Json& data, std::string_view ai_id, const Json& vid);
// The version of the camera whose image file has the bytes of `src`; 0 when none or on any
// file error.
long long same_image(const std::string& folder, const Json& data, const std::string& ai_id, const std::string& src);
std::vector<std::string> _anchor_aspects(const Json& data, std::string_view ai_id, long long at);
std::vector<std::string> anchor_look_aspects(const Json& data, std::string_view ai_id);
std::vector<std::string> anchor_differs_aspects(const Json& data, std::string_view ai_id);
bool anchor_look_changed(const Json& data, std::string_view ai_id);
bool anchor_brief_differs(const Json& data, std::string_view ai_id);
std::vector<std::string> version_old_aspects(const Json& data, std::string_view ai_id, const Json& version);
std::vector<std::string> current_old_aspects(const Json& data, std::string_view ai_id);
bool _old_by_look(const Json& data, std::string_view ai_id, const Json& version);

// ---------------------------------------------------------------------------------------
// Material joining. Outcomes: "already", "added", "full", "replaced".
struct CardAnchors {
  std::vector<std::pair<std::size_t, std::vector<std::string>>> after;  // clause index -> clauses, first met first
  std::vector<std::string> tail;
};
std::pair<std::string, std::string> join_materials(const Json& current, const Json& words, std::string_view how = "add",
                                                   long long limit = DESC_MATERIALS_MAX);
std::vector<std::string> same_element_clauses(const Json& current, const Json& words);
std::vector<std::string> dropped_clauses(const Json& before, const Json& after);
std::string _fit_words(const Json& words, long long room);
std::string _join_with_card(const std::vector<std::string>& out, std::size_t at, const Json& words);
bool _own_material(const Json& clause);
bool _many_sentences(const Json& text);
CardAnchors _anchor_card_clauses(const std::vector<MaterialClause>& field_clauses,
                                 const std::vector<std::set<std::string>>& have, const std::vector<std::string>& card);
std::pair<std::string, std::string> _insert_after(const std::string& current,
                                                  const std::vector<MaterialClause>& field_clauses,
                                                  const CardAnchors& anchors, long long limit);
// (text, outcome, replaced clauses).
std::tuple<std::string, std::string, Json> replace_materials(const Json& current, const Json& words,
                                                            long long limit = DESC_MATERIALS_MAX);

// ---------------------------------------------------------------------------------------
// Description resolution: light, materials, notes, style, building and avoid of a camera from
// its own description, its image set, the brief, the references and the light variants.
std::string _end_stop(const Json& text);
Json _light_entry(const Json& data, const Json& variant, std::string_view source, std::string_view lang,
                  std::string_view ai_id);
Json resolve_desc(const Json& data, std::string_view ai_id, std::string_view source = "", std::string_view option = "",
                  std::string_view lang = "en", bool own = true);
Json desc_snapshot(const Json& data, const std::string& ai_id, bool render = false, const std::string& source = "",
                   const std::string& option = "", const std::string& lang = "en");
Json sample_desc(const Json& data, const std::string& ai_id, const Json& refs, const Json& snap);

// ---------------------------------------------------------------------------------------
// Image import: a file copied into the camera's image folder as its next version.
struct ImportOptions {
  std::string prompt;
  std::string source;
  std::string maker = "manual";
  Json refs = nullptr;
  double now = 0;  // 0: the current time
  bool render = false;
  Json desc = nullptr;  // a record to store as it is; null: the camera's current description
  std::string src_name;
  bool doubt = false;
  bool auto_anchor = true;
};
struct ImportResult {
  std::optional<Json> version;
  std::string error;  // "", "type", "missing", "too_large", "space", "corrupt", "busy", "camera", "write"
};
ImportResult import_image(const std::string& folder, const std::string& ai_id, const std::string& src,
                          const ImportOptions& opts = {});
bool alone_in_room(const Json& data, const std::string& ai_id);

// Version setters and queries
ProjectResult set_version_edit(const std::string& folder, const std::string& ai_id, long long v, const Json& edit);
ProjectResult set_version_match(const std::string& folder, const std::string& ai_id, long long v,
                                const Json& file_name, const Json& key_cam, const Json& key_v);
ProjectResult set_used(const std::string& folder, const std::string& ai_id, long long v);
ProjectResult set_match_wanted(const std::string& folder, const Json& flag = true);
// Stores a version's cleaned timeline; an empty one never clears a stored one.
ProjectResult set_version_flow(const std::string& folder, const std::string& ai_id, long long v, const Json& flow);
// Each value that is not null is stored; a found version is written even when nothing differs.
ProjectResult set_version_info(const std::string& folder, const std::string& ai_id, long long v,
                               const Json& note = nullptr, const Json& client = nullptr, const Json& likes = nullptr,
                               const Json& sent_at = nullptr);
// (text, "empty" | "same" | "full" | "added").
std::pair<std::string, std::string> merge_request(const Json& current, const Json& addition, long long limit);
// The file that stands for a version: its matched copy when wanted, else the image; only an
// existing file inside the project folder; "" otherwise.
std::string version_path(const std::string& folder, const Json& data, const std::string& ai_id, long long v,
                         bool raw = false);
std::string match_name(const Json& version);
bool match_wanted(const Json& data);
bool version_doubt(const Json& data, const std::string& ai_id);
long long current_v(const Json& record);

// ---------------------------------------------------------------------------------------
// The surroundings choices of a camera's image set, as the brief composer reads them.
inline constexpr std::size_t CONTEXT_KIND_MAX = 60;
Json _space_of(const Json& data, std::string_view ai_id);
std::string context_mode(const Json& data, std::string_view ai_id = "");
std::string project_context(const Json& data);
std::string space_context(const Json& data, std::string_view ai_id);
bool context_is_old(const Json& space);
std::string space_context_kind(const Json& data, std::string_view ai_id);
std::string context_style(const Json& data, std::string_view ai_id = "");
std::string massing_mode(const Json& data, std::string_view ai_id = "");

// ---------------------------------------------------------------------------------------
// Results of the writers that report what their change step made: the pair of
// update_project and the step's own result, which tells what was stored only when `error`
// is empty (it starts empty and stays empty when the step made no edit).
template <class T>
struct WriteResult {
  std::optional<Json> record;
  std::string error;
  T made{};
};

// ---------------------------------------------------------------------------------------
// Room clauses: sentences of a free text addressed to one room ("Phòng ngủ: thảm len").
struct AddressedClause {
  std::string room;   // the head as written, white space collapsed
  std::string body;   // what follows the separator; continuing sentences after ". "
  std::string quote;  // the sentence(s) as written
  bool operator==(const AddressedClause&) const = default;
};
extern const Names<53> ROOM_ADDRESS;
bool says_light(const Json& text);
std::string _room_address(const Json& head, const std::vector<std::string>& targets = {});
// (the text without its room clauses, the clauses in text order).
std::pair<std::string, std::vector<AddressedClause>> find_room_clauses(const Json& text,
                                                                       const std::vector<std::string>& targets = {});
// (materials pieces, light pieces) of a clause body, each at most ROOM_MOVE_TEXT_MAX.
std::pair<std::string, std::string> split_room_clause(const Json& body);

// Room moves of the brief.
std::vector<Json> rule_moves(const Json& inputs, const std::vector<std::string>& targets = {});
bool _same_room(const Json& a, const Json& b);
std::vector<std::string> _space_names(const Json& data);

// Own room text.
std::string _cam_label(const Json& data, std::string_view cam_id, const Json& names = nullptr);
// (room name, camera label).
std::pair<std::string, std::string> _room_of(const Json& data, std::string_view ai_id, const Json& names = nullptr);
bool _clause_is_mine(const Json& room, const Json& space_name, const Json& cam_name);

// ---------------------------------------------------------------------------------------
// Set place, light sentence and shared request; camera status words and anchor marks.
extern const Names<2> REQUEST_LABELS;
ProjectResult set_camera_place(const std::string& folder, const std::string& ai_id, const Json& place);
std::string space_sky(const Json& data, std::string_view ai_id);
std::string space_request(const Json& data, std::string_view ai_id);
std::string _request_key(const Json& text);
bool request_changed(const Json& data, std::string_view ai_id);
ProjectResult set_space_request(const std::string& folder, const std::string& sid, const Json& text);
// `anchor`: the pair [camera id, version] of the key image the sentence was read from, or null.
ProjectResult set_space_sky(const std::string& folder, const std::string& sid, const Json& text, const Json& anchor);
// "none", "pick_anchor", "stale", "ok" or "no_ref"; `space` is the camera's SpaceView or null.
std::string camera_status(const Json& data, std::string_view ai_id, const Json& space = nullptr);
std::string context_anchor_mark(const Json& cam_id, const Json& v);

// Sample records: camera records for images from outside the scene.
bool is_sample(const Json& data, std::string_view cam_id);
std::string sample_of(const Json& data, std::string_view cam_id);
bool sample_key(const Json& data, std::string_view cam_id);

// ---------------------------------------------------------------------------------------
// Materials text replacement.
struct MaterialMark {
  std::string clause;
  KeySet elements;
  bool marked = false;
  bool operator==(const MaterialMark&) const = default;
};
std::vector<MaterialMark> _replace_marks(const Json& current, const KeySet& cover);

// ---------------------------------------------------------------------------------------
// Image set membership and making sets and samples.
// {camera id: new set id}.
WriteResult<Json> place_cameras(const std::string& folder, const std::vector<std::string>& cam_ids);
ProjectResult set_space_name(const std::string& folder, const std::string& sid, const Json& name,
                             std::string_view by = "user");
WriteResult<std::vector<std::string>> move_cameras(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                   const std::string& sid = "");
WriteResult<std::vector<std::string>> dissolve_set(const std::string& folder, const std::string& sid);
WriteResult<std::vector<std::string>> reset_cameras(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                    bool drop = false);
std::string _new_space(Json& data, const Json& name = "", std::string_view by = "auto", std::string_view after = "");
void _freeze_names(Json& data, const std::vector<std::string>& sids);
void _drop_empty_spaces(Json& data);
// `v` must be an integer to name a version.
WriteResult<std::string> make_set(const std::string& folder, const std::string& hero, const Json& v,
                                  const std::vector<std::string>& members = {}, const Json& name = "",
                                  const Json& context = "", const Json& request = "");
// `now` 0: the current time.
WriteResult<std::string> add_sample(const std::string& folder, const std::string& src, double now = 0,
                                    const std::string& sid = "", const Json& of = "");

// ---------------------------------------------------------------------------------------
// Light variants and camera descriptions.
inline constexpr double SIMILAR_LIGHT = 0.85;
// Python difflib's SequenceMatcher(None, a, b).ratio() over code points (with its rule for
// popular characters of a second sequence of 200 or more).
double _ratio(std::u32string_view a, std::u32string_view b);
WriteResult<std::string> add_light_variant(const std::string& folder, const Json& name, const Json& text);
std::optional<Json> similar_variant(const Json& data, const Json& text, std::string_view lang = "vi");
// A field given as no value stays as stored.
ProjectResult set_camera_desc(const std::string& folder, const std::string& ai_id,
                              const std::optional<Json>& light = std::nullopt,
                              const std::optional<Json>& materials = std::nullopt,
                              const std::optional<Json>& notes = std::nullopt);
WriteResult<std::vector<std::string>> set_lights(const std::string& folder, const std::vector<std::string>& ai_ids,
                                                 const Json& vid);

// ---------------------------------------------------------------------------------------
// Reference name cards, floor kinds, room material fit, suggestion cards and the cache.
struct NameRow {
  std::string_view key, vi, en;
};
extern const std::array<NameRow, 36> NAME_BASES;
extern const std::array<NameRow, 21> NAME_QUALIFIERS;
Json _ref_cards(const Json& data, std::string_view group, std::string_view lang, std::string_view ai_id = "");
std::string ref_name_words(const Json& file_name);
// (the row whose key is the longest prefix of `words`, or none; the words it covers).
template <std::size_t N>
std::pair<const NameRow*, std::size_t> _longest(const std::vector<std::string>& words,
                                                const std::array<NameRow, N>& table) {
  const NameRow* best = nullptr;
  std::size_t count = 0;
  for (const NameRow& row : table) {
    std::vector<std::string_view> key;
    for (std::size_t at = 0; at <= row.key.size();) {
      const std::size_t end = std::min(row.key.find(' ', at), row.key.size());
      key.push_back(row.key.substr(at, end - at));
      at = end + 1;
    }
    if (key.size() <= count || key.size() > words.size()) continue;
    if (std::equal(key.begin(), key.end(), words.begin())) {
      best = &row;
      count = key.size();
    }
  }
  return {best, count};
}
std::string ref_name_card(const Json& file_name, std::string_view lang = "vi");
extern const Names<5> FLOOR_KIND_NAMES;
KeySet floor_kinds(const Json& text, bool loose = false);
bool floor_conflict(const Json& card_text, const Json& room_materials);
extern const KeySet ELEMENT_HEADS_;
bool keeps_room_materials(const Json& text, const Json& room_materials);
bool fits_room_materials(const Json& text, const Json& room_materials);
Json room_respecting(const Json& items, const Json& room_materials);
KeySet _material_marks(const std::vector<MaterialClause>& clauses, std::string_view element);
std::string strip_comparison(const Json& text);
// The sun direction keys offered for a view kind, in offering order, and their sentences.
std::vector<std::string> directions_for(std::string_view kind);
std::string direction_sentence(std::string_view key, std::string_view kind, std::string_view lang);
Json suggestion_cards(const Json& data, std::string_view aspect, std::string_view ai_id = "", std::string_view sid = "",
                      std::string_view lang = "en", const Json& names = nullptr);
std::string suggest_key(std::string_view aspect, const Json& src_id, const Json& related_values, std::string_view lang,
                        const Json& model);
std::optional<Json> cached_suggestions(const Json& data, std::string_view owner, std::string_view aspect,
                                       std::string_view key);
std::optional<Json> latest_suggestions(const Json& data, std::string_view owner, std::string_view aspect,
                                       std::string_view key);
ProjectResult put_suggestions(const std::string& folder, const std::string& owner, const std::string& aspect,
                              const std::string& key, const Json& items, bool add = false);

// ---------------------------------------------------------------------------------------
// Prompt source images in the camera's "_src" folder, and version list edits.
// (file name, error word); `now` 0: the current time.
std::pair<std::string, std::string> save_prompt_source(const std::string& folder, const std::string& ai_id,
                                                       std::string_view image_bytes, std::string_view ext = ".jpg",
                                                       double now = 0);
std::string source_before(const std::string& folder, const Json& data, const std::string& ai_id, double when);
std::string prompt_source_path(const std::string& folder, const Json& data, const std::string& ai_id, const Json& name);
// The drop record {version, used}, empty when nothing was taken out.
WriteResult<Json> drop_version(const std::string& folder, const std::string& ai_id, const Json& v);
ProjectResult put_version_back(const std::string& folder, const std::string& ai_id, const Json& version,
                               long long used = 0);
WriteResult<std::vector<std::pair<std::string, long long>>> rekey_views(
    const std::string& folder, const std::vector<std::string>& cams, const std::pair<std::string, long long>& old_key,
    const std::pair<std::string, long long>& new_key);


}  // namespace orvex_aiproject
