// What a C++ program observes on the console, checked from the inside. Each
// check reports "cxx: <name> ok" or "cxx: <name> FAIL <detail>" on the debug
// console; the static objects and exit handlers report "cxx: end ..." lines
// as they run at the module's end. Run under a heap limit: the last check
// fills the heap until operator new throws.
#include <SDL.h>
#include <SDL_thread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "c_callback.h"
#include "runtime/debug.h"

namespace {

void check(const char* name, bool ok, const std::string& detail = "") {
    if (ok)
        debug_printf("cxx: %s ok\n", name);
    else
        debug_printf("cxx: %s FAIL %s\n", name, detail.c_str());
}

// Static objects: built before main in the order of their definitions,
// destroyed after it in the opposite order, interleaved with atexit handlers
// by the order of registration.
std::string constructed;

struct Witness {
    const char* name;
    explicit Witness(const char* n) : name(n) { constructed += n; }
    ~Witness() { debug_printf("cxx: end ~%s\n", name); }
};
Witness first("A");
Witness second("B");

void handlerOne() {
    debug_printf("cxx: end atexit 1\n");
}
void handlerTwo() {
    debug_printf("cxx: end atexit 2\n");
}

Witness& lateWitness() {
    static Witness late("C");
    return late;
}

// ---- exceptions ----

struct Failure : std::runtime_error {
    int code;
    Failure(const char* what, int c) : std::runtime_error(what), code(c) {}
};

int unwound; // destructors run while a throw unwinds

struct Guard {
    ~Guard() { ++unwound; }
};

int deep(int depth) {
    Guard guard;
    if (depth == 0)
        throw Failure("deep", 42);
    return deep(depth - 1) + 1;
}

void checkThrowAcrossFrames() {
    unwound = 0;
    try {
        deep(5);
        check("throw across frames", false, "nothing thrown");
    } catch (const std::exception& e) {
        const auto* failure = dynamic_cast<const Failure*>(&e);
        check("throw across frames",
              failure != nullptr && failure->code == 42 && std::strcmp(e.what(), "deep") == 0 &&
                  unwound == 6,
              "unwound " + std::to_string(unwound));
    }
}

void checkRethrow() {
    std::string seen;
    try {
        try {
            throw 7;
        } catch (int value) {
            seen += std::to_string(value);
            throw;
        }
    } catch (...) {
        seen += "+";
    }
    try {
        std::vector<int>().at(3);
    } catch (const std::out_of_range&) {
        seen += "range";
    }
    std::exception_ptr saved;
    try {
        throw std::logic_error("saved");
    } catch (...) {
        saved = std::current_exception();
    }
    try {
        std::rethrow_exception(saved);
    } catch (const std::logic_error& e) {
        seen += e.what();
    }
    check("rethrow", seen == "7+rangesaved", seen);
}

int visitThrowing(int item) {
    if (item == 3)
        throw Failure("callback", item);
    return item;
}

void checkThrowThroughC() {
    const int items[] = {1, 2, 3, 4};
    try {
        c_visit(items, 4, visitThrowing);
        check("throw through C", false, "nothing thrown");
    } catch (const Failure& f) {
        check("throw through C", f.code == 3);
    }
}

// A stream whose reads throw, given to SDL's BMP loader: the throw leaves
// through SDL's own frames.
int seekNowhere(SDL_RWops*, int, int) {
    return 0;
}
int readThrowing(SDL_RWops*, void*, int, int) {
    throw Failure("read", 11);
}

void checkThrowThroughSdl() {
    SDL_RWops* stream = SDL_AllocRW();
    stream->seek = seekNowhere;
    stream->read = readThrowing;
    try {
        SDL_LoadBMP_RW(stream, 0);
        check("throw through SDL", false, "nothing thrown");
    } catch (const Failure& f) {
        check("throw through SDL", f.code == 11);
    }
    SDL_FreeRW(stream);
}

// ---- RTTI ----

struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};
struct Square : Shape {
    int corners() const override { return 4; }
};
struct Circle : Shape {
    int corners() const override { return 0; }
};

void checkRtti() {
    std::unique_ptr<Shape> shape = std::make_unique<Square>();
    bool typeidOk = typeid(*shape) == typeid(Square) && typeid(*shape) != typeid(Circle) &&
                    std::strstr(typeid(*shape).name(), "Square") != nullptr;
    bool castOk = dynamic_cast<Square*>(shape.get()) != nullptr &&
                  dynamic_cast<Circle*>(shape.get()) == nullptr;
    bool badCast = false;
    try {
        (void)dynamic_cast<Circle&>(*shape);
    } catch (const std::bad_cast&) {
        badCast = true;
    }
    check("rtti", typeidOk && castOk && badCast && shape->corners() == 4,
          std::string(typeid(*shape).name()));
}

