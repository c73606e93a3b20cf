#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vandro::debug {

// A flame graph as one self-contained SVG file: any browser opens it, with
// nothing to install. Each stack is drawn from its root (the task) upwards,
// a function's width its share of the instructions; hovering names a frame
// with its count and share, a click zooms into it, and the search field
// highlights the frames whose name matches.
class FlameGraph {
  public:
    // `stacks`: root first ("priority 10 AppMain", "AppMain", "main", ...),
    // and the instructions spent there.
    explicit FlameGraph(const std::map<std::vector<std::string>, uint64_t>& stacks);

    std::string svg(const std::string& title) const;

  private:
    struct Node {
        std::string name;
        uint64_t total = 0;
        std::map<std::string, size_t> children; // by name, into nodes_
    };
    void draw(std::string& out, size_t node, double x, unsigned depth, unsigned height) const;

    std::vector<Node> nodes_; // nodes_[0] is the root, "all"
    unsigned depth_ = 0;
};

} // namespace vandro::debug
