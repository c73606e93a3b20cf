/*
 * Builds the text files of a new module project from raw-string templates, replacing @KEY@
 * placeholders with the module name, the SDK path and the Layout colours and start cell. Taking
 * these values from Layout keeps the generated main.c drawing exactly what screen() draws for the
 * expected picture, so the first scenario's screenshot matches it. projectFiles returns path and
 * text pairs relative to the project folder, which main.cpp writes before adding the binary
 * assets.
 */
#include "project_files.h"

#include "assets.h"

namespace vandro_new {

namespace {

// Replaces every occurrence of each key, one key at a time in list order; with the name pong,
// "@NAME@.app" becomes "pong.app".
std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        for (size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Six uppercase hex digits of the low 24 bits, written as a C literal: 0x304070 gives "0x304070",
// and any top byte is dropped.
std::string hex(uint32_t rgb) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 20; shift >= 0; shift -= 4)
        text += digits[(rgb >> shift) & 0xF];
    return text;
}

// Sets the toolchain before project(), which needs it; @SDK@ is the third candidate, and an empty
// one is skipped by if(sdk AND ...). The assets are copied beside the module because main.c opens
// them by bare name. Each shard is one ctest test that runs its share of scenarios.txt.
const char* const kCMakeLists = R"(# @NAME@: a console module built with the Vandro SDK.
#   cmake -B build && cmake --build build     # build/@NAME@.app
#   ctest --test-dir build                    # its scenarios, headless
#   <sdk>/bin/vandro-sim build/@NAME@.app     # play it in a window
#   cmake --build build --target coverage     # build/coverage/index.html
cmake_minimum_required(VERSION 3.25)

# The SDK's toolchain: from -DCMAKE_TOOLCHAIN_FILE, else the SDK named by
# VANDRO_SDK (a cache entry or the environment), else the SDK that wrote this
# project, else the installed package's.
if(NOT CMAKE_TOOLCHAIN_FILE)
    foreach(sdk "${VANDRO_SDK}" "$ENV{VANDRO_SDK}" "@SDK@" "/usr/lib/vandro-sdk")
        if(sdk AND EXISTS "${sdk}/cmake/vandro-toolchain.cmake")
            set(CMAKE_TOOLCHAIN_FILE "${sdk}/cmake/vandro-toolchain.cmake")
            break()
        endif()
    endforeach()
endif()

project(@NAME@ C)
find_package(VandroSDK REQUIRED)

vandro_add_module(NAME @NAME@ SOURCES main.c LIBRARIES Vandro::SDL_mixer Vandro::SDL)

# The module opens its files beside it: copy the assets next to @NAME@.app.
foreach(asset sprite.bmp beep.wav)
    configure_file(assets/${asset} ${CMAKE_CURRENT_BINARY_DIR}/${asset} COPYONLY)
endforeach()

# tests/scenarios.txt: one headless run a line, each judged by vandro-sim's
# exit status (the module's result, or a picture that differs from its
# --expect-screenshot). The results go to build/junit-*.xml for CI; with
# -DVANDRO_TEST_SHARDS=N the scenarios are shared out over N tests (or N CI
# machines, each running one of them).
enable_testing()
set(VANDRO_TEST_SHARDS 1 CACHE STRING "Tests that share the scenarios between them")
foreach(shard RANGE 1 ${VANDRO_TEST_SHARDS})
    add_test(NAME @NAME@_scenarios_${shard}_of_${VANDRO_TEST_SHARDS}
             COMMAND ${VANDRO_SIM} --headless --batch scenarios.txt
                     --shard ${shard}/${VANDRO_TEST_SHARDS}
                     --junit ${CMAKE_BINARY_DIR}/junit-${shard}.xml
                     $<TARGET_FILE:@NAME@>
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endforeach()

# The coverage target runs the scenarios again, counting each line of the
# module's own code that they execute (from the instructions run, so the
# module is the one built above), and draws the report with genhtml (Debian's
# lcov) in build/coverage/index.html. The scenarios must pass.
find_program(VANDRO_GENHTML genhtml)
if(VANDRO_GENHTML)
    add_custom_target(coverage
        COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/coverage.info
        COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_SOURCE_DIR}/tests
                ${VANDRO_SIM} --headless --batch scenarios.txt
                --coverage ${CMAKE_BINARY_DIR}/coverage.info $<TARGET_FILE:@NAME@>
        COMMAND ${VANDRO_GENHTML} --quiet --output-directory ${CMAKE_BINARY_DIR}/coverage
                ${CMAKE_BINARY_DIR}/coverage.info
        COMMAND ${CMAKE_COMMAND} -E echo "coverage: ${CMAKE_BINARY_DIR}/coverage/index.html"
        DEPENDS @NAME@
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        VERBATIM)
else()
    add_custom_target(coverage
        COMMAND ${CMAKE_COMMAND} -E echo "coverage: install lcov for genhtml" COMMAND false
        VERBATIM)
endif()
)";

