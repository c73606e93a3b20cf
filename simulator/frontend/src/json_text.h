#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vandro::frontend {

// Builds one flat JSON object, key by key, in the order given.
class JsonObject {
  public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& integer(std::string_view key, int64_t value);
    JsonObject& unsignedInteger(std::string_view key, uint64_t value);
    JsonObject& real(std::string_view key, double value); // null when not finite
    JsonObject& null(std::string_view key);

    // Pretty-printed with two-space indents and a final newline.
    std::string str() const;

  private:
    JsonObject& member(std::string_view key, const std::string& value);
    std::string members_;
};

// The value as a JSON string literal, quotes included.
std::string jsonString(std::string_view value);

} // namespace vandro::frontend
