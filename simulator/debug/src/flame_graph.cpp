/*
 * Renders call stacks with instruction counts as an interactive SVG flame graph. The constructor
 * merges the stacks into a tree in which each node sums the counts of every stack passing through
 * it. svg() writes the page, its controls and an embedded script, then draw() recurses from the
 * root and sizes each box by its share of the root's total. Depth 0 is the root and depth 1 holds
 * tasks, both drawn grey. The script reads the data- attributes that draw() writes in order to
 * zoom, search and show details.
 */
#include "vandro/debug/flame_graph.h"

#include <algorithm>
#include <cstdio>

namespace vandro::debug {

namespace {

constexpr double kWidth = 1200;    // pixels for the whole run
constexpr unsigned kFrame = 17;    // pixels a frame high
constexpr unsigned kTop = 48;      // title and search
constexpr unsigned kBottom = 28;   // the details line
constexpr double kNarrowest = 0.3; // pixels: narrower frames are left out
constexpr double kCharWidth = 7;   // of the 12-pixel monospace labels

// Escapes XML's special characters. Any byte below 0x20, tab and newline included, becomes '?',
// while bytes from 0x80 up pass through, so UTF-8 names survive.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control bytes are not allowed in XML at all.
            out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        }
    }
    return out;
}

std::string number(double value, int decimals = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Warm colours, the same for a name in every run.
std::string colourOf(const std::string& name, bool task) {
    if (task)
        return "rgb(200,200,215)";
    // A 32-bit FNV-1a hash of the name picks red in 205..254, green in 80..229 and blue in 40..89.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    const unsigned red = 205 + hash % 50;
    const unsigned green = 80 + (hash >> 8) % 150;
    const unsigned blue = 40 + (hash >> 16) % 50;
    return "rgb(" + std::to_string(red) + "," + std::to_string(green) + "," +
           std::to_string(blue) + ")";
}

// Fits the name at kCharWidth pixels per character, leaving 6 pixels of padding. At 76 pixels
// there is room for 10 characters, so a 14-character name becomes its first 8 plus "..". With room
// for fewer than 3, the box gets no label. The script's place() repeats this rule and must stay in
// step with it.
std::string label(const std::string& name, double pixels) {
    const double room = (pixels - 6) / kCharWidth;
    if (room < 3)
        return {};
    if (name.size() <= room)
        return name;
    return name.substr(0, static_cast<size_t>(room) - 2) + "..";
}

// Zoom on click, details on hover, search: plain script, no library.
const char* kScript = R"(
var W = 1200, details, searchText, matchedText;
function frames() { return document.querySelectorAll('g.f'); }
function place(g, x, w) {
  var r = g.querySelector('rect'), t = g.querySelector('text');
  if (w <= 0) { g.style.display = 'none'; return; }
  g.style.display = '';
  r.setAttribute('x', (x * W).toFixed(2)); r.setAttribute('width', Math.max(w * W - 0.5, 0.1).toFixed(2));
  t.setAttribute('x', (x * W + 3).toFixed(2));
  var n = g.getAttribute('data-n'), room = Math.floor((w * W - 6) / 7);
  t.textContent = room < 3 ? '' : (n.length <= room ? n : n.substring(0, room - 2) + '..');
}
function zoom(target) {
  var x = +target.getAttribute('data-x'), w = +target.getAttribute('data-w'),
      d = +target.getAttribute('data-d');
  frames().forEach(function (g) {
    var fx = +g.getAttribute('data-x'), fw = +g.getAttribute('data-w'), fd = +g.getAttribute('data-d');
    if (fd < d) place(g, 0, fx <= x + 1e-12 && fx + fw >= x + w - 1e-12 ? 1 : 0);
    else if (fx >= x - 1e-12 && fx + fw <= x + w + 1e-12) place(g, (fx - x) / w, fw / w);
    else place(g, 0, 0);
  });
  document.getElementById('unzoom').style.display = d > 0 ? '' : 'none';
}
function search() {
  var term = prompt('Highlight the functions whose name contains:', '');
  if (term === null) return;
  var total = 0, covered = [];
  frames().forEach(function (g) {
    var r = g.querySelector('rect'), hit = term !== '' && g.getAttribute('data-n').indexOf(term) >= 0;
    r.setAttribute('fill', hit ? 'rgb(190,90,230)' : g.getAttribute('data-c'));
    if (hit) {
      var x = +g.getAttribute('data-x'), w = +g.getAttribute('data-w');
      if (!covered.some(function (c) { return x >= c[0] - 1e-12 && x + w <= c[1] + 1e-12; })) {
        covered.push([x, x + w]); total += w;
      }
    }
  });
  matchedText.textContent = term === '' ? '' : 'matched: ' + (100 * total).toFixed(1) + '%';
}
window.addEventListener('load', function () {
  details = document.getElementById('details');
  matchedText = document.getElementById('matched');
  frames().forEach(function (g) {
    g.addEventListener('click', function () { zoom(g); });
    g.addEventListener('mouseover', function () { details.textContent = g.querySelector('title').textContent; });
    g.addEventListener('mouseout', function () { details.textContent = ' '; });
  });
  document.getElementById('unzoom').addEventListener('click', function () { zoom(frames()[0]); });
  document.getElementById('search').addEventListener('click', search);
});
)";

} // namespace

