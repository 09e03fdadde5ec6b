// The error catalogue below the translation shows its texts through the lookup the
// translation installs when it loads.
#include "foundation/orvex_errors.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CatalogueThroughTranslation : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = orvex_i18n::get_lang(); }  // loads the translation
  void TearDown() override { orvex_i18n::set_lang(saved_); }

 private:
  std::string saved_;
};

TEST_F(CatalogueThroughTranslation, CodesShowInTheCurrentLanguage) {
  for (const auto& row : orvex_errors::ERROR_CATALOG) {
    orvex_i18n::set_lang("en");
    // The catalogue's own English text is the one the table holds.
    EXPECT_EQ(orvex_errors::_resolve_error_text(row.code), row.english) << row.code;
    orvex_i18n::set_lang("vi");
    EXPECT_EQ(orvex_errors::_resolve_error_text(row.code), orvex_i18n::t(row.key)) << row.code;
    EXPECT_NE(orvex_errors::_resolve_error_text(row.code), row.english) << row.code;
  }
  EXPECT_EQ(orvex_errors::_resolve_error_text("ORX-UNK-000"), "ORX-UNK-000");
}

TEST_F(CatalogueThroughTranslation, AFailingLookupShowsTheCode) {
  orvex_errors::set_text_lookup([](std::string_view) -> std::string { throw std::runtime_error("broken"); });
  EXPECT_EQ(orvex_errors::_resolve_error_text("ORX-DAT-001"), "ORX-DAT-001");
  orvex_errors::set_text_lookup(nullptr);
  EXPECT_EQ(orvex_errors::_resolve_error_text("ORX-DAT-001"),
            "Camera AppData is corrupt and write protection is active");
  orvex_errors::set_text_lookup([](std::string_view key) { return orvex_i18n::t(key); });
}

}  // namespace
