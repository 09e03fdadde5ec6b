// The key vault over the Linux protector and the fake one; the unavailable protector for the
// rows of a system without data protection.
#include "ai_services/orvex_ai.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_log_tokens.h"
#include "platform/orx_platform.h"
#include "platform/orx_protector.h"
#include "testsupport/test_files.h"
#include "ai_services/tests/console_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace orvex_ai;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string GEMINI_KEY = "AIzaSyD-test-0123456789-abcdefghijkl";
const std::string CLAUDE_KEY = "sk-ant-api03-test-0123456789-abcdefghij";

int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class Vault : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "fake") previous = orx::platform::set_data_protector(std::make_shared<orx::platform::FakeProtector>());
    else previous = orx::platform::set_data_protector(std::make_shared<orx::platform::LinuxUserProtector>());
    fs::remove_all(fs::path(key_path()).parent_path());
  }
  void TearDown() override {
    fs::remove_all(fs::path(key_path()).parent_path());
    orx::platform::set_data_protector(std::move(previous));
  }
  std::shared_ptr<orx::platform::DataProtector> previous;
  orx_test::ConsoleCapture console;
};

TEST_P(Vault, RoundTripPerProvider) {
  EXPECT_TRUE(save_key("  AIzaSyD-test-0123456789-\n abcdefghijkl \t"));
  EXPECT_EQ(load_key(), GEMINI_KEY);
  EXPECT_EQ(load_key("claude"), "");
  EXPECT_FALSE(has_key("claude"));
  EXPECT_TRUE(save_key(CLAUDE_KEY, "claude"));
  EXPECT_EQ(load_key("claude"), CLAUDE_KEY);
  EXPECT_EQ(load_key("gemini"), GEMINI_KEY);
  EXPECT_TRUE(has_key());
  // Files and folders are the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(key_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(fs::path(key_path()).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(key_path()).parent_path()), fs::directory_iterator()), 2);
  EXPECT_TRUE(delete_key("claude"));
  EXPECT_TRUE(delete_key("claude"));
  EXPECT_EQ(load_key("claude"), "");
  EXPECT_EQ(load_key(), GEMINI_KEY);
  EXPECT_EQ(console.take(), "");
}

TEST_P(Vault, ForeignAndDamagedFiles) {
  ASSERT_TRUE(save_key(GEMINI_KEY));
  fs::copy_file(key_path(), key_path("claude"));
  EXPECT_EQ(load_key("claude"), "");
  EXPECT_EQ(count(console.take(), "[ORX] ERROR: AI key unreadable: ProtectorError"), 1);

  if (GetParam() == "linux") {  // a changed byte fails authentication
    std::string blob = orx_test::read_all(key_path());
    blob[blob.size() / 2] = static_cast<char>(blob[blob.size() / 2] ^ 0x20);
    orx_test::write_all(key_path(), blob);
    EXPECT_EQ(load_key(), "");
    EXPECT_EQ(count(console.take(), "AI key unreadable: ProtectorError"), 1);
  }

  // Sizes: 65536 bytes are read and opened, 65537 and 0 are refused without a word.
  const std::string overhead = _protector("gemini").protect("");
  const std::string padded = "KEY" + std::string(KEY_MAX_BYTES_ - overhead.size() - 3, ' ');
  const std::string full = _protector("gemini").protect(padded);
  ASSERT_EQ(full.size(), KEY_MAX_BYTES_);
  orx_test::write_all(key_path(), full);
  EXPECT_EQ(load_key(), "KEY");
  orx_test::write_all(key_path(), full + "x");
  EXPECT_EQ(load_key(), "");
  orx_test::write_all(key_path(), "");
  EXPECT_EQ(load_key(), "");
  // Not UTF-8 inside: a kind of its own.
  orx_test::write_all(key_path(), _protector("gemini").protect("\xff\xfe"));
  EXPECT_EQ(load_key(), "");
  EXPECT_EQ(console.take(), "[ORX] ERROR: AI key unreadable: UnicodeDecodeError\n");
}

TEST_P(Vault, KeyLengths) {
  std::string k512;
  for (int i = 0; i < 512; ++i) k512 += "ứ";  // characters, not bytes
  EXPECT_TRUE(save_key(k512));
  EXPECT_EQ(load_key(), k512);
  const std::string before = orx_test::read_all(key_path());
  EXPECT_FALSE(save_key(k512 + "x"));
  EXPECT_FALSE(save_key(" \n\t "));
  EXPECT_EQ(orx_test::read_all(key_path()), before);
  EXPECT_EQ(console.take(), "");
}

TEST_P(Vault, LinksAreNeverFollowed) {
  ASSERT_TRUE(save_key(GEMINI_KEY));
  fs::create_symlink(key_path(), key_path("claude"));
  EXPECT_EQ(load_key("claude"), "");
  EXPECT_FALSE(has_key("claude"));
  EXPECT_FALSE(delete_key("claude"));
  EXPECT_TRUE(fs::is_symlink(key_path("claude")));
  EXPECT_EQ(load_key(), GEMINI_KEY);
  // A folder at the key path is left alone as well.
  fs::remove(key_path("claude"));
  fs::create_directory(key_path("claude"));
  EXPECT_EQ(load_key("claude"), "");
  EXPECT_FALSE(delete_key("claude"));
  EXPECT_TRUE(fs::is_directory(key_path("claude")));
  EXPECT_EQ(console.take(), "");
}

