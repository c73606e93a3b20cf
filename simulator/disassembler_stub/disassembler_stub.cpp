// Stands in for the LLVM library that Debian's Dynarmic is linked against.
// Dynarmic calls LLVM only to disassemble code for its debugging output, which
// the simulator never asks for, yet loading the real library costs every
// process about 0.1 s of relocations. The executable links this library under
// LLVM's name first, so the dynamic loader takes it for LLVM and never loads
// the real one. Should anything ask for a disassembly, it gets a placeholder.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {

using DisassemblerContext = void*;

void LLVMInitializeX86TargetInfo() {}
void LLVMInitializeX86TargetMC() {}
void LLVMInitializeX86Disassembler() {}
void LLVMInitializeARMTargetInfo() {}
void LLVMInitializeARMTargetMC() {}
void LLVMInitializeARMDisassembler() {}
void LLVMInitializeAArch64TargetInfo() {}
void LLVMInitializeAArch64TargetMC() {}
void LLVMInitializeAArch64Disassembler() {}

DisassemblerContext LLVMCreateDisasm(const char*, void*, int, void*, void*) {
    return nullptr;
}

int LLVMSetDisasmOptions(DisassemblerContext, uint64_t) {
    return 0;
}

void LLVMDisasmDispose(DisassemblerContext) {}

// Claims one 4-byte unit (or what is left), so callers that step through code
// by the returned size still advance.
size_t LLVMDisasmInstruction(DisassemblerContext, uint8_t*, uint64_t size, uint64_t, char* out,
                             size_t outSize) {
    static const char kText[] = "(no disassembler)";
    if (out && outSize > 0) {
        std::strncpy(out, kText, outSize - 1);
        out[outSize - 1] = '\0';
    }
    return size < 4 ? static_cast<size_t>(size) : 4;
}

} // extern "C"
