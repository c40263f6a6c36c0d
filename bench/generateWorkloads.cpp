// Writes the benchmark workloads, each a directory holding "scrambled.txt" and
// "reference.txt": bench-generate OUTDIR [WORKLOAD...] (all when none named).
// Every workload has its own fixed seed, so the files are the same on every
// run and whether generated alone or with the others.
//
// Cards are "name|mana|cmc|type|count" with all five fields non-empty. A card
// name is a reference name with 0-3 random byte edits, or (one card in 20)
// garbage near no name. The misses workload is certified here: each of its
// names is checked with the exact distance against every reference name of a
// length that could pass, so the tool has to rule out all of them.
//
// The length sweep (sweep-L: names of about L bytes), the short names that
// share most of their pieces (few-letters, near-duplicates, alphabet-2,
// alphabet-8, acgt) and the one 10 MB name (wide-name) are measured against the
// plain bounded loop instead of the full-matrix baseline.
//
// The long lists: names-1m, 100,000 cards against a million lower-case names
// of one to five words, and its twin names-30k against the first 30,000 of
// them, for how time grows with the list; cards-3m, three million cards
// against the 30,000 names, for the memory a card costs.
//
// The dictionary: Debian's wamerican-huge list as the reference names and
// cards made from its words with the slips people make typing; skipped where
// the list is not installed. early-answers: the million names again, with
// cards whose answers all lie within the first 100 of them.
//
// cards-10m, ten million cards against the 30,000 names, for
// restore-cards-parallel, is written only when named.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "benchRandom.h"
#include "madeUpNames.h"
#include "matching/acceptance.h"
#include "shortPatternDistance.h"

