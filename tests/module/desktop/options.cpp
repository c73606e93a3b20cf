// getopt, getopt_long and getopt_long_only, case by case: the options each
// call returns, optind at the end and argv as the scan left it (GNU's scan
// moves operands behind the options). Messages go to stderr, which the host
// test reads from the debug console.
// The POSIX names, as a desktop compiler shows them without asking.
#define _DEFAULT_SOURCE 1
#include "desktop_check.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int fastFlag;

const struct option kLongOptions[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"output", required_argument, nullptr, 'o'},
    {"level", optional_argument, nullptr, 'l'},
    {"fast", no_argument, &fastFlag, 7},
    {"format", required_argument, nullptr, 'F'},
    {"out", no_argument, nullptr, 'O'},
    {nullptr, 0, nullptr, 0},
};

enum class Kind { Short, Long, LongOnly };

struct OptionCase {
    const char* name;
    Kind kind;
    const char* optstring;
    const char* args;     // argv, split at spaces
    const char* expected; // "RETURNS | optind | argv after"
};

// Each return: the option's letter, "=arg" when optarg is set; "1=arg" for an
// operand returned in order; "0" for a long option that set its flag;
// "?(c)" or ":(c)" with optopt for an error (optopt 0 as "?()").
const OptionCase kCases[] = {
    {"short_options_in_turn", Kind::Short, "vo:l::x", "prog -v -x file",
     "v x | 3 | prog -v -x file"},
    {"a_cluster_and_an_attached_argument", Kind::Short, "vo:l::x", "prog -vxofile",
     "v x o=file | 2 | prog -vxofile"},
    {"an_argument_in_the_next_word", Kind::Short, "vo:l::x", "prog -o file -v",
     "o=file v | 4 | prog -o file -v"},
    {"an_optional_argument_only_attached", Kind::Short, "vo:l::x", "prog -l -lhigh x",
     "l l=high | 3 | prog -l -lhigh x"},
    {"operands_move_behind_the_options", Kind::Short, "vo:l::x", "prog a -v b -o out c",
     "v o=out | 4 | prog -v -o out a b c"},
    {"double_dash_ends_the_options", Kind::Short, "vo:l::x", "prog -v -- -x a",
     "v | 3 | prog -v -- -x a"},
    {"operands_then_double_dash", Kind::Short, "vo:l::x", "prog a -v -- -x",
     "v | 3 | prog -v -- a -x"},
    {"plus_stops_at_the_first_operand", Kind::Short, "+vo:", "prog -v a -o x",
     "v | 2 | prog -v a -o x"},
    {"minus_returns_operands_in_order", Kind::Short, "-vo:", "prog a -v b",
     "1=a v 1=b | 4 | prog a -v b"},
    {"a_lone_dash_is_an_operand", Kind::Short, "v", "prog - -v", "v | 2 | prog -v -"},
    {"an_unknown_option", Kind::Short, "vo:", "prog -q -v", "?(q) v | 3 | prog -q -v"},
    {"a_missing_argument", Kind::Short, "vo:", "prog -v -o", "v ?(o) | 3 | prog -v -o"},
    {"a_missing_argument_with_colon", Kind::Short, ":vo:", "prog -o", ":(o) | 2 | prog -o"},
    {"colon_is_no_option", Kind::Short, "vo:", "prog -:", "?(:) | 2 | prog -:"},
    {"long_options_every_way", Kind::Long,
     "vo:l::", "prog --verbose --output=f --output g --level --level=3 --fast",
     "v o=f o=g l l=3 0 | 8 | prog --verbose --output=f --output g --level --level=3 --fast"},
    {"a_unique_prefix_is_enough", Kind::Long, "", "prog --verb --outp x",
     "v o=x | 4 | prog --verb --outp x"},
    {"an_exact_name_beats_longer_ones", Kind::Long, "", "prog --out", "O | 2 | prog --out"},
    {"an_ambiguous_prefix", Kind::Long, "", "prog --f --verbose", "?() v | 3 | prog --f --verbose"},
    {"an_argument_where_none_is_taken", Kind::Long, "", "prog --verbose=3",
     "?(v) | 2 | prog --verbose=3"},
    {"a_long_option_without_its_argument", Kind::Long, "", "prog --output",
     "?(o) | 2 | prog --output"},
    {"a_long_option_without_its_argument_colon", Kind::Long, ":", "prog --output",
     ":(o) | 2 | prog --output"},
    {"an_unknown_long_option", Kind::Long, "", "prog --nope -v", "?() ?(v) | 3 | prog --nope -v"},
    {"long_options_permute_too", Kind::Long, "v", "prog in --output=o -v out",
     "o=o v | 3 | prog --output=o -v in out"},
    {"long_only_takes_single_dashes", Kind::LongOnly, "vx", "prog -verbose -output f -x -vx",
     "v o=f x v x | 6 | prog -verbose -output f -x -vx"},
};

