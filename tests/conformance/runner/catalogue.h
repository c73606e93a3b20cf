// The tests of the suites: libstdc++'s testsuite folders for the streams,
// strings, clocks and random_device, and newlib's C library tests, each read
// with its directives.
#pragma once

#include "test_case.h"

#include <filesystem>
#include <vector>

namespace conformance {

// The folders of libstdc++'s testsuite the suite runs.
const std::vector<std::string>& libstdcxxFolders();

// Every test below those folders of `testsuite` (libstdc++-v3/testsuite), in
// name order.
std::vector<TestCase> libstdcxxTests(const std::filesystem::path& testsuite);

// Every test of newlib's testsuite (`newlibTree`/newlib/testsuite), C
// programs that pass by returning 0, some by printing what their folder's
// .exp file expects. `cLibraryConfig` is the C library's configuration
// header (picolibc.h), which a test for multibyte locales needs to allow it.
std::vector<TestCase> newlibTests(const std::filesystem::path& newlibTree,
                                  const std::filesystem::path& cLibraryConfig);

} // namespace conformance
