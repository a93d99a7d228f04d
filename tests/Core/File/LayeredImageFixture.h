#pragma once
// Runs each test in a fresh folder as the current directory, with a fresh file manager and
// the log captured by the fake system.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileManager.h"
#include "Platform/System/Directory.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace test {

class LayeredImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // Writes a file relative to the test folder, creating its folders.
  void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir / path).parent_path());
    WriteFile(dir / path, bytes);
  }
  static std::string ReadAll(base::Stream& stream) {
    std::string bytes(stream.GetSize(), '\0');
    bytes.resize(stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return bytes;
  }
  bool Logged(const std::string& text) const { return system.debugOutput.find(text) != std::string::npos; }
  file::FileManager& files() { return *file::FileManager::Instance(); }

  FakeSystem system;
  TempDir dir;

 private:
  std::string mPrevious;
};

}  // namespace test
