#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vandro::debug {

// Flat key/value pairs the debug layer adds to the run's JSON report.
using ReportValue = std::variant<std::string, int64_t>;
using ReportFields = std::vector<std::pair<std::string, ReportValue>>;

} // namespace vandro::debug
