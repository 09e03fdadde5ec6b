// The colour adjustment engine of AI images: the adjustment record with its tone tables,
// cube LUT files, LUT look-up over pixel data with the LUT folders and catalogue, and the
// rendering and saving of adjusted images.
//
// Everything here runs without a host, a network or widgets; images are QImage (QtGui).
// Operations never change the record or image they are given and return new ones.
#pragma once

#include "ai_project/orvex_aimatch.h"
#include "core/orx_error.h"
#include "core/orx_json.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiadjust {

using orx::Json;

// ---- Constants ------------------------------------------------------------------------------

inline constexpr std::array<const char*, 6> KEYS = {"brightness", "contrast", "highlights",
                                                    "shadows",    "temperature", "saturation"};
inline constexpr int LIMIT = 100;
inline constexpr int LUT_AMOUNT = 100;
inline constexpr double EV_REACH = 1.0;
inline constexpr double GAMMA = 2.2;
inline constexpr double TONE_REACH = 0.28;
inline constexpr double TONE_PIVOT = 0.42;
inline constexpr double CONTRAST_REACH = 0.85;
inline constexpr std::array<double, 3> TEMP_GAINS = {0.12, 0.025, -0.12};
inline constexpr std::array<double, 3> LUMA = {0.2126, 0.7152, 0.0722};
inline constexpr std::array<int, 3> GRAY = {11, 16, 5};
inline constexpr std::array<const char*, 1> LUT_EXTS = {".cube"};
inline constexpr std::array<int, 2> LUT_SIZES = {2, 65};
inline constexpr long long LUT_FILE_MAX = 25165824;
inline constexpr int LUT_NAME_MAX = 160;
inline constexpr int LUT_LIST_MAX = 400;
inline constexpr int LUT_DEPTH = 2;
inline constexpr int LUT_FOLDERS_MAX = 8;
inline constexpr const char* SUFFIX = "_orxadj";
inline constexpr int JPG_QUALITY = 95;
inline constexpr int PROXY_EDGE = 1280;
inline constexpr int PREVIEW_BITS = 7;

// Pixel data: the bytes of a Format_RGB32 image in memory order.
using Bytes = orvex_aimatch::Bytes;
using ByteView = orvex_aimatch::ByteView;

// A byte table: entry i is the output for input byte i.
using ByteTable = std::array<std::uint8_t, 256>;
// Tone tables or grey shares, in the order red, green, blue.
using Tables = std::array<ByteTable, 3>;

// Made once when the library loads (integer grey weights over 32).
extern const std::array<int, 256> RED_;   // (11 * i) / 32
extern const std::array<int, 256> BLUE_;  // (5 * i) / 32
extern const Tables GREY_SHARES;          // red RED_, green i - RED_ - BLUE_, blue BLUE_
extern const ByteTable IDENTITY;          // entry i = i

// ---- Adjustment parameters and tone tables ----------------------------------------------------

// `value` as a whole number rounded half to even and held within lo..hi, or `default_`
// unchanged when it is no finite number (numbers, flags, and number texts with blanks around).
long long _int(const Json& value, long long lo, long long hi, long long default_ = 0);

// A complete adjustment record (the eight fields in their order) for a record; the empty
// record for anything else.
Json clean(const Json& raw);
// The stored form: `clean`, with `lut` reduced to its base name of at most 160 characters.
Json record(const Json& params);
// True when the adjustment changes nothing (also for a value that is not a record).
bool is_identity(const Json& params);

double _smooth(double t);
std::array<double, 3> temperature_gains(const Json& params);
// One level through the tone curve. `params` must hold brightness, contrast, highlights and
// shadows (orx::KeyError otherwise); it is not cleaned here.
double curve(double x, const Json& params, double gain = 1.0);
Tables tables(const Json& params);
double saturation(const Json& params);
// One pixel through `tables` and `saturation`; levels outside 0..255 raise orx::ValueError.
std::array<int, 3> pixel(const Json& params, int r, int g, int b);

// ---- Cube LUT files -------------------------------------------------------------------------

// A parsed 3D LUT: `size` nodes per axis (2..65) and the output of every node, red input
// index fastest, then green, then blue; every value lies in 0..1.
struct CubeTable {
  int size = 0;
  std::vector<double> r, g, b;
};
using CubePtr = std::shared_ptr<const CubeTable>;

