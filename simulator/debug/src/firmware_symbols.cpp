#include "vandro/debug/firmware_symbols.h"

#include "vandro/sim/guest_layout.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vandro::debug {

namespace {

namespace layout = sim::layout;

// gdb looks a caller's frame up by the address before its return address,
// and these are return addresses: the section and each symbol start 4 bytes
// before the stub they stand for.
constexpr uint32_t kTextAddress = layout::kFirmwareText - 4;
constexpr uint32_t kTextSize = layout::kTaskReturnStub + layout::kReturnStubSize - kTextAddress;

class Bytes {
  public:
    void u8(uint8_t v) { data_.push_back(v); }
    void u16(uint16_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::string& s) {
        data_.insert(data_.end(), s.begin(), s.end());
        u8(0);
    }
    void align(size_t n) {
        while (data_.size() % n)
            u8(0);
    }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t size() const { return data_.size(); }
    std::vector<uint8_t>& data() { return data_; }

  private:
    std::vector<uint8_t> data_;
};

// One CIE (code alignment 2, data alignment -4, return address in lr, CFA =
// sp) and one FDE over both stubs whose only rule is "lr undefined": the
// frame is the outermost one.
std::vector<uint8_t> debugFrame() {
    Bytes b;
    b.u32(0); // CIE length, patched
    b.u32(0xFFFFFFFF);
    b.u8(1);    // version
    b.u8(0);    // no augmentation
    b.u8(2);    // code alignment
    b.u8(0x7C); // data alignment -4 (SLEB128)
    b.u8(14);   // return address register: lr
    b.u8(0x0C); // DW_CFA_def_cfa sp, 0
    b.u8(13);
    b.u8(0);
    b.align(4);
    b.put32(0, static_cast<uint32_t>(b.size() - 4));
    const size_t fde = b.size();
    b.u32(0); // FDE length, patched
    b.u32(0); // its CIE, at offset 0
    b.u32(0); // the stubs, from the start of .text
    b.u32(kTextSize);
    b.u8(0x07); // DW_CFA_undefined lr
    b.u8(14);
    b.align(4);
    b.put32(fde, static_cast<uint32_t>(b.size() - fde - 4));
    return b.data();
}

} // namespace

std::vector<uint8_t> FirmwareSymbols::image() {
    // Section contents, then the section headers.
    const std::vector<uint8_t> frame = debugFrame();
    Bytes strtab;
    strtab.u8(0);
    const uint32_t appName = static_cast<uint32_t>(strtab.size());
    strtab.text("firmware_app_return");
    const uint32_t taskName = static_cast<uint32_t>(strtab.size());
    strtab.text("firmware_task_return");
    const uint32_t armMapName = static_cast<uint32_t>(strtab.size());
    strtab.text("$a");
    Bytes shstrtab;
    shstrtab.u8(0);
    std::vector<uint32_t> names;
    for (const char* name : {".text", ".debug_frame", ".symtab", ".strtab", ".shstrtab"}) {
        names.push_back(static_cast<uint32_t>(shstrtab.size()));
        shstrtab.text(name);
    }
    Bytes symtab;
    const auto symbol = [&](uint32_t name, uint32_t value, uint32_t size, uint8_t info) {
        symtab.u32(name);
        symtab.u32(value);
        symtab.u32(size);
        symtab.u8(info);
        symtab.u8(0);
        symtab.u16(1); // .text
    };
    for (int i = 0; i < 4; ++i)
        symtab.u32(0); // the null symbol
    // Addresses from the start of .text, which gdb places at the stubs (it
    // offsets a library's sections by the addresses it is given).
    symbol(armMapName, 0, 0, 0x00); // local, no type: ARM code from here
    symbol(appName, layout::kAppReturnStub - kTextAddress - 4, layout::kReturnStubSize, 0x12);
    symbol(taskName, layout::kTaskReturnStub - kTextAddress - 4, layout::kReturnStubSize, 0x12);

    Bytes file;
    constexpr uint32_t kHeader = 52;
    file.data().resize(kHeader);
    std::vector<uint8_t> text(kTextSize, 0); // gdb reads the code from the target
    struct Part {
        const std::vector<uint8_t>* bytes;
        uint32_t offset;
    };
    std::vector<Part> parts;
    const std::vector<const std::vector<uint8_t>*> contents = {&text, &frame, &symtab.data(),
                                                               &strtab.data(), &shstrtab.data()};
    for (const std::vector<uint8_t>* bytes : contents) {
        file.align(4);
        parts.push_back({bytes, static_cast<uint32_t>(file.size())});
        file.data().insert(file.data().end(), bytes->begin(), bytes->end());
    }
    file.align(4);
    const uint32_t sectionHeaders = static_cast<uint32_t>(file.size());
    const auto section = [&](uint32_t name, uint32_t type, uint32_t flags, uint32_t address,
                             const Part* part, uint32_t link, uint32_t info, uint32_t align,
                             uint32_t entrySize) {
        file.u32(name);
        file.u32(type);
        file.u32(flags);
        file.u32(address);
        file.u32(part ? part->offset : 0);
        file.u32(part ? static_cast<uint32_t>(part->bytes->size()) : 0);
        file.u32(link);
        file.u32(info);
        file.u32(align);
        file.u32(entrySize);
    };
    section(0, 0, 0, 0, nullptr, 0, 0, 0, 0);
    section(names[0], 1 /* PROGBITS */, 0x6 /* ALLOC|EXEC */, 0, &parts[0], 0, 0, 4, 0);
    section(names[1], 1, 0, 0, &parts[1], 0, 0, 4, 0);
    section(names[2], 2 /* SYMTAB */, 0, 0, &parts[2], 4, 2 /* first global */, 4, 16);
    section(names[3], 3 /* STRTAB */, 0, 0, &parts[3], 0, 0, 1, 0);
    section(names[4], 3, 0, 0, &parts[4], 0, 0, 1, 0);

    std::vector<uint8_t>& out = file.data();
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1 /* 32-bit */, 1 /* little-endian */, 1};
    std::memcpy(out.data(), ident, sizeof ident);
    Bytes header;
    header.u16(2);  // executable
    header.u16(40); // ARM
    header.u32(1);
    header.u32(0); // entry
    header.u32(0); // no program headers
    header.u32(sectionHeaders);
    header.u32(0x05000000); // EABI version 5
    header.u16(kHeader);
    header.u16(32); // program header size
    header.u16(0);
    header.u16(40); // section header size
    header.u16(6);  // sections
    header.u16(5);  // .shstrtab
    std::memcpy(out.data() + 16, header.data().data(), header.size());
    return out;
}

FirmwareSymbols::FirmwareSymbols() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    const std::string path =
        (folder / ("vandro-sim-firmware-" + std::to_string(getpid()) + ".elf")).string();
    const std::vector<uint8_t> bytes = image();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out)
        path_ = path;
}

FirmwareSymbols::~FirmwareSymbols() {
    if (!path_.empty())
        std::remove(path_.c_str());
}

uint32_t FirmwareSymbols::textAddress() const {
    return kTextAddress;
}

} // namespace vandro::debug
