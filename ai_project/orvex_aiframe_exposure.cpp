// Source exposure checks: luma statistics of a small sample of an image, the verdict, and a
// cache per file version.
#include "ai_project/orvex_aiframe.h"

#include "core/orx_numbers.h"
#include "platform/orx_platform_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace orvex_aiframe {
namespace {

// Path, modification time in whole nanoseconds (a double of epoch seconds loses the last
// few hundred), size.
using CheckKey = std::tuple<std::string, long long, long long>;

struct Checks {
  std::mutex mu;
  std::map<CheckKey, ExposureCheck> table;
};
Checks& checks() {
  static Checks c;
  return c;
}

// The file version: the path in the OS profile's normal form, modification time, size.
std::optional<CheckKey> key_of(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  try {
    return CheckKey{orx::platform::norm_path(path), mtime, static_cast<long long>(st.st_size)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ExposureCheck measure(const std::string& path) {
  QImage image = read_image(path);
  if (image.isNull()) return {};
  if (image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
  const QImage small = image.scaled(EXPOSURE_SIDE, EXPOSURE_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
  std::vector<double> lumas;
  lumas.reserve(static_cast<std::size_t>(small.width()) * static_cast<std::size_t>(small.height()));
  std::unordered_map<std::uint32_t, int> colours;
  int most = 0;
  for (int y = 0; y < small.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
    for (int x = 0; x < small.width(); ++x) {
      const QRgb c = line[x];
      most = std::max(most, ++colours[c & 0xFFFFFFu]);
      lumas.push_back(0.2126 * (qRed(c) / 255.0) + 0.7152 * (qGreen(c) / 255.0) + 0.0722 * (qBlue(c) / 255.0));
    }
  }
  const double same = lumas.empty() ? 0.0 : static_cast<double>(most) / static_cast<double>(lumas.size());
  ExposureCheck check;
  check.stats = exposure_stats(std::move(lumas), same);
  check.state = exposure_verdict(check.stats);
  return check;
}

double round3(double v) { return orx::py_round(v, 3); }

}  // namespace

ExposureCheck source_check(const std::string& path) {
  const std::optional<CheckKey> key = key_of(path);
  if (!key) return {};
  Checks& c = checks();
  {
    std::lock_guard lock(c.mu);
    if (auto it = c.table.find(*key); it != c.table.end()) return it->second;
  }
  ExposureCheck check = measure(path);
  if (!check.stats) return check;  // unreadable: tried again next time
  std::lock_guard lock(c.mu);
  if (c.table.size() > 64) c.table.clear();
  c.table[*key] = check;
  return check;
}

std::string source_exposure(const std::string& path) { return source_check(path).state; }
bool is_blank(const std::string& path) { return source_check(path).state == BLANK; }

std::string unusable(const std::string& path) {
  const ExposureCheck c = source_check(path);
  return unusable_state(c.state, c.stats);
}

std::string unusable_state(std::string_view state, const std::optional<ExposureStats>& stats) {
  if (state == BLANK) return "blank";
  if (!stats) return "";
  return stats->black >= BLACK_SHARE ? "black" : "";
}

std::optional<ExposureStats> exposure_stats(std::vector<double> lumas, double same) {
  std::sort(lumas.begin(), lumas.end());
  const std::size_t n = lumas.size();
  if (n == 0) return std::nullopt;
  const double dn = static_cast<double>(n);
  double sum = 0;
  for (double v : lumas) sum += v;
  const double mean = sum / dn;
  ExposureStats s;
  s.median = lumas[n / 2];
  const auto hi = std::min(static_cast<std::size_t>(std::floor(dn * 0.95)), n - 1);
  const auto lo = static_cast<std::size_t>(std::floor(dn * 0.05));
  s.spread = lumas[hi] - lumas[lo];
  double sq = 0;
  std::size_t clip = 0, black = 0, dark = 0;
  for (double v : lumas) {
    sq += (v - mean) * (v - mean);
    clip += v > 0.98;
    black += v < 0.02;
    dark += v < 0.05;
  }
  s.std = std::sqrt(sq / dn);
  s.clip = static_cast<double>(clip) / dn;
  s.black = static_cast<double>(black) / dn;
  s.dark = static_cast<double>(dark) / dn;
  s.same = same;
  return s;
}

std::string exposure_verdict(const std::optional<ExposureStats>& stats) {
  if (!stats) return "";
  const ExposureStats& s = *stats;
  if (s.std < 0.01 || s.same >= 0.98) return BLANK;
  if (s.median < 0.18 || (s.black > 0.05 && s.dark > 0.4)) return "dark";
  if (s.median > 0.8 || s.clip > 0.15) return "bright";
  if (s.spread < 0.25 || s.std < 0.08) return "flat";
  return "";
}

Json stats_record(const std::optional<ExposureStats>& stats, std::string_view state) {
  if (!stats) return Json::object();
  Json r = Json::object();
  r["median"] = round3(stats->median);
  r["spread"] = round3(stats->spread);
  r["std"] = round3(stats->std);
  r["clip"] = round3(stats->clip);
  r["black"] = round3(stats->black);
  r["same"] = round3(stats->same);
  r["state"] = std::string(state);
  return r;
}

std::size_t checks_held() {
  Checks& c = checks();
  std::lock_guard lock(c.mu);
  return c.table.size();
}

}  // namespace orvex_aiframe