TEST_P(Vault, AFailedWriteKeepsTheOldKey) {
  ASSERT_TRUE(save_key(GEMINI_KEY));
  const std::string before = orx_test::read_all(key_path());
  // Files may not grow past a few bytes: the temporary file is made, its write fails.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  tiny.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  const bool saved = save_key("AIzaSyD-another-key-of-some-length");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  EXPECT_THAT(console.take(), HasSubstr("[ORX] ERROR: AI key not saved: OSError"));
  EXPECT_EQ(orx_test::read_all(key_path()), before);
  EXPECT_EQ(load_key(), GEMINI_KEY);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(key_path()).parent_path()), fs::directory_iterator()), 1);
  // The next save goes through.
  EXPECT_TRUE(save_key(CLAUDE_KEY));
  EXPECT_EQ(load_key(), CLAUDE_KEY);
}

TEST_P(Vault, TheKeyIsFoundInNoFileAndNoLogLine) {
  orvex_log::DEBUG_VERBOSE = true;
  ASSERT_TRUE(save_key(GEMINI_KEY));
  ASSERT_TRUE(save_key(CLAUDE_KEY, "claude"));
  load_key();
  fs::copy_file(key_path(), key_path("claude"), fs::copy_options::overwrite_existing);
  load_key("claude");
  orvex_log::DEBUG_VERBOSE = false;
  const std::string lines = console.take();
  EXPECT_THAT(lines, HasSubstr("AI key saved"));
  EXPECT_THAT(lines, HasSubstr("AI key unreadable: ProtectorError"));
  const fs::path root = fs::path(*orx::platform::env("XDG_CONFIG_HOME")).parent_path();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = orx_test::read_all(entry.path().string());
    for (const auto& secret : {GEMINI_KEY, CLAUDE_KEY, std::string("AIzaSyD"), std::string("sk-ant-api03")})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds key material";
    EXPECT_EQ(bytes.find(key_path()), std::string::npos) << entry.path() << " names the key path";
  }
  for (const auto& secret : {GEMINI_KEY, CLAUDE_KEY, key_path()}) EXPECT_THAT(lines, Not(HasSubstr(secret)));
}

INSTANTIATE_TEST_SUITE_P(Protectors, Vault, ::testing::Values("linux", "fake"));

// Where the system has no data protection.
TEST(VaultWithoutProtection, SavesNothingAndSaysSo) {
  orx_test::ConsoleCapture console;
  auto previous = orx::platform::set_data_protector(std::make_shared<orx::platform::UnavailableProtector>());
  fs::remove_all(fs::path(key_path()).parent_path());
  EXPECT_FALSE(save_key(GEMINI_KEY));
  EXPECT_EQ(console.take(), "[ORX] ERROR: AI key not saved: ProtectorError\n");
  EXPECT_FALSE(fs::exists(fs::path(key_path()).parent_path()));
  EXPECT_EQ(load_key(), "");
  EXPECT_EQ(console.take(), "");
  fs::create_directories(fs::path(key_path()).parent_path());
  orx_test::write_all(key_path(), "some protected bytes");
  EXPECT_EQ(load_key(), "");
  EXPECT_FALSE(has_key());
  EXPECT_EQ(console.take(),
            "[ORX] ERROR: AI key unreadable: ProtectorError\n[ORX] ERROR: AI key unreadable: ProtectorError\n");
  EXPECT_TRUE(delete_key());
  fs::remove_all(fs::path(key_path()).parent_path());
  orx::platform::set_data_protector(std::move(previous));
}

TEST(VaultTexts, CleanMaskAndMismatch) {
  EXPECT_EQ(clean_key(""), "");
  EXPECT_EQ(clean_key(" \tab c\n\u00a0d\u2028e "), "abcde");
  EXPECT_EQ(masked_key(""), "");
  EXPECT_EQ(masked_key("12345678901"), std::string("•••••••••••"));
  EXPECT_EQ(masked_key("  abcdefghijkl "), "abcd…ijkl");
  EXPECT_EQ(masked_key("abcdefghijklmnopqrstuvwxyz"), "abcd…wxyz");
  const struct {
    const char *provider, *text, *want;
  } cases[] = {{"claude", "  AIzaSyD", "gemini"}, {"gemini", "sk-ant-x", "claude"}, {"mistral", "sk-ant-x", "claude"},
               {"claude", "sk-ant-x", ""},       {"gemini", "AIzaX", ""},          {"claude", "aiza", ""},
               {"gemini", "SK-ANT-x", ""}};
  for (const auto& c : cases) EXPECT_EQ(key_mismatch(c.provider, c.text), c.want) << c.provider << " " << c.text;
  EXPECT_EQ(key_path("Claude"), key_path("gemini"));
  EXPECT_EQ(key_path("claude"), *orx::platform::env("XDG_CONFIG_HOME") + "/VLM/Orvex/claude_key.bin");
  EXPECT_EQ(_protector("claude").DESCRIPTION, "Orvex Claude BYOK");
  EXPECT_EQ(_protector("x").DESCRIPTION, "Orvex Gemini BYOK");
  EXPECT_NE(PROTECTOR_.ENTROPY, PROTECTOR_CLAUDE_.ENTROPY);
  EXPECT_EQ(PROTECTOR_.ENTROPY.size(), 35u);
}

}  // namespace
