// The matching decision: the accepted distance per name length, the plain
// walk over the reference list against a table of cases, and the fast
// matcher, one name at a time and many at once, against the plain walk on
// each route: the tool's own, the same with every index built at once and
// small piece batches, and each lookup wherever it fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "matching/acceptance.h"
#include "matching/coordinator.h"
#include "matching/costModel.h"
#include "matching/nameList.h"
#include "matching/nameMatcher.h"
#include "plain/plainMatching.h"
#include "testSupport.h"

namespace {

const float TOLERANCE = ACCEPTED_EDITS_PER_BYTE;

// The coordinator over its own copy of the reference names.
struct OwnNames {
  NameList list;
};
class OwnMatcher : private OwnNames, public Coordinator {
 public:
  OwnMatcher(const std::vector<std::string>& references, float maxShare, const MatcherOptions& choices)
      : OwnNames{NameList(references)}, Coordinator(OwnNames::list, maxShare, choices) {}
};

struct Route {
  const char* what;
  MatcherOptions options;
};

// The routes every matcher test takes. "eager" is the tool's route with the
// planner's builds not waiting for the scans to pay and batches of a few
// names, which grow over any index and are answered in parts where their
// candidates are more than a few, so that small lists take the piece index,
// the gram counts, batch splits, grown batches and their parts as the tool
// does on large ones; the walk from the top is left to the tool's route and
// one of its own.
std::vector<Route> routes() {
  MatcherOptions tool;
  tool.wideSteps = wideStepsInTests();
  MatcherOptions eager = tool;
  eager.planner.buildAtOnce = true;
  eager.planner.keepWeighing = true;
  eager.piecesBatch = 64;
  eager.growingBatchIndexBytes = 0;
  // The walk from the top from just past the first names, so that small
  // lists take its growth and its end.
  MatcherOptions walking = tool;
  walking.walkReach = costModel::FIRST_NAMES + 2;
  std::vector<Route> all{{"the tool's route", tool}, {"eager", eager}, {"the walk from the top, from a short reach",
                                                                         walking}};
  for (const auto& [what, lookup] : {std::pair{"scans only", Lookup::SCAN}, std::pair{"pieces wherever they fit",
                                     Lookup::PIECES}, std::pair{"gram counts wherever they fit", Lookup::COUNTS}}) {
    MatcherOptions forced = eager;
    forced.force = lookup;
    all.push_back({what, forced});
  }
  // The pieces' positions tested a span at a time (the small lists' case)
  // above, and here one group at a time.
  MatcherOptions groupByGroup = eager;
  groupByGroup.force = Lookup::PIECES;
  groupByGroup.spanPostingsPerGroup = 0;
  all.push_back({"pieces wherever they fit, group by group", groupByGroup});
  // The first names asked no more once the index is built, so that the
  // lookups find the answers among them too.
  MatcherOptions noFirstNames = eager;
  noFirstNames.firstNamesTrial = 0;
  all.push_back({"the lookups from the top once the index is built", noFirstNames});
  MatcherOptions piecesFromTheTop = noFirstNames;
  piecesFromTheTop.force = Lookup::PIECES;
  all.push_back({"pieces wherever they fit, from the top", piecesFromTheTop});
  return all;
}

TEST(LargestAcceptedDistance, StepsOfTheLengthTable) {
  // {first length, last length, largest accepted distance}
  const struct {
    std::size_t from, to;
    std::int64_t limit;
  } steps[] = {
      {0, 0, -1}, {1, 3, 0},  {4, 7, 1},  {8, 11, 2},  {12, 14, 3},  {15, 18, 4},  {19, 22, 5},
      {23, 26, 6}, {27, 29, 7}, {30, 33, 8}, {34, 37, 9}, {38, 41, 10},
  };
  for (const auto& s : steps) {
    for (std::size_t length = s.from; length <= s.to; ++length) {
      EXPECT_EQ(s.limit, largestAcceptedDistance(length, TOLERANCE)) << "length " << length;
    }
  }
}

TEST(LargestAcceptedDistance, FollowsSinglePrecisionNotDecimals) {
  const struct {
    std::size_t length;
    std::int64_t limit;
  } cases[] = {
      {400, 107},  // 400 x 0.2675 is 107 in decimals, a little above in float
      {800, 214},
      {1000, 267},
      {62721197, 16777918},  // beyond 2^24, float(d) itself rounds
      {std::size_t{1} << 26, 17951621},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.limit, largestAcceptedDistance(c.length, TOLERANCE)) << "length " << c.length;
    // The defining comparison, checked at the edge directly.
    const float threshold = static_cast<float>(static_cast<float>(c.length) * TOLERANCE);
    EXPECT_LT(static_cast<float>(c.limit), threshold);
    EXPECT_FALSE(static_cast<float>(c.limit + 1) < threshold);
  }
}