// Its WIDTH, HEIGHT and CELL must equal Layout's kWidth, kHeight and kCell, and draw() repeats
// screen()'s rectangles, so the screenshot and the expected picture agree pixel for pixel. Each
// key-down moves one cell. The clamp limits columns to 1..18 and rows to 2..13 (320 / 16 − 2 and
// 240 / 16 − 2), which keeps the sprite inside the field.
const char* const kMain = R"(/* @NAME@: opens the screen, draws a field and a sprite, moves the sprite a
 * cell at each press of an arrow, beeps on A (and marks each beep at the
 * top), and ends on START, SELECT or the system's request to leave.
 *
 * The module finds sprite.bmp and beep.wav beside it. Its result says which
 * step failed: 0 all went well, 10 SDL, 11 the screen, 12 the sprite, 13 the
 * sound device, 14 the sound. */
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#define WIDTH 320
#define HEIGHT 240
#define CELL 16 /* the sprite's size, and one step */

enum { FAILED_SDL = 10, FAILED_SCREEN, FAILED_SPRITE, FAILED_AUDIO, FAILED_SOUND };

static Uint32 rgb(SDL_Surface *surface, Uint32 colour)
{
    return SDL_MapRGB(surface->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

static void draw(SDL_Surface *screen, SDL_Surface *sprite, int column, int row, int beeps)
{
    SDL_Rect field = {CELL, 2 * CELL, WIDTH - 2 * CELL, HEIGHT - 3 * CELL};
    SDL_Rect at = {column * CELL, row * CELL, 0, 0};
    int i;

    SDL_FillRect(screen, NULL, rgb(screen, @BACKGROUND@));
    SDL_FillRect(screen, &field, rgb(screen, @FIELD@));
    for (i = 0; i < beeps && i < 20; i++) {
        SDL_Rect mark = {CELL + 12 * i, 12, 8, 8};
        SDL_FillRect(screen, &mark, rgb(screen, @BEEP@));
    }
    SDL_BlitSurface(sprite, NULL, screen, &at);
}

/* Keeps a position inside the field. */
static int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

int main(int argc, char *argv[])
{
    SDL_Surface *screen, *loaded, *sprite;
    Mix_Chunk *beep;
    int column = @START_COLUMN@, row = @START_ROW@, beeps = 0, running = 1;

    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0)
        return FAILED_SDL;
    screen = SDL_SetVideoMode(WIDTH, HEIGHT, 32, SDL_FULLSCREEN);
    if (!screen) {
        SDL_Quit();
        return FAILED_SCREEN;
    }
    loaded = SDL_LoadBMP("sprite.bmp");
    if (!loaded) {
        SDL_Quit();
        return FAILED_SPRITE;
    }
    SDL_SetColorKey(loaded, SDL_SRCCOLORKEY, rgb(loaded, @TRANSPARENT@));
    sprite = SDL_DisplayFormat(loaded); /* the screen's format blits fastest */
    SDL_FreeSurface(loaded);
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) < 0) {
        SDL_Quit();
        return FAILED_AUDIO;
    }
    beep = Mix_LoadWAV("beep.wav");
    if (!sprite || !beep) {
        Mix_CloseAudio();
        SDL_Quit();
        return !sprite ? FAILED_SPRITE : FAILED_SOUND;
    }

    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                running = 0;
            if (event.type != SDL_KEYDOWN)
                continue;
            switch (event.key.keysym.sym) {
            case SDLK_LEFT: column--; break;
            case SDLK_RIGHT: column++; break;
            case SDLK_UP: row--; break;
            case SDLK_DOWN: row++; break;
            case SDLK_LCTRL: /* A */
                Mix_PlayChannel(-1, beep, 0);
                beeps++;
                break;
            case SDLK_RETURN: /* START */
            case SDLK_ESCAPE: /* SELECT */
                running = 0;
                break;
            default:
                break;
            }
        }
        column = clamp(column, 1, WIDTH / CELL - 2);
        row = clamp(row, 2, HEIGHT / CELL - 2);
        draw(screen, sprite, column, row, beeps);
        SDL_Flip(screen); /* returns at the panel's next refresh: 60 frames a second */
    }

    /* The sound engine's tasks stop with the audio device: close it first. */
    Mix_HaltChannel(-1);
    Mix_FreeChunk(beep);
    Mix_CloseAudio();
    SDL_FreeSurface(sprite);
    SDL_Quit();
    return 0;
}
)";

// The screenshot at 1500 ms falls after every press in play.keys, the last at 1.1 s, and before
// START at 2 s ends the run.
const char* const kScenarios = R"(# Each line is one headless run of the module, written as vandro-sim's
# options; the comment right above a line names it in the JUnit report.
# Paths are relative to this folder. A run passes when vandro-sim's exit
# status is 0: the module returned 0, and every --expect-screenshot matched.

