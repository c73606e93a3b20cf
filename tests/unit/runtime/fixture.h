// The fixture of every runtime test: fresh fakes, and afterwards no critical
// section left open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fake_firmware.h"
#include "runtime_api.h"

// The module's open flags, as its <fcntl.h> numbers them.
constexpr int kRead = 1, kWrite = 2, kReadWrite = 3, kAppend = 4, kCreate = 8, kTrunc = 0x400;

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        init_bss(); // every test starts from a fresh module
        fake::firmware().calls.clear();
    }
    void TearDown() override {
        _memsys_cleanup();
        EXPECT_EQ(fake::firmware().criticalDepth, 0);
        EXPECT_TRUE(fake::firmware().held.empty()) << "blocks still held by the firmware heap";
    }
    fake::Firmware& fw() { return fake::firmware(); }
};

// A runtime whose module was started from A:\GAME\, so relative names
// resolve into that folder.
class ModuleFolderTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        _app_path = directory.data();
    }
    void TearDown() override {
        _app_path = nullptr;
        RuntimeTest::TearDown();
    }
    std::string directory = "A:\\GAME\\";
};
