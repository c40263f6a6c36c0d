#include "gramCounts.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "costModel.h"
#include "grams.h"
#include "pricing.h"

namespace {

const std::size_t GRAM = grams::TRIGRAM;
const std::uint32_t NO_POSITION = std::numeric_limits<std::uint32_t>::max();

bool indexed(std::string_view name) { return name.size() >= GRAM && name.size() <= GramCounts::MAX_NAME_LENGTH; }

}  // namespace

GramCounts::Size GramCounts::sizeOf(const NameList& names) {
  Size size;
  for (const std::string_view name : names) {
    if (!indexed(name)) continue;
    size.grams += grams::countIn(name.size(), GRAM);
    ++size.names;
  }
  return size;
}

double GramCounts::meanGrams(const Size& size) {
  return size.names == 0 ? 1.0 : static_cast<double>(size.grams) / static_cast<double>(size.names);
}

GramCounts::GramCounts(const NameList& referenceNames) : names(referenceNames) {
  const Size size = sizeOf(names);
  const std::uint64_t total = size.grams;
  bucketBits = costModel::bucketBitsFor(total / costModel::GRAM_COUNTS_POSTINGS_PER_BUCKET,
                                        costModel::GRAM_COUNTS_MOST_BUCKET_BITS);
  const std::size_t buckets = std::size_t{1} << bucketBits;

  // Names by length, longest first, so that the names long enough for a gram
  // at position p are a prefix; postings are placed position by position,
  // which orders each bucket by position without a sort.
  std::vector<std::uint32_t> order;
  for (std::uint32_t id = 0; id < names.size(); ++id) {
    if (indexed(names[id])) order.push_back(id);
  }
  std::stable_sort(order.begin(), order.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return names[a].size() > names[b].size(); });
  gramsPerName = meanGrams(size);
  auto forEachGram = [&](auto&& visit) {
    std::size_t active = order.size();
    for (std::size_t p = 0;; ++p) {
      while (active > 0 && names[order[active - 1]].size() < p + GRAM) --active;
      if (active == 0) return;
      for (std::size_t i = 0; i < active; ++i) visit(p, order[i], bucketOf(names[order[i]].data() + p));
    }
  };

  std::vector<std::uint32_t> postingsIn(buckets, 0), groupsIn(buckets, 0), lastPosition(buckets, NO_POSITION);
  forEachGram([&](std::size_t p, std::uint32_t, std::size_t b) {
    ++postingsIn[b];
    if (lastPosition[b] != p) {
      lastPosition[b] = static_cast<std::uint32_t>(p);
      ++groupsIn[b];
    }
  });
  bucketGroups.assign(buckets + 1, 0);
  std::vector<std::uint32_t> nextPosting(buckets), nextGroup(buckets);
  std::uint32_t postings = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bucketGroups[b + 1] = bucketGroups[b] + groupsIn[b];
    nextGroup[b] = bucketGroups[b];
    nextPosting[b] = postings;
    postings += postingsIn[b];
  }
  groupPosition.resize(bucketGroups[buckets]);
  groupStart.resize(bucketGroups[buckets] + 1);
  groupStart.back() = postings;
  postingNames.resize(postings);
  std::fill(lastPosition.begin(), lastPosition.end(), NO_POSITION);
  forEachGram([&](std::size_t p, std::uint32_t id, std::size_t b) {
    if (lastPosition[b] != p) {
      lastPosition[b] = static_cast<std::uint32_t>(p);
      groupPosition[nextGroup[b]] = static_cast<std::uint16_t>(p);
      groupStart[nextGroup[b]++] = nextPosting[b];
    }
    postingNames[nextPosting[b]++] = id;
  });
  counts.assign(names.size(), Count{0, 0});
  nameLength.assign(names.size(), 0);
  for (const std::uint32_t id : order) nameLength[id] = static_cast<std::uint16_t>(names[id].size());
  if (!order.empty()) {
    longestName = names[order.front()].size();
    shortestName = names[order.back()].size();
  }
}

// A gram of the card name at p kept by the alignment of a name of m bytes
// within k edits lies at p - shift in the name, the edits before it make at
// least |shift| and those after it at least |n - m - shift|: both within k.
GramCounts::LengthRange GramCounts::lengthsAt(std::size_t n, std::size_t k, std::int64_t shift) {
  const std::int64_t slack = static_cast<std::int64_t>(k) - (shift < 0 ? -shift : shift);
  const std::int64_t middle = static_cast<std::int64_t>(n) - shift;
  return LengthRange{middle - slack, middle + slack};
}

// The shifts for which some indexed name's length is in lengthsAt: a shift
// s >= 0 needs a length difference d = n - m >= 2s - k, and s < 0 needs
// d <= 2s + k, over the names of a length within k of n.
GramCounts::Reach GramCounts::reachOf(std::size_t n, std::size_t k) const {
  const std::int64_t limit = static_cast<std::int64_t>(k);
  const std::int64_t card = static_cast<std::int64_t>(n);
  const std::int64_t longest = std::min(static_cast<std::int64_t>(longestName), card + limit);
  const std::int64_t shortest = std::max(static_cast<std::int64_t>(shortestName), card - limit);
  if (shortest > longest) return Reach{0, 0};
  const std::int64_t back = (card - shortest + limit) / 2;
  const std::int64_t ahead = (limit - (card - longest)) / 2;
  return Reach{static_cast<std::size_t>(back), static_cast<std::size_t>(ahead)};
}

