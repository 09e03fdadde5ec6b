#include "updater/tests/support/update_server.h"

#include "platform/orx_platform.h"
#include "testsupport/test_files.h"

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <zip.h>

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace upd_test {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Pkey new_p256() {
  Pkey k(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  if (!k) fail("P-256 key generation failed");
  return k;
}

void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext || X509_add_ext(cert, ext, -1) != 1) fail("certificate extension failed");
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `cn`, signed by `issuer_key` (self-signed when `issuer` is null).
Cert make_cert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuer_key, bool ca, long serial) {
  Cert cert(X509_new(), &X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_ext(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  if (X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) <= 0) fail("certificate signing failed");
  return cert;
}

void write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot write " + path);
  const bool ok = cert ? PEM_write_X509(f, cert) == 1
                       : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  if (!ok) fail("PEM write failed for " + path);
  ::chmod(path.c_str(), 0600);
}

bool server_entry(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------

struct TestKey::Impl {
  Pkey key{nullptr, &EVP_PKEY_free};
};

TestKey::TestKey() : impl_(std::make_unique<Impl>()) {
  impl_->key = new_p256();
  unsigned char point[65];
  size_t len = 0;
  if (EVP_PKEY_get_octet_string_param(impl_->key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &len) != 1 ||
      len != 65 || point[0] != 0x04)
    fail("public point export failed");
  std::memcpy(xy_.data(), point + 1, 64);
}

TestKey::~TestKey() = default;

std::string TestKey::sign(std::string_view label, std::string_view msg) const {
  std::string data(label);
  data.push_back('\0');
  data.append(msg);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  size_t der_len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, impl_->key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &der_len, in, data.size()) != 1)
    fail("sign failed");
  std::vector<unsigned char> der(der_len);
  if (EVP_DigestSign(ctx.get(), der.data(), &der_len, in, data.size()) != 1) fail("sign failed");
  const unsigned char* p = der.data();
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(d2i_ECDSA_SIG(nullptr, &p, long(der_len)),
                                                            &ECDSA_SIG_free);
  std::string out(64, '\0');
  BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(out.data()), 32);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(out.data()) + 32, 32);
  return out;
}

orvex_updater::Core TestKeys::core(long long release) const {
  namespace V = vlm_orx_core_;
  auto purposes = std::make_shared<std::array<V::Purpose, 2>>(
      std::array<V::Purpose, 2>{{{"plugin", PLUGIN_LABEL}, {"runtime", RUNTIME_LABEL}}});
  auto table = std::make_shared<std::array<V::VerifyKey, 2>>(
      std::array<V::VerifyKey, 2>{{{"camera-ota-1", one.xy()}, {"camera-ota-2", two.xy()}}});
  orvex_updater::Core c;
  c.ota_verify = [purposes, table](std::string_view purpose, std::string_view kid, std::span<const std::byte> msg,
                                   std::span<const std::byte> sig) {
    return V::ota_verify_with(*purposes, *table, purpose, kid, msg, sig);
  };
  c.RELEASE = release;
  return c;
}

const TestKeys& keys() {
  static const TestKeys k;
  return k;
}

