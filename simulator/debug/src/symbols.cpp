/*
 * Reads an ELF module with libelf and libdw to map guest addresses to functions, source lines and
 * inlined scopes, to locate variables and struct member offsets, and to unwind a frame through the
 * module's call-frame information. The constructor opens the file and collects function symbols
 * and 4-byte data symbols from its symbol tables. It then opens DWARF and CFI when present, and
 * each DWARF-based query returns empty when none was found. Handles owns the descriptor and
 * library handles. A small expression evaluator is shared by variable lookup and unwinding, and
 * loadSymbolsFor chooses which file to open.
 */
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

// Returns the input unchanged when it is not a mangled C++ name or demangling fails. The buffer
// that __cxa_demangle allocates is released with free.
std::string demangle(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string shown(text);
    std::free(text);
    return shown;
}

// A module built with its folders mapped away (-ffile-prefix-map) has paths
// relative to its project, "./src/x.c" as joined with the compile folder:
// shown "src/x.c".
std::string shownPath(const char* file) {
    // Absolute paths are returned as they are, without normalization.
    if (file[0] == '/')
        return file;
    return std::filesystem::path(file).lexically_normal().generic_string();
}

// A DWARF expression of the kinds call-frame rules use, on a small stack.
std::optional<uint32_t> evaluate(const Dwarf_Op* ops, size_t count, const Registers& regs,
                                 std::optional<uint32_t> cfa, bool& isValue,
                                 std::optional<uint32_t> frameBase = std::nullopt) {
    // Handles register-relative addresses, registers, literals and constants, plus and minus, the
    // CFA and the frame base. Any other operation gives no result, as do a register above r15, a
    // missing CFA or frame base, and a stack underflow. isValue is set when the result is a
    // register's content or marked DW_OP_stack_value, rather than an address to read. All
    // arithmetic wraps at 32 bits.
    std::vector<uint32_t> stack;
    isValue = false;
    for (size_t i = 0; i < count; ++i) {
        const Dwarf_Op& op = ops[i];
        const uint8_t atom = op.atom;
        if (atom >= DW_OP_breg0 && atom <= DW_OP_breg31) {
            const unsigned reg = atom - DW_OP_breg0;
            if (reg >= 16)
                return std::nullopt;
            // The offset is signed but added after truncation to 32 bits, so r13 = 0x2000 with
            // offset -8 gives 0x1ff8 by wrap-around.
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
        } else if (atom == DW_OP_fbreg) {
            if (!frameBase)
                return std::nullopt;
            stack.push_back(*frameBase + static_cast<uint32_t>(op.number));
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
            // The entry below the top is the left operand: the stack [10, 3] with minus leaves
            // [7].
            stack.back() = atom == DW_OP_plus ? stack.back() + b : stack.back() - b;
        } else if (atom == DW_OP_stack_value) {
            isValue = true;
        } else {
            return std::nullopt;
        }
    }
    if (stack.empty())
        return std::nullopt;
    // Only the top entry is the result; any entries beneath it are ignored.
    return stack.back();
}

} // namespace

struct Symbols::Handles {
    int fd = -1;
    Elf* elf = nullptr;
    Dwarf* dwarf = nullptr;
    Dwarf_CFI* cfi = nullptr;
    // Releases DWARF before the ELF handle it was opened on, then closes the descriptor.
    ~Handles() {
        if (dwarf)
            dwarf_end(dwarf);
        if (elf)
            elf_end(elf);
        if (fd >= 0)
            close(fd);
    }
};