// ---- the standard library ----

void checkContainers() {
    std::vector<int> numbers{5, 3, 9, 1, 7};
    std::sort(numbers.begin(), numbers.end());
    const int sum = std::accumulate(numbers.begin(), numbers.end(), 0);
    auto big = std::find_if(numbers.begin(), numbers.end(), [](int n) { return n > 6; });

    std::map<std::string, int> ages{{"zed", 30}, {"amy", 20}};
    ages["kim"] = 25;
    std::string keys;
    for (const auto& [name, age] : ages)
        keys += name + "=" + std::to_string(age) + ";";

    std::unordered_map<int, std::string> names;
    for (int i = 0; i < 100; ++i)
        names[i] = "n" + std::to_string(i);

    std::string text = "Hello";
    text += ", world";
    std::reverse(text.begin(), text.end());

    check("containers",
          numbers == std::vector<int>{1, 3, 5, 7, 9} && sum == 25 && *big == 7 &&
              keys == "amy=20;kim=25;zed=30;" && names.size() == 100 && names[42] == "n42" &&
              text == "dlrow ,olleH",
          keys + " " + text);
}

void checkStreams() {
    std::cout << "cout " << 42 << ' ' << 2.5 << std::endl;
    std::cerr << "cerr " << std::hex << 255 << std::endl;
    check("iostream", std::cout.good() && std::cerr.good());
}

// String streams: formatting and parsing as on any other system.
void checkStringStreams() {
    std::ostringstream formatted;
    formatted << std::setw(6) << std::setfill('0') << 42 << ' ' << std::fixed
              << std::setprecision(2) << 3.14159 << " end";
    std::istringstream in("line one\n12345 0x1f");
    std::string line;
    int number = 0, hex = 0;
    std::getline(in, line);
    in >> number >> std::hex >> hex;
    check("string streams",
          formatted.str() == "000042 3.14 end" && line == "line one" && number == 12345 &&
              hex == 31,
          formatted.str() + "|" + line + "|" + std::to_string(number) + "|" + std::to_string(hex));
}

void checkStatics() {
    atexit(handlerOne);
    check("static constructors", constructed == "AB" && lateWitness().name[0] == 'C', constructed);
    atexit(handlerTwo);
}

// Fills the heap with blocks until operator new throws; after they are given
// back, allocation works again.
void checkBadAlloc() {
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(4096);
    bool thrown = false;
    try {
        for (int i = 0; i < 4096; ++i)
            blocks.emplace_back(new char[64 * 1024]);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    const size_t filled = blocks.size();
    blocks.clear();
    std::string after(1000, 'x');
    check("bad_alloc", thrown && filled > 0 && after.size() == 1000,
          "blocks " + std::to_string(filled));
}

// ---- exceptions on threads ----

// Two threads each hold a caught exception while the other throws its own:
// the exception in flight, the one being handled and std::current_exception
// belong to each thread, as on a desktop. Each sleeps inside its handler, so
// that the other throws and catches meanwhile, then rethrows its own.
int throwAndHold(void* data) {
    const int id = *static_cast<int*>(data);
    int seen = -1;
    try {
        try {
            throw std::runtime_error("thread " + std::to_string(id));
        } catch (const std::runtime_error&) {
            SDL_Delay(30); // the other thread throws and catches here
            if (std::uncaught_exceptions() != 0 || !std::current_exception())
                return 100;
            throw;
        }
    } catch (const std::runtime_error& e) {
        seen = std::atoi(e.what() + 7);
    }
    return seen == id ? 0 : 200 + seen;
}

void checkExceptionsOnThreads() {
    int ids[2] = {1, 2};
    SDL_Thread* threads[2] = {SDL_CreateThread(throwAndHold, &ids[0]),
                              SDL_CreateThread(throwAndHold, &ids[1])};
    int results[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        if (threads[i] != nullptr)
            SDL_WaitThread(threads[i], &results[i]);
    SDL_Quit(); // the threads' list goes with SDL
    check("exceptions on threads", results[0] == 0 && results[1] == 0,
          std::to_string(results[0]) + " " + std::to_string(results[1]));
}

} // namespace

int main() {
    checkStatics();
    checkThrowAcrossFrames();
    checkRethrow();
    checkThrowThroughC();
    checkThrowThroughSdl();
    checkRtti();
    checkContainers();
    checkStreams();
    checkStringStreams();
    checkExceptionsOnThreads();
    checkBadAlloc();
    debug_printf("cxx: main done\n");
    return 0;
}
