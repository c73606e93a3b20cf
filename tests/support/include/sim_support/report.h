// vandro-sim's --report: one flat JSON object of numbers, texts, booleans and
// nulls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace sim_support {

class Report {
  public:
    // Throws std::runtime_error on text that is not such an object.
    static Report parse(const std::string& json);
    // An empty report when the file is missing or is not such an object.
    static Report load(const std::filesystem::path& path);

    bool empty() const { return values_.empty(); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Nothing when absent, null, a boolean or a text.
    std::optional<double> number(const std::string& key) const;
    // -1 when absent or not a number.
    int64_t integer(const std::string& key) const;
    // A text without its quotes, any other value as written; empty when absent.
    std::string text(const std::string& key) const;

  private:
    std::map<std::string, std::string> values_; // texts unquoted, the rest as written
    std::set<std::string> texts_;
};

} // namespace sim_support
