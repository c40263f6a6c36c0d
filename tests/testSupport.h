// Helpers the unit tests share: random texts, the closing counts of a
// report, and the switch that runs the matcher and kernel tests with the wide
// steps off.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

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
