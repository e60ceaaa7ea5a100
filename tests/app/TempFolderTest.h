#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"

// A test of the runner with its own temporary folder and a quiet log.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("stuntbike-" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Debug::SetStderrEnabled(false);
  }
  void TearDown() override {
    engine::Debug::SetStderrEnabled(true);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::filesystem::path p = dir / name;
    std::ofstream(p) << text;
    return p;
  }

  std::filesystem::path dir;
  std::ostringstream out;
};
