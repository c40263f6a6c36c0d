// Four 64-bit lanes in one value, by the vector extensions of GCC and Clang:
// the arithmetic, bit and shift operators work lane by lane, and the compiler
// maps them to what the target has (one 256-bit register with AVX2, two
// 128-bit ones with SSE2 or NEON). The rule: a value of this type never
// crosses a function boundary by value, because a 256-bit vector passed or
// returned that way is called differently with and without AVX (the
// compiler warns); the helpers take it by reference and stay inlined.
#pragma once

#include <cstdint>
#include <cstring>

typedef std::uint64_t FourLanes __attribute__((vector_size(32)));

#define FOUR_LANES_INLINE __attribute__((always_inline)) inline

FOUR_LANES_INLINE void broadcast(FourLanes& to, std::uint64_t value) { to = FourLanes{value, value, value, value}; }

FOUR_LANES_INLINE void loadLanes(FourLanes& to, const std::uint64_t* from) { std::memcpy(&to, from, sizeof to); }

FOUR_LANES_INLINE void storeLanes(std::uint64_t* to, const FourLanes& from) { std::memcpy(to, &from, sizeof from); }

// Whether the top bit is set in every lane: for lanes read as signed, whether
// all four are negative.
FOUR_LANES_INLINE bool allTopBitsSet(const FourLanes& lanes) { return ((lanes[0] & lanes[1] & lanes[2] & lanes[3]) >> 63) != 0; }
