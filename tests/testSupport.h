// Helpers the unit tests share: random texts, the closing counts of a
// report, the tool's temporary files in a directory, inode flags, and the
// switch that runs the matcher and kernel tests with the wide
// steps off.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// length bytes, each drawn from alphabet.
std::string randomText(std::mt19937& rng, std::size_t length, std::string_view alphabet);

// The first count lower-case letters: "ab", "abc", ...
std::string firstLetters(int count);

// The two count lines that end every report.
std::string counts(std::size_t scrambled, std::size_t repaired);

// False when the environment sets RESTORE_CARDS_TEST_STEPS=one-by-one: the
// tests then ask the matcher and the kernels for one name at a time, so that
// a machine with the wide steps runs the other path too (CI runs both). Only
// the tests read it; the tool reads no configuration.
bool wideStepsInTests();

// The names in directory that are temporary files of the tool.
std::vector<std::string> temporaries(const std::string& directory);

// Sets or clears one of the inode flags of chattr (FS_IMMUTABLE_FL,
// FS_APPEND_FL) on the file or directory at path; false where the file
// system or the process's privileges do not allow it.
bool setInodeFlag(const std::string& path, int flag, bool on);