// Every entry point of the decision on hand-picked lists: the plain walk and
// the matcher, one name at a time and all names at once.
TEST(FirstPassing, TableOfCases) {
  const struct {
    const char* what;
    std::string cardName;
    std::vector<std::string> references;
    std::int64_t expected;
  } cases[] = {
      {"an exact match", "Tiny Robot", {"Grey Wolf", "Tiny Robot"}, 1},
      {"the first within the limit, not the closest", "Tiny Robto", {"Tiny Rbt", "Tiny Robto"}, 0},
      {"a swap costs two, within the limit at nine bytes", "Grey Wlof", {"Grey Wolf"}, 0},
      {"one edit passes at four bytes", "Bolt", {"Bold"}, 0},
      {"two edits fail at seven bytes", "Grey Wo", {"Grey Wolf", "Grey W"}, 1},
      {"beyond the limit", "Bolt", {"Belts", "Tiny Robot"}, -1},
      {"three bytes allow no edit", "Cat", {"Cap", "cat", "Cat"}, 2},
      {"an empty card name meets nothing", "", {"", "a"}, -1},
      {"an empty list", "Bolt", {}, -1},
      {"an empty reference name is as far as the card name is long", "abcd", {"", "abc"}, 1},
      {"bytes, not characters", "Caf\xC3\xA9s", {"Cafes", "Caf\xC3\xA9"}, 1},
      {"substitutions and added bytes up to the limit", "Grey Wolf", {"Grxy Wolfx"}, 0},
      {"one substitution too many", "Grey Wolf", {"Gxey Wxlx", "Grxy Wolfxx", "Grey Wolf"}, 2},
      {"a shift is one edit, not a substitution per byte", "Grey Wolf", {"rey Wolfs"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, firstPassingPlain(c.cardName, c.references, TOLERANCE));
    for (const Route& route : routes()) {
      SCOPED_TRACE(route.what);
      OwnMatcher matcher(c.references, TOLERANCE, route.options);
      EXPECT_EQ(c.expected, matcher.firstPassing(c.cardName));
      EXPECT_EQ(std::vector<std::int64_t>{c.expected}, matcher.firstPassingEach({c.cardName}));
    }
  }
}

// Random edits from a small alphabet, so that results land on both sides of
// the limit.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng(seed) {}

  std::string text(std::size_t length, int alphabet) { return randomText(rng, length, firstLetters(alphabet)); }

  std::string edited(std::string s, int edits, int alphabet) {
    for (; edits > 0; --edits) {
      const std::size_t at = s.empty() ? 0 : rng() % s.size();
      switch (rng() % 3) {
        case 0: if (!s.empty()) s[at] = letter(alphabet); break;
        case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), letter(alphabet)); break;
        default: if (!s.empty()) s.erase(at, 1); break;
      }
    }
    return s;
  }

  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }

 private:
  char letter(int alphabet) { return static_cast<char>('a' + rng() % static_cast<std::uint32_t>(alphabet)); }
  std::mt19937 rng;
};

