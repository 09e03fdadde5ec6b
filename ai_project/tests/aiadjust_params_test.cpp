// Adjustment records and tone tables: number reading, cleaning, the stored form, the
// identity test, the tone curve's table entries, saturation of one pixel and the grey shares.
#include "ai_project/orvex_aiadjust.h"
#include "core/orx_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace adj = orvex_aiadjust;
using orx::Json;

Json J(const std::string& text) { return orx::loads(text); }

TEST(AiAdjustInt, ReadsRoundsAndClamps) {
  struct Case {
    Json value;
    long long want;
  };
  const Case cases[] = {
      {"12.5", 12},  {"13.5", 14},   {"-0.5", 0},   {" 7 ", 7},      {250, 100},  {-1000, -100},
      {true, 1},     {"abc", 0},     {"", 0},       {"nan", 0},      {"inf", 0},  {nullptr, 0},
      {2.5, 2},      {-2.5, -2},     {"1e300", 100}, {"-1e300", -100}, {1e300, 100}, {Json::array(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(adj::_int(c.value, -100, 100), c.want) << c.value.dump();
  // The default comes back unchanged, even outside the bounds.
  EXPECT_EQ(adj::_int("letters", 0, 100, 150), 150);
}

TEST(AiAdjustClean, RecordsAndNonRecords) {
  for (const Json& v : {Json(), Json(3), Json("x"), J("[1]")}) EXPECT_TRUE(adj::clean(v).empty()) << v.dump();
  const Json c = adj::clean(Json::object());
  EXPECT_EQ(c.dump(),
            R"({"brightness":0,"contrast":0,"highlights":0,"shadows":0,"temperature":0,"saturation":0,"lut":"","lut_amount":100})");
  // Order of the fields is the record's own, whatever the input's; unknown fields go.
  const Json messy = adj::clean(J(R"({"extra":1,"saturation":"30","brightness":500,"lut":"a.cube"})"));
  EXPECT_EQ(messy.dump(),
            R"({"brightness":100,"contrast":0,"highlights":0,"shadows":0,"temperature":0,"saturation":30,"lut":"a.cube","lut_amount":100})");
  EXPECT_EQ(adj::clean(messy), messy);
}

TEST(AiAdjustClean, LutAndAmount) {
  struct Case {
    const char* raw;
    const char* lut;
    long long amount;
  };
  const Case cases[] = {
      {R"({"lut":"D:\\grades\\Film.CUBE","lut_amount":40})", "D:\\grades\\Film.CUBE", 40},
      {R"({"lut":"D:\\grades\\Film.3dl","lut_amount":40})", "", 100},
      {R"({"lut":"  warm.cube  "})", "warm.cube", 100},
      {R"({"lut":5})", "", 100},
      {R"({"lut":".cube"})", "", 100},
      {R"({"lut":"a.cube","lut_amount":55.5})", "a.cube", 56},
      {R"({"lut":"a.cube","lut_amount":150})", "a.cube", 100},
      {R"({"lut":"a.cube","lut_amount":-5})", "a.cube", 0},
      {R"({"lut":"a.cube","lut_amount":"nan"})", "a.cube", 100},
      {R"({"lut":"dir.cube/x.txt"})", "", 100},
  };
  for (const Case& c : cases) {
    const Json p = adj::clean(J(c.raw));
    EXPECT_EQ(p["lut"], c.lut) << c.raw;
    EXPECT_EQ(p["lut_amount"], c.amount) << c.raw;
  }
}

TEST(AiAdjustRecord, StoredFormKeepsTheBaseName) {
  EXPECT_EQ(adj::record(J(R"({"lut":"D:\\grades\\warm.cube"})"))["lut"], "warm.cube");
  EXPECT_EQ(adj::record(J(R"({"lut":"D:/grades/warm.cube"})"))["lut"], "warm.cube");
  EXPECT_EQ(adj::record(J(R"({"lut":"C:warm.cube"})"))["lut"], "warm.cube");
  EXPECT_TRUE(adj::record(Json(7)).empty());
  // A 200-character base name keeps 160 characters and so loses its extension: a later
  // clean of the stored record drops the LUT.
  const std::string long_name = std::string(195, 'x') + ".cube";
  const Json stored = adj::record(Json{{"lut", "D:\\g\\" + long_name}, {"lut_amount", 30}});
  EXPECT_EQ(stored["lut"], long_name.substr(0, 160));
  EXPECT_EQ(stored["lut_amount"], 30);
  EXPECT_EQ(adj::clean(stored)["lut"], "");
}

TEST(AiAdjustIdentity, Cases) {
  EXPECT_TRUE(adj::is_identity(Json::object()));
  EXPECT_TRUE(adj::is_identity(Json("not a record")));
  EXPECT_TRUE(adj::is_identity(J(R"({"lut":"a.cube","lut_amount":0})")));
  EXPECT_FALSE(adj::is_identity(J(R"({"lut":"a.cube","lut_amount":1})")));
  EXPECT_FALSE(adj::is_identity(J(R"({"temperature":1})")));
}

TEST(AiAdjustCurve, SmoothStepAndGains) {
  EXPECT_EQ(adj::_smooth(-1.0), 0.0);
  EXPECT_EQ(adj::_smooth(0.5), 0.5);
  EXPECT_EQ(adj::_smooth(2.0), 1.0);
  EXPECT_EQ(adj::_smooth(std::nan("")), 1.0);
  const auto neutral = adj::temperature_gains(Json());
  EXPECT_EQ(neutral, (std::array<double, 3>{1.0, 1.0, 1.0}));
  const auto warm = adj::temperature_gains(J(R"({"temperature":100})"));
  EXPECT_NEAR(warm[0], 1.08241, 1e-5);
  EXPECT_NEAR(warm[1], 0.99060, 1e-5);
  EXPECT_NEAR(warm[2], 0.85047, 1e-5);
  EXPECT_THROW(adj::curve(0.5, J(R"({"brightness":0,"contrast":0,"highlights":0})")), orx::KeyError);
}

// Entries of the tone tables for one slider at a time: (record, channel, index, entry).
TEST(AiAdjustTables, QuotedEntries) {
  struct Case {
    const char* params;
    int channel;  // 0..2, or -1 for all three
    int index;
    int want;
  };
  const Case cases[] = {
      {R"({"brightness":100})", -1, 128, 175},  {R"({"brightness":100})", -1, 186, 255},
      {R"({"brightness":100})", -1, 255, 255},  {R"({"brightness":-100})", -1, 255, 186},
      {R"({"contrast":100})", -1, 128, 128},    {R"({"contrast":100})", -1, 32, 0},
      {R"({"contrast":100})", -1, 192, 247},    {R"({"contrast":-100})", -1, 0, 108},
      {R"({"contrast":-100})", -1, 255, 147},   {R"({"highlights":100})", -1, 192, 236},
      {R"({"highlights":100})", -1, 255, 255},  {R"({"highlights":-100})", -1, 255, 184},
      {R"({"shadows":100})", -1, 0, 71},        {R"({"shadows":-100})", -1, 0, 0},
      {R"({"shadows":-100})", -1, 32, 0},       {R"({"temperature":100})", 0, 128, 139},
      {R"({"temperature":100})", 1, 128, 127},  {R"({"temperature":100})", 2, 128, 109},
      {R"({"temperature":-100})", 0, 128, 117}, {R"({"temperature":-100})", 1, 128, 129},
      {R"({"temperature":-100})", 2, 128, 149},
  };
  for (const Case& c : cases) {
    const adj::Tables t = adj::tables(J(c.params));
    for (int ch = 0; ch < 3; ++ch) {
      if (c.channel >= 0 && c.channel != ch) continue;
      EXPECT_EQ(t[static_cast<std::size_t>(ch)][static_cast<std::size_t>(c.index)], c.want)
            << c.params << " channel " << ch << " entry " << c.index;
    }
  }
  // Whole ranges that stay put, and the neutral tables.
  const adj::Tables hi = adj::tables(J(R"({"highlights":100})"));
  for (int i = 0; i <= 114; ++i) EXPECT_EQ(hi[0][static_cast<std::size_t>(i)], i);
  const adj::Tables sh = adj::tables(J(R"({"shadows":100})"));
  for (int i = 141; i <= 255; ++i) EXPECT_EQ(sh[1][static_cast<std::size_t>(i)], i);
  const adj::Tables br = adj::tables(J(R"({"brightness":100})"));
  for (int i = 186; i <= 255; ++i) EXPECT_EQ(br[2][static_cast<std::size_t>(i)], 255);
  for (const Json& v : {J(R"({})"), Json(42)})
    for (const auto& t : adj::tables(v)) EXPECT_EQ(t, adj::IDENTITY);
}

TEST(AiAdjustPixel, SaturationAndGrey) {
  EXPECT_EQ(adj::pixel(J("{}"), 200, 100, 50), (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(adj::pixel(J(R"({"saturation":-100})"), 200, 100, 50), (std::array<int, 3>{126, 126, 126}));
  EXPECT_EQ(adj::pixel(J(R"({"saturation":100})"), 200, 100, 50), (std::array<int, 3>{255, 74, 0}));
  EXPECT_EQ(adj::pixel(J(R"({"saturation":50})"), 128, 127, 127), (std::array<int, 3>{128, 126, 126}));
  EXPECT_THROW(adj::pixel(J("{}"), 256, 0, 0), orx::ValueError);
  EXPECT_THROW(adj::pixel(J("{}"), 0, -1, 0), orx::ValueError);
  EXPECT_EQ(adj::saturation(J(R"({"saturation":-100})")), 0.0);
  EXPECT_EQ(adj::saturation(Json()), 1.0);

  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ(adj::GREY_SHARES[0][i] + adj::GREY_SHARES[1][i] + adj::GREY_SHARES[2][i], static_cast<int>(i));
  EXPECT_EQ(adj::GREY_SHARES[0][255], 87);
  EXPECT_EQ(adj::GREY_SHARES[1][255], 129);
  EXPECT_EQ(adj::GREY_SHARES[2][255], 39);
}

}  // namespace
