#pragma once

#include <stdexcept>

namespace vandro::frontend {

// Every failure of the front end (bad script, unwritable file, no display...)
// arrives as this, with a message fit to show the user as it is.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace vandro::frontend
