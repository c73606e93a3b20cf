// Reads a libstdc++ test's DejaGnu directives ("// { dg-do run { target c++17 } }",
// dg-options, dg-require-*, xfail selectors) into what building and judging it
// here needs. Selectors are evaluated for this platform: arm-none-eabi on a
// simulator, 32-bit, the new string ABI, no threads.
#pragma once

#include "test_case.h"

#include <string>

namespace conformance {

// Fills isRun, forThisTarget, expectedToFail, standard, options and requires
// of `test` from the text of its source.
void readDirectives(const std::string& text, TestCase& test);

// The C++ standard a "-std=" option or an effective-target keyword names, as
// a year that orders them (3 for C++98 and C++03, 11, 14, 17, 20, 23); 0
// when it names none.
int standardYear(const std::string& word);

} // namespace conformance
