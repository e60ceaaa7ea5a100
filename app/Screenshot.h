#pragma once
#include <filesystem>
#include <string>

// Writes what the main camera shows (its target texture, else the screen) as an 8-bit RGB PNG, upright.
// False with the reason when there is nothing to read or the file cannot be written.
bool WriteScreenshot(const std::filesystem::path& file, std::string& error);