// Throws for a file that cannot be opened or is not ELF; handles_ is already built, so its
// destructor releases whatever was opened. Missing DWARF is not an error: symbol-table lookups
// still work, and line and scope queries return empty.
Symbols::Symbols(const std::string& path) : path_(path), handles_(std::make_unique<Handles>()) {
    // libelf requires elf_version before any other of its calls.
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

// Scans every SHT_SYMTAB section and skips symbols at address 0 or without a name. 4-byte data
// objects go to words_ for variableHolding. Functions go to functions_ with the low address bit
// stripped from start and kept as a flag, so value 0x8001 gives start 0x8000 with the flag set.
// The final sort by start is what function() relies on.
void Symbols::readSymbols() {
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(handles_->elf, section)) != nullptr) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        // A zero entry size would divide by zero, so such a section is read as having no symbols.
        const size_t count = header.sh_entsize ? header.sh_size / header.sh_entsize : 0;
        for (size_t i = 0; data && i < count; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym) || sym.st_value == 0)
                continue;
            const char* name = elf_strptr(handles_->elf, header.sh_link, sym.st_name);
            if (!name || !*name)
                continue;
            if (GELF_ST_TYPE(sym.st_info) == STT_OBJECT && sym.st_size == 4) {
                words_.emplace_back(demangle(name), static_cast<uint32_t>(sym.st_value));
                continue;
            }
            if (GELF_ST_TYPE(sym.st_info) != STT_FUNC)
                continue;
            functions_.push_back({name, demangle(name), static_cast<uint32_t>(sym.st_value) & ~1u,
                                  static_cast<uint32_t>(sym.st_size), (sym.st_value & 1u) != 0});
        }
    }
    std::sort(functions_.begin(), functions_.end(),
              [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
}

const FunctionSymbol* Symbols::function(uint32_t address) const {
    // upper_bound finds the first function starting above address. The loop then steps back
    // through earlier starts until one covers it. A zero-size symbol covers only its start byte.
    // For example, address 0x8010 falls in a function at 0x8000 of size 0x20, since 0x10 < 0x20.
    auto after = std::upper_bound(
        functions_.begin(), functions_.end(), address,
        [](uint32_t a, const FunctionSymbol& f) { return a < f.start; });
    // Symbols may nest or repeat (aliases): the nearest start that covers it.
    while (after != functions_.begin()) {
        --after;
        // after->start never exceeds address here, so the unsigned difference is the offset into
        // the symbol.
        if (address - after->start < std::max<uint32_t>(after->size, 1))
            return &*after;
        // The backward walk gives up once starts lie more than 0x100000 bytes below the address.
        if (address - after->start > 0x100000)
            break;
    }
    return nullptr;
}

std::optional<uint32_t> Symbols::address(const std::string& name) const {
    // Compares the raw, undemangled name, and only against functions; the first match in start
    // order wins.
    for (const FunctionSymbol& f : functions_)
        if (f.name == name)
            return f.start;
    return std::nullopt;
}

std::optional<SourceLine> Symbols::line(uint32_t address) const {
    if (!handles_->dwarf)
        return std::nullopt;
    Dwarf_Die cu;
    // Finds the compile unit covering the address, then the line-table row for it. A missing unit,
    // a missing row, no file name or a line number of 0 or less gives nothing.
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
    return SourceLine{shownPath(file), number};
}

namespace {

std::string scopeName(Dwarf_Die* die) {
    Dwarf_Attribute attr;
    for (const int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name})
        if (const char* text = dwarf_formstring(dwarf_attr_integrate(die, name, &attr)))
            return demangle(text);
    const char* text = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_name, &attr));
    return text ? text : "??";
}

// Where an inlined function was called from: its call file and line.
std::optional<SourceLine> callLine(Dwarf_Die* cu, Dwarf_Die* inlined) {
    Dwarf_Attribute attr;
    Dwarf_Word file = 0, line = 0;
    // DW_AT_call_file is an index into the unit's file table. An index beyond the table, a missing
    // attribute or a line of 0 gives nothing.
    if (dwarf_formudata(dwarf_attr(inlined, DW_AT_call_file, &attr), &file) != 0 ||
        dwarf_formudata(dwarf_attr(inlined, DW_AT_call_line, &attr), &line) != 0 || line == 0)
        return std::nullopt;
    Dwarf_Files* files = nullptr;
    size_t count = 0;
    if (dwarf_getsrcfiles(cu, &files, &count) != 0 || file >= count)
        return std::nullopt;
    const char* name = dwarf_filesrc(files, file, nullptr, nullptr);
    if (!name)
        return std::nullopt;
    return SourceLine{shownPath(name), static_cast<int>(line)};
}

} // namespace