// Each stack adds its count to the root and to every node on its path, creating nodes by name
// under their parent. A node's total therefore includes its callees: stacks [t,a,b]×3 and [t,a]×2
// give all 5, t 5, a 5 and b 3. depth_ ends as the longest stack's length.
FlameGraph::FlameGraph(const std::map<std::vector<std::string>, uint64_t>& stacks) {
    nodes_.push_back(Node{"all", 0, {}});
    for (const auto& [stack, count] : stacks) {
        size_t at = 0;
        nodes_[0].total += count;
        for (const std::string& name : stack) {
            auto found = nodes_[at].children.find(name);
            if (found == nodes_[at].children.end()) {
                nodes_.push_back(Node{name, 0, {}});
                found = nodes_[at].children.emplace(name, nodes_.size() - 1).first;
            }
            at = found->second;
            nodes_[at].total += count;
        }
        depth_ = std::max<unsigned>(depth_, static_cast<unsigned>(stack.size()));
    }
}

void FlameGraph::draw(std::string& out, size_t index, double x, unsigned depth,
                      unsigned height) const {
    const Node& node = nodes_[index];
    // The root's total, or 1 when it is zero, stands for the whole width.
    const uint64_t all = nodes_[0].total ? nodes_[0].total : 1;
    const double share = static_cast<double>(node.total) / all;
    const double pixels = share * kWidth;
    // A node narrower than kNarrowest is left out together with its children, which are never
    // wider than it.
    if (pixels < kNarrowest)
        return;
    // Rows grow upward from above the details line. With depth_ 3 the SVG is 144 high, the root's
    // y is 99, and depth 3's y is 48, just under the title area.
    const unsigned y = height - kBottom - (depth + 1) * kFrame;
    const bool task = depth == 1;
    const std::string colour = colourOf(node.name, task || depth == 0);
    // data-x and data-w are fractions of the full width, written with 9 decimals so the script can
    // rescale them on zoom. data-c keeps the colour that search restores. Each rect is 0.5 pixel
    // narrower than its share, leaving a gap between boxes.
    out += "<g class=\"f\" data-n=\"" + escaped(node.name) + "\" data-x=\"" +
           number(x / kWidth, 9) + "\" data-w=\"" + number(share, 9) + "\" data-d=\"" +
           std::to_string(depth) + "\" data-c=\"" + colour + "\"><title>" + escaped(node.name) +
           " (" + std::to_string(node.total) + " instructions, " + number(100 * share) +
           "%)</title><rect x=\"" + number(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           number(std::max(pixels - 0.5, 0.1)) + "\" height=\"" + std::to_string(kFrame - 1) +
           "\" fill=\"" + colour + "\" rx=\"2\"/><text x=\"" + number(x + 3) + "\" y=\"" +
           std::to_string(y + kFrame - 5) + "\">" + escaped(label(node.name, pixels)) +
           "</text></g>\n";
    // Children left to right by name, as flame graphs order them.
    double childX = x;
    for (const auto& [name, child] : node.children) {
        draw(out, child, childX, depth + 1, height);
        // The next child starts after this one's full width even when draw() skipped this one, so
        // siblings keep their place.
        childX += static_cast<double>(nodes_[child].total) / all * kWidth;
    }
}

std::string FlameGraph::svg(const std::string& title) const {
    // The height has one row for the root and one per stack level, plus the title and details
    // areas.
    const unsigned height = kTop + (depth_ + 1) * kFrame + kBottom;
    const std::string w = std::to_string(static_cast<int>(kWidth));
    const std::string h = std::to_string(height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                      "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    out += "<style>text { font-family: monospace; font-size: 12px; fill: black; }\n"
           "g.f { cursor: pointer; } g.f:hover rect { stroke: black; stroke-width: 0.5; }\n"
           "#unzoom, #search { cursor: pointer; fill: rgb(40,60,160); }</style>\n";
    // The script hard-codes the 1200-pixel width and 7-pixel characters, so kWidth and kCharWidth
    // must match it. It resets the zoom by zooming on the first g.f, which is the root because
    // draw() writes it first.
    out += "<script type=\"text/ecmascript\"><![CDATA[" + std::string(kScript) + "]]></script>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" fill=\"rgb(248,248,240)\"/>\n";
    out += "<text x=\"600\" y=\"22\" text-anchor=\"middle\" style=\"font-size: 16px\">" +
           escaped(title) + "</text>\n";
    out += "<text id=\"unzoom\" x=\"10\" y=\"40\" style=\"display: none\">Reset zoom</text>\n";
    out += "<text id=\"search\" x=\"" + std::to_string(static_cast<int>(kWidth) - 10) +
           "\" y=\"40\" text-anchor=\"end\">Search</text>\n";
    out += "<text id=\"matched\" x=\"" + std::to_string(static_cast<int>(kWidth) - 10) +
           "\" y=\"" + std::to_string(height - 10) + "\" text-anchor=\"end\"></text>\n";
    out += "<text id=\"details\" x=\"10\" y=\"" + std::to_string(height - 10) + "\"> </text>\n";
    // An empty graph keeps its title and controls but has no frames.
    if (nodes_[0].total != 0)
        draw(out, 0, 0, 0, height);
    out += "</svg>\n";
    return out;
}

} // namespace vandro::debug
