// getopt, getopt_long and getopt_long_only as GNU programs expect them.
// optind starts at 1, as POSIX says; setting it to 0 (GNU) or optreset to 1
// (BSD) starts a new scan. Options and operands may come in any order: the
// operands are moved behind the options as the scan passes them, unless the
// option string starts with '+' or POSIXLY_CORRECT is set (the scan stops at
// the first operand), or with '-' (each operand is returned as the argument
// of option 1). "--" ends the options. A long option may be abbreviated to
// any prefix that names one option only. Errors are reported on stderr as
// glibc words them, with argv[0], unless opterr is 0 or the option string
// (after '+' or '-') starts with ':', which also asks for ':' rather than
// '?' when an argument is missing.
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
char* optarg;
int optind = 1;
int opterr = 1;
int optopt = '?';
int optreset;
}

namespace {

enum class Order { Permute, RequireOrder, ReturnInOrder };

struct Scan {
    bool started;
    Order order;
    bool quiet;       // ':' leads the option string
    const char* next; // the rest of a cluster of short options
    int firstOperand; // the operands passed so far: argv[firstOperand, lastOperand)
    int lastOperand;
};

Scan _getopt_scan;

bool isOperand(char* const* argv, int at) {
    return argv[at][0] != '-' || argv[at][1] == '\0';
}

void reverse(char** argv, int from, int to) {
    for (--to; from < to; ++from, --to) {
        char* held = argv[from];
        argv[from] = argv[to];
        argv[to] = held;
    }
}

// The options passed since the operands, argv[lastOperand, optind), go in
// front of those operands.
void moveOperandsBehind(char** argv, Scan& s) {
    reverse(argv, s.firstOperand, s.lastOperand);
    reverse(argv, s.lastOperand, optind);
    reverse(argv, s.firstOperand, optind);
    s.firstOperand += optind - s.lastOperand;
    s.lastOperand = optind;
}

const char* start(Scan& s, const char* optstring) {
    if (optind == 0 || optreset != 0 || !s.started) {
        if (optind == 0)
            optind = 1;
        optreset = 0;
        s.started = true;
        s.next = nullptr;
        s.firstOperand = s.lastOperand = optind;
    }
    s.order = getenv("POSIXLY_CORRECT") != nullptr ? Order::RequireOrder : Order::Permute;
    if (optstring[0] == '+') {
        s.order = Order::RequireOrder;
        ++optstring;
    } else if (optstring[0] == '-') {
        s.order = Order::ReturnInOrder;
        ++optstring;
    }
    s.quiet = optstring[0] == ':';
    return optstring;
}

int missingArgument(const Scan& s) {
    return s.quiet ? ':' : '?';
}

bool reporting(const Scan& s) {
    return opterr != 0 && !s.quiet;
}

// A long option, "--name[=value]" (or "-name[=value]" for getopt_long_only),
// whose name starts at s.next. Returns -2 when, for getopt_long_only, the
// name matches no long option but its first letter is a short one.
int longOption(int argc, char** argv, Scan& s, const char* optstring, const struct option* longopts,
               int* longindex, bool longOnly) {
    const char* name = s.next;
    size_t length = strcspn(name, "=");
    const char* prefix = argv[optind][1] == '-' ? "--" : "-";
    int found = -1;
    bool ambiguous = false;
    for (int i = 0; longopts[i].name != nullptr; ++i) {
        if (strncmp(longopts[i].name, name, length) != 0)
            continue;
        if (strlen(longopts[i].name) == length) {
            found = i;
            ambiguous = false;
            break;
        }
        if (found < 0) {
            found = i;
        } else {
            const struct option& a = longopts[found];
            const struct option& b = longopts[i];
            // Two prefixes that lead to the same result are one option.
            if (a.has_arg != b.has_arg || a.flag != b.flag || a.val != b.val)
                ambiguous = true;
        }
    }
    if (ambiguous) {
        if (reporting(s)) {
            fprintf(stderr, "%s: option '%s%.*s' is ambiguous; possibilities:", argv[0], prefix,
                    static_cast<int>(length), name);
            for (int i = 0; longopts[i].name != nullptr; ++i)
                if (strncmp(longopts[i].name, name, length) == 0)
                    fprintf(stderr, " '%s%s'", prefix, longopts[i].name);
            fputc('\n', stderr);
        }
        s.next = nullptr;
        ++optind;
        optopt = 0;
        return '?';
    }
    if (found < 0) {
        if (longOnly && argv[optind][1] != '-' && strchr(optstring, *name) != nullptr)
            return -2;
        if (reporting(s))
            fprintf(stderr, "%s: unrecognized option '%s%s'\n", argv[0], prefix, name);
        s.next = nullptr;
        ++optind;
        optopt = 0;
        return '?';
    }
    const struct option& option = longopts[found];
    s.next = nullptr;
    ++optind;
    optarg = nullptr;
    if (name[length] == '=') {
        if (option.has_arg == no_argument) {
            if (reporting(s))
                fprintf(stderr, "%s: option '%s%s' doesn't allow an argument\n", argv[0], prefix,
                        option.name);
            optopt = option.val;
            return '?';
        }
        optarg = const_cast<char*>(name + length + 1);
    } else if (option.has_arg == required_argument) {
        if (optind >= argc) {
            if (reporting(s))
                fprintf(stderr, "%s: option '%s%s' requires an argument\n", argv[0], prefix,
                        option.name);
            optopt = option.val;
            return missingArgument(s);
        }
        optarg = argv[optind++];
    }
    if (longindex != nullptr)
        *longindex = found;
    if (option.flag != nullptr) {
        *option.flag = option.val;
        return 0;
    }
    return option.val;
}

int shortOption(int argc, char** argv, Scan& s, const char* optstring) {
    char c = *s.next++;
    const char* spec = c == ':' ? nullptr : strchr(optstring, c);
    if (*s.next == '\0')
        ++optind;
    if (spec == nullptr) {
        if (reporting(s))
            fprintf(stderr, "%s: invalid option -- '%c'\n", argv[0], c);
        optopt = static_cast<unsigned char>(c);
        return '?';
    }
    if (spec[1] != ':')
        return static_cast<unsigned char>(c);
    optarg = nullptr;
    if (*s.next != '\0') {
        // The rest of the word is the argument: "-ofile".
        optarg = const_cast<char*>(s.next);
        ++optind;
    } else if (spec[2] != ':') {
        if (optind >= argc) {
            if (reporting(s))
                fprintf(stderr, "%s: option requires an argument -- '%c'\n", argv[0], c);
            optopt = static_cast<unsigned char>(c);
            s.next = nullptr;
            return missingArgument(s);
        }
        optarg = argv[optind++];
    }
    s.next = nullptr;
    return static_cast<unsigned char>(c);
}

int scan(int argc, char* const* constArgv, const char* optstring, const struct option* longopts,
         int* longindex, bool longOnly) {
    // GNU's getopt reorders argv, which it is given as const.
    char** argv = const_cast<char**>(constArgv);
    Scan& s = _getopt_scan;
    optstring = start(s, optstring);
    optarg = nullptr;
    if (argc < 1)
        return -1;

    if (s.next == nullptr || *s.next == '\0') {
        s.next = nullptr;
        if (s.lastOperand > optind)
            s.lastOperand = optind;
        if (s.firstOperand > optind)
            s.firstOperand = optind;
        if (s.order == Order::Permute) {
            if (s.firstOperand != s.lastOperand && s.lastOperand != optind)
                moveOperandsBehind(argv, s);
            else if (s.lastOperand != optind)
                s.firstOperand = optind;
            while (optind < argc && isOperand(argv, optind))
                ++optind;
            s.lastOperand = optind;
        }
        if (optind != argc && strcmp(argv[optind], "--") == 0) {
            ++optind;
            if (s.firstOperand != s.lastOperand && s.lastOperand != optind)
                moveOperandsBehind(argv, s);
            else if (s.firstOperand == s.lastOperand)
                s.firstOperand = optind;
            s.lastOperand = argc;
            optind = argc;
        }
        if (optind == argc) {
            // optind names the first operand, wherever the scan left them.
            if (s.firstOperand != s.lastOperand)
                optind = s.firstOperand;
            return -1;
        }
        if (isOperand(argv, optind)) {
            if (s.order == Order::RequireOrder)
                return -1;
            optarg = argv[optind++];
            return 1;
        }
        const char* word = argv[optind];
        if (longopts != nullptr && word[1] == '-') {
            s.next = word + 2;
            return longOption(argc, argv, s, optstring, longopts, longindex, false);
        }
        s.next = word + 1;
        bool maybeLong = word[2] != '\0' || strchr(optstring, word[1]) == nullptr;
        if (longopts != nullptr && longOnly && maybeLong) {
            int result = longOption(argc, argv, s, optstring, longopts, longindex, true);
            if (result != -2)
                return result;
        }
    }
    return shortOption(argc, argv, s, optstring);
}

} // namespace

extern "C" {

int getopt(int argc, char* const argv[], const char* optstring) {
    return scan(argc, argv, optstring, nullptr, nullptr, false);
}

int getopt_long(int argc, char* const argv[], const char* optstring, const struct option* longopts,
                int* longindex) {
    return scan(argc, argv, optstring, longopts, longindex, false);
}

int getopt_long_only(int argc, char* const argv[], const char* optstring,
                     const struct option* longopts, int* longindex) {
    return scan(argc, argv, optstring, longopts, longindex, true);
}

} // extern "C"
