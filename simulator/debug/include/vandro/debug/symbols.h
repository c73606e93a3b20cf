#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vandro::sim {
class GuestMemory;
}

namespace vandro::debug {

struct SourceLine {
    std::string file; // as the compiler recorded it
    int line = 0;
};

struct FunctionSymbol {
    std::string name; // as linked (mangled)
    std::string shown; // demangled, for people
    uint32_t start = 0;
    uint32_t size = 0;
    bool thumb = false;
};

// The registers an unwinder tracks, r0-r15.
using Registers = std::array<uint32_t, 16>;

// A module's symbols from an ARM ELF: its function symbols and, when the
// file carries them (the debug twin), its source lines and call-frame
// information. Without debug information lines and unwind rules are absent,
// and a backtrace falls back to the link register.
class Symbols {
  public:
    // Throws std::runtime_error when the file cannot be read as an ELF.
    explicit Symbols(const std::string& path);
    ~Symbols();
    Symbols(const Symbols&) = delete;
    Symbols& operator=(const Symbols&) = delete;

    const std::string& path() const { return path_; }
    bool hasDebugInfo() const { return dwarf_ != nullptr; }

    const FunctionSymbol* function(uint32_t address) const;
    std::optional<uint32_t> address(const std::string& name) const;
    std::optional<SourceLine> line(uint32_t address) const;

    // The functions whose code lies at `address`, innermost first: the ones
    // inlined there, each with its own line, and last the function the code
    // belongs to. Empty without debug information.
    struct Scope {
        std::string name; // demangled
        std::optional<SourceLine> line;
    };
    std::vector<Scope> scopes(uint32_t address) const;
    // The function a call returning to `returnAddress` called, from the
    // debug information's call-site records (optimised code has them).
    std::optional<std::string> calledFrom(uint32_t returnAddress) const;

    // The caller's registers from the callee's, by the call-frame rules for
    // `pc`; false when there is no rule for it or memory does not answer.
    bool unwind(const sim::GuestMemory& memory, const Registers& callee, Registers& caller) const;

  private:
    struct Handles;
    void readSymbols();

    std::string path_;
    std::unique_ptr<Handles> handles_;
    void* dwarf_ = nullptr; // Dwarf*, when the file has debug information
    std::vector<FunctionSymbol> functions_; // by start address
};

// Finds the debug twin beside a module (`NAME.app.debug`), or takes the one
// given; falls back to the module itself, whose symbol table survives.
std::unique_ptr<Symbols> loadSymbolsFor(const std::string& module, const std::string& given,
                                        std::string& note);

} // namespace vandro::debug
