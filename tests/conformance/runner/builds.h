// Building the tests as modules through the installed SDK, in two generated
// CMake projects: one compiles every test to an object, the other links
// modules of several tests each (or of one, for a test that replaces global
// operators, fails to link beside others, or failed among them).
//
// Tests are linked side by side after their objects are made private to them
// (arm-none-eabi-objcopy): their own global functions and data become local,
// their inline functions, vtables and template copies get names of their
// own, and their main becomes an entry named after the test. So two tests that both
// define test01() or a class Buf with inline members do not meet. A module of
// one test links the test's object as compiled, with only its main renamed.
#pragma once

#include "test_case.h"
#include "workspace.h"

#include <map>
#include <string>
#include <vector>

namespace conformance {

// A test in the run, by its index in the list given to compileObjects.
struct Module {
    std::string name;       // b003 (a batch) or s0123 (one test)
    std::vector<int> tests; // indices
    bool alone = false;
};

class Builds {
  public:
    Builds(const Workspace& workspace, const std::vector<TestCase>& tests);

    // Compiles every test; records a compile failure for those that fail.
    void compileObjects();

    // Makes the objects private (see above). A test without a main it can
    // find fails here as a compile failure.
    void privatizeObjects();

    // Links the modules; returns the names of those that linked. A module of
    // one test that fails records a link failure for it.
    std::vector<std::string> linkModules(const std::vector<Module>& modules);

    // The tests a module's failed link names in its errors (an undefined
    // reference from a test's object).
    std::vector<int> blamedByLink(const std::string& module) const;

    // Results of the tests that failed before they could run.
    const std::map<int, Result>& failures() const { return failures_; }
    bool compiled(int test) const { return !failures_.count(test); }

    std::filesystem::path moduleDir(const std::string& module) const;
    std::filesystem::path testsuiteData() const { return workspace_.libstdcxx / "data"; }

  private:
    std::filesystem::path objectsDir() const { return workspace_.work / "objects"; }
    std::filesystem::path modulesDir() const { return workspace_.work / "modules"; }
    std::filesystem::path objectOf(int test) const;
    std::filesystem::path privateObjectOf(int test) const;
    std::filesystem::path soloObjectOf(int test) const;
    std::string toolFromCache(const std::filesystem::path& build, const std::string& var) const;

    const Workspace& workspace_;
    const std::vector<TestCase>& tests_;
    std::map<int, Result> failures_;
    std::map<std::string, Module> modules_; // every module generated so far
    std::map<std::string, std::vector<std::string>> linkErrors_;
};

} // namespace conformance