TEST(NameMatcher, SmallListsAgreeWithThePlainWalk) {
  Mutator random(7);
  for (int round = 0; round < 3000; ++round) {
    const int alphabet = 2 + static_cast<int>(random.below(4));
    const std::size_t maxLength = round % 10 == 0 ? 160 : 20;
    std::vector<std::string> references(random.below(12));
    for (auto& r : references) r = random.text(random.below(static_cast<std::uint32_t>(maxLength)), alphabet);
    if (!references.empty() && random.below(3) == 0) {
      references.push_back(references[random.below(static_cast<std::uint32_t>(references.size()))]);
    }
    OwnMatcher matcher(references, TOLERANCE, routes()[0].options);
    for (int probe = 0; probe < 4; ++probe) {
      const std::string name =
          references.empty() || random.below(4) == 0
              ? random.text(random.below(static_cast<std::uint32_t>(maxLength)), alphabet)
              : random.edited(references[random.below(static_cast<std::uint32_t>(references.size()))],
                              static_cast<int>(random.below(8)), alphabet);
      SCOPED_TRACE("round " + std::to_string(round) + " name " + name);
      ASSERT_EQ(firstPassingPlain(name, references, TOLERANCE), matcher.firstPassing(name));
    }
  }
}

// Every route, asked one name at a time (an index may be built part way
// through), all names at once in chunks of several sizes, and through the
// job's call, answerInOrder, must give the plain walk's answers. eager is set
// to what the eager route's coordinator took, asked in chunks.
void expectPlainAnswers(const std::vector<std::string>& references, const std::vector<std::string>& cardNames,
                        float tolerance, LookupsTaken& eager) {
  std::vector<std::int64_t> expected;
  for (const std::string& name : cardNames) expected.push_back(firstPassingPlain(name, references, tolerance));
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.what);
    OwnMatcher oneByOne(references, tolerance, route.options);
    for (std::size_t i = 0; i < cardNames.size(); ++i) {
      ASSERT_EQ(expected[i], oneByOne.firstPassing(cardNames[i])) << "name " << i << ": " << cardNames[i];
    }
    OwnMatcher allAtOnce(references, tolerance, route.options);
    EXPECT_TRUE(allAtOnce.firstPassingEach({}).empty());
    for (std::size_t first = 0, chunk = 1; first < cardNames.size(); first += chunk, chunk = chunk * 3 + 1) {
      const std::size_t last = std::min(cardNames.size(), first + chunk);
      const std::vector<std::string_view> names(cardNames.begin() + static_cast<std::ptrdiff_t>(first),
                                                cardNames.begin() + static_cast<std::ptrdiff_t>(last));
      const std::vector<std::int64_t> answers = allAtOnce.firstPassingEach(names);
      ASSERT_EQ(names.size(), answers.size());
      for (std::size_t i = first; i < last; ++i) {
        ASSERT_EQ(expected[i], answers[i - first]) << "name " << i << ": " << cardNames[i];
      }
    }
    // The job's call, in its own chunks and in chunks ended after 3 cards
    // or 40 bytes of new names, so that a name repeated in a later chunk
    // takes its earlier answer.
    const NameList list(references);
    const std::size_t many = std::size_t{1} << 20;
    for (const auto& [chunkCards, chunkNameBytes] : {std::pair{route.options.chunkCards, route.options.chunkNameBytes},
                                                     std::pair{std::size_t{3}, many}, std::pair{many, std::size_t{40}}}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunkCards) + " cards, " + std::to_string(chunkNameBytes) + " bytes");
      MatcherOptions chunked = route.options;
      chunked.chunkCards = chunkCards;
      chunked.chunkNameBytes = chunkNameBytes;
      std::vector<std::int64_t> inOrder;
      NameMatcher whole(list, tolerance, chunked);
      whole.answerInOrder(
          cardNames.size(), [&](std::size_t i) { return std::string_view(cardNames[i]); },
          [&](std::size_t i, std::int64_t position) {
            ASSERT_EQ(inOrder.size(), i);
            inOrder.push_back(position);
          });
      EXPECT_EQ(expected, inOrder);
    }
    if (route.options.planner.buildAtOnce && route.options.force == Lookup::NONE &&
        route.options.firstNamesTrial == costModel::FIRST_NAMES_TRIAL) {
      eager = allAtOnce.taken();
    }
  }
}

void expectPlainAnswers(const std::vector<std::string>& references, const std::vector<std::string>& cardNames,
                        float tolerance) {
  LookupsTaken ignored;
  expectPlainAnswers(references, cardNames, tolerance, ignored);
}

