#include "foundation/_vlm_orx_core.h"

#include "core/orx_error.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

namespace V = vlm_orx_core_;
using Bytes = std::vector<std::byte>;

// Wrong kinds and counts of arguments do not compile.
static_assert(!std::is_invocable_v<decltype(&V::ota_verify), std::string_view, std::string_view, std::string,
                                   std::span<const std::byte>>);
static_assert(!std::is_invocable_v<decltype(&V::ota_verify), std::string_view, std::string_view, const char*,
                                   std::span<const std::byte>>);
static_assert(!std::is_invocable_v<decltype(&V::ota_verify), std::span<const std::byte>, std::string_view,
                                   std::span<const std::byte>, std::span<const std::byte>>);
static_assert(!std::is_invocable_v<decltype(&V::ota_verify), std::string_view, std::string_view,
                                   std::span<const std::byte>>);

Bytes bytes(std::string_view s) {
  Bytes b(s.size());
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// A P-256 key pair made for one test run; signs the way the signing side does.
class TestKey {
 public:
  TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("keygen failed");
    unsigned char point[65];
    size_t len = 0;
    if (EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &len) != 1 ||
        len != 65 || point[0] != 0x04)
      throw std::runtime_error("public point export failed");
    std::memcpy(xy_.data(), point + 1, 64);
  }
  const std::array<unsigned char, 64>& xy() const { return xy_; }

  // r || s over SHA-256(label || 0 || msg).
  Bytes sign(std::string_view label, const Bytes& msg) const {
    Bytes data = bytes(label);
    data.push_back(std::byte{0});
    data.insert(data.end(), msg.begin(), msg.end());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t der_len = 0;
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &der_len, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
      throw std::runtime_error("sign failed");
    std::vector<unsigned char> der(der_len);
    if (EVP_DigestSign(ctx.get(), der.data(), &der_len, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
      throw std::runtime_error("sign failed");
    const unsigned char* p = der.data();
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(d2i_ECDSA_SIG(nullptr, &p, long(der_len)),
                                                              &ECDSA_SIG_free);
    Bytes out(64);
    BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(out.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(out.data()) + 32, 32);
    return out;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  std::array<unsigned char, 64> xy_{};
};

class OtaVerify : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    k1_ = new TestKey;
    k2_ = new TestKey;
  }
  static void TearDownTestSuite() {
    delete k1_;
    delete k2_;
  }

  OtaVerify()
      : purposes_{{{"plugin", "TEST-PLUGIN-LABEL"}, {"runtime", "TEST-RUNTIME-LABEL"}}},
        keys_{{{"test-1", k1_->xy()}, {"test-2", k2_->xy()}}} {}

  bool verify(std::string_view purpose, std::string_view kid, const Bytes& msg, const Bytes& sig) const {
    return V::ota_verify_with(purposes_, keys_, purpose, kid, msg, sig);
  }

  static TestKey* k1_;
  static TestKey* k2_;
  std::array<V::Purpose, 2> purposes_;
  std::array<V::VerifyKey, 2> keys_;
  const Bytes manifest_ = bytes(R"({"schema": 2, "version": "1.2.3"})");
};
TestKey* OtaVerify::k1_ = nullptr;
TestKey* OtaVerify::k2_ = nullptr;

TEST_F(OtaVerify, AcceptsOnlyTheRightPurposeKeyMessageAndSignature) {
  const Bytes sig = k1_->sign("TEST-PLUGIN-LABEL", manifest_);
  EXPECT_TRUE(verify("plugin", "test-1", manifest_, sig));

  Bytes tampered = manifest_;
  tampered.back() ^= std::byte{1};
  Bytes flipped = sig;
  flipped[40] ^= std::byte{0x80};
  Bytes longer = sig, shorter = sig;
  const Bytes none;
  longer.push_back(std::byte{0});
  shorter.pop_back();

  struct Case {
    const char* why;
    std::string_view purpose, kid;
    const Bytes& msg;
    const Bytes& sig;
  };
  const Case refused[] = {
      {"other purpose's label", "runtime", "test-1", manifest_, sig},
      {"purpose with a capital", "Plugin", "test-1", manifest_, sig},
      {"unknown purpose", "flow", "test-1", manifest_, sig},
      {"empty purpose", "", "test-1", manifest_, sig},
      {"signed by the other key", "plugin", "test-2", manifest_, sig},
      {"unknown key id", "plugin", "test-3", manifest_, sig},
      {"empty key id", "plugin", "", manifest_, sig},
      {"changed message", "plugin", "test-1", tampered, sig},
      {"changed signature", "plugin", "test-1", manifest_, flipped},
      {"65-byte signature", "plugin", "test-1", manifest_, longer},
      {"63-byte signature", "plugin", "test-1", manifest_, shorter},
      {"no signature", "plugin", "test-1", manifest_, none},
  };
  for (const Case& c : refused) EXPECT_FALSE(verify(c.purpose, c.kid, c.msg, c.sig)) << c.why;
}