namespace {

const std::uint64_t SEED = 0x5eed2675;
const std::size_t REFERENCE_NAMES = 30000;
const double POPULARITY_EXPONENT = 0.8;
const double GARBAGE_SHARE = 0.05;

// The largest distance the tool accepts for a name of this many bytes.
int largestAccepted(std::size_t length) { return static_cast<int>(largestAcceptedDistance(length)); }

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "bench-generate: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

std::string cardLine(const std::string& name, BenchRandom& random) {
  const char* const types[] = {"Unit", "Spell", "Relic", "Place", "Event", "Gear"};
  std::string mana = random.chance(0.8) ? std::to_string(random.below(10)) : "";
  std::size_t letters = random.below(3);
  if (mana.empty() && letters == 0) letters = 1;
  for (; letters > 0; --letters) mana += static_cast<char>('A' + random.below(5));
  return name + '|' + mana + '|' + std::to_string(random.below(10)) + '|' + types[random.below(6)] + '|' +
         std::to_string(1 + random.below(12));
}

std::vector<std::string> makeReferenceNames() {
  BenchRandom random(SEED);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  while (names.size() < REFERENCE_NAMES) {
    std::string name = makeUpName(random);
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

// Cards drawn from names with skewed popularity, so duplicates occur.
std::vector<std::string> drawCards(const std::vector<std::string>& names, std::size_t count, std::uint64_t seed) {
  BenchRandom random(seed);
  Popularity popularity(names.size(), POPULARITY_EXPONENT, random);
  std::vector<std::string> cards;
  cards.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (random.chance(GARBAGE_SHARE)) {
      name = makeUpGarbage(random);
    } else {
      name = names[popularity.draw(random)];
      for (std::size_t edits = random.below(4); edits > 0; --edits) applyRandomEdit(name, random);
    }
    cards.push_back(cardLine(name, random));
  }
  return cards;
}

// One to five made-up words in lower case, about 16 bytes on average.
std::string makeUpLowerCaseName(BenchRandom& random) {
  const std::size_t words = 1 + random.pick({0.3, 0.33, 0.2, 0.1, 0.07});
  std::string name;
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) name += ' ';
    name += makeUpWord(random);
  }
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string> makeLongList(std::size_t count) {
  BenchRandom random(SEED + 30);
  std::vector<std::string> names;
  names.reserve(count);
  std::unordered_set<std::string> seen;
  seen.reserve(count);
  while (names.size() < count) {
    std::string name = makeUpLowerCaseName(random);
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// Cards as a new user's list against a long catalogue: 90% a name drawn
// uniformly from names with 0-3 random edits, 10% fresh names of the same
// kind, which mostly match nothing.
std::vector<std::string> drawUniformCards(const std::vector<std::string>& names, std::size_t count,
                                          std::uint64_t seed) {
  BenchRandom random(seed);
  std::vector<std::string> cards;
  cards.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (random.chance(0.9)) {
      name = names[random.below(names.size())];
      for (std::size_t edits = random.below(4); edits > 0; --edits) applyRandomEdit(name, random);
    } else {
      name = makeUpLowerCaseName(random);
    }
    cards.push_back(cardLine(name, random));
  }
  return cards;
}

struct Workload {
  std::vector<std::string> cards;
  std::vector<std::string> references;
};

// Debian's wamerican-huge word list (348,000 words, in its own order): the
// dictionary workload's reference names.
const char* const DICTIONARY = "/usr/share/dict/american-english-huge";

// The keys next to each lower-case letter on a QWERTY keyboard.
std::string neighbouringKeys(char letter) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  std::string keys;
  for (int row = 0; row < 3; ++row) {
    const char* at = std::strchr(rows[row], letter);
    if (at == nullptr) continue;
    const std::size_t column = static_cast<std::size_t>(at - rows[row]);
    for (int other = row - 1; other <= row + 1; ++other) {
      if (other < 0 || other > 2) continue;
      const std::size_t width = std::strlen(rows[other]);
      for (std::size_t c = column == 0 ? 0 : column - 1; c <= column + 1 && c < width; ++c) {
        if (rows[other][c] != letter) keys += rows[other][c];
      }
    }
  }
  return keys;
}

// One slip of the kind people make typing a word: a letter dropped, doubled,
// swapped with the next, or a neighbouring key struck in its place.
void applyTypingSlip(std::string& word, BenchRandom& random) {
  if (word.empty()) return;
  const std::size_t at = random.below(word.size());
  switch (random.below(4)) {
    case 0: word.erase(at, 1); break;
    case 1: word.insert(at, 1, word[at]); break;
    case 2:
      if (at + 1 < word.size()) std::swap(word[at], word[at + 1]);
      break;
    default: {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(word[at])));
      const std::string keys = neighbouringKeys(lower);
      if (keys.empty()) {
        word.insert(at, 1, word[at]);
      } else {
        const char key = keys[random.below(keys.size())];
        word[at] = lower == word[at] ? key : static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
      }
    }
  }
}

