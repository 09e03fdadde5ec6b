// Settings, state and the signed manifest: the strict reader, the canonical form, the
// signature text and the whole check, against a golden corpus and a known-answer vector.
#include "updater/orvex_updater.h"
#include "updater/tests/support/update_server.h"

#include "foundation/_vlm_orx_core.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace U = orvex_updater;
using orx::Json;

namespace {

std::string data_file(const std::string& name) { return orx_test::read_all(std::string(ORX_UPDATER_TEST_DATA) + "/" + name); }

// The verdict of the strict reading: the canonical text, "!<reason>" for a SignatureError,
// "!value" for the reader's own invalid-value error.
std::string verdict(std::string_view body) {
  try {
    return U::_strict_canonical(body);
  } catch (const U::SignatureError& e) {
    return std::string("!") + e.what();
  } catch (const orx::ValueError&) {
    return "!value";
  }
}

// `_signed_manifest`'s outcome: "ok", "!<reason>", "!value: <text>".
std::string outcome(std::string_view body, std::string_view purpose = "plugin") {
  try {
    U::_signed_manifest(body, purpose);
    return "ok";
  } catch (const U::SignatureError& e) {
    return std::string("!") + e.what();
  } catch (const orx::ValueError& e) {
    return std::string("!value: ") + e.what();
  }
}

class Manifest : public ::testing::Test {
 protected:
  void SetUp() override {
    U::testing::Seams s;
    s.core = [] { return std::optional<U::Core>(upd_test::keys().core()); };
    seams_.emplace(std::move(s));
  }
  static Json content() {
    return Json::parse(R"({"product":"camera","channel":"stable","version":"1.5.0",
      "url":"https://update.velmar.com/p.zip","sha256":"00","size":10,"notes":"Sửa lỗi"})");
  }
  static std::string body(const Json& m) { return orx::dumps(m); }
  std::optional<U::testing::Override> seams_;
};

TEST(UpdaterSettings, ConstantsStateAndErrorKinds) {
  EXPECT_EQ(U::MAX_BYTES, 83886080);
  EXPECT_EQ(U::CHUNK, 262144u);
  EXPECT_EQ(U::TIMEOUT_S, 15);
  EXPECT_EQ(U::DOWNLOAD_TIMEOUT_S, 300);
  EXPECT_EQ(U::BASE, "https://" + std::string(U::HOSTS[0]));
  EXPECT_EQ(U::base(), std::string(U::BASE));

  U::reset_state_for_tests();
  U::State s = U::state();
  EXPECT_EQ(s.app, "");
  EXPECT_EQ(s.host, "");
  EXPECT_FALSE(s.manifest);
  EXPECT_FALSE(s.stuck_checked);

  U::set_manifest(U::UpdateTarget{"1.5.0", "u", "s", 1});
  U::configure(5, 27000);
  EXPECT_EQ(U::state().app, "5");
  EXPECT_EQ(U::state().host, "27000");
  U::configure("1.4.2", nullptr);
  EXPECT_EQ(U::state().app, "1.4.2");
  EXPECT_EQ(U::state().host, "");
  EXPECT_TRUE(U::state().manifest);  // a second call leaves the target alone
  for (const Json& empty : {Json(nullptr), Json(false), Json(0), Json("")}) {
    U::configure(empty, empty);
    EXPECT_EQ(U::state().app, "");
  }
  U::configure();
  EXPECT_EQ(U::state().host, "");
  U::reset_state_for_tests();

  bool general = false, plain_as_sig = false;
  try {
    throw U::SignatureError("float");
  } catch (const orx::ValueError&) {
    general = true;
  }
  try {
    try {
      throw orx::ValueError("plain");
    } catch (const U::SignatureError&) {
      plain_as_sig = true;
    }
  } catch (const orx::ValueError&) {
  }
  EXPECT_TRUE(general);
  EXPECT_FALSE(plain_as_sig);
  static_assert(std::is_base_of_v<orx::Error, U::WriteError_>);
  static_assert(!std::is_base_of_v<orx::ValueError, U::WriteError_> && !std::is_base_of_v<orx::OSError, U::WriteError_>);
}

