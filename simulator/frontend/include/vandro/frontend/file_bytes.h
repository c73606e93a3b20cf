#pragma once

#include <string>

namespace vandro::frontend {

// The whole file. Throws Error "cannot read WHAT 'PATH': REASON" with the
// system's reason (no such file, a folder, no permission...).
std::string readFileBytes(const std::string& path, const std::string& what);

// Makes sure an output file can be written before a run starts: creates it
// if it is missing (and removes it again), never truncates one that exists.
// Throws Error "cannot write WHAT 'PATH': REASON".
void checkWritable(const std::string& path, const std::string& what);

} // namespace vandro::frontend
