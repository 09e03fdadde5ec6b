#include "foundation/_vlm_orx_core.h"

#include "core/orx_error.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>
#include <memory>
#include <string>

namespace vlm_orx_core_ {
namespace {

template <auto Fn>
struct Freer {
  template <class T>
  void operator()(T* p) const noexcept { Fn(p); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Sig = std::unique_ptr<ECDSA_SIG, Freer<ECDSA_SIG_free>>;
using Bn = std::unique_ptr<BIGNUM, Freer<BN_free>>;

void free_der(unsigned char* p) noexcept { OPENSSL_free(p); }
using Der = std::unique_ptr<unsigned char, Freer<free_der>>;

// Leaves the calling thread's OpenSSL error queue as it found it: a failed check is an
// answer (false), not an error someone else should later find in the queue.
struct ErrorMark {
  ErrorMark() { ERR_set_mark(); }
  ~ErrorMark() { ERR_pop_to_mark(); }
};

void require_no_zero(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos)
    throw orx::ArgumentError(std::string("embedded null character in ") + what);
}

// SHA-256 over label || 0x00 || msg, fed piece by piece (no joined copy is built).
bool digest(std::string_view label, std::span<const std::byte> msg, unsigned char (&out)[32]) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx) return false;
  const unsigned char zero = 0;
  unsigned int len = 0;
  return EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1 &&
         EVP_DigestUpdate(ctx.get(), label.data(), label.size()) == 1 &&
         EVP_DigestUpdate(ctx.get(), &zero, 1) == 1 &&
         EVP_DigestUpdate(ctx.get(), msg.data(), msg.size()) == 1 &&
         EVP_DigestFinal_ex(ctx.get(), out, &len) == 1 && len == 32;
}

// The P-256 public key of the uncompressed point 04 || X || Y; null unless the point is on
// the curve.
Pkey import_key(const std::array<unsigned char, 64>& xy) {
  unsigned char point[65];
  point[0] = 0x04;
  std::memcpy(point + 1, xy.data(), xy.size());
  char group[] = "prime256v1";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point),
      OSSL_PARAM_construct_end(),
  };
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params) != 1) return nullptr;
  Pkey key(raw);
  PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_public_check_quick(check.get()) != 1) return nullptr;
  return key;
}

// r || s (32 bytes each) in the DER form the library verifies.
Der der_signature(std::span<const std::byte> sig, int& der_len) {
  const auto* raw = reinterpret_cast<const unsigned char*>(sig.data());
  Bn r(BN_bin2bn(raw, 32, nullptr)), s(BN_bin2bn(raw + 32, 32, nullptr));
  Sig ecdsa(ECDSA_SIG_new());
  if (!r || !s || !ecdsa || ECDSA_SIG_set0(ecdsa.get(), r.get(), s.get()) != 1) return nullptr;
  r.release();  // owned by the signature now
  s.release();
  unsigned char* der = nullptr;
  der_len = i2d_ECDSA_SIG(ecdsa.get(), &der);
  if (der_len <= 0) return nullptr;
  return Der(der);
}

}  // namespace

bool ota_verify_with(std::span<const Purpose> purposes, std::span<const VerifyKey> keys,
                     std::string_view purpose, std::string_view kid, std::span<const std::byte> msg,
                     std::span<const std::byte> sig) {
  require_no_zero(purpose, "purpose");
  require_no_zero(kid, "kid");

  const Purpose* use = nullptr;
  for (const Purpose& p : purposes)
    if (p.name == purpose) { use = &p; break; }
  const VerifyKey* key = nullptr;
  for (const VerifyKey& k : keys)
    if (k.kid == kid) { key = &k; break; }
  if (!use || !key || sig.size() != 64 || msg.empty() || msg.size() > MAX_MSG_BYTES_) return false;

  ErrorMark mark;
  unsigned char hash[32];
  if (!digest(use->label, msg, hash)) return false;
  Pkey pkey = import_key(key->xy);
  if (!pkey) return false;
  int der_len = 0;
  Der der = der_signature(sig, der_len);
  if (!der) return false;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
  if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1) return false;
  return EVP_PKEY_verify(ctx.get(), der.get(), static_cast<size_t>(der_len), hash, sizeof hash) == 1;
}

bool ota_verify(std::string_view purpose, std::string_view kid, std::span<const std::byte> msg,
                std::span<const std::byte> sig) {
  return ota_verify_with(PURPOSES, KEYS, purpose, kid, msg, sig);
}

}  // namespace vlm_orx_core_
