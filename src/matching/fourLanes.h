// Four lanes, one per text, by the vector extensions of GCC and Clang: the
// arithmetic, bit and shift operators work lane by lane. Three types with the
// same operations, for the lane kernels to be written once as templates:
// WideLanes, 64-bit lanes in one 256-bit vector, for code built for AVX2;
// PairedLanes, 64-bit lanes in two 128-bit vectors, for every other target
// (SSE2, NEON), where a 256-bit vector would be split by the compiler through
// memory; NarrowLanes, 32-bit lanes in one 128-bit vector, for patterns of up
// to 32 bytes on every target, as fast there as WideLanes. The rule: a
// WideLanes never crosses a function boundary by value, because a 256-bit
// vector passed or returned that way is called differently with and without
// AVX (the compiler warns); the helpers take lanes by reference and are
// inlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#define FOUR_LANES_INLINE __attribute__((always_inline)) inline

typedef std::uint64_t WideLanes __attribute__((vector_size(32)));
typedef std::uint64_t HalfLanes __attribute__((vector_size(16)));

struct PairedLanes {
  HalfLanes low, high;  // lanes 0 and 1, lanes 2 and 3
};

typedef std::uint32_t NarrowLanes __attribute__((vector_size(16)));

// The top bit of a lane, its sign read as signed.
template <typename Lanes>
constexpr int TOP_BIT = 63;
template <>
constexpr int TOP_BIT<NarrowLanes> = 31;

FOUR_LANES_INLINE PairedLanes operator&(PairedLanes a, PairedLanes b) { return {a.low & b.low, a.high & b.high}; }
FOUR_LANES_INLINE PairedLanes operator|(PairedLanes a, PairedLanes b) { return {a.low | b.low, a.high | b.high}; }
FOUR_LANES_INLINE PairedLanes operator^(PairedLanes a, PairedLanes b) { return {a.low ^ b.low, a.high ^ b.high}; }
FOUR_LANES_INLINE PairedLanes operator+(PairedLanes a, PairedLanes b) { return {a.low + b.low, a.high + b.high}; }
FOUR_LANES_INLINE PairedLanes operator-(PairedLanes a, PairedLanes b) { return {a.low - b.low, a.high - b.high}; }
FOUR_LANES_INLINE PairedLanes operator~(PairedLanes a) { return {~a.low, ~a.high}; }
FOUR_LANES_INLINE PairedLanes operator<<(PairedLanes a, int bits) { return {a.low << bits, a.high << bits}; }
FOUR_LANES_INLINE PairedLanes operator>>(PairedLanes a, int bits) { return {a.low >> bits, a.high >> bits}; }
FOUR_LANES_INLINE PairedLanes& operator|=(PairedLanes& a, PairedLanes b) { return a = a | b; }
FOUR_LANES_INLINE PairedLanes& operator+=(PairedLanes& a, PairedLanes b) { return a = a + b; }
FOUR_LANES_INLINE PairedLanes& operator-=(PairedLanes& a, PairedLanes b) { return a = a - b; }

FOUR_LANES_INLINE void setLanes(WideLanes& to, std::uint64_t l0, std::uint64_t l1, std::uint64_t l2, std::uint64_t l3) {
  to = WideLanes{l0, l1, l2, l3};
}
FOUR_LANES_INLINE void setLanes(PairedLanes& to, std::uint64_t l0, std::uint64_t l1, std::uint64_t l2,
                                std::uint64_t l3) {
  to.low = HalfLanes{l0, l1};
  to.high = HalfLanes{l2, l3};
}
FOUR_LANES_INLINE void setLanes(NarrowLanes& to, std::uint64_t l0, std::uint64_t l1, std::uint64_t l2,
                                std::uint64_t l3) {
  to = NarrowLanes{static_cast<std::uint32_t>(l0), static_cast<std::uint32_t>(l1), static_cast<std::uint32_t>(l2),
                   static_cast<std::uint32_t>(l3)};
}

template <typename Lanes>
FOUR_LANES_INLINE void broadcast(Lanes& to, std::uint64_t value) {
  setLanes(to, value, value, value, value);
}

// Lanes from and to four words in memory, lane 0 first.
template <typename Lanes>
FOUR_LANES_INLINE void loadLanes(Lanes& to, const std::uint64_t* from) {
  static_assert(sizeof(Lanes) == 4 * sizeof(std::uint64_t), "four lanes, no padding");
  std::memcpy(&to, from, sizeof to);
}
template <typename Lanes>
FOUR_LANES_INLINE void storeLanes(std::uint64_t* to, const Lanes& from) {
  std::memcpy(to, &from, sizeof from);
}
FOUR_LANES_INLINE void storeLanes(std::uint64_t* to, const NarrowLanes& from) {
  for (int l = 0; l < 4; ++l) to[l] = from[l];
}

// Whether the top bit is set in every lane: for lanes read as signed, whether
// all four are negative.
FOUR_LANES_INLINE bool allTopBitsSet(const WideLanes& lanes) {
  return ((lanes[0] & lanes[1] & lanes[2] & lanes[3]) >> 63) != 0;
}
FOUR_LANES_INLINE bool allTopBitsSet(const NarrowLanes& lanes) {
  return ((lanes[0] & lanes[1] & lanes[2] & lanes[3]) >> 31) != 0;
}
FOUR_LANES_INLINE bool allTopBitsSet(const PairedLanes& lanes) {
  const HalfLanes both = lanes.low & lanes.high;
  return ((both[0] & both[1]) >> 63) != 0;
}