// Names made of a few syllables, so that pieces and grams recur in many
// names and share index buckets.
class SyllableNames {
 public:
  explicit SyllableNames(Mutator& source) : random(source) {}
  std::string operator()(std::size_t length) {
    const char* const syllables[] = {"ba", "ra", "bar", "ab", "cab", "a", "b", " ", "Ra", "rc"};
    std::string s;
    while (s.size() < length) s += syllables[random.below(10)];
    s.resize(length);
    return s;
  }

 private:
  Mutator& random;
};

// Card names: copies of reference names with up to two edits more than
// their limit, repeated names, fresh names and an empty one.
std::vector<std::string> cardNamesNear(const std::vector<std::string>& references, std::size_t count,
                                       float tolerance, Mutator& random, SyllableNames& madeUpName,
                                       std::size_t freshLength) {
  std::vector<std::string> cardNames;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t kind = random.below(10);
    if (kind == 0) {
      cardNames.push_back(madeUpName(random.below(static_cast<std::uint32_t>(freshLength))));
    } else if (kind == 1 && !cardNames.empty()) {
      cardNames.push_back(cardNames[random.below(static_cast<std::uint32_t>(cardNames.size()))]);
    } else {
      const std::string& source = references[random.below(static_cast<std::uint32_t>(references.size()))];
      const std::int64_t limit = largestAcceptedDistance(source.size(), tolerance);
      const std::int64_t mostEdits = std::max<std::int64_t>(limit, 0) + 2;
      const int edits = static_cast<int>(random.below(static_cast<std::uint32_t>(mostEdits + 1)));
      cardNames.push_back(random.edited(source, edits, 4));
    }
  }
  cardNames.push_back("");
  return cardNames;
}

// Lists long enough for the indexes, most names of similar lengths, with
// duplicates, an empty name and a few names past 64 and 128 bytes.
TEST(NameMatcher, IndexedListsAgreeWithThePlainWalk) {
  LookupsTaken taken;
  for (const float tolerance : {TOLERANCE, 0.45f}) {
    SCOPED_TRACE("tolerance " + std::to_string(tolerance));
    Mutator random(static_cast<std::uint32_t>(tolerance * 1000));
    SyllableNames madeUpName(random);
    std::vector<std::string> references;
    for (int i = 0; i < 500; ++i) {
      const std::uint32_t kind = random.below(20);
      references.push_back(kind == 0   ? madeUpName(65 + random.below(140))
                           : kind <= 3 ? madeUpName(1 + random.below(40))
                                       : madeUpName(9 + random.below(8)));
    }
    references.push_back("");
    for (int i = 0; i < 15; ++i) references.push_back(references[random.below(500)]);
    LookupsTaken eager;
    expectPlainAnswers(references, cardNamesNear(references, 500, tolerance, random, madeUpName, 50), tolerance, eager);
    taken.firstNames += eager.firstNames;
    taken.scans += eager.scans;
    taken.pieces += eager.pieces;
    taken.counts += eager.counts;
    taken.pieceBatches += eager.pieceBatches;
    taken.splitPieceBatches += eager.splitPieceBatches;
  }
  // The planner's own choice took every lookup, the first names included,
  // split the piece lookups into batches and answered some of those in
  // parts.
  EXPECT_GT(taken.firstNames, 0u);
  EXPECT_GT(taken.scans, 0u);
  EXPECT_GT(taken.pieces, 0u);
  EXPECT_GT(taken.counts, 0u);
  EXPECT_GT(taken.pieceBatches, 1u);
  EXPECT_GT(taken.splitPieceBatches, 0u);
  EXPECT_LT(taken.splitPieceBatches, taken.pieceBatches);
}

// Long names whose lengths straddle where the lookups change: the piece
// index's limit (64 bytes), a machine word (64, 128) and the packed names
// (255), with most names in reach of each other's length.
TEST(NameMatcher, LongNamesAgreeWithThePlainWalk) {
  Mutator random(11);
  SyllableNames madeUpName(random);
  std::vector<std::string> references;
  for (const std::size_t around : {60, 126, 253}) {
    for (int i = 0; i < 40; ++i) references.push_back(madeUpName(around - 4 + random.below(10)));
  }
  expectPlainAnswers(references, cardNamesNear(references, 120, TOLERANCE, random, madeUpName, 260), TOLERANCE);
}

