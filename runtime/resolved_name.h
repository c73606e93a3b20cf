// A name resolved as fopen resolves it, for the operations on names.
#pragma once

#include "runtime/file.h"
#include "runtime/heap.h"

namespace runtime {

// The firmware path of a name, or the name itself when it cannot be
// resolved; freed on scope exit.
class ResolvedName {
  public:
    explicit ResolvedName(const char* name) : name_(name), path_(_file_path(name)) {}
    ~ResolvedName() { _free(path_); }
    ResolvedName(const ResolvedName&) = delete;
    ResolvedName& operator=(const ResolvedName&) = delete;

    const char* get() const { return path_ != nullptr ? path_ : name_; }
    bool resolved() const { return path_ != nullptr; }

  private:
    const char* name_;
    char* path_;
};

} // namespace runtime
