// Error kinds of the plug-in. Each carries the short type name that diagnostic lines log.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orx {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* type_name() const noexcept { return "Error"; }
};

#define ORX_ERROR_KIND(Name, Base)                                           \
  class Name : public Base {                                                 \
   public:                                                                   \
    using Base::Base;                                                        \
    const char* type_name() const noexcept override { return #Name; }        \
  };

ORX_ERROR_KIND(RuntimeError, Error)
ORX_ERROR_KIND(ValueError, Error)
ORX_ERROR_KIND(TypeError, Error)
ORX_ERROR_KIND(KeyError, Error)
ORX_ERROR_KIND(ArgumentError, Error)
ORX_ERROR_KIND(LoadError, Error)
ORX_ERROR_KIND(MemoryError, Error)
// A division by zero that C++ would carry on as an infinity, checked explicitly.
ORX_ERROR_KIND(ZeroDivisionError, Error)
// An operation that an implementation of an interface does not provide.
ORX_ERROR_KIND(NotImplementedError, Error)
#undef ORX_ERROR_KIND

// An operating-system error with its errno; `is_not_found()` is true for ENOENT only.
class OSError : public Error {
 public:
  OSError(int err, const std::string& what) : Error(what), errno_(err) {}
  const char* type_name() const noexcept override { return errno_ == 2 ? "FileNotFoundError" : "OSError"; }
  int error_number() const noexcept { return errno_; }
  bool is_not_found() const noexcept { return errno_ == 2; }

 private:
  int errno_;
};

// Short type name of any exception, for log lines: our kinds by their own name, standard
// ones mapped (filesystem_error -> OSError / FileNotFoundError, bad_alloc -> MemoryError, ...).
std::string type_name_of(const std::exception& e);

// True for an error that means "the file is not there" (ENOENT), of any kind.
bool is_not_found_error(const std::exception& e);

// Message of an exception and of its nested causes, on one line.
std::string message_chain(const std::exception& e);

// "Type: message" of an exception for an error line, each line break in it (CR LF, CR or LF)
// shown as " | ", so one failure is always one log line.
std::string one_line_report(const std::exception& e);

}  // namespace orx
