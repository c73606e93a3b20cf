#pragma once

#include <iostream>
#include <streambuf>
#include <string>

namespace vandro::cli {

// While it lives, keeps the first line of the simulator's own messages
// ("vandro-sim: ...") that goes through std::cerr, and passes everything on
// unchanged: the JUnit report's one-line reason for a failed scenario.
class FirstMessage : private std::streambuf {
  public:
    FirstMessage();
    ~FirstMessage() override;
    FirstMessage(const FirstMessage&) = delete;
    FirstMessage& operator=(const FirstMessage&) = delete;

    // The line without its "vandro-sim: " and its end, or empty.
    const std::string& line() const { return found_; }
    // The same search over a file (a scenario's --log); empty when unreadable.
    static std::string firstInFile(const std::string& path);

  private:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    void see(char c);

    std::streambuf* next_;
    std::string current_; // the line being written, while it may still match
    bool skipping_ = false;
    std::string found_;
};

} // namespace vandro::cli