TEST_F(OtaVerify, MessageLengthLimits) {
  // Empty: refused even with a signature that is valid over the label alone.
  EXPECT_FALSE(verify("plugin", "test-1", Bytes{}, k1_->sign("TEST-PLUGIN-LABEL", Bytes{})));

  Bytes at_cap(V::MAX_MSG_BYTES_, std::byte{'x'});
  EXPECT_TRUE(verify("plugin", "test-1", at_cap, k1_->sign("TEST-PLUGIN-LABEL", at_cap)));
  Bytes over_cap(V::MAX_MSG_BYTES_ + 1, std::byte{'x'});
  EXPECT_FALSE(verify("plugin", "test-1", over_cap, k1_->sign("TEST-PLUGIN-LABEL", over_cap)));

  // Zero bytes inside the message are ordinary bytes.
  Bytes with_zero = bytes(std::string_view("a\0b", 3));
  EXPECT_TRUE(verify("runtime", "test-2", with_zero, k2_->sign("TEST-RUNTIME-LABEL", with_zero)));
}

TEST_F(OtaVerify, ZeroCharacterInPurposeOrKeyIdIsAnArgumentError) {
  const Bytes sig = k1_->sign("TEST-PLUGIN-LABEL", manifest_);
  using namespace std::string_view_literals;
  EXPECT_THROW(verify("plugin\0"sv, "test-1", manifest_, sig), orx::ArgumentError);
  EXPECT_THROW(verify("plugin", "test-1\0"sv, manifest_, sig), orx::ArgumentError);
  EXPECT_THROW(verify("\0"sv, "test-1", Bytes{}, Bytes{}), orx::ArgumentError);  // before any other check
  EXPECT_THROW(V::ota_verify("plugin", "camera-ota-1\0"sv, manifest_, sig), orx::ArgumentError);
}

TEST_F(OtaVerify, AKeyOffTheCurveVerifiesNothing) {
  const Bytes sig = k1_->sign("TEST-PLUGIN-LABEL", manifest_);
  std::array<V::VerifyKey, 1> bad{{{"test-1", k1_->xy()}}};
  bad[0].xy[63] ^= 1;  // Y no longer matches X
  EXPECT_FALSE(V::ota_verify_with(purposes_, bad, "plugin", "test-1", manifest_, sig));
}

TEST_F(OtaVerify, IndependentCallsOnSeveralThreads) {
  const Bytes sig = k1_->sign("TEST-PLUGIN-LABEL", manifest_);
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        ok += verify("plugin", "test-1", manifest_, sig);
        ok -= verify("runtime", "test-1", manifest_, sig);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 200);
}

// The compiled tables: three distinct labels of the fixed form, two keys that are real
// P-256 points, and no test key is trusted by the public entry.
TEST_F(OtaVerify, CompiledTablesAreWellFormed) {
  const std::regex label_form("[A-Z]+(-[A-Z]+)*");
  const std::size_t lengths[] = {34, 35, 35};
  const char* names[] = {"plugin", "runtime", "flowcfg"};
  for (std::size_t i = 0; i < V::PURPOSES.size(); ++i) {
    EXPECT_EQ(V::PURPOSES[i].name, names[i]);
    EXPECT_EQ(V::PURPOSES[i].label.size(), lengths[i]);
    EXPECT_TRUE(std::regex_match(std::string(V::PURPOSES[i].label), label_form));
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(V::PURPOSES[i].label, V::PURPOSES[j].label);
  }
  ASSERT_EQ(V::KEYS.size(), 2u);
  EXPECT_EQ(V::KEYS[0].kid, "camera-ota-1");
  EXPECT_EQ(V::KEYS[1].kid, "camera-ota-2");
  EXPECT_NE(V::KEYS[0].xy, V::KEYS[1].xy);
  for (const V::VerifyKey& k : V::KEYS) {
    unsigned char point[65] = {0x04};
    std::memcpy(point + 1, k.xy.data(), 64);
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1),
                                                              &EC_GROUP_free);
    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> p(EC_POINT_new(group.get()), &EC_POINT_free);
    EXPECT_EQ(EC_POINT_oct2point(group.get(), p.get(), point, sizeof point, nullptr), 1) << k.kid;
    EXPECT_EQ(EC_POINT_is_on_curve(group.get(), p.get(), nullptr), 1) << k.kid;
  }
  EXPECT_EQ(V::RELEASE, 1);

  // A signature made with a key of this run, labelled as the compiled tables label it.
  const Bytes sig = k1_->sign(V::PURPOSES[0].label, manifest_);
  EXPECT_FALSE(V::ota_verify("plugin", "camera-ota-1", manifest_, sig));
  EXPECT_FALSE(V::ota_verify("plugin", "camera-ota-2", manifest_, sig));
  std::array<V::VerifyKey, 1> own{{{"camera-ota-1", k1_->xy()}}};
  EXPECT_TRUE(V::ota_verify_with(V::PURPOSES, own, "plugin", "camera-ota-1", manifest_, sig));
}

}  // namespace