// A list whose longest name is far longer than the list is long: the names
// are ordered by length with a comparison sort instead of a count per
// length, and the scan walks lengths far apart.
TEST(NameMatcher, AFewVeryLongNamesAmongShortOnesAgreeWithThePlainWalk) {
  Mutator random(13);
  SyllableNames madeUpName(random);
  std::vector<std::string> references;
  for (int i = 0; i < 60; ++i) references.push_back(madeUpName(10 + random.below(10)));
  references.insert(references.begin() + 20, madeUpName(1500));
  references.insert(references.begin() + 40, random.edited(references[20], 30, 4));
  std::vector<std::string> cardNames = cardNamesNear(references, 60, TOLERANCE, random, madeUpName, 30);
  cardNames.push_back(random.edited(references[20], 200, 4));
  expectPlainAnswers(references, cardNames, TOLERANCE);
}

// Edits bunched at the front shift every piece and gram of the rest by the
// whole limit, to the very edge of the positions an index lookup must
// cover: the card name is a reference name with its first limit bytes cut
// off, or with limit bytes put in front; or, at the same length, by half the
// limit, with half the limit cut off at one end and as many bytes put at
// the other. Filler names keep the lists long enough for every lookup.
TEST(NameMatcher, EditsAtTheFrontReachTheEdgeOfTheLookup) {
  Mutator random(5);
  for (const std::size_t length : {8, 12, 20, 40, 60, 64, 100, 200}) {
    std::vector<std::string> references;
    for (int i = 0; i < 40; ++i) references.push_back(random.text(length - 2 + random.below(5), 26));
    std::vector<std::string> cardNames;
    auto limitOf = [](std::size_t n) { return static_cast<std::size_t>(largestAcceptedDistance(n, TOLERANCE)); };
    for (int i = 0; i < 40; i += 4) {
      const std::string& source = references[static_cast<std::size_t>(i)];
      // The most bytes that can go while the shorter name still passes, and
      // the most that can come while the longer one does.
      std::size_t cut = limitOf(source.size());
      while (limitOf(source.size() - cut) < cut) --cut;
      std::size_t added = 0;
      while (limitOf(source.size() + added + 1) >= added + 1) ++added;
      cardNames.push_back(source.substr(cut));
      cardNames.push_back(random.text(added, 26) + source);
      const std::size_t half = limitOf(source.size()) / 2;
      cardNames.push_back(source.substr(half) + random.text(half, 26));
      cardNames.push_back(random.text(half, 26) + source.substr(0, source.size() - half));
    }
    SCOPED_TRACE("length " + std::to_string(length));
    expectPlainAnswers(references, cardNames, TOLERANCE);
  }
}

// Edits of one kind, as many as the limit allows, spread at random over the
// name: for the first piece whose edits so far are at most its rank, the
// piece lookup's reach, both the piece's shift and the length gap after it
// lie at the edge of what the lookup covers for that piece.
TEST(NameMatcher, EditsOfOneKindReachTheEdgeOfEachPiecesReach) {
  Mutator random(23);
  auto limitOf = [](std::size_t n) { return static_cast<std::size_t>(largestAcceptedDistance(n, TOLERANCE)); };
  for (const std::size_t length : {9, 14, 22, 31, 45, 60}) {
    std::vector<std::string> references;
    for (int i = 0; i < 60; ++i) references.push_back(random.text(length - 2 + random.below(5), 26));
    std::vector<std::string> cardNames;
    for (int i = 0; i < 60; i += 2) {
      std::string grown = references[static_cast<std::size_t>(i)];
      std::size_t added = 0;
      while (limitOf(grown.size() + added + 1) >= added + 1) ++added;
      for (std::size_t a = 0; a < added; ++a) {
        grown.insert(grown.begin() + random.below(static_cast<std::uint32_t>(grown.size() + 1)), 'z');
      }
      cardNames.push_back(grown);
      std::string shrunk = references[static_cast<std::size_t>(i + 1)];
      std::size_t cut = limitOf(shrunk.size());
      while (limitOf(shrunk.size() - cut) < cut) --cut;
      for (std::size_t c = 0; c < cut; ++c) shrunk.erase(random.below(static_cast<std::uint32_t>(shrunk.size())), 1);
      cardNames.push_back(shrunk);
    }
    SCOPED_TRACE("length " + std::to_string(length));
    expectPlainAnswers(references, cardNames, TOLERANCE);
  }
}