// The DIEs whose code holds `address`, innermost first, as the code nests
// them: inlined instances within their callers, up to the compile unit.
// (dwarf_getscopes alone goes from an inlined instance to its abstract
// definition's scopes, skipping the functions it was inlined into.)
static std::vector<Dwarf_Die> nesting(Dwarf* dwarf, uint32_t address, Dwarf_Die& cu) {
    std::vector<Dwarf_Die> out;
    if (!dwarf_addrdie(dwarf, address, &cu))
        return out;
    Dwarf_Die* found = nullptr;
    // The array from dwarf_getscopes is allocated with malloc; owned frees it on every return
    // below.
    const int count = dwarf_getscopes(&cu, address, &found);
    if (count <= 0)
        return out;
    std::unique_ptr<Dwarf_Die, void (*)(void*)> owned(found, std::free);
    Dwarf_Die* chain = nullptr;
    // Rebuilds the chain from the innermost DIE through its actual parents. If that fails, the
    // plain scopes are returned instead.
    const int length = dwarf_getscopes_die(&found[0], &chain);
    if (length <= 0)
        return {found, found + count};
    std::unique_ptr<Dwarf_Die, void (*)(void*)> ownedChain(chain, std::free);
    return {chain, chain + length};
}

std::vector<Symbols::Scope> Symbols::scopes(uint32_t address) const {
    std::vector<Scope> out;
    if (!handles_->dwarf)
        return out;
    Dwarf_Die cu;
    std::vector<Dwarf_Die> dies = nesting(handles_->dwarf, address, cu);
    std::optional<SourceLine> at = line(address);
    // Walks outward. Each inlined instance is reported at the current line, and then the line
    // moves to that instance's call site, so the caller is reported where it invoked the inline.
    // For g inlined into f, the result is [g at the pc's line, f at g's call line]. The first
    // subprogram ends the walk.
    for (Dwarf_Die& die : dies) {
        const int tag = dwarf_tag(&die);
        if (tag == DW_TAG_inlined_subroutine) {
            out.push_back({scopeName(&die), at});
            at = callLine(&cu, &die);
        } else if (tag == DW_TAG_subprogram) {
            out.push_back({scopeName(&die), at});
            break;
        }
    }
    return out;
}

std::optional<std::string> Symbols::calledFrom(uint32_t returnAddress) const {
    if (!handles_->dwarf)
        return std::nullopt;
    Dwarf_Die cu;
    // Searches at the byte before the return address, which lies inside the call instruction; the
    // return address itself may already belong to another line or scope.
    std::vector<Dwarf_Die> dies = nesting(handles_->dwarf, returnAddress - 1, cu);
    // The GNU call-site tag is accepted alongside the standard DW_TAG_call_site.
    constexpr int kGnuCallSite = 0x4109;
    for (Dwarf_Die& scope : dies) {
        // Scopes are searched innermost first up to, but not including, the compile unit. The
        // first call site whose return pc matches decides the result; if it names no origin, the
        // result is nothing.
        if (dwarf_tag(&scope) == DW_TAG_compile_unit)
            break;
        Dwarf_Die child;
        if (dwarf_child(&scope, &child) != 0)
            continue;
        do {
            const int tag = dwarf_tag(&child);
            // continue in a do-while still evaluates the sibling step in the condition, so each
            // skipped child advances to the next one.
            if (tag != DW_TAG_call_site && tag != kGnuCallSite)
                continue;
            Dwarf_Attribute attr;
            Dwarf_Addr pc = 0;
            // DWARF 5 call sites give DW_AT_call_return_pc, while the GNU form puts the return
            // address in DW_AT_low_pc.
            if (dwarf_formaddr(dwarf_attr(&child, DW_AT_call_return_pc, &attr), &pc) != 0 &&
                dwarf_formaddr(dwarf_attr(&child, DW_AT_low_pc, &attr), &pc) != 0)
                continue;
            if (pc != returnAddress)
                continue;
            Dwarf_Die origin;
            for (const int name : {DW_AT_call_origin, DW_AT_abstract_origin})
                if (dwarf_attr(&child, name, &attr) && dwarf_formref_die(&attr, &origin))
                    return scopeName(&origin);
            return std::nullopt;
        } while (dwarf_siblingof(&child, &child) == 0);
    }
    return std::nullopt;
}

