#pragma once
// Shared static state lives as static members of the classes that own it
// (LevelMananger::Lose, GoalCom::LevelComPre, ...). It survives scene loads
// and is never saved. Tests need a clean slate between cases, so each owner
// registers a callback that puts its statics back to their program-start
// values; resetSharedStateForTests() runs them all.
//
// Beside the owning class, in its .cpp:
//   static const bool kResetRegistered = addSharedStateReset("LevelMananger", [] { ... });
#include <functional>
#include <string>
#include <vector>

// Registers `reset` under `owner`; a second registration under the same owner
// replaces the first. Returns true so it can initialise a static.
bool addSharedStateReset(std::string owner, std::function<void()> reset);

// Puts every registered piece of shared static state back to its
// program-start value. Used only by tests.
void resetSharedStateForTests();

// Owners registered so far, in registration order (tests check coverage).
std::vector<std::string> sharedStateOwners();
