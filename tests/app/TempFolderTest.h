#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Log.h"

// A test of the runner with its own temporary folder and a quiet log.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps parallel runs of one test apart; a parameterised name's '/' would nest folders.
    std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = std::filesystem::temp_directory_path() / ("stuntbike-" + name + "-" + std::to_string(::getpid()));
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