namespace {

// The call sites made as tail calls under `scope`, in nested blocks too:
// where each returns to, and the function it names.
void tailCalls(Dwarf_Die* scope, std::vector<std::pair<Dwarf_Addr, std::string>>& out) {
    constexpr int kGnuCallSite = 0x4109;
    constexpr int kGnuTailCall = 0x2115;
    Dwarf_Die child;
    if (dwarf_child(scope, &child) != 0)
        return;
    do {
        const int tag = dwarf_tag(&child);
        // Lexical blocks and inlined instances are searched recursively, so tail calls nested in
        // them count for the enclosing function.
        if (tag == DW_TAG_lexical_block || tag == DW_TAG_inlined_subroutine) {
            tailCalls(&child, out);
            continue;
        }
        if (tag != DW_TAG_call_site && tag != kGnuCallSite)
            continue;
        Dwarf_Attribute attr;
        bool tail = false;
        // The second attribute is the GNU tail-call flag. A site carrying neither attribute is an
        // ordinary call and is skipped.
        if (!dwarf_attr(&child, DW_AT_call_tail_call, &attr) &&
            !dwarf_attr(&child, kGnuTailCall, &attr))
            continue;
        dwarf_formflag(&attr, &tail);
        Dwarf_Addr pc = 0;
        // A flag that is present but false, or a site with no return pc, is dropped.
        if (!tail || (dwarf_formaddr(dwarf_attr(&child, DW_AT_call_return_pc, &attr), &pc) != 0 &&
                      dwarf_formaddr(dwarf_attr(&child, DW_AT_low_pc, &attr), &pc) != 0))
            continue;
        std::string callee;
        Dwarf_Die origin;
        for (const int name : {DW_AT_call_origin, DW_AT_abstract_origin})
            if (callee.empty() && dwarf_attr(&child, name, &attr) &&
                dwarf_formref_die(&attr, &origin))
                callee = scopeName(&origin);
        // callee stays empty when the site names no origin; such a site can still be chosen below
        // as the only one.
        out.emplace_back(pc, callee);
    } while (dwarf_siblingof(&child, &child) == 0);
}

} // namespace

std::optional<SourceLine> Symbols::tailCallLine(const std::string& function,
                                                const std::string& callee) const {
    if (!handles_->dwarf)
        return std::nullopt;
    const FunctionSymbol* found = nullptr;
    // When several symbols match the demangled or raw name, the last in start order is used.
    for (const FunctionSymbol& f : functions_)
        if (f.shown == function || f.name == function)
            found = &f;
    if (!found)
        return std::nullopt;
    Dwarf_Die cu;
    std::vector<Dwarf_Die> dies = nesting(handles_->dwarf, found->start, cu);
    std::vector<std::pair<Dwarf_Addr, std::string>> calls;
    for (Dwarf_Die& die : dies)
        if (dwarf_tag(&die) == DW_TAG_subprogram) {
            tailCalls(&die, calls);
            break;
        }
    std::optional<Dwarf_Addr> at;
    // The last tail call that names callee wins. When none does and there is exactly one tail
    // call, that call is used, so two unnamed tail calls give nothing.
    for (const auto& [pc, name] : calls)
        if (name == callee)
            at = pc;
    if (!at && calls.size() == 1)
        at = calls.front().first;
    // The return address follows the jump: the jump's line is just before it.
    return at ? line(static_cast<uint32_t>(*at) - 1) : std::nullopt;
}

