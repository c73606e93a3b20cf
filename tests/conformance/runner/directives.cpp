#include "directives.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace conformance {
namespace {

// DejaGnu's name for the console's target, which target selectors match.
constexpr const char* kTriplet = "arm-none-eabi";
constexpr int kDefaultYear = 17; // the compiler's own default, gnu++17

// One element of a directive: a word, a quoted string or a braced group.
struct Element {
    enum Kind { Word, String, Group } kind;
    std::string text; // a group's text without its outer braces
};

// The elements of `text`, top level only (a group keeps its inner text).
std::vector<Element> elementsOf(const std::string& text) {
    std::vector<Element> out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                end = text.size();
            out.push_back({Element::String, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '{') {
            int depth = 0;
            size_t j = i;
            for (; j < text.size(); ++j) {
                if (text[j] == '{')
                    ++depth;
                else if (text[j] == '}' && --depth == 0)
                    break;
            }
            out.push_back({Element::Group, text.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else {
            size_t j = i;
            while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
                   text[j] != '{' && text[j] != '}' && text[j] != '"')
                ++j;
            out.push_back({Element::Word, text.substr(i, j - i)});
            i = j;
        }
    }
    return out;
}

// Whether one keyword of a selector holds here: a target triplet pattern, a
// C++ standard, or an effective-target name.
bool keywordHolds(const std::string& word, int year) {
    if (word.find('-') != std::string::npos && word.rfind("c++", 0) != 0)
        return fnmatch(word.c_str(), kTriplet, 0) == 0;
    if (word.rfind("c++", 0) == 0) {
        int wanted = standardYear(word);
        if (word.find("_only") != std::string::npos)
            return year == wanted;
        if (word.find("_down") != std::string::npos)
            return year <= wanted;
        return year >= wanted;
    }
    // What the SDK's library and the simulator are (the harness's own
    // effective targets); any other keyword does not hold.
    static const std::set<std::string> holds = {
        "simulator", "cxx11_abi", "hosted", "cstdint", "native", "arm_eabi", "arm32",
        "ilp32", "exceptions", "rtti", "exceptions_enabled", "rtti_enabled", "c", "c++"};
    return holds.count(word) > 0;
}

// A selector expression: keywords, "!", "&&", "||" and braced groups; words
// side by side without an operator are alternatives (a list of triplets).
class Selector {
  public:
    Selector(const std::string& text, int year) : elements_(elementsOf(text)), year_(year) {}
    bool holds() {
        if (elements_.empty())
            return true;
        return disjunction();
    }

  private:
    bool atEnd() const { return pos_ >= elements_.size(); }
    bool isWord(const char* w) const {
        return !atEnd() && elements_[pos_].kind == Element::Word && elements_[pos_].text == w;
    }
    bool disjunction() {
        bool value = conjunction();
        while (!atEnd()) {
            if (isWord("||"))
                ++pos_;
            else if (isWord("&&"))
                break;
            // Adjacent terms without an operator: alternatives too.
            value = conjunction() || value;
        }
        return value;
    }
    bool conjunction() {
        bool value = unary();
        while (isWord("&&")) {
            ++pos_;
            value = unary() && value;
        }
        return value;
    }
    bool unary() {
        if (atEnd())
            return false;
        if (isWord("!")) {
            ++pos_;
            return !unary();
        }
        const Element& e = elements_[pos_++];
        if (e.kind == Element::Group)
            return Selector(e.text, year_).holds();
        if (e.text.size() > 1 && e.text[0] == '!')
            return !keywordHolds(e.text.substr(1), year_);
        return keywordHolds(e.text, year_);
    }

    std::vector<Element> elements_;
    size_t pos_ = 0;
    int year_;
};

// "target EXPR" or "xfail EXPR": the kind and whether EXPR holds.
std::pair<std::string, bool> selectorOf(const std::string& group, int year) {
    std::vector<Element> parts = elementsOf(group);
    if (parts.empty() || parts[0].kind != Element::Word)
        return {"", true};
    size_t start = group.find(parts[0].text) + parts[0].text.size();
    return {parts[0].text, Selector(group.substr(start), year).holds()};
}

// Every "{ dg-... }" directive of the text, without its outer braces.
std::vector<std::string> directivesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find("dg-", at)) != std::string::npos) {
        size_t open = text.rfind('{', at);
        size_t lineStart = text.rfind('\n', at);
        if (open == std::string::npos || (lineStart != std::string::npos && open < lineStart) ||
            text.find_first_not_of(" \t", open + 1) != at) {
            at += 3;
            continue;
        }
        int depth = 0;
        size_t j = open;
        for (; j < text.size() && text[j] != '\n'; ++j) {
            if (text[j] == '{')
                ++depth;
            else if (text[j] == '}' && --depth == 0)
                break;
        }
        out.push_back(text.substr(open + 1, j - open - 1));
        at = j;
    }
    return out;
}

std::vector<std::string> splitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The year of the highest standard a "target" selector asks for without "!".
int yearAskedFor(const std::string& group) {
    int year = 0;
    std::vector<std::string> words = splitWords(group);
    for (size_t i = 0; i < words.size(); ++i) {
        bool negated = (i > 0 && words[i - 1] == "!") || words[i][0] == '!';
        if (!negated && words[i].find("c++") != std::string::npos &&
            words[i].find("_down") == std::string::npos)
            year = std::max(year, standardYear(words[i]));
    }
    return year;
}

} // namespace

