// Translation: the current language ("vi" or "en"), the service names that texts speak of,
// the English plural marker "(s)", and the one text table of the plug-in.
//
// The table is compiled into the library from i18n/texts/*.jsonl (one row a line:
// ["key", "vi text", "en text"]; the files are read in file-name order) and filled once,
// when the module is first used, together with the language saved in the settings store.
// After that only the current language changes, and only through `set_lang`.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QString;

namespace orvex_i18n {

// ---- Services -------------------------------------------------------------------------

struct Service {
  std::string_view code;
  std::string_view name;
};

// Service code to display name, in this order.
inline constexpr std::array<Service, 3> SERVICES{{
    {"gemini", "Gemini"},
    {"flow", "Flow"},
    {"bridge", "Gemini"},
}};

// The service whose name stands for an absent code or one that SERVICES lacks.
inline constexpr std::string_view DEFAULT_SERVICE = "bridge";

// Display name of `engine`; an empty or unknown code (exact, case-sensitive match) gives
// the name of DEFAULT_SERVICE.
std::string service_name(std::string_view engine = {});

// ---- The text table -------------------------------------------------------------------

// One row: a key with its Vietnamese and English texts. An empty text counts as missing.
struct Row {
  std::string key;
  std::string vi;
  std::string en;

  // The text of `lang` ("vi" or "en"), or nullptr when the row lacks it.
  const std::string* text(std::string_view lang) const noexcept;
};

// Rows in table order, found by key through a hash index.
class Table {
 public:
  // Appends `row` unless the table already holds its key (then nothing changes).
  bool add(Row row);

  const Row* find(std::string_view key) const noexcept;
  bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }
  std::size_t size() const noexcept { return rows_.size(); }
  bool empty() const noexcept { return rows_.empty(); }
  const Row& operator[](std::size_t i) const { return rows_[i]; }
  std::vector<Row>::const_iterator begin() const noexcept { return rows_.begin(); }
  std::vector<Row>::const_iterator end() const noexcept { return rows_.end(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
  };
  std::vector<Row> rows_;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// Builds a table from text files given as (file name, content), in table order. A line
// that is not a row (not a JSON array of three strings, a key that is not lower-case
// ASCII letters, digits and underscores beginning with a letter, a blank line) is left
// out; a key seen before keeps its first row; a row with an empty text is kept. Each of
// these is described in `problems` as "<file>:<line>: <what>".
Table make_table(const std::vector<std::pair<std::string, std::string>>& files,
                 std::vector<std::string>* problems = nullptr);

// The text table of the plug-in, filled when the module loads and never changed after.
const Table& TRANSLATIONS();

// The console lines of the completeness check for `table`, one per row lacking a text:
// "[ORX] i18n WARNING: key '<key>' missing vi" (also when both are missing), else "... en".
std::vector<std::string> completeness_warnings(const Table& table);

// The completeness check run once when the module loads: while orvex_log::DEBUG_VERBOSE
// is on, writes completeness_warnings(table) to the console (not the log), one a line;
// while it is off, nothing. It only informs: any failure inside it is swallowed.
void run_completeness_check(const Table& table) noexcept;

// ---- Language ---------------------------------------------------------------------------

// The current language code, "vi" or "en".
std::string current_lang();
std::string get_lang();

// Makes `lang` current when it is exactly "vi" or "en"; any other value changes nothing.
// Neither stores the choice nor tells anyone: callers re-apply their texts.
void set_lang(std::string_view lang);

// The language saved under the top-level settings key "language": "vi" or "en" exactly
// as stored, else (absent, another value, not a text, unreadable store) "vi".
std::string _read_saved_lang() noexcept;

// ---- Lookup -------------------------------------------------------------------------------

// The text of `key` in the current language (the English text when the row lacks it),
// with every "{svc}" replaced by service_name(svc). A key the table lacks comes back
// unchanged. No other field is filled, nothing is trimmed and `plural` is not applied.
std::string t(std::string_view key, std::string_view svc = {});
QString tq(std::string_view key, std::string_view svc = {});

// What `t` does, against a given table and language code.
std::string lookup(const Table& table, std::string_view lang, std::string_view key, std::string_view svc = {});

// Resolves every English plural marker "(s)" against the last number before it in its
// clause (clauses end at . : ; · ? ! and line breaks): a count of exactly 1 drops the
// marker, any other count or no number gives "s".
std::string plural(std::string_view text);

}  // namespace orvex_i18n