// The reader and the canonical form agree with the reference on every corpus document.
TEST(ManifestReader, GoldenCorpus) {
  const Json corpus = orx::loads(data_file("canonical_corpus.json"));
  ASSERT_GT(corpus.size(), 500u);
  for (const Json& c : corpus) {
    const std::string doc = c[0].get<std::string>();
    EXPECT_EQ(verdict(doc), c[1].get<std::string>()) << "document: " << doc;
  }
}

TEST(ManifestReader, BytesTheTextReaderNeverSees) {
  EXPECT_EQ(verdict("\xEF\xBB\xBF{}"), "!value");       // byte-order mark
  EXPECT_EQ(verdict("{\"a\":\"\xff\"}"), "!value");      // not UTF-8
  EXPECT_EQ(verdict("{\"a\":\"\xed\xa0\x80\"}"), "!value");  // an encoded surrogate is not UTF-8
  EXPECT_EQ(verdict(""), "!value");
  EXPECT_EQ(verdict("{\"a\":\"x\x01\"}"), "!value");     // raw control character
  // Depth: 256 levels read, 257 are refused before anything deeper is looked at; a body of
  // nothing but "[" fails at once instead of running out of stack.
  EXPECT_EQ(verdict(std::string(256, '[') + std::string(256, ']')), std::string(256, '[') + std::string(256, ']'));
  EXPECT_EQ(verdict(std::string(257, '[') + std::string(257, ']')), "!value");
  EXPECT_EQ(verdict(std::string(262144, '[')), "!value");
  // Reading order: a float after a repeated key wins; an inner repeated key wins over a
  // later syntax error.
  EXPECT_EQ(verdict(R"({"a":1,"a":2,"b":1.5})"), "!float");
  EXPECT_EQ(verdict(R"({"a":{"k":1,"k":2},"b":})"), "!duplicate_key");
}

TEST(ManifestReader, CanonicalOfRecords) {
  EXPECT_EQ(U::_canonical(Json::parse(R"({"b":"é","a":[1,-0,true,null],"😀":{},"～":"/"})")),
            R"({"a":[1,0,true,null],"b":"\u00e9","\uff5e":"/","\ud83d\ude00":{}})");
  EXPECT_EQ(U::_canonical(Json::parse(R"({"t":"\u007f\u0000\t"})")), R"({"t":"\u007f\u0000\t"})");
  EXPECT_THROW(U::_canonical(Json(1.5)), orx::ValueError);
  EXPECT_THROW(U::_canonical(Json(std::numeric_limits<double>::infinity())), orx::ValueError);
  EXPECT_EQ(U::_canonical(Json(18446744073709551615ull)), "18446744073709551615");

  std::vector<std::pair<std::string, Json>> pairs{{"a", 1}, {"b", 2}};
  EXPECT_EQ(orx::dumps(U::_no_duplicates(pairs)), R"({"a": 1, "b": 2})");
  pairs.emplace_back("a", 3);
  EXPECT_THROW(U::_no_duplicates(pairs), U::SignatureError);
  EXPECT_THROW(U::_no_float("1.0"), U::SignatureError);
}