# moves two cells right and one down, and beeps once
--until 10s --input play.keys --expect-screenshot 1500ms:expected/moved.png
# leaves at the system's request
--until 10s --input quit.keys
)";

// Each press is followed by a release line "-", so each gives one key-down and one step. From cell
// (9, 7), RIGHT twice and DOWN once reach (11, 8), and A adds one beep mark, matching screen(11,
// 8, 1) in main.cpp.
const char* const kPlayKeys = R"(# The buttons of the "moves" scenario: one line per change, from virtual time 0.
0.5s  RIGHT
0.6s  -
0.7s  RIGHT
0.8s  -
0.9s  DOWN
1.0s  -
1.1s  A
1.2s  -
2s    START
2.1s  -
)";

// The module ends its loop on the system's request to leave and returns 0, which passes the second
// scenario.
const char* const kQuitKeys = R"(# The system's request to leave (the console's home key).
0.5s  QUIT
)";

// gdb-multiarch loads the .app.debug symbols and connects to port 2345, which the preLaunchTask
// opens by starting vandro-sim --gdb.
const char* const kLaunch = R"({
    "version": "0.2.0",
    "configurations": [
        {
            "name": "Debug @NAME@ in vandro-sim",
            "type": "cppdbg",
            "request": "launch",
            "program": "${workspaceFolder}/build/@NAME@.app.debug",
            "cwd": "${workspaceFolder}",
            "MIMode": "gdb",
            "miDebuggerPath": "gdb-multiarch",
            "miDebuggerServerAddress": "127.0.0.1:2345",
            "preLaunchTask": "vandro-sim --gdb",
            "stopAtEntry": false
        }
    ]
}
)";

// The port here must match launch.json's. endsPattern marks the background task ready once
// vandro-sim prints that it is waiting for gdb, so the debugger connects only then;
// ${config:vandro.sdk} comes from settings.json.
const char* const kTasks = R"({
    "version": "2.0.0",
    "tasks": [
        {
            "label": "build",
            "type": "shell",
            "command": "cmake -B build && cmake --build build",
            "group": { "kind": "build", "isDefault": true },
            "problemMatcher": ["$gcc"]
        },
        {
            "label": "vandro-sim --gdb",
            "type": "shell",
            "command": "\"${config:vandro.sdk}/bin/vandro-sim\" --gdb 2345 build/@NAME@.app",
            "dependsOn": "build",
            "isBackground": true,
            "problemMatcher": {
                "pattern": { "regexp": "^vandro-sim: (error): (.*)$", "severity": 1, "message": 2 },
                "background": {
                    "activesBegin": ".",
                    "beginsPattern": "^",
                    "endsPattern": "waiting for gdb on"
                }
            }
        }
    ]
}
)";

// Both carry the SDK path: one for tasks.json, and one as the VANDRO_SDK cache entry that the
// CMakeLists.txt checks first.
const char* const kSettings = R"({
    "vandro.sdk": "@SDK@",
    "cmake.configureSettings": { "VANDRO_SDK": "@SDK@" }
}
)";

// Has no placeholders, so it goes into the project unfilled; it ignores the build folder and
// pictures with those suffixes in tests/expected.
const char* const kGitIgnore = R"(/build/
/tests/expected/*.diff.png
/tests/expected/*.actual.png
)";

} // namespace

std::vector<TextFile> projectFiles(const std::string& name, const std::string& sdk) {
    // START_COLUMN and START_ROW become decimal text, and the colours become hex literals from
    // hex().
    const std::vector<std::pair<std::string, std::string>> values = {
        {"@NAME@", name},
        {"@SDK@", sdk},
        {"@BACKGROUND@", hex(Layout::kBackground)},
        {"@FIELD@", hex(Layout::kField)},
        {"@BEEP@", hex(Layout::kBeep)},
        {"@TRANSPARENT@", hex(Layout::kTransparent)},
        {"@START_COLUMN@", std::to_string(Layout::kStartColumn)},
        {"@START_ROW@", std::to_string(Layout::kStartRow)},
    };
    // Paths are relative to the project folder; writeText creates tests/ and .vscode/ as needed.
    return {
        {"CMakeLists.txt", filled(kCMakeLists, values)},
        {"main.c", filled(kMain, values)},
        {"tests/scenarios.txt", filled(kScenarios, values)},
        {"tests/play.keys", filled(kPlayKeys, values)},
        {"tests/quit.keys", filled(kQuitKeys, values)},
        {".vscode/launch.json", filled(kLaunch, values)},
        {".vscode/tasks.json", filled(kTasks, values)},
        {".vscode/settings.json", filled(kSettings, values)},
        {".gitignore", kGitIgnore},
    };
}

} // namespace vandro_new
