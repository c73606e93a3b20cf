#include "vandro/debug/symbols.h"

#include "vandro/sim/guest_memory.h"

#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include <algorithm>
#include <cxxabi.h>
#include <dwarf.h>
#include <filesystem>
#include <stdexcept>

namespace vandro::debug {

namespace {

std::string demangle(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string shown(text);
    std::free(text);
    return shown;
}

// A DWARF expression of the kinds call-frame rules use, on a small stack.
std::optional<uint32_t> evaluate(const Dwarf_Op* ops, size_t count, const Registers& regs,
                                 std::optional<uint32_t> cfa, bool& isValue) {
    std::vector<uint32_t> stack;
    isValue = false;
    for (size_t i = 0; i < count; ++i) {
        const Dwarf_Op& op = ops[i];
        const uint8_t atom = op.atom;
        if (atom >= DW_OP_breg0 && atom <= DW_OP_breg31) {
            const unsigned reg = atom - DW_OP_breg0;
            if (reg >= 16)
                return std::nullopt;
            stack.push_back(regs[reg] + static_cast<uint32_t>(op.number));
        } else if ((atom >= DW_OP_reg0 && atom <= DW_OP_reg31) || atom == DW_OP_regx) {
            const uint64_t reg = atom == DW_OP_regx ? op.number : atom - DW_OP_reg0;
            if (reg >= 16)
                return std::nullopt;
            stack.push_back(regs[reg]); // in a register: its value, not an address
            isValue = true;
        } else if (atom >= DW_OP_lit0 && atom <= DW_OP_lit31) {
            stack.push_back(atom - DW_OP_lit0);
        } else if (atom == DW_OP_bregx) {
            if (op.number >= 16)
                return std::nullopt;
            stack.push_back(regs[op.number] + static_cast<uint32_t>(op.number2));
        } else if (atom == DW_OP_call_frame_cfa) {
            if (!cfa)
                return std::nullopt;
            stack.push_back(*cfa);
        } else if (atom == DW_OP_plus_uconst) {
            if (stack.empty())
                return std::nullopt;
            stack.back() += static_cast<uint32_t>(op.number);
        } else if (atom == DW_OP_constu || atom == DW_OP_consts || atom == DW_OP_const1u ||
                   atom == DW_OP_const2u || atom == DW_OP_const4u || atom == DW_OP_const1s ||
                   atom == DW_OP_const2s || atom == DW_OP_const4s) {
            stack.push_back(static_cast<uint32_t>(op.number));
        } else if (atom == DW_OP_plus || atom == DW_OP_minus) {
            if (stack.size() < 2)
                return std::nullopt;
            const uint32_t b = stack.back();
            stack.pop_back();
            stack.back() = atom == DW_OP_plus ? stack.back() + b : stack.back() - b;
        } else if (atom == DW_OP_stack_value) {
            isValue = true;
        } else {
            return std::nullopt;
        }
    }
    if (stack.empty())
        return std::nullopt;
    return stack.back();
}

} // namespace

struct Symbols::Handles {
    int fd = -1;
    Elf* elf = nullptr;
    Dwarf* dwarf = nullptr;
    Dwarf_CFI* cfi = nullptr;
    ~Handles() {
        if (dwarf)
            dwarf_end(dwarf);
        if (elf)
            elf_end(elf);
        if (fd >= 0)
            close(fd);
    }
};

Symbols::Symbols(const std::string& path) : path_(path), handles_(std::make_unique<Handles>()) {
    elf_version(EV_CURRENT);
    handles_->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handles_->fd < 0)
        throw std::runtime_error("cannot open the symbols '" + path + "'");
    handles_->elf = elf_begin(handles_->fd, ELF_C_READ, nullptr);
    if (!handles_->elf || elf_kind(handles_->elf) != ELF_K_ELF)
        throw std::runtime_error("'" + path + "' is not an ELF file");
    readSymbols();
    handles_->dwarf = dwarf_begin_elf(handles_->elf, DWARF_C_READ, nullptr);
    if (handles_->dwarf) {
        handles_->cfi = dwarf_getcfi(handles_->dwarf);
        dwarf_ = handles_->dwarf;
    }
}

Symbols::~Symbols() = default;