TEST(ManifestSignature, SignatureTexts) {
  const std::string bytes(64, '\x5a');
  const std::string good = upd_test::base64(bytes);
  ASSERT_EQ(good.size(), 88u);
  EXPECT_EQ(U::_decode_sig(good), bytes);
  std::string low_bits = good;
  low_bits[85] = 'p';  // "Wg==" ends in 'g'; 'p' sets unused bits
  struct Case {
    const char* why;
    Json text;
  };
  const Case bad[] = {
      {"a number", Json(5)},
      {"87 characters", Json(good.substr(1))},
      {"89 characters", Json(good + "=")},
      {"a trailing line feed", Json(good.substr(0, 87) + "\n")},
      {"URL-safe alphabet", Json(upd_test::base64(std::string(64, '\xfb')).replace(0, 1, "-"))},
      {"underscore", Json(std::string(86, '_') + "==")},
      {"non-zero unused bits", Json(low_bits)},
      {"non-ASCII", Json("é" + good.substr(2))},
      {"66 bytes", Json(upd_test::base64(std::string(66, 'a')))},
  };
  for (const Case& c : bad) EXPECT_FALSE(U::_decode_sig(c.text)) << c.why;
}

TEST_F(Manifest, EdgeCases) {
  const auto& k = upd_test::keys();
  const Json signed_m = upd_test::signed_(content(), k.one);
  EXPECT_EQ(outcome(body(signed_m)), "ok");
  EXPECT_EQ(outcome(orx::dumps(signed_m, {.indent = 3, .sort_keys = true})), "ok");  // any layout
  EXPECT_EQ(outcome(upd_test::signed_(content(), k.two, upd_test::PLUGIN_LABEL, "camera-ota-2").dump()), "ok");

  const Json m = U::_signed_manifest(body(signed_m));
  EXPECT_EQ(m["schema"], 2);
  EXPECT_EQ(m["notes"], "Sửa lỗi");
  EXPECT_TRUE(m.contains("sig"));
  EXPECT_EQ(m.begin().key(), "product");  // members in text order

  const auto with = [&](const char* key, Json v) {
    Json x = signed_m;
    x[key] = std::move(v);
    return body(x);
  };
  const auto without = [&](const char* key) {
    Json x = signed_m;
    x.erase(key);
    return body(x);
  };
  struct Row {
    const char* why;
    std::string body;
    std::string want;
  };
  const Row rows[] = {
      {"nested duplicate", R"({"a":{"x":1,"x":1},"schema":2})", "!duplicate_key"},
      {"float 1.0", R"({"a":[1.0]})", "!float"},
      {"float 1e3", R"({"a":1e3})", "!float"},
      {"float -0.5", R"({"a":-0.5})", "!float"},
      {"NaN", R"({"a":NaN})", "!float"},
      {"Infinity", R"({"a":[Infinity]})", "!float"},
      {"top-level array", R"([1,2])", "!value: manifest is not an object"},
      {"top-level text", R"("x")", "!value: manifest is not an object"},
      {"schema text", with("schema", "2"), "!unsigned"},
      {"schema 3", with("schema", 3), "!unsigned"},
      {"schema true", with("schema", true), "!unsigned"},
      {"no schema", without("schema"), "!unsigned"},
      {"key_id number", with("key_id", 1), "!unsigned"},
      {"no sig", without("sig"), "!unsigned"},
      {"sig number", with("sig", 7), "!sig_format"},
      {"sig 87", with("sig", signed_m["sig"].get<std::string>().substr(1)), "!sig_format"},
      {"unknown key id", with("key_id", "camera-ota-9"), "!signature"},
      {"changed content", with("version", "9.9.9"), "!signature"},
      {"runtime signature", body(upd_test::signed_(content(), k.one, upd_test::RUNTIME_LABEL)), "!signature"},
      {"other key", body(upd_test::signed_(content(), k.two)), "!signature"},
  };
  for (const Row& r : rows) EXPECT_EQ(outcome(r.body), r.want) << r.why;
  EXPECT_EQ(outcome(body(upd_test::signed_(content(), k.one, upd_test::RUNTIME_LABEL)), "runtime"), "ok");
  EXPECT_TRUE(outcome("").starts_with("!value: Expecting value"));
  // A zero character in the key id is the native check's own argument error.
  EXPECT_THROW(U::_signed_manifest(with("key_id", std::string("a\0b", 3))), orx::ArgumentError);
  // Too long to verify: the canonical form passes 262144 bytes.
  Json huge = content();
  huge["notes"] = std::string(262200, 'x');
  EXPECT_EQ(outcome(body(upd_test::signed_(huge, k.one))), "!signature");
}

