// Deterministic random choices for the workload generator. Everything is
// derived from the raw output of std::mt19937_64, whose sequence the standard
// fixes; the standard distributions are avoided because their results differ
// between library implementations, and a seed must give the same files anywhere.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class BenchRandom {
 public:
  explicit BenchRandom(std::uint64_t seed) : engine(seed) {}

  // Uniform in [0, n); n must be positive. The modulo bias is below 2^-40 for
  // the sizes used here.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }

  // Uniform in [0, 1), from the top 53 bits.
  double unit() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

  bool chance(double p) { return unit() < p; }

  // Index drawn with the given relative weights (at least one positive).
  std::size_t pick(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double x = unit() * total;
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
      if (x < weights[i]) return i;
      x -= weights[i];
    }
    return weights.size() - 1;
  }

  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
  }

 private:
  std::mt19937_64 engine;
};

// Skewed popularity over n items: item i has weight 1 / (rank(i) + 1)^exponent
// for a random ranking, so popular items sit anywhere in file order.
class Popularity {
 public:
  Popularity(std::size_t n, double exponent, BenchRandom& random) : itemOfRank(n) {
    for (std::size_t i = 0; i < n; ++i) itemOfRank[i] = i;
    random.shuffle(itemOfRank);
    double total = 0;
    cumulative.reserve(n);
    for (std::size_t rank = 0; rank < n; ++rank) {
      total += 1.0 / std::pow(static_cast<double>(rank + 1), exponent);
      cumulative.push_back(total);
    }
  }

  std::size_t draw(BenchRandom& random) const {
    double x = random.unit() * cumulative.back();
    std::size_t rank = static_cast<std::size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), x) -
                                                cumulative.begin());
    return itemOfRank[std::min(rank, itemOfRank.size() - 1)];
  }

 private:
  std::vector<std::size_t> itemOfRank;
  std::vector<double> cumulative;
};
