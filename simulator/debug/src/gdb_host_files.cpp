/*
 * Serves gdb's host file requests out of byte buffers registered with offer. handle parses an
 * operation name and comma-separated hex arguments, then answers in the F reply form: a result, or
 * F-1 with an errno value. Files open read-only, and open maps a new descriptor number to a
 * pointer to the offered buffer, so pread and fstat read those bytes in place. Writing operations
 * are refused, and any parse error becomes an invalid-argument failure.
 */
#include "vandro/debug/gdb_host_files.h"

#include "vandro/debug/gdb_framing.h"

#include <cstdio>

namespace vandro::debug {

namespace {

// The protocol's own errno values.
constexpr int kIoNoEntry = 2;
constexpr int kIoBadDescriptor = 9;
constexpr int kIoAccess = 13;
constexpr int kIoInvalid = 22;

// A failure reply is result -1 and the errno: ioFailure(2) gives "F-1,2".
std::string ioFailure(int error) {
    return "F-1," + std::to_string(error);
}

// Lowercase hex with no leading zeros, the form results and lengths take in replies; 255 gives
// "ff".
std::string ioHex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Parses a whole argument as hex. stoull throws on an empty or non-hex start, and leftover
// characters throw here, so handle's catch answers both with kIoInvalid.
uint64_t ioNumber(const std::string& text) {
    size_t used = 0;
    const uint64_t value = std::stoull(text, &used, 16);
    if (used != text.size())
        throw std::invalid_argument(text);
    return value;
}

// Splits on every comma and keeps empty fields: "a,,b" gives three items, and "" gives one empty
// item.
std::vector<std::string> ioArguments(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // On the last field comma is npos, and npos - start still reaches the end of the string.
        out.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// Paths arrive as two hex digits per byte: "2f61" becomes "/a".
std::string ioPathFromHex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            throw std::invalid_argument(text);
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// Binary data in a reply: the framing's own characters escaped.
void appendEscapedBytes(std::string& out, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        // Each reserved character becomes '}' followed by itself XOR 0x20, so '#' (0x23) goes out
        // as '}' and byte 0x03. A reply can grow to twice the data.
        if (c == '#' || c == '$' || c == '}' || c == '*') {
            out += '}';
            out += static_cast<char>(c ^ 0x20);
        } else {
            out += c;
        }
    }
}

// Writes the low bytes most significant first: value 0x1234 with bytes 4 gives 00 00 12 34.
void appendBigEndianField(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

// Registers or replaces the contents served under path; the buffer is moved in.
void GdbHostFiles::offer(const std::string& path, std::vector<uint8_t> bytes) {
    offered_[path] = std::move(bytes);
}

std::string GdbHostFiles::handle(const std::string& packet) {
    // The operation name starts after the six-character prefix and runs to the first colon. With
    // no colon it is the rest of the packet, and there are no arguments.
    const size_t colon = packet.find(':', 6);
    const std::string operation = packet.substr(6, colon - 6);
    const std::vector<std::string> args =
        colon == std::string::npos ? std::vector<std::string>{} : ioArguments(packet.substr(colon + 1));
    try {
        if (operation == "setfs")
            return "F0"; // one file system for every process
        if (operation == "open") {
            if (args.size() != 3)
                return ioFailure(kIoInvalid);
            const auto found = offered_.find(ioPathFromHex(args[0]));
            if (found == offered_.end())
                return ioFailure(kIoNoEntry);
            if ((ioNumber(args[1]) & 3) != 0) // anything but read-only
                return ioFailure(kIoAccess);
            // Descriptors come from next_, which only ever increments here; the entry points at
            // the offered buffer itself.
            open_[next_] = &found->second;
            return "F" + ioHex(static_cast<uint64_t>(next_++));
        }
        if (operation == "close") {
            // erase returns how many entries it removed, so an unknown descriptor and a wrong
            // argument count both give kIoBadDescriptor.
            return args.size() == 1 && open_.erase(static_cast<int>(ioNumber(args[0]))) != 0
                       ? "F0"
                       : ioFailure(kIoBadDescriptor);
        }
        if (operation == "pread") {
            if (args.size() != 3)
                return ioFailure(kIoInvalid);
            const auto file = open_.find(static_cast<int>(ioNumber(args[0])));
            if (file == open_.end())
                return ioFailure(kIoBadDescriptor);
            const std::vector<uint8_t>& bytes = *file->second;
            const uint64_t offset = ioNumber(args[2]);
            // Half the packet at most: escaping may double the bytes.
            const uint64_t count = std::min<uint64_t>(
                {ioNumber(args[1]), GdbFraming::kMaxPayload / 2 - 32,
                 offset < bytes.size() ? bytes.size() - offset : 0});
            // The reply is F, the count actually read, ';' and the escaped bytes. Asking for 0x100
            // bytes at offset 0xf0 of a 0x100-byte file reads 0x10. An offset past the end gives
            // count 0 and an empty body.
            std::string reply = "F" + ioHex(count) + ";";
            appendEscapedBytes(reply, bytes.data() + offset, count);
            return reply;
        }
        if (operation == "fstat") {
            if (args.size() != 1)
                return ioFailure(kIoInvalid);
            const auto file = open_.find(static_cast<int>(ioNumber(args[0])));
            if (file == open_.end())
                return ioFailure(kIoBadDescriptor);
            // The protocol's struct stat: big-endian fields, 64 bytes.
            std::string stat;
            appendBigEndianField(stat, 0, 4);       // st_dev
            appendBigEndianField(stat, 0, 4);       // st_ino
            appendBigEndianField(stat, 0100444, 4); // st_mode: a regular file, read-only
            appendBigEndianField(stat, 1, 4);       // st_nlink
            appendBigEndianField(stat, 0, 4);       // st_uid
            appendBigEndianField(stat, 0, 4);       // st_gid
            appendBigEndianField(stat, 0, 4);       // st_rdev
            appendBigEndianField(stat, file->second->size(), 8); // st_size
            appendBigEndianField(stat, 512, 8);     // st_blksize
            // st_blocks counts 512-byte blocks rounded up: a 513-byte file has 2.
            appendBigEndianField(stat, (file->second->size() + 511) / 512, 8); // st_blocks
            appendBigEndianField(stat, 0, 4);       // st_atime
            appendBigEndianField(stat, 0, 4);       // st_mtime
            appendBigEndianField(stat, 0, 4);       // st_ctime
            // The fields total 64 bytes (F40). They are escaped like pread data, because size
            // bytes may equal reserved characters.
            std::string reply = "F" + ioHex(stat.size()) + ";";
            appendEscapedBytes(reply, reinterpret_cast<const uint8_t*>(stat.data()), stat.size());
            return reply;
        }
        // No offered file is a symbolic link.
        if (operation == "readlink")
            return ioFailure(kIoNoEntry);
        if (operation == "unlink" || operation == "pwrite")
            return ioFailure(kIoAccess);
    } catch (const std::exception&) {
        // Failures from ioNumber, ioPathFromHex or stoull's range check all end here as an invalid
        // argument.
        return ioFailure(kIoInvalid);
    }
    // An empty reply tells the client the operation is not supported.
    return "";
}

} // namespace vandro::debug
