// Unpacking downloaded package archives without trusting them: member names are checked
// before anything is written, targets are new regular files opened without following links,
// and the bytes really decompressed are counted (the sizes an archive records are not
// trusted). The plug-in updater and the bridge installer both unpack through this.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace orx::platform::unpack {

// One entry of an archive's central directory.
struct Entry {
  std::size_t index = 0;  // the entry's place in the archive
  std::string stored;     // the stored name (UTF-8, or CP437 read as the archive standard says)
  long long size = 0;     // the uncompressed size the archive records
  bool special = false;   // recorded as a link, device, pipe or socket by a Unix archiver
};

// An archive open for reading; closes itself. Throws orx::ValueError "not a package archive:
// ..." for a file that is no readable archive, and "unsafe path in package: %r" for a name
// holding a NUL or control character (the archive reader would cut or show them otherwise).
class Archive {
 public:
  explicit Archive(const std::string& path);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // Copies an entry's bytes into `target`, a new regular file (O_EXCL, O_NOFOLLOW) of `mode`,
  // adding the bytes written to `unpacked`; more than `limit` in all throws orx::ValueError.
  // With `sync` the file is forced to disk before it is closed; without, the caller forces the
  // whole unpacked tree at once (sync_tree).
  void extract(const Entry& entry, const std::filesystem::path& target, long long& unpacked, long long limit,
               int mode = 0644, bool sync = true);
  // Closes the archive early (the destructor does it otherwise).
  void close();

 private:
  ::zip* z_ = nullptr;
  std::vector<Entry> entries_;
};

// A stored name with every "\" turned into "/", split at "/".
std::string slashed(std::string_view stored);
std::vector<std::string> split_name(const std::string& name);
// True for a name that must never be unpacked: empty, absolute, holding ":", a ".." part, an
// empty or "." part anywhere but last (a last "." too), control characters or invalid UTF-8.
bool unsafe_name(std::string_view stored, const std::string& name, const std::vector<std::string>& parts);
// "package lacks ['a', 'b']"
std::string lacks_text(const std::vector<std::string_view>& missing);

// Removes a folder tree (a link is removed, never followed); throws orx::OSError.
void remove_tree(const std::filesystem::path& path);
// Forces a file or folder to disk; throws orx::OSError.
void fsync_path(const std::filesystem::path& path, bool folder);
// Forces everything written to the file system that holds `folder` to disk in one call (many
// small files unpacked without their own syncs); throws orx::OSError.
void sync_tree(const std::filesystem::path& folder);

}  // namespace orx::platform::unpack