std::string base64(std::string_view bytes) {
  return QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

orx::Json signed_(orx::Json m, const TestKey& key, std::string_view label, const std::string& kid) {
  if (!m.contains("schema")) m["schema"] = 2;
  if (!m.contains("key_id")) m["key_id"] = kid;
  m.erase("sig");
  m["sig"] = base64(key.sign(label, orvex_updater::_canonical(m)));
  return m;
}

// ---- Server -------------------------------------------------------------------------------

UpdateServer::UpdateServer() {
  std::string tmpl = (fs::temp_directory_path() / "orx-updsrv-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) fail("mkdtemp failed");
  dir_ = tmpl;
  Pkey ca_key = new_p256(), other_key = new_p256(), leaf_key = new_p256();
  Cert ca = make_cert(ca_key.get(), "Orvex Test CA", nullptr, nullptr, true, 1);
  Cert other = make_cert(other_key.get(), "Orvex Other CA", nullptr, nullptr, true, 2);
  Cert leaf = make_cert(leaf_key.get(), "localhost", ca.get(), ca_key.get(), false, 3);
  ca_file_ = dir_ + "/ca.pem";
  other_ca_file_ = dir_ + "/other_ca.pem";
  write_pem(ca_file_, ca.get(), nullptr);
  write_pem(other_ca_file_, other.get(), nullptr);
  write_pem(dir_ + "/cert.pem", leaf.get(), nullptr);
  write_pem(dir_ + "/key.pem", nullptr, leaf_key.get());

  server_ = std::make_unique<httplib::SSLServer>((dir_ + "/cert.pem").c_str(), (dir_ + "/key.pem").c_str());
  if (!server_->is_valid()) fail("TLS server setup failed");
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    Reply reply;
    {
      std::lock_guard lock(mu_);
      Captured c{req.path, {}};
      for (const auto& [k, v] : req.headers)
        if (!server_entry(k)) c.headers.emplace(k, v);
      captured_.push_back(std::move(c));
      const auto it = replies_.find(req.path);
      if (it == replies_.end()) {
        res.status = 404;
        return;
      }
      reply = it->second;
    }
    res.status = reply.status;
    if (!reply.location.empty()) res.set_header("Location", reply.location);
    const auto body = std::make_shared<std::string>(std::move(reply.body));
    if (reply.stall.count() == 0 && reply.drip.count() == 0 && reply.cut_after < 0) {
      res.set_content(*body, "application/octet-stream");
      return;
    }
    res.set_content_provider(
        body->size(), "application/octet-stream",
        [body, reply](size_t offset, size_t length, httplib::DataSink& sink) {
          if (offset == 0 && reply.stall.count()) std::this_thread::sleep_for(reply.stall);
          size_t n = std::min<size_t>(length, reply.drip_bytes ? reply.drip_bytes : length);
          if (reply.cut_after >= 0) {
            if (offset >= static_cast<size_t>(reply.cut_after)) return false;  // close: the body is cut
            n = std::min<size_t>(n, static_cast<size_t>(reply.cut_after) - offset);
          }
          if (offset && reply.drip.count()) std::this_thread::sleep_for(reply.drip);
          return sink.write(body->data() + offset, n);
        });
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) fail("cannot bind the test server");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UpdateServer::~UpdateServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string UpdateServer::origin() const { return "https://localhost:" + std::to_string(port_); }

void UpdateServer::on(const std::string& path, Reply reply) {
  std::lock_guard lock(mu_);
  replies_[path] = std::move(reply);
}

std::vector<Captured> UpdateServer::requests() const {
  std::lock_guard lock(mu_);
  return captured_;
}

orvex_updater::testing::Seams UpdateServer::seams() const {
  orvex_updater::testing::Seams s;
  s.base = origin();
  s.hosts = std::vector<std::string>{"localhost"};
  s.port = port_;
  s.ca_file = ca_file_;
  s.core = [] { return std::optional<orvex_updater::Core>(keys().core()); };
  return s;
}

// ---- Console ------------------------------------------------------------------------------

ConsoleLines::ConsoleLines() {
  previous_ = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
}

ConsoleLines::~ConsoleLines() { orx::platform::set_console_sink(previous_); }

std::vector<std::string> ConsoleLines::errors() const {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (const auto at = l.find(" ERROR: "); at != std::string::npos) out.push_back(l.substr(at + 8));
  return out;
}

bool ConsoleLines::has(const std::string& piece) const {
  for (const auto& l : lines)
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

// ---- Packages and trees -------------------------------------------------------------------

std::string make_zip(const std::vector<Entry>& entries) {
  orx_test::TempDir dir("orx-zip");
  const std::string path = dir.path("p.zip");
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) fail("zip_open failed");
  // libzip refuses a name twice and names with control characters: such an entry is added
  // under a placeholder of the same length and renamed in the archive's bytes afterwards.
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::unique_ptr<std::string>> buffers;  // alive until the archive is written
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    std::string name = e.name;
    bool patch = false;
    for (unsigned char c : e.name) patch = patch || c < 0x20;
    for (std::size_t j = 0; j < i; ++j) patch = patch || entries[j].name == e.name;
    if (patch) {
      name = ("~" + std::to_string(i) + std::string(e.name.size(), '~')).substr(0, e.name.size());
      renames.emplace_back(name, e.name);
    }
    const std::string* data = buffers.emplace_back(std::make_unique<std::string>(e.bytes)).get();
    zip_source_t* src = zip_source_buffer(z, data->data(), data->size(), 0);
    const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) fail("zip_file_add failed for " + e.name + ": " + zip_strerror(z));
    zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
    if (e.symlink)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  if (zip_close(z) != 0) fail("zip_close failed");
  std::string bytes = orx_test::read_all(path);
  for (const auto& [from, to] : renames) {
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
      bytes.replace(at, from.size(), to);
  }
  return bytes;
}

std::vector<Entry> full_package(const std::string& version) {
  std::vector<Entry> e;
  for (std::string_view name : orvex_updater::REQUIRED)
    e.push_back({std::string(name), name == "version.txt" ? version + "\n" : "bytes of " + std::string(name)});
  return e;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char out[32];
  unsigned len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr);
  std::string s;
  char h[3];
  for (unsigned i = 0; i < len; ++i) {
    std::snprintf(h, sizeof h, "%02x", out[i]);
    s += h;
  }
  return s;
}

InstallRoot::InstallRoot(const std::string& path, const std::string& version) : root(path) {
  fs::create_directories(fs::path(root) / "modules");
  orx_test::write_all(root + "/version.txt", version + "\n");
  orx_test::write_all(root + "/" + std::string(orvex_updater::BOOT_SCRIPT), "-- boot\n");
  module = root + "/modules/liborvex.so";
  orx_test::write_all(module, "module");
}

std::map<std::string, std::string> tree(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), folder).generic_string();
    if (it->is_symlink()) out[rel] = "->" + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) out[rel] = orx_test::read_all(it->path().string());
    else if (it->is_directory()) out[rel + "/"] = "";
  }
  return out;
}

}  // namespace upd_test
