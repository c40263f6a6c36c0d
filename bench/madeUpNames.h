// Made-up names for the benchmark workloads: Title Case words built from
// syllables, so no word list is needed and no real name turns up on purpose,
// and the random byte edits that turn a name into a scrambled one.
#pragma once

#include <cstddef>
#include <string>

#include "benchRandom.h"

// One word of one to three syllables, first letter upper case.
std::string makeUpWord(BenchRandom& random);

// One to four words joined by single spaces, at most 45 bytes (about 14 on
// average).
std::string makeUpName(BenchRandom& random);

// Words joined by spaces, cut to exactly length bytes.
std::string makeUpText(BenchRandom& random, std::size_t length);

// Random letters and spaces, 4 to 30 bytes: a name that is near no name.
std::string makeUpGarbage(BenchRandom& random);

// One random byte edit: substitution, insertion, deletion, swap of two
// neighbours, or case flip of a letter. Only letters are inserted or
// substituted, so the name never gains "|", a newline or a zero byte, and a
// one-byte name is never deleted down to nothing.
void applyRandomEdit(std::string& name, BenchRandom& random);

// An edit that never raises the distance by more than one: the swap, which
// costs two, is left out.
void applyUnitEdit(std::string& name, BenchRandom& random);
