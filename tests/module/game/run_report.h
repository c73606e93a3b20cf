// The simulator's --report: one flat JSON object of numbers, texts and nulls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace game_e2e {

class RunReport {
  public:
    // An empty report when the file is missing or holds no object.
    static RunReport load(const std::filesystem::path& path);
    static RunReport parse(const std::string& json);

    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // The value as a number; nothing when absent, null or a text.
    std::optional<double> number(const std::string& key) const;
    // The value as a whole number; -1 when absent or not a number.
    int64_t integer(const std::string& key) const;
    std::string text(const std::string& key) const; // without quotes
    bool empty() const { return values_.empty(); }

  private:
    std::map<std::string, std::string> values_; // raw JSON values
};

} // namespace game_e2e
