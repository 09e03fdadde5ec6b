// Native signature check of update manifests (and other signed documents), with the
// component's release flag.
//
// A signature is ECDSA P-256 over SHA-256(label || 0x00 || msg). The label binds the
// signature to the kind of document it was made for, so a signature made for one purpose
// fails under another. The signing side must use the same labels and the private halves of
// the keys below; no private key is kept with the plug-in.
//
// The component's own name begins with an underscore, which C++ reserves at global scope,
// so its namespace carries the underscore at the end instead.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace vlm_orx_core_ {

// 1 in a release build. The updater offers its test channel only when this reads "0".
inline constexpr int RELEASE = 1;

// Longest message the check accepts (the updater's manifests are capped at 256 KiB).
inline constexpr std::size_t MAX_MSG_BYTES_ = 262144;

struct Purpose {
  std::string_view name;   // compared exactly, case-sensitive
  std::string_view label;  // ASCII, hashed before the zero byte and the message
};

struct VerifyKey {
  std::string_view kid;
  std::array<unsigned char, 64> xy;  // affine X then Y, 32 bytes each, big-endian
};

inline constexpr std::array<Purpose, 3> PURPOSES{{
    {"plugin", "VELMAR-ORVEX-PLUGIN-UPDATE-SIGNING"},
    {"runtime", "VELMAR-ORVEX-RUNTIME-UPDATE-SIGNING"},
    {"flowcfg", "VELMAR-ORVEX-FLOWCFG-UPDATE-SIGNING"},
}};

inline constexpr std::array<VerifyKey, 2> KEYS{{
    {"camera-ota-1",
     {0x0f, 0x3d, 0xbf, 0xf1, 0x43, 0x65, 0x8a, 0x62, 0xcd, 0x9f, 0x0a, 0x78, 0xa0, 0xf0, 0x14, 0x29,
      0x1e, 0x84, 0xff, 0xe9, 0x0d, 0xb3, 0x36, 0x3f, 0x94, 0x49, 0xac, 0xe0, 0xf0, 0xe3, 0x36, 0x30,
      0x30, 0xe0, 0xaa, 0x24, 0x01, 0x49, 0x0d, 0x6c, 0x86, 0x01, 0x15, 0xbc, 0x77, 0x0b, 0xff, 0xad,
      0xda, 0x21, 0x9b, 0x91, 0x84, 0x3c, 0x6a, 0xa1, 0xcc, 0x84, 0xe4, 0xff, 0x88, 0x52, 0x59, 0xdb}},
    {"camera-ota-2",
     {0x86, 0x18, 0x4a, 0xf6, 0x39, 0x67, 0xb6, 0x75, 0x04, 0x7e, 0x50, 0x3a, 0x0b, 0x4e, 0xe6, 0x6c,
      0xbe, 0xf6, 0x61, 0xa4, 0x9c, 0xbd, 0x79, 0x3f, 0x23, 0xf6, 0x33, 0x1a, 0xc2, 0xae, 0x97, 0x45,
      0xa8, 0xf9, 0x74, 0xc7, 0x1f, 0x4c, 0xcf, 0x03, 0x3b, 0x89, 0xcf, 0x48, 0xab, 0x8f, 0x5a, 0x7a,
      0x97, 0x74, 0xdf, 0x20, 0x04, 0x7c, 0x11, 0xa0, 0x7d, 0x0f, 0x4e, 0xed, 0x80, 0xc5, 0xb2, 0x29}},
}};

// Check an OTA manifest signature (purpose, kid, msg, sig) -> bool.
//
// `msg` is the signed message exactly as signed; `sig` is r then s, 32 bytes each,
// big-endian, no DER wrapping. True only when the signature verifies; every failure of the
// check (unknown purpose or key id, a signature that is not 64 bytes, an empty message or one
// over MAX_MSG_BYTES_, a bad signature, a failing crypto library) is false. A zero character
// inside `purpose` or `kid` is an argument error (orx::ArgumentError). Keeps no state: safe on
// any thread.
bool ota_verify(std::string_view purpose, std::string_view kid, std::span<const std::byte> msg,
                std::span<const std::byte> sig);

// The same check against the given tables instead of the compiled ones. The compiled tables
// are the only trust the plug-in has; this entry exists for tests that sign with key pairs
// they make themselves.
bool ota_verify_with(std::span<const Purpose> purposes, std::span<const VerifyKey> keys,
                     std::string_view purpose, std::string_view kid, std::span<const std::byte> msg,
                     std::span<const std::byte> sig);

}  // namespace vlm_orx_core_
