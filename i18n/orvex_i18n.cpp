#include "i18n/orvex_i18n.h"

#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "core/orx_json.h"
#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "platform/orx_settings.h"
#include "foundation/orvex_log_tokens.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <exception>

// The texts are compiled in as a Qt resource. Its registration sits in a separate object
// of a static library, which the linker would drop unless something refers to it.
static void init_texts_resource() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(orvex_i18n_texts);
    return true;
  }();
  (void)registered;
}

namespace orvex_i18n {
namespace {

constexpr const char* TEXTS_DIR = ":/orvex_i18n/texts";

struct State {
  std::atomic<bool> english{false};  // current_lang: only "vi" or "en" can ever be current
  Table table;
};

State* load() {
  auto* s = new State;
  s->english = _read_saved_lang() == "en";

  std::vector<std::pair<std::string, std::string>> files;
  init_texts_resource();
  QDir dir(QString::fromLatin1(TEXTS_DIR));
  std::vector<std::string> names;
  for (const QString& n : dir.entryList(QDir::Files)) names.push_back(n.toStdString());
  std::sort(names.begin(), names.end());  // table order is file-name order, byte-wise
  for (const std::string& n : names) {
    QFile f(dir.filePath(QString::fromStdString(n)));
    if (!f.open(QIODevice::ReadOnly)) {
      orvex_log::_err("i18n: text file not readable: " + n);
      continue;
    }
    QByteArray bytes = f.readAll();
    files.emplace_back(n, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  std::vector<std::string> problems;
  s->table = make_table(files, &problems);
  for (const std::string& p : problems) orvex_log::_err("i18n: text table: " + p);

  run_completeness_check(s->table);
  // The error catalogue below shows its texts in the user's language from now on.
  orvex_errors::set_text_lookup([](std::string_view key) { return t(key); });
  return s;
}

State& st() { return orx::loader::state<State>("orvex_i18n", &load); }

bool valid_key(std::string_view k) {
  if (k.empty() || k[0] < 'a' || k[0] > 'z') return false;
  return std::all_of(k.begin(), k.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool is_clause_mark(char32_t c) {
  return c == U'.' || c == U':' || c == U';' || c == U'\u00B7' || c == U'?' || c == U'!' || c == U'\n';
}

// A decimal digit in the Unicode sense (Arabic-Indic and other scripts' 0-9 too); -1 when not.
int digit_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c < 0x80) return -1;
  if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

}  // namespace

// ---- Services -------------------------------------------------------------------------

std::string service_name(std::string_view engine) {
  for (const Service& s : SERVICES)
    if (s.code == engine) return std::string(s.name);
  for (const Service& s : SERVICES)
    if (s.code == DEFAULT_SERVICE) return std::string(s.name);
  return "Gemini";
}

// ---- The text table -------------------------------------------------------------------

const std::string* Row::text(std::string_view lang) const noexcept {
  const std::string* s = lang == "vi" ? &vi : lang == "en" ? &en : nullptr;
  return s && !s->empty() ? s : nullptr;
}

bool Table::add(Row row) {
  if (index_.find(std::string_view(row.key)) != index_.end()) return false;
  index_.emplace(row.key, rows_.size());
  rows_.push_back(std::move(row));
  return true;
}

const Row* Table::find(std::string_view key) const noexcept {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &rows_[it->second];
}

Table make_table(const std::vector<std::pair<std::string, std::string>>& files,
                 std::vector<std::string>* problems) {
  Table table;
  auto problem = [&](const std::string& file, std::size_t line, const std::string& what) {
    if (problems) problems->push_back(file + ":" + std::to_string(line) + ": " + what);
  };
  for (const auto& [file, content] : files) {
    std::string_view text(content);
    std::size_t line_no = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      ++line_no;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (orx::is_blank(line)) {
        problem(file, line_no, "blank line");
        continue;
      }
      orx::Json row;
      try {
        row = orx::loads(line);
      } catch (const std::exception& e) {
        problem(file, line_no, std::string("not JSON: ") + e.what());
        continue;
      }
      if (!row.is_array() || row.size() != 3 ||
          !std::all_of(row.begin(), row.end(), [](const orx::Json& v) { return v.is_string(); })) {
        problem(file, line_no, "not an array of three strings");
        continue;
      }
      Row r{row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>()};
      if (!valid_key(r.key)) {
        problem(file, line_no, "bad key '" + r.key + "'");
        continue;
      }
      if (r.vi.empty()) problem(file, line_no, "key '" + r.key + "' has no vi text");
      if (r.en.empty()) problem(file, line_no, "key '" + r.key + "' has no en text");
      std::string key = r.key;
      if (!table.add(std::move(r))) problem(file, line_no, "key '" + key + "' stands twice; the first row is kept");
    }
  }
  return table;
}

const Table& TRANSLATIONS() { return st().table; }

std::vector<std::string> completeness_warnings(const Table& table) {
  std::vector<std::string> lines;
  for (const Row& r : table) {
    const char* missing = r.vi.empty() ? "vi" : r.en.empty() ? "en" : nullptr;
    if (missing)
      lines.push_back(std::string(orvex_log::LOG_PREFIX) + " i18n WARNING: key '" + r.key + "' missing " + missing);
  }
  return lines;
}

void run_completeness_check(const Table& table) noexcept {
  try {
    if (!orvex_log::DEBUG_VERBOSE.load()) return;
    for (const std::string& line : completeness_warnings(table)) orx::platform::console_line(line);
  } catch (...) {
    // The check only informs; loading goes on whatever happens in it.
  }
}

// ---- Language ---------------------------------------------------------------------------

std::string current_lang() { return st().english.load() ? "en" : "vi"; }
std::string get_lang() { return current_lang(); }

void set_lang(std::string_view lang) {
  if (lang == "vi" || lang == "en") st().english = (lang == "en");
}

std::string _read_saved_lang() noexcept {
  try {
    orx::Settings settings;
    QVariant v = settings.qt().value(QStringLiteral("language"), QStringLiteral("vi"));
    // Only a stored text can name a language; a list, a number kept as such or bytes
    // read as their text form, which is never exactly "vi" or "en".
    if (v.typeId() != QMetaType::QString) return "vi";
    std::string lang = v.toString().toStdString();
    if (lang == "vi" || lang == "en") return lang;
  } catch (...) {
  }
  return "vi";
}

// ---- Lookup -------------------------------------------------------------------------------

std::string lookup(const Table& table, std::string_view lang, std::string_view key, std::string_view svc) {
  const Row* row = table.find(key);
  if (!row) return std::string(key);
  const std::string* text = row->text(lang);
  if (!text) text = row->text("en");
  if (!text) return std::string(key);
  std::string out = *text;
  static constexpr std::string_view SVC = "{svc}";
  std::size_t at = out.find(SVC);
  if (at == std::string::npos) return out;
  const std::string name = service_name(svc);  // asked only when the text names a service
  for (; at != std::string::npos; at = out.find(SVC, at + name.size())) out.replace(at, SVC.size(), name);
  return out;
}

std::string t(std::string_view key, std::string_view svc) {
  State& s = st();
  return lookup(s.table, s.english.load() ? "en" : "vi", key, svc);
}

QString tq(std::string_view key, std::string_view svc) { return QString::fromStdString(t(key, svc)); }

std::string plural(std::string_view text) {
  static constexpr std::string_view MARK = "(s)";
  if (text.find(MARK) == std::string_view::npos) return std::string(text);
  // One pass: the clause of a marker is everything since the last clause mark, counted
  // from the start of the text, so earlier markers stay inside it. Only whether the last
  // run of digits reads as exactly 1 matters, so no number is ever built.
  enum class Count { none, zero, one, more };
  Count count = Count::none;
  bool in_run = false;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, MARK.size(), MARK) == 0) {
      if (count != Count::one) out += 's';
      i += MARK.size();
      in_run = false;
      continue;
    }
    std::size_t start = i;
    char32_t c = orx::next_cp(text, i);
    out.append(text.substr(start, i - start));
    int d = digit_value(c);
    if (d >= 0) {
      if (!in_run) count = Count::zero;
      in_run = true;
      if (count == Count::zero) count = d == 0 ? Count::zero : d == 1 ? Count::one : Count::more;
      else count = Count::more;  // a digit after a non-zero lead makes 10 or more
    } else {
      in_run = false;
      if (is_clause_mark(c)) count = Count::none;
    }
  }
  return out;
}

}  // namespace orvex_i18n