void Symbols::readSymbols() {
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(handles_->elf, section)) != nullptr) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        const size_t count = header.sh_entsize ? header.sh_size / header.sh_entsize : 0;
        for (size_t i = 0; data && i < count; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym) ||
                GELF_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0)
                continue;
            const char* name = elf_strptr(handles_->elf, header.sh_link, sym.st_name);
            if (!name || !*name)
                continue;
            functions_.push_back({name, demangle(name), static_cast<uint32_t>(sym.st_value) & ~1u,
                                  static_cast<uint32_t>(sym.st_size)});
        }
    }
    std::sort(functions_.begin(), functions_.end(),
              [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
}

const FunctionSymbol* Symbols::function(uint32_t address) const {
    auto after = std::upper_bound(
        functions_.begin(), functions_.end(), address,
        [](uint32_t a, const FunctionSymbol& f) { return a < f.start; });
    // Symbols may nest or repeat (aliases): the nearest start that covers it.
    while (after != functions_.begin()) {
        --after;
        if (address - after->start < std::max<uint32_t>(after->size, 1))
            return &*after;
        if (address - after->start > 0x100000)
            break;
    }
    return nullptr;
}

std::optional<uint32_t> Symbols::address(const std::string& name) const {
    for (const FunctionSymbol& f : functions_)
        if (f.name == name)
            return f.start;
    return std::nullopt;
}

std::optional<SourceLine> Symbols::line(uint32_t address) const {
    if (!handles_->dwarf)
        return std::nullopt;
    Dwarf_Die cu;
    if (!dwarf_addrdie(handles_->dwarf, address, &cu))
        return std::nullopt;
    Dwarf_Line* line = dwarf_getsrc_die(&cu, address);
    if (!line)
        return std::nullopt;
    int number = 0;
    dwarf_lineno(line, &number);
    const char* file = dwarf_linesrc(line, nullptr, nullptr);
    if (!file || number <= 0)
        return std::nullopt;
    // A module built with its folders mapped away (-ffile-prefix-map) has
    // paths relative to its project, "./src/x.c" as joined: shown "src/x.c".
    if (file[0] != '/')
        return SourceLine{std::filesystem::path(file).lexically_normal().generic_string(), number};
    return SourceLine{file, number};
}

bool Symbols::unwind(const sim::GuestMemory& memory, const Registers& callee,
                     Registers& caller) const {
    if (!handles_->cfi)
        return false;
    Dwarf_Frame* frame = nullptr;
    if (dwarf_cfi_addrframe(handles_->cfi, callee[15], &frame) != 0 || !frame)
        return false;
    std::unique_ptr<Dwarf_Frame, void (*)(void*)> owned(frame, std::free);
    Dwarf_Op* ops = nullptr;
    size_t count = 0;
    bool isValue = false;
    if (dwarf_frame_cfa(frame, &ops, &count) != 0 || count == 0)
        return false;
    const auto cfa = evaluate(ops, count, callee, std::nullopt, isValue);
    if (!cfa)
        return false;
    Dwarf_Addr start = 0, end = 0;
    bool signal = false;
    const int returnColumn = dwarf_frame_info(frame, &start, &end, &signal);
    caller = callee;
    caller[13] = *cfa;
    try {
        for (int reg = 0; reg < 16; ++reg) {
            if (reg == 13 || reg == 15)
                continue; // the caller's sp is the CFA, its pc the return address
            Dwarf_Op mem[3];
            if (dwarf_frame_register(frame, reg, mem, &ops, &count) != 0)
                return false;
            if (count == 0)
                continue; // same value, or call-clobbered: the callee's is the best guess
            const auto value = evaluate(ops, count, callee, cfa, isValue);
            if (!value)
                return false;
            caller[reg] = isValue ? *value : memory.read32(*value);
        }
    } catch (const std::exception&) {
        return false;
    }
    if (returnColumn < 0 || returnColumn >= 16)
        return false;
    caller[15] = caller[returnColumn];
    return true;
}

std::unique_ptr<Symbols> loadSymbolsFor(const std::string& module, const std::string& given,
                                        std::string& note) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    if (!given.empty())
        candidates.push_back(given);
    else
        candidates = {module + ".debug", module};
    for (const std::string& path : candidates) {
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            continue;
        try {
            auto symbols = std::make_unique<Symbols>(path);
            if (!symbols->hasDebugInfo())
                note = "no debug information in '" + path +
                       "': functions from its symbol table, no source lines";
            return symbols;
        } catch (const std::exception& e) {
            note = e.what();
        }
    }
    if (note.empty())
        note = "no symbols for '" + module + "'";
    return nullptr;
}

} // namespace vandro::debug
