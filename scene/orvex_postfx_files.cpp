// The V-Ray LightMix merge, the post work folder and its files, and paths in MAXScript text.
#include "core/orx_text.h"
#include "platform/orx_platform.h"
#include "scene/orvex_postfx_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvex_postfx {

using detail::Fd;
using detail::raise_os;

namespace {

// ---- merge ----------------------------------------------------------------------------------

void visit_layer(Json& layer, const Json& lightmix, bool& found) {
  if (layer.contains("class") && layer.at("class") == LIGHTMIX_LAYER_CLASS) {
    if (!layer.contains("properties")) layer["properties"] = Json::object();
    Json& props = layer["properties"];
    if (!props.is_object()) throw orx::TypeError("a LightMix layer's \"properties\" is not an object");
    if (!lightmix.is_object()) throw orx::TypeError("the LightMix preset is not an object");
    for (const auto& [key, value] : lightmix.items()) {
      if (key == "version" || key == "name" || key == "expand" || key == "expandable") continue;
      props[key] = value;
    }
    found = true;
  }
  if (!layer.contains("sub-layers")) return;
  Json& subs = layer["sub-layers"];
  if (subs.is_number() || (subs.is_boolean() && subs.get<bool>()))
    throw orx::TypeError("'" + std::string(subs.type_name()) + "' \"sub-layers\" is not iterable");
  if (!subs.is_array()) return;  // null, false, a text or a record: no layers below
  for (Json& sub : subs)
    if (sub.is_object()) visit_layer(sub, lightmix, found);
}

// ---- work folder ----------------------------------------------------------------------------

// An open folder that is this user's own and closed to others (narrowed to 0700 when wider).
bool private_folder(int fd) {
  struct stat sb {};
  return ::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid() &&
         ((sb.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
}

// The folder `name` inside the open folder `parent` (made 0700 when missing), opened without
// following a link; EPERM when it is not this user's own.
int open_subfolder(int parent, const std::string& name, const std::string& shown) {
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) raise_os(errno, shown);
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) raise_os(errno, shown);
  if (!private_folder(fd)) {
    ::close(fd);
    raise_os(EPERM, shown);
  }
  return fd;
}

// <private temp root>/VLM_Orvex/post/<pid>: the temporary folder when it is this user's own,
// else this user's private folder inside it.
std::string work_folder() {
  std::string root = orx::platform::temp_dir();
  {
    Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0 || !private_folder(fd.fd)) {
      auto own = orx::platform::private_folder_in(root);
      if (!own) raise_os(EPERM, root + "/orvex-" + std::to_string(::geteuid()));
      root = *own;
    }
  }
  Fd base(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (base.fd < 0 || !private_folder(base.fd)) raise_os(base.fd < 0 ? errno : EPERM, root);
  std::string path = root;
  int parent = base.fd;
  std::optional<Fd> held[3];
  int i = 0;
  for (const std::string& name : {std::string("VLM_Orvex"), std::string("post"), std::to_string(::getpid())}) {
    path += "/" + name;
    held[i].emplace(open_subfolder(parent, name, path));
    parent = held[i++]->fd;
  }
  return path;
}

}  // namespace

namespace detail {

void raise_os(int err, const std::string& path) {
  throw orx::OSError(err, "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'");
}

}  // namespace detail

std::pair<std::string, bool> merge_vray_lightmix(std::string_view tree_json, std::string_view lightmix_json) {
  Json tree = orx::loads(tree_json);
  const Json lightmix = orx::loads(lightmix_json);
  if (!tree.is_object()) throw orx::TypeError("the V-Ray layer tree is not an object");
  bool found = false;
  visit_layer(tree, lightmix, found);
  return {orx::dumps(tree), found};
}

std::string _temp_path(std::string_view tag) {
  if (tag.empty() || tag == "." || tag == ".." || tag.find('/') != std::string_view::npos ||
      tag.find('\0') != std::string_view::npos)
    throw orx::ValueError("not a plain file name: " + orx::py_repr(tag));
  return work_folder() + "/" + std::string(tag);
}

std::string _write_temp(std::string_view tag, std::string_view text) {
  const std::string path = _temp_path(tag);
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.fd < 0) raise_os(errno, path);
  const std::string bytes = orx::valid_utf8(text);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_os(errno, path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(std::exchange(fd.fd, -1)) != 0) raise_os(errno, path);
  return path;
}

std::string _read_temp(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.fd < 0) raise_os(errno, path);
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      raise_os(errno, path);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  std::string_view b = bytes;
  if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  const std::string text = orx::valid_utf8(b);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string _mxs_path(std::string_view path) {
  std::string out = "@\"";
  for (const char c : path)
    if (c != '"') out.push_back(c);
  out.push_back('"');
  return out;
}

}  // namespace orvex_postfx
