#include "platform/orx_protector.h"
#include "testsupport/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace orx::platform;
using ::testing::HasSubstr;

std::string error_of(const std::function<void()>& f) {
  try {
    f();
    return "none";
  } catch (const ProtectorError& e) {
    return e.what();
  }
}

class Protector : public ::testing::Test {
 protected:
  std::string key_file() const { return dir.path("Velmar/Orvex/protector.key"); }
  orx_test::TempDir dir{"protector"};
  LinuxUserProtector p{key_file()};
};

TEST_F(Protector, RoundTripAndItsBindings) {
  const std::string blob = p.protect("sk-ant-secret", "entropy-A", "Orvex Claude BYOK");
  EXPECT_EQ(p.unprotect(blob, "entropy-A"), "sk-ant-secret");
  EXPECT_EQ(blob.find("sk-ant-secret"), std::string::npos);
  EXPECT_NE(p.protect("sk-ant-secret", "entropy-A", "d"), p.protect("sk-ant-secret", "entropy-A", "d"));  // fresh nonce
  EXPECT_EQ(error_of([&] { p.unprotect(blob, "entropy-B"); }), "unprotect call failed");
  // Any changed byte, in the header, the description, the nonce, the text or the tag, fails.
  for (std::size_t i = 0; i < blob.size(); ++i) {
    std::string bad = blob;
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    EXPECT_EQ(error_of([&] { p.unprotect(bad, "entropy-A"); }), "unprotect call failed") << "byte " << i;
  }
  EXPECT_EQ(error_of([&] { p.unprotect(blob.substr(0, blob.size() - 1), "entropy-A"); }), "unprotect call failed");
  EXPECT_EQ(error_of([&] { p.unprotect("", "entropy-A"); }), "unprotect call failed");
  // Another master key (another user's, a replaced one) opens nothing.
  LinuxUserProtector other(dir.path("other/protector.key"));
  EXPECT_EQ(error_of([&] { other.unprotect(blob, "entropy-A"); }), "protector key unreadable");
  other.protect("x", "e", "d");
  EXPECT_EQ(error_of([&] { other.unprotect(blob, "entropy-A"); }), "unprotect call failed");
}

TEST_F(Protector, MasterKeyFileRules) {
  p.protect("x", "e", "d");
  struct stat st {};
  ASSERT_EQ(::stat(key_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat(dir.path("Velmar/Orvex").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string key = orx_test::read_all(key_file());
  const std::string blob = p.protect("x", "e", "d");
  EXPECT_EQ(orx_test::read_all(key_file()), key);  // created once, then reused
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("Velmar/Orvex")),
                          std::filesystem::directory_iterator()),
            1);

  // Others may read it: refused for both directions, and never replaced.
  ::chmod(key_file().c_str(), 0644);
  EXPECT_EQ(error_of([&] { p.protect("x", "e", "d"); }), "protector key refused");
  EXPECT_EQ(error_of([&] { p.unprotect(blob, "e"); }), "protector key refused");
  EXPECT_EQ(orx_test::read_all(key_file()), key);
  ::chmod(key_file().c_str(), 0600);
  EXPECT_EQ(p.unprotect(blob, "e"), "x");

  // Owned by another user (the tests may run as root; then the owner can be changed).
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(key_file().c_str(), 12345, 12345), 0);
    EXPECT_EQ(error_of([&] { p.unprotect(blob, "e"); }), "protector key refused");
    ASSERT_EQ(::chown(key_file().c_str(), 0, 0), 0);
  }
  // A key of the wrong size, or a link in its place, is refused too.
  orx_test::write_all(key_file() + ".short", std::string(31, 'k'));
  ::chmod((key_file() + ".short").c_str(), 0600);
  EXPECT_EQ(error_of([&] { LinuxUserProtector(key_file() + ".short").protect("x", "e", "d"); }),
            "protector key refused");
  std::filesystem::create_symlink(key_file(), key_file() + ".link");
  EXPECT_EQ(error_of([&] { LinuxUserProtector(key_file() + ".link").unprotect(blob, "e"); }),
            "protector key unreadable");
}

TEST(OtherProtectors, UnavailableAndFake) {
  UnavailableProtector none;
  EXPECT_EQ(error_of([&] { none.protect("x", "e", "d"); }), "Windows DPAPI is unavailable");
  EXPECT_EQ(error_of([&] { none.unprotect("x", "e"); }), "Windows DPAPI is unavailable");

  FakeProtector fake;
  const std::string blob = fake.protect("AIzaKey", "entropy-G", "Orvex Gemini BYOK");
  EXPECT_EQ(fake.last_description, "Orvex Gemini BYOK");
  EXPECT_EQ(blob.find("AIzaKey"), std::string::npos);
  EXPECT_EQ(fake.unprotect(blob, "entropy-G"), "AIzaKey");
  EXPECT_EQ(error_of([&] { fake.unprotect(blob, "entropy-C"); }), "DPAPI call failed");
  fake.fail_unprotect = true;
  EXPECT_EQ(error_of([&] { fake.unprotect(blob, "entropy-G"); }), "DPAPI call failed");
  fake.fail_protect = true;
  EXPECT_EQ(error_of([&] { fake.protect("x", "e", "d"); }), "DPAPI call failed");

  auto previous = set_data_protector(std::make_shared<FakeProtector>());
  EXPECT_NE(dynamic_cast<FakeProtector*>(data_protector().get()), nullptr);
  set_data_protector(nullptr);
  EXPECT_NE(dynamic_cast<LinuxUserProtector*>(data_protector().get()), nullptr);
  set_data_protector(std::move(previous));
}

}  // namespace