namespace {

// The variable or parameter `name` among the scopes at `pc`, innermost
// first; `function` gets the function it belongs to.
std::optional<Dwarf_Die> findVariable(Dwarf* dwarf, const std::string& name, uint32_t pc,
                                      Dwarf_Die& function) {
    // Searches the direct children of each scope, innermost outward, and stops after the first
    // subprogram, so unit-level globals are not found. A match also needs an enclosing subprogram
    // at or beyond its scope; that subprogram is copied to function.
    Dwarf_Die cu;
    if (!dwarf_addrdie(dwarf, pc, &cu))
        return std::nullopt;
    Dwarf_Die* scopes = nullptr;
    const int count = dwarf_getscopes(&cu, pc, &scopes);
    if (count <= 0)
        return std::nullopt;
    std::unique_ptr<Dwarf_Die, void (*)(void*)> owned(scopes, std::free);
    for (int i = 0; i < count; ++i) {
        const int tag = dwarf_tag(&scopes[i]);
        Dwarf_Die child;
        if (dwarf_child(&scopes[i], &child) == 0) {
            do {
                const int kind = dwarf_tag(&child);
                const char* text = dwarf_diename(&child);
                if ((kind == DW_TAG_formal_parameter || kind == DW_TAG_variable) && text &&
                    name == text) {
                    for (int j = i; j < count; ++j)
                        if (dwarf_tag(&scopes[j]) == DW_TAG_subprogram) {
                            function = scopes[j];
                            return child;
                        }
                    return std::nullopt;
                }
            } while (dwarf_siblingof(&child, &child) == 0);
        }
        if (tag == DW_TAG_subprogram)
            break;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint32_t> Symbols::variable(const std::string& name, uint32_t pc,
                                          const Registers& regs,
                                          const sim::GuestMemory& memory) const {
    // Works in three stages: the CFA from the CFI row at pc, then the function's frame base (which
    // may refer to the CFA), then the variable's location using both. A register or stack value is
    // returned as it is. Otherwise the result is an address, and 4 bytes are read there only when
    // guest memory holds them.
    if (!handles_->dwarf)
        return std::nullopt;
    Dwarf_Die function;
    std::optional<Dwarf_Die> found = findVariable(handles_->dwarf, name, pc, function);
    Dwarf_Attribute attr;
    if (!found || !dwarf_attr_integrate(&*found, DW_AT_location, &attr))
        return std::nullopt;
    Dwarf_Op* ops = nullptr;
    size_t count = 0;
    // Asks for at most one expression covering pc. A return other than 1 means the variable has no
    // location at that pc.
    if (dwarf_getlocation_addr(&attr, pc, &ops, &count, 1) != 1 || count == 0)
        return std::nullopt;
    // The frame's CFA, which the frame base usually is.
    std::optional<uint32_t> cfa;
    Dwarf_Frame* frame = nullptr;
    if (handles_->cfi && dwarf_cfi_addrframe(handles_->cfi, pc, &frame) == 0 && frame) {
        std::unique_ptr<Dwarf_Frame, void (*)(void*)> ownedFrame(frame, std::free);
        Dwarf_Op* cfaOps = nullptr;
        size_t cfaCount = 0;
        bool isValue = false;
        if (dwarf_frame_cfa(frame, &cfaOps, &cfaCount) == 0 && cfaCount != 0)
            cfa = evaluate(cfaOps, cfaCount, regs, std::nullopt, isValue);
    }
    std::optional<uint32_t> frameBase;
    Dwarf_Attribute baseAttr;
    Dwarf_Op* baseOps = nullptr;
    size_t baseCount = 0;
    // DW_AT_frame_base is read from the function DIE itself, without following abstract origins.
    if (dwarf_attr(&function, DW_AT_frame_base, &baseAttr) &&
        dwarf_getlocation(&baseAttr, &baseOps, &baseCount) == 0 && baseCount != 0) {
        bool isValue = false;
        frameBase = evaluate(baseOps, baseCount, regs, cfa, isValue);
    }
    bool isValue = false;
    const auto value = evaluate(ops, count, regs, cfa, isValue, frameBase);
    if (!value)
        return std::nullopt;
    if (isValue)
        return value;
    if (!memory.contains(*value, 4))
        return std::nullopt;
    return memory.read32(*value);
}

std::optional<uint32_t> Symbols::memberOffset(const std::string& name, uint32_t pc,
                                              const std::string& member) const {
    if (!handles_->dwarf)
        return std::nullopt;
    Dwarf_Die function;
    std::optional<Dwarf_Die> found = findVariable(handles_->dwarf, name, pc, function);
    Dwarf_Attribute attr;
    Dwarf_Die type;
    if (!found || !dwarf_attr_integrate(&*found, DW_AT_type, &attr) ||
        !dwarf_formref_die(&attr, &type))
        return std::nullopt;
    // Through typedefs and qualifiers to the pointer, then to the record.
    bool pointer = false;
    for (int depth = 0; depth < 16; ++depth) {
        const int tag = dwarf_tag(&type);
        if (tag == DW_TAG_structure_type || tag == DW_TAG_class_type) {
            if (!pointer)
                return std::nullopt;
            if (dwarf_hasattr(&type, DW_AT_declaration)) {
                // Declared here, defined in another unit: find the definition by name.
                return std::nullopt;
            }
            Dwarf_Die child;
            if (dwarf_child(&type, &child) != 0)
                return std::nullopt;
            do {
                const char* text = dwarf_diename(&child);
                Dwarf_Word offset = 0;
                if (dwarf_tag(&child) == DW_TAG_member && text && member == text &&
                    dwarf_formudata(dwarf_attr(&child, DW_AT_data_member_location, &attr),
                                    &offset) == 0)
                    return static_cast<uint32_t>(offset);
            } while (dwarf_siblingof(&child, &child) == 0);
            return std::nullopt;
        }
        if (tag == DW_TAG_pointer_type) {
            if (pointer)
                return std::nullopt;
            pointer = true;
        } else if (tag != DW_TAG_typedef && tag != DW_TAG_const_type &&
                   tag != DW_TAG_volatile_type) {
            return std::nullopt;
        }
        if (!dwarf_attr_integrate(&type, DW_AT_type, &attr) || !dwarf_formref_die(&attr, &type))
            return std::nullopt;
    }
    return std::nullopt;
}

std::string Symbols::variableHolding(uint32_t value, const sim::GuestMemory& memory) const {
    // Returns the name of the first 4-byte data symbol, in symbol-table order, whose current word
    // in guest memory equals value. Symbols outside guest memory are skipped, and no match gives
    // an empty string.
    for (const auto& [name, address] : words_)
        if (memory.contains(address, 4) && memory.read32(address) == value)
            return name;
    return {};
}

bool Symbols::unwind(const sim::GuestMemory& memory, const Registers& callee,
                     Registers& caller) const {
    // Builds the caller's registers from the callee's using the CFI row at the callee's pc. sp
    // becomes the CFA. Every other register follows its rule, taking either a value or a word read
    // from the address the rule yields. A missing frame, a failed evaluation, any exception in the
    // loop, or a return column outside r0 to r15 gives false.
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
    // Registers with no rule keep the callee's value, so caller starts as a copy.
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
            // Rules are evaluated against the callee's registers, not the partly filled caller
            // set.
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
    // With return column 14, the caller's pc is the lr value just recovered for the caller.
    caller[15] = caller[returnColumn];
    return true;
}

std::string shownSourcePath(const char* file) {
    // Exposes the path normalization to code outside this file.
    return shownPath(file);
}

std::unique_ptr<Symbols> loadSymbolsFor(const std::string& module, const std::string& given,
                                        std::string& note) {
    namespace fs = std::filesystem;
    // Tries the given path alone; otherwise it tries "<module>.debug" and then the module itself.
    // For module fw.elf with no fw.elf.debug, fw.elf itself is opened.
    std::vector<std::string> candidates;
    if (!given.empty())
        candidates.push_back(given);
    else
        candidates = {module + ".debug", module};
    // The first candidate that is a regular file and opens as ELF is returned, even without debug
    // information, in which case note says so. A candidate that throws leaves its message in note,
    // and the next candidate is tried.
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
    // The default message appears only when no candidate was a regular file.
    if (note.empty())
        note = "no symbols for '" + module + "'";
    return nullptr;
}

} // namespace vandro::debug
