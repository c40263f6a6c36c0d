// One text column of the bit-parallel edit-distance step, written once for
// every word type the kernels compute in: a 64-bit integer one text at a
// time, four lanes of fourLanes.h four texts at once. After Myers, "A fast
// bit-vector algorithm for approximate string matching based on dynamic
// programming" (J. ACM 46(3), 1999), in the edit-distance form of Hyyrö, "A
// bit-vector algorithm for computing Levenshtein and Damerau edit distances"
// (Nordic J. Computing 10, 2003). Bit i of a word stands for one row of the
// matrix, one pattern byte; VP/VN mark rows whose value is one more/less than
// the row above, HP/HN the same between neighbouring columns, Eq the rows
// whose byte equals the column's text byte, D0 the rows whose value equals
// that of their diagonal neighbour up and to the left.
#pragma once

#include <cstdint>

// The rows one machine word holds: the height of a pattern block and the
// widest band one word computes.
inline constexpr std::int64_t WORD_BITS = 64;

// Advances VP and VN by one column. hinPositive and hinNegative (0 or 1 in
// the bit of the top row) give the horizontal difference entering above the
// top row. On return HP and HN hold the horizontal differences leaving each
// row; D0 holds the diagonal zeros wherever hinNegative is 0. Words are
// passed by reference: a 256-bit vector never crosses a call by value
// (fourLanes.h).
template <typename Word>
__attribute__((always_inline)) inline void advanceColumn(Word& VP, Word& VN, const Word& Eq, const Word& hinPositive,
                                                         const Word& hinNegative, Word& HP, Word& HN, Word& D0) {
  const Word Xv = Eq | VN;
  const Word EqIn = Eq | hinNegative;
  const Word Xh = (((EqIn & VP) + VP) ^ VP) | EqIn;
  HP = VN | ~(Xh | VP);
  HN = VP & Xh;
  D0 = Xh | Xv;
  const Word HPin = (HP << 1) | hinPositive;
  const Word HNin = (HN << 1) | hinNegative;
  VP = HNin | ~(Xv | HPin);
  VN = HPin & Xv;
}