int standardYear(const std::string& word) {
    static const std::pair<const char*, int> names[] = {
        {"98", 3}, {"03", 3}, {"0x", 11}, {"11", 11}, {"1y", 14}, {"14", 14}, {"1z", 17},
        {"17", 17}, {"2a", 20}, {"20", 20}, {"2b", 23}, {"23", 23}};
    size_t at = word.find("++");
    if (at == std::string::npos)
        return 0;
    std::string digits = word.substr(at + 2, 2);
    for (const auto& [name, year] : names)
        if (digits == name)
            return year;
    return 0;
}

void readDirectives(const std::string& text, TestCase& test) {
    std::vector<std::vector<Element>> directives;
    for (const std::string& d : directivesOf(text))
        directives.push_back(elementsOf(d));

    // The standard first, as an option the test names or the highest its
    // "target" selector asks for (the compiler's default at least): every
    // selector is read against it.
    std::string explicitStd;
    int asked = 0;
    bool runSeen = false;
    for (const auto& d : directives) {
        if (d.empty())
            continue;
        const std::string& name = d[0].text;
        if ((name == "dg-options" || name == "dg-additional-options") && d.size() > 1)
            for (const std::string& w : splitWords(d[1].text))
                if (w.rfind("-std=", 0) == 0)
                    explicitStd = w;
        if (name == "dg-do" && d.size() > 2 && d[2].kind == Element::Group &&
            d[2].text.find("target") != std::string::npos)
            asked = std::max(asked, yearAskedFor(d[2].text));
    }
    int year = explicitStd.empty() ? std::max(kDefaultYear, asked) : standardYear(explicitStd);
    test.standard = explicitStd.empty() ? "-std=gnu++" + std::to_string(year) : explicitStd;

    // What the harness treats as satisfied on a hosted target with files.
    static const std::set<std::string> satisfied = {
        "fileio", "cstdint", "binary-io", "normal-namespace", "string-conversions", "c-std",
        "normal-mode", "cmath", "time", "effective-target=cxx11_abi", "effective-target=hosted"};

    test.isRun = true; // libstdc++'s default for a test without dg-do
    for (const auto& d : directives) {
        if (d.empty() || d[0].kind != Element::Word)
            continue;
        const std::string& name = d[0].text;
        if (name == "dg-do" && d.size() > 1 && !runSeen) {
            runSeen = true;
            test.isRun = d[1].text == "run";
            if (d.size() > 2 && d[2].kind == Element::Group) {
                auto [kind, holds] = selectorOf(d[2].text, year);
                if (kind == "target")
                    test.forThisTarget = holds;
                else if (kind == "xfail")
                    test.expectedToFail = holds;
            }
        } else if ((name == "dg-options" || name == "dg-additional-options") && d.size() > 1) {
            bool applies = true;
            if (d.size() > 2 && d[2].kind == Element::Group) {
                auto [kind, holds] = selectorOf(d[2].text, year);
                applies = kind != "target" || holds;
            }
            if (applies)
                for (const std::string& w : splitWords(d[1].text))
                    if (w.rfind("-std=", 0) != 0)
                        test.options.push_back(w);
        } else if (name == "dg-require-effective-target" && d.size() > 1) {
            const std::string& what = d[1].text;
            if (what.rfind("c++", 0) == 0 ? !keywordHolds(what, year)
                                          : !satisfied.count("effective-target=" + what))
                test.requires.push_back("effective-target=" + what);
        } else if (name == "dg-require-debug-mode") {
            // A test for the harness's debug-mode runs (-D_GLIBCXX_DEBUG in
            // every test's flags); a normal run leaves it out.
            test.forThisTarget = false;
        } else if (name.rfind("dg-require-", 0) == 0) {
            std::string what = name.substr(11);
            if (!satisfied.count(what))
                test.requires.push_back(what);
        } else if (name == "dg-xfail-run-if" && d.size() > 2 && d[2].kind == Element::Group) {
            bool holds = Selector(d[2].text, year).holds();
            // Its options group: the xfail applies only to a test built with one of them.
            if (holds && d.size() > 3 && d[3].kind == Element::Group) {
                std::vector<std::string> with;
                for (const Element& e : elementsOf(d[3].text))
                    for (const std::string& w : splitWords(e.text))
                        if (w != "*")
                            with.push_back(w);
                if (!with.empty())
                    holds = std::any_of(with.begin(), with.end(), [&](const std::string& o) {
                        return std::find(test.options.begin(), test.options.end(), o) !=
                               test.options.end();
                    });
            }
            test.expectedToFail = test.expectedToFail || holds;
        } else if (name == "dg-skip-if" && d.size() > 2 && d[2].kind == Element::Group) {
            if (Selector(d[2].text, year).holds())
                test.forThisTarget = false;
        }
    }
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return "pass";
    case Verdict::Fail: return "fail";
    case Verdict::Timeout: return "timeout";
    case Verdict::CompileFail: return "compile-fail";
    case Verdict::LinkFail: return "link-fail";
    case Verdict::ExpectedFail: return "expected-fail";
    case Verdict::KnownFail: return "known-fail";
    case Verdict::NotApplicable: return "not-applicable";
    case Verdict::Unsupported: return "unsupported";
    }
    return "?";
}

} // namespace conformance