TEST_F(Manifest, NestedSigIsSignedAndOnlyTheTopOneIsLeftOut) {
  Json c = content();
  c["extra"] = Json::parse(R"({"sig":"inner"})");
  const Json m = upd_test::signed_(c, upd_test::keys().one);
  EXPECT_EQ(outcome(body(m)), "ok");
  Json changed = m;
  changed["extra"]["sig"] = "other";
  EXPECT_EQ(outcome(body(changed)), "!signature");
}

TEST_F(Manifest, MissingHelper) {
  U::testing::Seams s;
  s.core = [] { return std::optional<U::Core>(); };
  U::testing::Override none(s);
  const Json m = upd_test::signed_(content(), upd_test::keys().one);
  EXPECT_EQ(outcome(body(m)), "!core");
  Json x = m;
  x.erase("sig");
  EXPECT_EQ(outcome(body(x)), "!unsigned");
  x["sig"] = "short";
  EXPECT_EQ(outcome(body(x)), "!sig_format");
  s.core = [] () -> std::optional<U::Core> { throw std::runtime_error("cannot load"); };
  U::testing::Override failing(s);
  EXPECT_FALSE(U::_core());
  EXPECT_EQ(outcome(body(m)), "!core");
}

// A vector made once with an outside signer (openssl): catches X/Y, r/s and byte-order
// mistakes that a round trip through our own signer could hide.
TEST(ManifestSignature, KnownAnswer) {
  const Json kat = orx::loads(data_file("known_answer.json"));
  const std::string hex = kat["public_key_xy_hex"].get<std::string>();
  vlm_orx_core_::VerifyKey key{"camera-ota-1", {}};
  for (std::size_t i = 0; i < 64; ++i) key.xy[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  const std::string manifest = kat["manifest"].get<std::string>();
  U::testing::Seams s;
  s.core = [key] {
    U::Core c;
    c.ota_verify = [key](std::string_view p, std::string_view kid, std::span<const std::byte> msg,
                         std::span<const std::byte> sig) {
      const std::array<vlm_orx_core_::VerifyKey, 1> keys{key};
      return vlm_orx_core_::ota_verify_with(vlm_orx_core_::PURPOSES, keys, p, kid, msg, sig);
    };
    return std::optional<U::Core>(c);
  };
  U::testing::Override o(s);
  Json m = U::_signed_manifest(manifest);
  m.erase("sig");
  EXPECT_EQ(U::_canonical(m), kat["canonical"].get<std::string>());
  EXPECT_EQ(outcome(manifest, "runtime"), "!signature");
}

// No one-byte change of a signed manifest verifies with changed content: every mutation is
// refused, or reads to the very canonical form that was signed.
TEST_F(Manifest, NoOneByteMutationVerifiesWithChangedContent) {
  Json c = content();
  c["notes"] = "é 😀";
  const std::string original = body(upd_test::signed_(c, upd_test::keys().one));
  Json plain = U::_signed_manifest(original);
  plain.erase("sig");
  const std::string signed_form = U::_canonical(plain);
  int verified = 0;
  for (std::size_t pos = 0; pos < original.size(); ++pos) {
    for (int b = 0; b < 256; ++b) {
      if (static_cast<unsigned char>(original[pos]) == b) continue;
      std::string mutated = original;
      mutated[pos] = static_cast<char>(b);
      Json m;
      try {
        m = U::_signed_manifest(mutated);
      } catch (const orx::ValueError&) {
        continue;
      }
      ++verified;
      m.erase("sig");
      ASSERT_EQ(U::_canonical(m), signed_form) << "position " << pos << " byte " << b;
    }
  }
  EXPECT_GT(verified, 0);  // blanks between tokens may change freely
}

}  // namespace
