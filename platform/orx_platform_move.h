// Moving files and folders where a second process may be at work: a move that never replaces
// what stands at the target (a Linux rename silently replaces files and empty folders), and
// the question whether a running program of this user lives inside a folder (Windows refuses
// to rename such a folder; Linux does not, so the question must be asked).
//
// Both come as interfaces with the system's implementation and a fake for tests.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orx::platform {

// One move of a file or folder to a target that must not exist. On one file system it is
// one atomic rename that fails with EEXIST when the target exists; across file systems
// (EXDEV) the tree is copied without following links (links are made again as links,
// devices and other special entries refused with EPERM), then the source is removed. A
// failed copy removes what it made and leaves the source whole. Throws orx::OSError.
void move_noreplace(const std::string& from, const std::string& to);

// True when a process of this user has its working folder or its program file at `folder`
// or below it (from /proc; processes whose entries cannot be read are passed over).
bool folder_in_use(const std::string& folder);

class FileMover {
 public:
  virtual ~FileMover() = default;
  virtual void move(const std::string& from, const std::string& to) = 0;  // as move_noreplace
  virtual bool in_use(const std::string& folder) = 0;                     // as folder_in_use
};

FileMover& system_file_mover();

// Records every move and answers `in_use` from `busy` (a folder counts when it is one of
// them or holds one). When `fail_at` is n (1-based), the n-th move throws OSError(`fail_errno`)
// without moving anything; every other move is a real move_noreplace.
class FakeFileMover : public FileMover {
 public:
  void move(const std::string& from, const std::string& to) override;
  bool in_use(const std::string& folder) override;

  std::vector<std::pair<std::string, std::string>> moves;
  std::set<std::string> busy;
  int fail_at = 0;
  int fail_errno = 13;  // EACCES
};

}  // namespace orx::platform
