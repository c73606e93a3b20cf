// Exceptions, RTTI, the standard containers and streams, and code written on
// Linux that takes an int* for a Sint32. Prints a line per check, the build
// type's traits, and "cxx passed" when every check held.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

int failures = 0;

void check(const char* name, bool ok) {
    std::cout << name << (ok ? " ok" : " FAILED") << '\n';
    failures += ok ? 0 : 1;
}

struct Shape {
    virtual ~Shape() = default;
};
struct Square : Shape {
    int side = 3;
};

void parse(const std::string& text) {
    if (text.empty())
        throw std::invalid_argument("empty text");
}

// As code written on Linux does: an int* where SDL has Sint32.
void readCoordinate(int* out) {
    *out = -7;
}

} // namespace

int main() {
    try {
        parse("");
        check("exceptions", false);
    } catch (const std::exception& e) {
        check("exceptions", std::string(e.what()) == "empty text");
    }

    std::unique_ptr<Shape> shape = std::make_unique<Square>();
    const auto* square = dynamic_cast<Square*>(shape.get());
    check("rtti", typeid(*shape) == typeid(Square) && square != nullptr && square->side == 3);

    std::vector<std::string> words{"pear", "apple", "fig"};
    std::sort(words.begin(), words.end());
    std::map<std::string, size_t> lengths;
    for (const auto& word : words)
        lengths[word] = word.size();
    check("containers", words.front() == "apple" && lengths["pear"] == 4);

    Sint32 x = 0;
    readCoordinate(&x);
    check("int32_t is int", x == -7 && std::is_same<int32_t, int>::value &&
                                std::max(x, INT32_MAX) == INT32_MAX);

#ifdef NDEBUG
    std::cout << "build: NDEBUG";
#else
    std::cout << "build: asserts";
#endif
#if defined(__OPTIMIZE_SIZE__)
    std::cout << " size-optimised\n";
#elif defined(__OPTIMIZE__)
    std::cout << " optimised\n";
#else
    std::cout << " unoptimised\n";
#endif
    std::cout << (failures == 0 ? "cxx passed" : "cxx failed") << std::endl;
    return failures;
}