// The word list as reference names and about 35,000 cards made from its
// words with one or two typing slips each, one card in 20 garbage; empty
// where the list cannot be read.
Workload dictionary() {
  std::ifstream file(DICTIONARY, std::ios::binary);
  Workload w;
  for (std::string word; std::getline(file, word);) w.references.push_back(word);
  if (w.references.empty()) return w;
  BenchRandom random(SEED + 40);
  for (std::size_t i = 0; i < 35000; ++i) {
    std::string name;
    if (random.chance(GARBAGE_SHARE)) {
      name = makeUpGarbage(random);
    } else {
      name = w.references[random.below(w.references.size())];
      for (std::size_t slips = 1 + random.below(2); slips > 0; --slips) applyTypingSlip(name, random);
    }
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

// 5,000 cards that are one-substitution copies of the first 100 names of the
// million-name list, each of at least 4 bytes, so that every answer lies
// within the first 100 names: a list in order of popularity.
Workload earlyAnswers(const std::vector<std::string>& names) {
  BenchRandom random(SEED + 41);
  Workload w{{}, names};
  std::vector<std::size_t> longEnough;
  for (std::size_t i = 0; i < 100; ++i) {
    if (largestAccepted(names[i].size()) >= 1) longEnough.push_back(i);
  }
  for (std::size_t i = 0; i < 5000; ++i) {
    std::string name = names[longEnough[random.below(longEnough.size())]];
    const std::size_t at = random.below(name.size());
    const char replacement = static_cast<char>('a' + random.below(26));
    name[at] = replacement == name[at] ? static_cast<char>('a' + (replacement - 'a' + 1) % 26) : replacement;
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

void report(const char* name, const Workload& w) {
  std::size_t nameBytes = 0, longest = 0;
  for (const std::string& r : w.references) {
    nameBytes += r.size();
    longest = std::max(longest, r.size());
  }
  std::printf("%-15s %8zu cards %6zu reference names, mean %.1f bytes, longest %zu\n", name, w.cards.size(),
              w.references.size(), static_cast<double>(nameBytes) / static_cast<double>(w.references.size()),
              longest);
}

// True when name is beyond its limit from every reference name.
bool beyondAll(const std::string& name, const std::vector<std::vector<std::size_t>>& byLength,
               const std::vector<std::string>& references) {
  const int limit = largestAccepted(name.size());
  const ShortPattern pattern(name);
  const std::size_t from = name.size() > static_cast<std::size_t>(limit) ? name.size() - limit : 0;
  for (std::size_t length = from; length <= name.size() + limit && length < byLength.size(); ++length) {
    for (std::size_t i : byLength[length]) {
      if (pattern.distanceTo(references[i]) <= limit) return false;
    }
  }
  return true;
}

// Half fresh made-up names, half near misses: a reference name edited just
// past its limit, which a filter cannot reject as easily.
Workload misses(const std::vector<std::string>& references) {
  BenchRandom random(SEED + 5);
  std::vector<std::vector<std::size_t>> byLength;
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (references[i].size() >= byLength.size()) byLength.resize(references[i].size() + 1);
    byLength[references[i].size()].push_back(i);
  }
  Workload w{{}, references};
  std::unordered_set<std::string> seen;
  while (w.cards.size() < 10000) {
    std::string name;
    if (w.cards.size() % 2 == 0) {
      name = makeUpName(random);
    } else {
      name = references[random.below(references.size())];
      int edits = largestAccepted(name.size()) + 1 + static_cast<int>(random.below(3));
      for (; edits > 0; --edits) applyRandomEdit(name, random);
    }
    if (name.size() > 64 || seen.count(name) || !beyondAll(name, byLength, references)) continue;
    seen.insert(name);
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

// A handful of names of 20 kB to 200 kB: two cards within their limit of a
// reference, two beyond every reference of a similar length.
Workload longNames() {
  BenchRandom random(SEED + 7);
  Workload w;
  for (std::size_t length : {30000, 20000, 50000, 200000}) w.references.push_back(makeUpText(random, length));
  auto edited = [&random](std::string name, double share, void (*edit)(std::string&, BenchRandom&)) {
    for (std::size_t n = static_cast<std::size_t>(static_cast<double>(name.size()) * share); n > 0; --n) {
      edit(name, random);
    }
    return name;
  };
  w.cards.push_back(edited(w.references[0], 0.05, applyRandomEdit) + "|A|1|Unit|1");
  w.cards.push_back(edited(w.references[2], 0.20, applyUnitEdit) + "|B|2|Spell|1");
  w.cards.push_back(makeUpText(random, 21000) + "|C|3|Relic|1");
  w.cards.push_back(edited(w.references[1], 0.32, applyUnitEdit) + "|D|4|Place|1");
  return w;
}

std::string randomBytes(BenchRandom& random, std::size_t length, const std::string& alphabet) {
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[random.below(alphabet.size())];
  return text;
}

// Two names of 1 MiB with an answer known by construction, for memory.
// Within: the first card is the first reference with 10,000 edits of cost one.
// Beyond: the second reference is P+Q, P drawn from the letters a-m and Q from
// n-z, half the length each; the second card is a shuffle of Q followed by a
// shuffle of P, so length and byte counts are equal and no filter on those can
// reject it. Any alignment aligns P against some prefix X of the card. P's
// letters match only X's letters a-m, of which there are none while X is no
// longer than P and at most |X| - |P| otherwise, so that part alone costs at
// least |P|: the distance is at least half the length, beyond the limit of
// about 0.27 of it. Against the first reference (upper case and digits only)
// no byte matches at all.
Workload hugePair(const std::string& expectedDir) {
  BenchRandom random(SEED + 8);
  const std::size_t half = std::size_t{1} << 19;
  Workload w;
  w.references.push_back(randomBytes(random, 2 * half, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
  std::string p = randomBytes(random, half, "abcdefghijklm");
  std::string q = randomBytes(random, half, "nopqrstuvwxyz");
  w.references.push_back(p + q);

  std::string within = w.references[0];
  for (int n = 0; n < 10000; ++n) applyUnitEdit(within, random);
  std::vector<char> pBytes(p.begin(), p.end()), qBytes(q.begin(), q.end());
  random.shuffle(pBytes);
  random.shuffle(qBytes);
  std::string beyond = std::string(qBytes.begin(), qBytes.end()) + std::string(pBytes.begin(), pBytes.end());
  w.cards = {within + "|A|1|Unit|1", beyond + "|B|2|Unit|1"};

  writeFile(expectedDir + "/stdout.txt",
            "Repaired card: " + w.references[0] + "\nscrambled cards: 2\nrepaired cards: 1\n");
  writeFile(expectedDir + "/repairedCards.txt", w.references[0] + "|A|1|Unit|1\n");
  writeFile(expectedDir + "/scrambledList.txt", joinLines(w.cards));
  writeFile(expectedDir + "/decisions.txt", "0\n-1\n");
  return w;
}

// The workloads measured against the plain bounded loop.

std::size_t aroundLength(BenchRandom& random, std::size_t length) { return length - 20 + random.below(41); }

// A card name edited from a reference name by round(0.2 x u x its length)
// edits, u uniform in [0, 1): from none to about the limit of 0.27 of the
// length, so a card passes early or late in its walk or not at all.
void applyEditsUpToAFifth(std::string& name, BenchRandom& random, const std::function<void(std::string&)>& edit) {
  const double edits = std::round(0.2 * random.unit() * static_cast<double>(name.size()));
  for (std::size_t n = static_cast<std::size_t>(edits); n > 0; --n) edit(name);
}

// Names of about length bytes: distinct made-up texts of length +- 20 bytes as
// the reference names; 10,000 cards, 70% edited reference names, 30% fresh
// texts of the same lengths, which match nothing but a walk of the whole list.
Workload lengthSweep(std::size_t length, std::size_t referenceCount, std::uint64_t seed) {
  BenchRandom random(seed);
  Workload w;
  std::unordered_set<std::string> seen;
  while (w.references.size() < referenceCount) {
    std::string name = makeUpText(random, aroundLength(random, length));
    if (seen.insert(name).second) w.references.push_back(std::move(name));
  }
  for (std::size_t i = 0; i < 10000; ++i) {
    std::string name;
    if (random.chance(0.7)) {
      name = w.references[random.below(w.references.size())];
      applyEditsUpToAFifth(name, random, [&random](std::string& edited) { applyRandomEdit(edited, random); });
    } else {
      name = makeUpText(random, aroundLength(random, length));
    }
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

// 30,000 names of twenty "a" with two bytes replaced by other lower-case
// letters: any two are within 4 substitutions, inside the limit of 5 for 20
// bytes, and every piece of every name is common. The cards are the first
// 5,000 names in sorted order, exact copies that all take the first name.
Workload fewLetters() {
  BenchRandom random(SEED + 9);
  Workload w;
  std::unordered_set<std::string> seen;
  while (w.references.size() < 30000) {
    std::string name(20, 'a');
    const std::size_t first = random.below(20);
    const std::size_t second = (first + 1 + random.below(19)) % 20;
    name[first] = static_cast<char>('b' + random.below(25));
    name[second] = static_cast<char>('b' + random.below(25));
    if (seen.insert(name).second) w.references.push_back(name);
  }
  std::vector<std::string> sorted = w.references;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < 5000; ++i) w.cards.push_back(cardLine(sorted[i], random));
  return w;
}

// 30,000 distinct names of 1-3 unit edits from one 29-byte name, and 5,000
// cards that are these names with 0-2 further unit edits: nearly every card
// is within its limit of 7 of most names.
Workload nearDuplicates() {
  BenchRandom random(SEED + 10);
  const std::string origin = makeUpText(random, 29);
  Workload w;
  std::unordered_set<std::string> seen;
  while (w.references.size() < 30000) {
    std::string name = origin;
    for (std::size_t edits = 1 + random.below(3); edits > 0; --edits) applyUnitEdit(name, random);
    if (seen.insert(name).second) w.references.push_back(name);
  }
  for (std::size_t i = 0; i < 5000; ++i) {
    std::string name = w.references[random.below(w.references.size())];
    for (std::size_t edits = random.below(3); edits > 0; --edits) applyUnitEdit(name, random);
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

// The shape of a list of random names over a few letters.
struct FewLetterShape {
  std::string alphabet;
  std::size_t names = 30000;
  std::size_t cards = 10000;
  std::size_t shortest = 8;
  std::size_t longest = 40;
};

// Random names of shape.shortest to shape.longest bytes over the letters of
// shape.alphabet: shape.names distinct reference names, shape.cards cards,
// 70% edited reference names (edits that stay within the letters), 30% fresh
// names. Random texts over 2 letters are about as far apart as the limit
// allows, so cards pass after long walks and pieces of names say little.
Workload fewLetterAlphabet(const FewLetterShape& shape, std::uint64_t seed) {
  BenchRandom random(seed);
  const std::string& alphabet = shape.alphabet;
  const std::size_t letters = alphabet.size();
  auto letter = [&] { return alphabet[random.below(letters)]; };
  auto freshName = [&] {
    std::string name(shape.shortest + random.below(shape.longest - shape.shortest + 1), ' ');
    for (char& c : name) c = letter();
    return name;
  };
  Workload w;
  std::unordered_set<std::string> seen;
  while (w.references.size() < shape.names) {
    std::string name = freshName();
    if (seen.insert(name).second) w.references.push_back(std::move(name));
  }
  for (std::size_t i = 0; i < shape.cards; ++i) {
    std::string name;
    if (random.chance(0.7)) {
      name = w.references[random.below(w.references.size())];
      // Substitutions, insertions and deletions of the alphabet's letters.
      applyEditsUpToAFifth(name, random, [&](std::string& edited) {
        const std::size_t kind = edited.size() < 2 ? 0 : random.below(3);
        const std::size_t at = random.below(edited.size() + (kind == 1 ? 1 : 0));
        if (kind == 0) edited[at] = alphabet[(alphabet.find(edited[at]) + 1 + random.below(letters - 1)) % letters];
        if (kind == 1) edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), letter());
        if (kind == 2) edited.erase(at, 1);
      });
    } else {
      name = freshName();
    }
    w.cards.push_back(cardLine(name, random));
  }
  return w;
}

// One card whose name is 10 MB of random bytes other than NUL, "|" and
// newline, against three short names: nothing is within reach, and the
// memory a match costs shows up as a multiple of the name's size.
Workload wideName() {
  BenchRandom random(SEED + 13);
  std::string name(10000000, ' ');
  for (char& c : name) {
    do {
      c = static_cast<char>(1 + random.below(255));
    } while (c == '|' || c == '\n');
  }
  return Workload{{name + "|A|1|Unit|1"}, {"Cat", "Dog", "Bird"}};
}

void makeDirectory(const std::string& path) {
  if (std::system(("mkdir -p '" + path + "'").c_str()) != 0) {
    std::fprintf(stderr, "bench-generate: cannot create %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-generate OUTDIR [WORKLOAD...]\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::vector<std::string> names = makeReferenceNames();
  const std::vector<std::string> names3k(names.begin(), names.begin() + 3000);
  // Made on first need: a million names take a few seconds.
  std::vector<std::string> millionNames;
  auto longList = [&millionNames]() -> const std::vector<std::string>& {
    if (millionNames.empty()) millionNames = makeLongList(1000000);
    return millionNames;
  };

  const std::vector<std::pair<const char*, std::function<Workload(const std::string&)>>> workloads = {
      {"deck", [&](const std::string&) { return Workload{drawCards(names, 100, SEED + 1), names}; }},
      {"collection", [&](const std::string&) { return Workload{drawCards(names, 100000, SEED + 2), names}; }},
      // The first 600 cards of collection: few enough for the baseline to
      // run on them whole in seconds, enough for the tool to build the piece
      // index and take its batches, as on the whole collection (CI's run).
      {"collection-slice", [&](const std::string&) {
         Workload w{drawCards(names, 100000, SEED + 2), names};
         w.cards.resize(600);
         return w;
       }},
      {"collection-3k", [&](const std::string&) { return Workload{drawCards(names3k, 100000, SEED + 3), names3k}; }},
      {"million", [&](const std::string&) { return Workload{drawCards(names, 1000000, SEED + 4), names}; }},
      {"misses", [&](const std::string&) { return misses(names); }},
      {"long", [](const std::string&) { return longNames(); }},
      {"huge-pair", [](const std::string& dir) {
         makeDirectory(dir + "/expected");
         return hugePair(dir + "/expected");
       }},
      {"sweep-40", [](const std::string&) { return lengthSweep(40, 30000, SEED + 20); }},
      {"sweep-60", [](const std::string&) { return lengthSweep(60, 30000, SEED + 21); }},
      {"sweep-100", [](const std::string&) { return lengthSweep(100, 30000, SEED + 22); }},
      {"sweep-200", [](const std::string&) { return lengthSweep(200, 30000, SEED + 23); }},
      {"sweep-300", [](const std::string&) { return lengthSweep(300, 30000, SEED + 24); }},
      {"sweep-1000", [](const std::string&) { return lengthSweep(1000, 2000, SEED + 25); }},
      {"few-letters", [](const std::string&) { return fewLetters(); }},
      {"near-duplicates", [](const std::string&) { return nearDuplicates(); }},
      {"alphabet-2", [](const std::string&) { return fewLetterAlphabet({"ab"}, SEED + 11); }},
      {"alphabet-8", [](const std::string&) { return fewLetterAlphabet({"abcdefgh"}, SEED + 12); }},
      // Short names over four letters, as sequences of bases are written.
      {"acgt", [](const std::string&) { return fewLetterAlphabet({"acgt", 20000, 5000, 16, 24}, SEED + 14); }},
      {"wide-name", [](const std::string&) { return wideName(); }},
      {"names-1m", [&](const std::string&) {
         return Workload{drawUniformCards(longList(), 100000, SEED + 31), longList()};
       }},
      {"names-30k", [&](const std::string&) {
         std::vector<std::string> first(longList().begin(), longList().begin() + 30000);
         return Workload{drawUniformCards(first, 100000, SEED + 32), first};
       }},
      {"cards-3m", [&](const std::string&) { return Workload{drawCards(names, 3000000, SEED + 33), names}; }},
      {"dictionary", [](const std::string&) { return dictionary(); }},
      {"early-answers", [&](const std::string&) { return earlyAnswers(longList()); }},
      {"cards-10m", [&](const std::string&) { return Workload{drawCards(names, 10000000, SEED + 34), names}; }},
  };
  // 280 MB of cards for the chunked run: written only when named, so that a
  // run of the other workloads neither waits for nor stores them.
  const std::vector<std::string> onlyWhenNamed = {"cards-10m"};

  std::vector<std::string> wanted(argv + 2, argv + argc);
  for (const std::string& w : wanted) {
    bool known = false;
    for (const auto& [name, make] : workloads) known = known || w == name;
    if (!known) {
      std::fprintf(stderr, "bench-generate: unknown workload %s\n", w.c_str());
      return 2;
    }
  }
  for (const auto& [name, make] : workloads) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
    if (wanted.empty() && std::find(onlyWhenNamed.begin(), onlyWhenNamed.end(), name) != onlyWhenNamed.end()) continue;
    const std::string dir = out + "/" + name;
    if (std::string(name) == "dictionary" && !std::ifstream(DICTIONARY)) {
      std::printf("%-15s skipped: %s cannot be read (Debian's wamerican-huge)\n", name, DICTIONARY);
      continue;
    }
    makeDirectory(dir);
    Workload w = make(dir);
    writeFile(dir + "/scrambled.txt", joinLines(w.cards));
    writeFile(dir + "/reference.txt", joinLines(w.references));
    report(name, w);
  }
  return 0;
}