// A list ordered by popularity: the first card names are edited copies of
// names near the top, which the walk from the top answers as it grows, with
// no other lookup; then the answers move far down the list, past the
// stretch after the walk's reach, and the walk must end and leave the names
// to the other lookups. The walk starts just past the first names, so its
// first answers come from the stretch after its reach.
TEST(NameMatcher, TheWalkFromTheTopGrowsWithEarlyAnswersAndEndsWhenTheyMove) {
  using costModel::FIRST_NAMES;
  using costModel::WALK_GROWTH;
  Mutator random(17);
  const std::size_t firstReach = FIRST_NAMES + 2;
  const std::size_t grownReach = firstReach * WALK_GROWTH;
  std::vector<std::string> references;
  for (int i = 0; i < 1500; ++i) references.push_back(random.text(12 + random.below(9), 26));
  // Early: copies of names below the grown reach, most beyond the first
  // one. Late: copies of names beyond the stretch after the grown reach.
  auto copiesOf = [&](std::size_t from, std::size_t to, std::size_t count) {
    std::vector<std::string> copies;
    for (std::size_t i = 0; i < count; ++i) {
      copies.push_back(random.edited(references[from + random.below(static_cast<std::uint32_t>(to - from))], 1, 26));
    }
    return copies;
  };
  // Each begins with names at the edges of what a walk covers: the walk's
  // first name, the first of the stretch after its reach, and the first the
  // other lookups must look at once the walk has missed.
  std::vector<std::string> early{references[FIRST_NAMES], references[firstReach]};
  const std::vector<std::string> earlyCopies = copiesOf(firstReach, grownReach, 200);
  early.insert(early.end(), earlyCopies.begin(), earlyCopies.end());
  std::vector<std::string> late{references[grownReach * WALK_GROWTH], references[grownReach * WALK_GROWTH + 1]};
  const std::vector<std::string> lateCopies = copiesOf(grownReach * WALK_GROWTH, references.size(), 200);
  late.insert(late.end(), lateCopies.begin(), lateCopies.end());
  std::vector<std::string> cardNames = early;
  cardNames.insert(cardNames.end(), late.begin(), late.end());
  expectPlainAnswers(references, cardNames, TOLERANCE);

  MatcherOptions options;
  options.wideSteps = wideStepsInTests();
  options.walkReach = firstReach;
  OwnMatcher matcher(references, TOLERANCE, options);
  matcher.firstPassingEach(std::vector<std::string_view>(early.begin(), early.end()));
  EXPECT_TRUE(matcher.walk().walking());
  EXPECT_EQ(grownReach, matcher.walk().reach());
  EXPECT_EQ(early.size(), matcher.taken().firstNames + matcher.taken().walks);
  EXPECT_GT(matcher.taken().walks, 0u);
  matcher.firstPassingEach(std::vector<std::string_view>(late.begin(), late.end()));
  EXPECT_FALSE(matcher.walk().walking());
  const LookupsTaken& taken = matcher.taken();
  EXPECT_GE(taken.scans + taken.pieces + taken.counts, late.size() - costModel::WALK_TRIAL);
}

