// Runs image_check in the simulator, headless, beside JPEG files that
// ImageMagick made from the splash picture (baseline and progressive), and
// compares what the module decoded with what the desktop's SDL_image decodes
// from the same files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sim_support/process.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty vector, which the size comparison in the JPEG test then
// reports.
std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The desktop's decoding of a file, as rows of R, G, B bytes.
std::vector<unsigned char> desktopRgb(const fs::path& file) {
    // Decodes with the host's SDL_image. An empty result makes the caller's size assertion fail,
    // with IMG_GetError in its message.
    SDL_Surface* picture = IMG_Load(file.c_str());
    if (picture == nullptr)
        return {};
    // Uses the same 24-bit layout, red in the lowest byte, as the module's writeRgb, so both byte
    // streams line up pixel for pixel.
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 24, 0x0000FF,
                                            0x00FF00, 0xFF0000, 0);
    SDL_BlitSurface(picture, nullptr, rgb, nullptr);
    std::vector<unsigned char> bytes;
    // Copies w*3 bytes of each row and drops the pitch padding, so 320x240 gives exactly 230400
    // bytes, like the module's file.
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgb->pixels) + y * rgb->pitch;
        bytes.insert(bytes.end(), row, row + rgb->w * 3);
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(picture);
    return bytes;
}

class ImageModule : public testing::Test {
  protected:
    // Runs once for the whole suite. It builds a fresh folder holding the module, the splash
    // picture and the two JPEGs, then runs the simulator once and keeps its outcome for every
    // test. The JPEGs must exist before the run, since the module opens its files by bare name.
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::path(WORK_DIR) / "image_check_run");
        // copy_file with default options throws when the target exists. Clearing first also keeps
        // stale .rgb files from being compared.
        fs::remove_all(*folder_);
        fs::create_directories(*folder_);
        fs::copy_file(MODULE, *folder_ / "image_check.app");
        fs::copy_file(SPLASH, *folder_ / "splash.png");
        const std::string source = (*folder_ / "splash.png").string();
        // True only when both conversions exit 0; && skips the progressive one once the baseline
        // fails.
        made_ = new bool(
            std::system((std::string(CONVERT) + " " + source + " -quality 85 " +
                         (*folder_ / "baseline.jpg").string()).c_str()) == 0 &&
            std::system((std::string(CONVERT) + " " + source + " -quality 85 -interlace JPEG " +
                         (*folder_ / "progressive.jpg").string()).c_str()) == 0);
        sim_support::Process sim(SIMULATOR);
        sim.args({"--headless", "--mute", "--until", "60s",
                  (*folder_ / "image_check.app").string()})
            .mergeErrors();
        outcome_ = new sim_support::Outcome(sim.run());
    }

    // The text after "images: <name> " on the last matching line, or "no report". The last match
    // wins, which matters for "PNG": its prefix also matches the earlier "PNG set up" line.
    static std::string verdict(const std::string& name) {
        const std::string prefix = "images: " + name + " ";
        std::string found = "no report";
        std::istringstream lines(outcome_->out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0)
                found = line.substr(prefix.size());
        return found;
    }

    static fs::path* folder_;
    static bool* made_;
    static sim_support::Outcome* outcome_;
};

fs::path* ImageModule::folder_ = nullptr;
bool* ImageModule::made_ = nullptr;
sim_support::Outcome* ImageModule::outcome_ = nullptr;

// check never stops the module, so status 0 only shows that main ran to its end.
TEST_F(ImageModule, RunsToItsEndWithoutAFault) {
    ASSERT_TRUE(*made_) << "ImageMagick made no JPEG files";
    EXPECT_EQ(outcome_->status, 0) << outcome_->out;
}

TEST_F(ImageModule, RefusedFormatsFailInEveryOrder) {
    // The refusal labels follow main's order: before anything was set up, after PNG, and after
    // JPEG.
    for (const char* name : {"TIFF refused first", "WebP refused first", "PNG set up", "PNG",
                             "TIFF refused after PNG", "WebP refused after PNG",
                             "IMG_Init leaves TIF and WEBP", "TIFF refused after JPEG",
                             "WebP refused after JPEG", "damaged JPEG fails"})
        EXPECT_EQ(verdict(name), "ok") << name << "\n" << outcome_->out;
}

// libjpeg-turbo decodes with the same integer arithmetic on every machine;
// the desktop's is the same release, so a level or two is all that may differ.
TEST_F(ImageModule, JpegPicturesMatchTheDesktopsDecoding) {
    ASSERT_TRUE(*made_);
    EXPECT_EQ(verdict("IMG_Init reports JPG"), "ok") << outcome_->out;
    for (const std::string name : {"baseline", "progressive"}) {
        // The module's three steps must report ok before its dump is worth comparing.
        for (const char* step : {" is JPEG", " decodes", " written"})
            EXPECT_EQ(verdict(name + step), "ok") << name << step << "\n" << outcome_->out;
        const std::vector<unsigned char> console = readBytes(*folder_ / (name + ".rgb"));
        const std::vector<unsigned char> desktop = desktopRgb(*folder_ / (name + ".jpg"));
        // 320 by 240 pixels at 3 bytes each is 230400, the splash size.
        ASSERT_EQ(desktop.size(), 320u * 240u * 3u) << name << ": " << IMG_GetError();
        ASSERT_EQ(console.size(), desktop.size()) << name;
        // The largest difference in any one channel; bytes 128 and 130 give 2, still within the
        // limit.
        int largest = 0;
        for (size_t i = 0; i < console.size(); ++i)
            largest = std::max(largest, std::abs(int(console[i]) - int(desktop[i])));
        EXPECT_LE(largest, 2) << name;
    }
}

} // namespace
