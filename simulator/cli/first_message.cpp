#include "first_message.h"

#include <fstream>

namespace vandro::cli {

namespace {

const std::string kPrefix = "vandro-sim: ";

} // namespace

FirstMessage::FirstMessage() : next_(std::cerr.rdbuf(this)) {}

FirstMessage::~FirstMessage() { std::cerr.rdbuf(next_); }

std::string FirstMessage::firstInFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, kPrefix.size(), kPrefix) == 0)
            return line.substr(kPrefix.size());
    }
    return {};
}

// Only the start of each line is looked at until it can no longer be the
// prefix, so a module that prints megabytes costs nothing here.
void FirstMessage::see(char c) {
    if (!found_.empty())
        return;
    if (c == '\n') {
        if (current_.size() > kPrefix.size())
            found_ = current_.substr(kPrefix.size());
        current_.clear();
        skipping_ = false;
        return;
    }
    if (skipping_)
        return;
    current_ += c;
    if (current_.size() <= kPrefix.size() &&
        kPrefix.compare(0, current_.size(), current_) != 0) {
        current_.clear();
        skipping_ = true;
    }
}

int FirstMessage::overflow(int c) {
    if (c == traits_type::eof())
        return traits_type::not_eof(c);
    see(static_cast<char>(c));
    return next_->sputc(static_cast<char>(c));
}

std::streamsize FirstMessage::xsputn(const char* s, std::streamsize n) {
    for (std::streamsize i = 0; i < n; ++i)
        see(s[i]);
    return next_->sputn(s, n);
}

int FirstMessage::sync() { return next_->pubsync(); }

} // namespace vandro::cli