char* copyWords(const char* text, char** argv, int* argc, char* storage, size_t size) {
    strncpy(storage, text, size - 1);
    storage[size - 1] = '\0';
    *argc = 0;
    for (char* word = strtok(storage, " "); word != nullptr; word = strtok(nullptr, " "))
        argv[(*argc)++] = word;
    argv[*argc] = nullptr;
    return storage;
}

void append(char* out, size_t size, const char* text) {
    strncat(out, text, size - strlen(out) - 1);
}

// Runs a whole scan and describes it in the form of OptionCase::expected.
void scanAll(const OptionCase& c, char* out, size_t size) {
    char storage[200];
    char* argv[16];
    int argc = 0;
    copyWords(c.args, argv, &argc, storage, sizeof storage);
    out[0] = '\0';
    fastFlag = 0;
    bool first = true;
    for (;;) {
        int r;
        switch (c.kind) {
        case Kind::Short:
            r = getopt(argc, argv, c.optstring);
            break;
        case Kind::Long:
            r = getopt_long(argc, argv, c.optstring, kLongOptions, nullptr);
            break;
        default:
            r = getopt_long_only(argc, argv, c.optstring, kLongOptions, nullptr);
            break;
        }
        if (r == -1)
            break;
        char token[64];
        if (r == '?' || r == ':')
            snprintf(token, sizeof token, optopt == 0 ? "%c()" : "%c(%c)", r, optopt);
        else if (r == 0)
            snprintf(token, sizeof token, "0%s", fastFlag == 7 ? "" : "(flag unset)");
        else if (optarg != nullptr)
            snprintf(token, sizeof token, "%c=%s", r == 1 ? '1' : r, optarg);
        else
            snprintf(token, sizeof token, "%c", r);
        if (!first)
            append(out, size, " ");
        append(out, size, token);
        first = false;
    }
    char tail[32];
    snprintf(tail, sizeof tail, " | %d |", optind);
    append(out, size, tail);
    for (int i = 0; i < argc; ++i) {
        append(out, size, " ");
        append(out, size, argv[i]);
    }
}

bool runCase(const OptionCase& c) {
    char got[300];
    // A new scan: GNU's way of asking for one.
    optind = 0;
    scanAll(c, got, sizeof got);
    const char* want = c.expected;
    // The expected text starts with the returns; with none it starts at "|".
    bool ok = strcmp(got[0] == ' ' ? got + 1 : got, want) == 0;
    if (!ok)
        desktopNote("options", c.name, got);
    return ok;
}

// A program that sets optind to 1 before its first scan, as POSIX allows,
// and scans the same argv again after setting it to 1 once more.
bool optindOneBeforeTheFirstScan() {
    char a0[] = "prog", a1[] = "-v", a2[] = "-o", a3[] = "x", a4[] = "rest";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    bool ok = true;
    for (int round = 0; round < 2; ++round) {
        optind = 1;
        ok = ok && getopt(5, argv, "vo:") == 'v';
        ok = ok && getopt(5, argv, "vo:") == 'o' && strcmp(optarg, "x") == 0;
        ok = ok && getopt(5, argv, "vo:") == -1 && optind == 4;
    }
    return ok;
}

bool posixlyCorrectStopsAtTheFirstOperand() {
    char storage[64];
    char* argv[8];
    int argc = 0;
    copyWords("prog -v a -x", argv, &argc, storage, sizeof storage);
    setenv("POSIXLY_CORRECT", "1", 1);
    optind = 0;
    bool ok = getopt(argc, argv, "vx") == 'v' && getopt(argc, argv, "vx") == -1 && optind == 2;
    unsetenv("POSIXLY_CORRECT");
    return ok;
}

bool theLongIndexNamesTheOption() {
    char a0[] = "prog", a1[] = "--form=x", a2[] = "--verbose";
    char* argv[] = {a0, a1, a2, nullptr};
    int index = -1;
    optind = 0;
    bool ok = getopt_long(3, argv, "", kLongOptions, &index) == 'F' && index == 4 &&
              strcmp(optarg, "x") == 0;
    ok = ok && getopt_long(3, argv, "", kLongOptions, &index) == 'v' && index == 0;
    return ok;
}

bool opterrZeroKeepsQuiet() {
    char a0[] = "prog", a1[] = "-z";
    char* argv[] = {a0, a1, nullptr};
    optind = 0;
    opterr = 0;
    // The host test finds no "invalid option -- 'z'" line.
    bool ok = getopt(2, argv, "v") == '?' && optopt == 'z';
    opterr = 1;
    return ok;
}

} // namespace

void runOptions() {
    // First of all: no scan may run before this one.
    desktopReport("options", "optind_one_before_the_first_scan", optindOneBeforeTheFirstScan());
    for (const OptionCase& c : kCases)
        desktopReport("options", c.name, runCase(c));
    desktopReport("options", "posixly_correct_stops_at_the_first_operand",
                  posixlyCorrectStopsAtTheFirstOperand());
    desktopReport("options", "the_long_index_names_the_option", theLongIndexNamesTheOption());
    desktopReport("options", "opterr_zero_keeps_quiet", opterrZeroKeepsQuiet());
}
