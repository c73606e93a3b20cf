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
    // The line of the tail call by which `function` (as shown) left for
    // `callee`: its call-site record to `callee`, or its only tail call.
    std::optional<SourceLine> tailCallLine(const std::string& function,
                                           const std::string& callee) const;

    // The value of the variable or parameter `name` in scope at `pc` (a
    // caller's frame: the pc of its call), from the frame's registers and
    // memory as its location says; none where the location is unknown there.
    std::optional<uint32_t> variable(const std::string& name, uint32_t pc, const Registers& regs,
                                     const sim::GuestMemory& memory) const;
    // The offset of `member` in the record that the pointer `name` in scope
    // at `pc` points to.
    std::optional<uint32_t> memberOffset(const std::string& name, uint32_t pc,
                                         const std::string& member) const;
    // The module's variable (a data symbol of one word) that holds `value`
    // in memory, as linked; empty when none does.
    std::string variableHolding(uint32_t value, const sim::GuestMemory& memory) const;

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
    std::vector<std::pair<std::string, uint32_t>> words_; // one-word data symbols
};

// A source's path as reports show it: relative ones ("./src/x.c", from a
// build that mapped its folders away) normalised to "src/x.c".
std::string shownSourcePath(const char* file);

// Finds the debug twin beside a module (`NAME.app.debug`), or takes the one
// given; falls back to the module itself, whose symbol table survives.
std::unique_ptr<Symbols> loadSymbolsFor(const std::string& module, const std::string& given,
                                        std::string& note);

} // namespace vandro::debug