std::size_t GramCounts::bucketOf(const char* gram) const { return grams::slotOf(grams::key(gram, GRAM), bucketBits); }

std::uint64_t GramCounts::bucketPostings(const char* gram) const {
  const std::size_t b = bucketOf(gram);
  return groupStart[bucketGroups[b + 1]] - groupStart[bucketGroups[b]];
}

// Each gram of the card name adds at most 1 to the count of a name, so
// leaving out the grams of the longest posting lists lowers what a name
// within reach must reach by as many: five eighths of the margin are given
// up for them (costModel.h), which in text spares many of the postings and
// keeps most of the pruning.
std::size_t GramCounts::chooseGrams(std::string_view cardName, std::int64_t limit) {
  const std::size_t all = grams::countIn(cardName.size(), GRAM);
  const std::size_t counted = countedGrams(cardName.size(), limit);
  chosen.clear();
  for (std::size_t p = 0; p < all; ++p) chosen.push_back(Gram{bucketPostings(cardName.data() + p), p});
  std::nth_element(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(counted), chosen.end(),
                   [](const Gram& a, const Gram& b) { return a.postings < b.postings; });
  chosen.resize(counted);
  return all - counted;
}

std::uint64_t GramCounts::chosenPostings() const {
  std::uint64_t postings = 0;
  for (const Gram& gram : chosen) postings += gram.postings;
  return postings;
}

std::uint64_t GramCounts::countedPostings(std::string_view cardName, std::int64_t limit) {
  chooseGrams(cardName, limit);
  return chosenPostings();
}

// Nearly all the time of the lookups of long names is in the loop below, and
// its speed moved with where changes elsewhere put its code: the same
// instructions took 1.02 to 1.06 of the time on names of 60 and 100 bytes
// when the function started at another place within a page (an alignment of
// 64 bytes did not help). At the start of a page it runs as fast wherever
// the rest lies.
__attribute__((aligned(4096))) const std::vector<std::uint32_t>& GramCounts::candidates(std::string_view cardName,
                                                                                         std::int64_t limit) {
  const std::size_t n = cardName.size();
  const std::size_t k = static_cast<std::size_t>(limit);
  const std::int64_t skipped = static_cast<std::int64_t>(chooseGrams(cardName, limit));
  const std::uint16_t need = static_cast<std::uint16_t>(leastShared(n, limit) - skipped);
  // All counts are 0 between card names. They are cleared whole when a good
  // share of them will have been touched, else only those touched, which
  // are noted on the way.
  const bool clearAll = pricing::postingsInReach(chosenPostings(), limit, gramsPerName) >=
                        names.size() / costModel::COUNTS_CLEAR_ALL_SHARE;
  const Reach reach = reachOf(n, k);
  auto count = [&](auto noteTouched) {
    for (const Gram& gram : chosen) {
      const std::size_t p = gram.position;
      const std::size_t b = bucketOf(cardName.data() + p);
      const std::uint16_t* first = groupPosition.data() + bucketGroups[b];
      const std::uint16_t* last = groupPosition.data() + bucketGroups[b + 1];
      const std::size_t lowest = p > reach.back ? p - reach.back : 0;
      const std::size_t highest = p + reach.ahead;
      for (const std::uint16_t* g = std::lower_bound(first, last, lowest); g != last && *g <= highest; ++g) {
        const std::size_t group = static_cast<std::size_t>(g - groupPosition.data());
        const LengthRange lengths = lengthsAt(n, k, static_cast<std::int64_t>(p) - *g);
        const std::uint32_t* posting = postingNames.data() + groupStart[group];
        const std::uint32_t* end = postingNames.data() + groupStart[group + 1];
        // Each group holds its names longest first; most groups are in
        // reach whole, which its first and last name tell.
        auto tooLong = [&](std::uint32_t id) { return nameLength[id] > lengths.longest; };
        auto longEnough = [&](std::uint32_t id) { return nameLength[id] >= lengths.shortest; };
        if (tooLong(*posting)) posting = std::partition_point(posting, end, tooLong);
        if (posting != end && !longEnough(end[-1])) end = std::partition_point(posting, end, longEnough);
        for (; posting != end; ++posting) {
          // Each gram of the card name counts once per name, however often
          // the name repeats it nearby; a count passes the threshold once.
          Count& c = counts[*posting];
          if (c.lastGram == p + 1) continue;
          if (noteTouched && c.lastGram == 0) touched.push_back(*posting);
          c.lastGram = static_cast<std::uint16_t>(p + 1);
          if (++c.shared == need) reached.push_back(*posting);
        }
      }
    }
  };
  reached.clear();
  if (clearAll) {
    count(std::false_type{});
  } else {
    count(std::true_type{});
  }
  std::sort(reached.begin(), reached.end());
  auto fails = [&](std::uint32_t id) {
    const std::size_t m = names[id].size();
    const std::size_t gap = m > n ? m - n : n - m;
    return gap > k || static_cast<std::int64_t>(counts[id].shared) < leastShared(std::max(n, m), limit) - skipped;
  };
  reached.erase(std::remove_if(reached.begin(), reached.end(), fails), reached.end());
  if (clearAll) std::fill(counts.begin(), counts.end(), Count{0, 0});
  for (std::uint32_t id : touched) counts[id] = Count{0, 0};
  touched.clear();
  return reached;
}
