#pragma once

#include <map>
#include <optional>
#include <string>

namespace simbench {

// The members of a JSON object whose values are numbers, texts, booleans or
// null, as vandro-sim's report is. Nested values are refused.
class FlatJson {
  public:
    // Throws std::runtime_error on text that is not such an object.
    static FlatJson parse(const std::string& text);

    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;

  private:
    std::map<std::string, std::string> numbers_;
    std::map<std::string, std::string> texts_;
};

} // namespace simbench
