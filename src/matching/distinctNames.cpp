/*
 * Finds a name by linear probing in a power-of-two table whose slots index the stored views.
 * insert grows the table before it probes, so a free slot ends the search for a new name.
 */
#include "distinctNames.h"

#include <functional>

#include "costModel.h"

std::pair<std::size_t, bool> DistinctNames::insert(std::string_view name) {
  if (names.size() >= EMPTY) {
    names.push_back(name);
    return {names.size() - 1, true};
  }
  // At two slots per name, 16 slots hold 8 names; the ninth asks for 18 and doubles the table to
  // 32.
  if (costModel::DISTINCT_SLOTS_PER_NAME * (names.size() + 1) > slots.size()) grow();
  const std::uint64_t fullHash = std::hash<std::string_view>{}(name);
  const std::uint32_t hash = static_cast<std::uint32_t>(fullHash ^ (fullHash >> 32));
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots[at];
    if (slot.number == EMPTY) {
      slot = Slot{hash, static_cast<std::uint32_t>(names.size())};
      names.push_back(name);
      return {slot.number, true};
    }
    if (slot.hash == hash && names[slot.number] == name) return {slot.number, false};
  }
}

void DistinctNames::grow() {
  std::vector<Slot> old(slots.empty() ? 16 : 2 * slots.size(), Slot{0, EMPTY});
  old.swap(slots);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number == EMPTY) continue;
    // The stored hash places the slot again; distinct names need no comparing.
    std::size_t at = slot.hash & mask;
    while (slots[at].number != EMPTY) at = (at + 1) & mask;
    slots[at] = slot;
  }
}