// Every refusal of LUT reading; what() is the code, a blank, then the detail.
class LutError : public orx::ValueError {
 public:
  explicit LutError(std::string code, const std::string& detail = "")
      : orx::ValueError(code + " " + detail), code_(std::move(code)) {}
  const char* type_name() const noexcept override { return "LutError"; }
  const std::string& code() const noexcept { return code_; }

 private:
  std::string code_;
};

// Reads a cube file: extension test, size limit, one-entry cache keyed by the path text and
// the file's (modification time, size). A cache hit hands back the same table object.
CubePtr load_cube(const std::string& path);
CubeTable parse_cube(std::string_view text);
CubeTable _parse_lines(std::string_view text);
int _keyword(std::string_view line, int size);
std::vector<double> _unit(std::vector<double> values);
// One packed colour (alpha 24..31, red 16..23, green 8..15, blue 0..7) through the table.
std::uint32_t lut_colour(const CubeTable& table, std::uint32_t px);

// ---- LUT look-up, folders and catalogue -------------------------------------------------------

ByteTable _rounding(int bits);
// Pixel data (little-endian 32-bit words, as Format_RGB32 lays them out) through the table;
// `bits` below 8 first reduces every byte. One output word per whole input word.
Bytes lut_bgra(ByteView data, const CubeTable& table, int bits = 8);

// Built-in LUT roots below the programs folders (none under the posix profile).
std::vector<std::string> lut_roots();
// (title, path) entries of the cube files in and up to two folders below each root,
// sorted, at most LUT_LIST_MAX. No value: the built-in roots.
std::vector<std::pair<std::string, std::string>> lut_catalog(
    const std::optional<std::vector<std::string>>& roots = std::nullopt);
std::vector<std::string> own_folders();
std::vector<std::string> set_own_folders(const std::vector<Json>& folders);
std::vector<std::string> remember_folder(const std::string& path,
                                         const std::optional<std::vector<std::string>>& roots = std::nullopt);
// The full path of a stored LUT name, or empty text when it is not found.
std::string find_lut(const std::string& name, const std::optional<std::vector<std::string>>& roots = std::nullopt);

// ---- Adjusted image rendering ---------------------------------------------------------------

QImage::Format _rgb32();
// The image of `path` in the working format; a null image when it cannot be read.
QImage load(const QString& path);
QImage proxy(const QImage& image, int edge = PROXY_EDGE);
Bytes _bytes_of(const QImage& image);
QImage _image_of(ByteView data, int width, int height);
QImage apply_tables(const QImage& image, const Tables& tabs);
void _paint(QImage& dest, const QImage& source, double amount = 1.0, bool plus = false);
QImage _part(const QImage& image, double amount);
QImage _grey(const QImage& image);
QImage saturate(const QImage& image, double factor);
QImage mix(const QImage& image, const QImage& done, const Json& amount = LUT_AMOUNT);
// `table` null: no LUT.
QImage apply_lut(const QImage& image, const CubeTable* table, const Json& amount = LUT_AMOUNT, int bits = 8);
QImage after_lut(const QImage& image, const Json& params);
QImage render(const QImage& image, const Json& params, const CubeTable* table = nullptr);
// "same", "source", "lut", "write", or empty text when the adjusted image was written.
std::string save(const QString& source, const QString& out, const Json& params);

// ---- Test seams -----------------------------------------------------------------------------

namespace testing {
// What a path is, for the LUT folder functions: 0 nothing, 1 a file, 2 a folder. Empty
// restores the file system.
using FsProbe = std::function<int(const std::string& path)>;
void set_fs_probe(FsProbe probe);
// The environment the LUT roots read (empty: the process's own).
void set_env(std::function<std::optional<std::string>(const std::string&)> env);
// Threads of the pixel kernels (0: one per core).
void set_threads(int threads);
// Cube files read by load_cube since the process began.
long long cube_reads();
// Called by save after the image is in its temporary file, before that replaces the target
// (empty: none); a throw there is a failed write.
void set_before_rename(std::function<void(const QString& target)> hook);
}  // namespace testing

}  // namespace orvex_aiadjust