// A card name of up to 3 bytes has a limit of 0: only a copy passes, and the
// first copy in the list, wherever it lies among names of its length, its
// later copies and names of other lengths, is the answer.
TEST(NameMatcher, ACardNameOfLimitZeroTakesItsFirstCopy) {
  Mutator random(31);
  std::vector<std::string> references;
  for (int i = 0; i < 400; ++i) {
    const std::size_t length = 1 + random.below(i % 4 == 0 ? 12 : 3);
    references.push_back(random.text(length, 4));
  }
  // Longer names first, which take the piece index where the route builds
  // it, so that the first names' trial is on for the short ones after them.
  std::vector<std::string> cardNames;
  for (std::size_t i = 0; i < references.size(); i += 4) cardNames.push_back(references[i] + "b");
  for (int i = 0; i < 300; ++i) cardNames.push_back(random.text(1 + random.below(3), 5));
  // Each of the first names, one past them, and the list's last name.
  for (std::size_t i = 0; i < costModel::FIRST_NAMES; ++i) cardNames.push_back(references[i].substr(0, 3));
  cardNames.push_back(references[costModel::FIRST_NAMES].substr(0, 3));
  cardNames.push_back(references.back().substr(0, 3));
  LookupsTaken eager;
  expectPlainAnswers(references, cardNames, TOLERANCE, eager);
  EXPECT_GT(eager.copies, 0u);
}

// Once the index is built, the first names are asked while they answer at
// least one in FIRST_NAMES_LEAST_SHARE of the card names, and no more once
// a trial's worth answered fewer; the lookups then find those names too.
TEST(NameMatcher, TheFirstNamesAreAskedWhileTheyAnswerEnough) {
  Mutator random(29);
  std::vector<std::string> references;
  for (int i = 0; i < 300; ++i) references.push_back(random.text(12 + random.below(9), 26));
  const std::uint64_t TRIAL = 128;
  const std::uint64_t ENOUGH = costModel::FIRST_NAMES_LEAST_SHARE / 2;
  const std::uint64_t TOO_FEW = costModel::FIRST_NAMES_LEAST_SHARE * 2;
  for (const std::uint64_t every : {ENOUGH, TOO_FEW}) {
    SCOPED_TRACE("one card name in " + std::to_string(every) + " a first name");
    std::vector<std::string> cardNames;
    std::uint64_t ofFirstNames = 0;
    for (std::uint64_t i = 0; i < 10 * TRIAL; ++i) {
      const bool first = i % every == 0;
      ofFirstNames += first;
      cardNames.push_back(first ? references[random.below(costModel::FIRST_NAMES)]
                                : references[costModel::FIRST_NAMES + random.below(300 - costModel::FIRST_NAMES)]);
    }
    MatcherOptions options;
    options.wideSteps = wideStepsInTests();
    options.force = Lookup::PIECES;
    options.firstNamesTrial = TRIAL;
    OwnMatcher matcher(references, TOLERANCE, options);
    const std::vector<std::int64_t> answers =
        matcher.firstPassingEach(std::vector<std::string_view>(cardNames.begin(), cardNames.end()));
    for (std::size_t i = 0; i < cardNames.size(); ++i) {
      ASSERT_EQ(firstPassingPlain(cardNames[i], references, TOLERANCE), answers[i]) << "name " << i;
    }
    if (every == ENOUGH) {
      EXPECT_EQ(ofFirstNames, matcher.taken().firstNames);
    } else {
      EXPECT_LT(matcher.taken().firstNames, ofFirstNames / 2);
      EXPECT_GE(matcher.taken().firstNames, TRIAL / every);
    }
  }
}

// A walk whose reach is the whole list and that finds nothing was walked in
// vain like any other miss: the walk ends, and the names go to the lookups.
TEST(NameMatcher, AWalkOfTheWholeListThatMissesIsAWalkInVain) {
  Mutator random(23);
  std::vector<std::string> references;
  for (int i = 0; i < 300; ++i) references.push_back(random.text(12 + random.below(9), 26));
  std::vector<std::string> cardNames;
  for (std::uint64_t i = 0; i < 2 * costModel::WALK_TRIAL; ++i) cardNames.push_back(random.text(16, 26));
  expectPlainAnswers(references, cardNames, TOLERANCE);

  MatcherOptions options;
  options.wideSteps = wideStepsInTests();
  options.walkReach = references.size();
  OwnMatcher matcher(references, TOLERANCE, options);
  matcher.firstPassingEach(std::vector<std::string_view>(cardNames.begin(), cardNames.end()));
  EXPECT_FALSE(matcher.walk().walking());
  const LookupsTaken& taken = matcher.taken();
  EXPECT_GT(taken.scans + taken.pieces + taken.counts, 0u);
}

}  // namespace
