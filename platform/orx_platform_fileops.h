// File operations the stores build on when a crash, a second process or a full disk must not
// lose data: advisory locks on a persistent lock file, writes forced to disk, renames that
// replace or refuse to replace, and forcing a folder's entries to disk after a rename.
//
// Every operation fails by throwing orx::OSError with Python's text form
// ("[Errno 13] Permission denied: 'path'"). Tests may inject an error into any step.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orx::platform {

enum class FileOp { create, write, fsync, rename, fsync_folder, lock };

// Test seam: asked before each step with the path it works on; a non-zero answer makes the
// step fail with that errno. Empty removes it.
using FileFault = std::function<int(FileOp op, const std::string& path)>;
void set_file_faults_for_tests(FileFault fault);

// An exclusive flock on a lock file that stays in its folder: the kernel drops the lock when
// the holder's process ends, so a crash leaves nothing to clean up, and the file is never
// unlinked (unlinking would let a waiter lock a file nobody else sees). Opened O_CLOEXEC, so
// no program this process starts inherits the lock.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // One attempt without waiting: 0 when taken, EWOULDBLOCK when another holder has it, or
  // the errno that kept the file from opening (missing folder, access denied).
  int try_lock(const std::string& path, int mode = 0600);
  bool held() const noexcept { return fd_ >= 0; }
  void release() noexcept;

 private:
  int fd_ = -1;
};

// Creates `path` (it must not exist; O_EXCL, O_CLOEXEC, O_NOFOLLOW), writes `bytes`, forces
// them to disk and closes the file. A failed write removes the partial file.
void write_new_synced(const std::string& path, std::string_view bytes, int mode = 0666);
// Copies at most `limit` + 1 bytes of `src` into a new file `dst` (as write_new_synced makes
// it) and forces them to disk; the number of bytes copied. More than `limit` bytes: `dst` is
// removed and the answer is `limit` + 1, so a file that grows while it is read is refused too.
long long copy_file_synced(const std::string& src, const std::string& dst, long long limit, int mode = 0666);
// One atomic rename over an existing target.
void rename_replace(const std::string& from, const std::string& to);
// One atomic rename that fails with EEXIST when the target exists (renameat2 RENAME_NOREPLACE;
// where the file system lacks it, a hard link and an unlink, which refuse the same way).
void rename_noreplace(const std::string& from, const std::string& to);
// Forces the folder's entries (a rename just made in it) to disk.
void fsync_folder(const std::string& folder);

}  // namespace orx::platform
