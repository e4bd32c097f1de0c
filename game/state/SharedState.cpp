/*
 * Keeps one list of owner names and callbacks; adding searches it, resetting runs it and listing
 * copies the names, in registration order.
 */
#include "game/state/SharedState.h"

#include <utility>
#include <vector>

namespace {

struct ResetEntry {
  std::string owner;
  std::function<void()> reset;
};

// Function-local so registrations from static initialisers of other
// libraries never see it unconstructed.
std::vector<ResetEntry>& entries() {
  static std::vector<ResetEntry> list;
  return list;
}

}  // namespace

// Replacing a callback keeps the owner's place: after A, B and A again, A is still reset before B.
bool addSharedStateReset(std::string owner, std::function<void()> reset) {
  for (auto& e : entries()) {
    if (e.owner == owner) {
      e.reset = std::move(reset);
      return true;
    }
  }
  entries().push_back({std::move(owner), std::move(reset)});
  return true;
}

void resetSharedStateForTests() {
  for (auto& e : entries())
    if (e.reset) e.reset();
}

std::vector<std::string> sharedStateOwners() {
  std::vector<std::string> out;
  out.reserve(entries().size());
  for (auto& e : entries()) out.push_back(e.owner);
  return out;
}
