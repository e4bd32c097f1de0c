/*
 * Checks how long the static fields shared by the taxi classes live: resetSharedStateForTests
 * returns them to their start values, while loading another scene leaves them alone. The second
 * test sets its values only after building a TaxiWorld, because that constructor performs the same
 * reset.
 */
#include <algorithm>

#include "game/level/taxi/PasCom.h"
#include "game/level/taxi/PassengerStates.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

TEST(TaxiSharedState, ResetPutsEveryTaxiFlagBackToItsStartValue) {
  LevelMananger::Lose = LevelMananger::LosePre = LevelMananger::MoneyLevelCom = true;
  LevelMananger::SecOver = LevelMananger::Parking = LevelMananger::CrashOver =
      LevelMananger::CrashADCan = true;
  LevelMananger::TimerTime = 20.0f;
  LevelMananger::Money = 99;
  GoalCom::LevelComPre = GoalCom::LPass = GoalCom::TimerCan = true;
  GOALGO::p = true;
  PasCom::Pass = 7;
  PassOut::PassOu = true;
  resetSharedStateForTests();
  EXPECT_FALSE(LevelMananger::Lose || LevelMananger::LosePre || LevelMananger::MoneyLevelCom ||
               LevelMananger::SecOver || LevelMananger::Parking || LevelMananger::CrashOver ||
               LevelMananger::CrashADCan);
  EXPECT_EQ(LevelMananger::TimerTime, 0.0f);
  EXPECT_EQ(LevelMananger::Money, 0);
  EXPECT_FALSE(GoalCom::LevelComPre || GoalCom::LPass || GoalCom::TimerCan);
  EXPECT_FALSE(GOALGO::p);
  EXPECT_EQ(PasCom::Pass, 0);
  EXPECT_FALSE(PassOut::PassOu);
  auto owners = sharedStateOwners();
  for (const char* owner : {"LevelMananger", "GoalCom", "GOALGO", "PasCom", "PassOut"})
    EXPECT_NE(std::find(owners.begin(), owners.end(), owner), owners.end()) << owner;
}

TEST(TaxiSharedState, SurvivesASceneLoad) {
  taxitest::TaxiWorld w;
  w.rt.scenes().setBuildList({{"PreLoadGame", "scenes/PreLoadGame.json"}});
  // Reports success without building anything, so no scene file is needed and no loaded object can
  // alter the values.
  w.rt.scenes().setLoader([](engine::Scene&, const std::string&) { return true; });
  LevelMananger::Money = 321;
  GoalCom::LPass = true;
  w.rt.scenes().load("PreLoadGame");
  // The first frame carries out the requested load and the second is the new scene's own, so the
  // values must survive both.
  w.frames(2);
  EXPECT_EQ(w.rt.scenes().activeSceneName(), "PreLoadGame");
  EXPECT_EQ(LevelMananger::Money, 321);
  EXPECT_TRUE(GoalCom::LPass);
}

}  // namespace
