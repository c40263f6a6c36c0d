// bench-costs: times the unit costs of the matcher's cost model
// (src/matching/costModel.h) on the machine at hand and prints each beside the
// value the planner uses, so that on other hardware one can see whether the
// constants still hold. The lists are made-up names like those of the
// benchmark workloads: 30,000 names of about 14 bytes, and texts of fixed
// lengths for the distances. Each figure is the best of five timings.
//   bench-costs
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "madeUpNames.h"
#include "matching/acceptance.h"
#include "matching/boundedDistance.h"
#include "matching/costModel.h"
#include "matching/gramCounts.h"
#include "matching/nameList.h"
#include "matching/nameSignature.h"
#include "matching/pieceChoice.h"
#include "matching/pricing.h"
#include "matching/referenceIndex.h"
#include "matching/referenceTables.h"

namespace {

const int REPEATS = 5;

// Nanoseconds per unit of the fastest of REPEATS runs of work(), which does
// units units of work.
template <typename Work>
double bestNanoseconds(double units, Work&& work) {
  double best = 0;
  for (int r = 0; r < REPEATS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    if (r == 0 || took.count() < best) best = took.count();
  }
  return best / units;
}

void row(const std::string& constant, double model, double measured, const char* what) {
  std::printf("%-28s %9.1f %11.1f   %s\n", constant.c_str(), model, measured, what);
}

// Keeps a result alive so the compiler cannot drop the work.
volatile std::uint64_t sink;

}  // namespace

int main() {
  BenchRandom random(20261221);
  NameList names;
  for (int i = 0; i < 30000; ++i) names.push_back(makeUpName(random));
  const ReferenceTables tables(names, ACCEPTED_EDITS_PER_BYTE);
  std::printf("%-28s %9s %11s   %s\n", "constant", "model ns", "measured ns", "what it stands for");

  const std::string card = makeUpName(random);
  const std::uint64_t cardSignature = tables.signatureOf(card);
  const double signature = bestNanoseconds(static_cast<double>(names.size()), [&] {
    std::uint64_t ruledOut = 0;
    for (std::uint32_t id = 0; id < names.size(); ++id) {
      ruledOut += provablyFartherThan(cardSignature, card.size(), tables.signature(id), names[id].size(), 2);
    }
    sink = ruledOut;
  });
  row("SIGNATURE_COST", costModel::SIGNATURE_COST, signature, "one signature test while scanning");

  const std::uint64_t postings = tables.postingCount();
  const double index = bestNanoseconds(static_cast<double>(postings), [&] {
    const ReferenceIndex built(names, tables.byLength(), tables.allSignatures(), tables.bigramNameLength());
    sink = built.bucketCount();
  });
  row("INDEX_BUILD_COST", costModel::INDEX_BUILD_COST, index, "building the piece index, per posting");

  const double grams = bestNanoseconds(static_cast<double>(tables.gramCount()), [&] {
    GramCounts built(names);
    sink = built.countedPostings(card, 2);
  });
  row("GRAM_COUNTS_BUILD_COST", costModel::GRAM_COUNTS_BUILD_COST, grams, "building the gram counts, per gram");

  const double tally = bestNanoseconds(static_cast<double>(tables.totalBytes()), [&] {
    PieceChoice built(names, tables.bigramNameLength());
    sink = built.countedPostings(card, 1);
  });
  row("TALLY_BUILD_COST", costModel::TALLY_BUILD_COST, tally, "building the gram tally, per byte of the list");

  // Distances as the walks ask for them: the full band of the limit, to
  // texts of the same length that are mostly beyond it.
  for (const std::size_t n : {8, 14, 40, 64, 100, 200, 300, 1000}) {
    const std::size_t k = static_cast<std::size_t>(largestAcceptedDistance(n));
    const std::string patternText = makeUpText(random, n);
    const LevenshteinPattern pattern(patternText);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) texts.push_back(makeUpText(random, n));
    const double single = bestNanoseconds(static_cast<double>(texts.size()), [&] {
      std::int64_t total = 0;
      for (const std::string& text : texts) {
        total += pattern.boundedDistance(text, static_cast<std::int64_t>(k), LevenshteinPattern::Expect::FAR);
      }
      sink = static_cast<std::uint64_t>(total);
    });
    const std::string constant = "distanceCost(" + std::to_string(n) + ", " + std::to_string(k) + ")";
    row(constant, static_cast<double>(pricing::distanceCost(n, k)), single, "one bounded distance, limit k");
    if (!LevenshteinPattern::wideStepsSupported()) continue;
    const double wide = bestNanoseconds(static_cast<double>(texts.size()), [&] {
      std::int64_t total = 0;
      std::array<std::int64_t, LevenshteinPattern::LANES> distances{};
      for (std::size_t i = 0; i + LevenshteinPattern::LANES <= texts.size(); i += LevenshteinPattern::LANES) {
        const std::array<std::string_view, LevenshteinPattern::LANES> four{texts[i], texts[i + 1], texts[i + 2],
                                                                          texts[i + 3]};
        pattern.boundedDistances(four, static_cast<std::int64_t>(k), distances);
        total += distances[0];
      }
      sink = static_cast<std::uint64_t>(total);
    });
    // The scan's model takes a quarter of a distance up to 64 bytes, and
    // the whole beyond (scannedPairCost).
    const double perName = static_cast<double>(pricing::distanceCost(n, k)) / (n <= 64 ? 4 : 1);
    row("  four at once, per name", perName, wide, "the same with the wide steps, as the scan's model has it");
  }
  return 0;
}
