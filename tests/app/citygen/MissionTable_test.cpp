// The committed taxi city's mission table, checked against its own road
// network: every mission is on the roads, can be driven in its time, and
// pays more the farther it goes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/vehicles/RoadGraph.h"
#include "tests/support/SourcePath.h"

using nlohmann::json;

namespace {

struct Zone {
  engine::Vec3 position;
  float heading = 0;
};

// Loads the scene and indexes its objects by id. byId points into scene, so scene must stay
// unchanged after indexing, and a copied Table would still point into the one it came from.
struct Table {
  json manager;
  platform::RoadGraph roads;
  std::map<std::string, const json*> byId;
  json scene;

  Table() {
    std::ifstream in(test::sourcePath("content/scenes/LevelFin.json"));
    // The last two arguments turn parse exceptions off and allow comments in the file.
    scene = json::parse(in, nullptr, false, true);
    index(scene["objects"]);
    for (const auto& c : (*byId["mgr"])["components"])
      if (c["type"] == "LevelMananger") manager = c;
    for (const auto& c : (*byId["roads"])["components"])
      if (c["type"] == "RoadNetwork") {
        // Links refer to their nodes by integer, so the nodes are added first, in file order.
        roads.laneOffset = c["laneOffset"].get<float>();
        for (const auto& n : c["nodes"]) roads.addNode({n[0].get<float>(), n[1].get<float>(), n[2].get<float>()});
        for (const auto& l : c["links"]) roads.addLink(l["a"].get<int32_t>(), l["b"].get<int32_t>());
      }
  }
  // Walks children too, so nested objects are found by id like top-level ones. If an id occurs
  // twice, the later object wins.
  void index(const json& objects) {
    for (const auto& o : objects) {
      if (o.contains("id")) byId[o["id"].get<std::string>()] = &o;
      if (o.contains("children")) index(o["children"]);
    }
  }
  // Height is dropped and set to 0. An object without a rotation counts as heading 0.
  Zone zone(const std::string& id) const {
    const json& o = *byId.at(id);
    Zone z;
    z.position = {o["position"][0].get<float>(), 0, o["position"][2].get<float>()};
    z.heading = o.contains("rotation") ? o["rotation"][1].get<float>() : 0.0f;
    return z;
  }
  platform::LanePosition onRoad(const Zone& z) const {
    // Heading 0 looks along +z and 90 along +x; the direction is passed along with the position to
    // locate the zone on the roads.
    float rad = z.heading * engine::kDeg2Rad;
    return roads.locate(z.position, {std::sin(rad), 0, std::cos(rad)});
  }
};

}  // namespace

TEST(MissionTable, EveryMissionIsOnTheRoadsFairlyTimedAndPaidByDistance) {
  Table t;
  ASSERT_FALSE(t.manager.is_null());
  EXPECT_EQ(t.manager["AllLevel"], 20);
  ASSERT_GT(t.roads.laneCount(), 0u);
  std::vector<std::pair<float, int>> lengthAndReward;
  // Ids are built from the number: mission 7 needs Level7Goal to be "@mission7" and the objects
  // m7pick and m7dest.
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("mission " + std::to_string(n));
    std::string id = std::to_string(n);
    ASSERT_EQ(t.manager["Level" + id + "Goal"], "@mission" + id);
    ASSERT_TRUE(t.byId.count("m" + id + "pick") && t.byId.count("m" + id + "dest"));
    Zone pick = t.zone("m" + id + "pick"), dest = t.zone("m" + id + "dest");
    platform::LanePosition a = t.onRoad(pick), b = t.onRoad(dest);
    // Zones sit on the middle of a lane, facing along it.
    EXPECT_LT(std::fabs(a.lateral), 0.05f);
    EXPECT_LT(std::fabs(b.lateral), 0.05f);
    float len = 0;
    // The call also fills len, which the time and reward checks below depend on, so a mission
    // without a route stops the test here.
    ASSERT_FALSE(t.roads.route(a, b, &len).empty());
    float time = t.manager["Level" + id + "Time"].get<float>();
    int reward = t.manager["MoneyLevel" + id].get<int>();
    // A driver averaging 7 m/s through town, with time to park.
    EXPECT_GE(time, len / 7.0f + 20.0f) << len << " m";
    // Together with the lower bound this leaves a window of 15 seconds: a 700 m trip must allow
    // 120 to 135.
    EXPECT_LE(time, len / 7.0f + 35.0f) << len << " m";
    EXPECT_GT(len, 80.0f);
    EXPECT_GT(reward, 0);
    lengthAndReward.push_back({len, reward});
  }
  // Longer trips never pay less.
  std::sort(lengthAndReward.begin(), lengthAndReward.end());
  // Pairs sort by length and then by reward, so trips of equal length come in rising reward and
  // pass. Comparing neighbours is enough to cover the whole table.
  for (size_t i = 1; i < lengthAndReward.size(); ++i)
    EXPECT_GE(lengthAndReward[i].second, lengthAndReward[i - 1].second) << lengthAndReward[i].first << " m";
  // And the table grows longer as it goes.
  float first10 = 0, last10 = 0;
  // Sums missions 1 to 10, and the next loop 41 to 50. If the first ten total 1000 seconds, the
  // last ten must exceed 1300.
  for (int i = 0; i < 10; ++i) first10 += t.manager["Level" + std::to_string(i + 1) + "Time"].get<float>();
  for (int i = 40; i < 50; ++i) last10 += t.manager["Level" + std::to_string(i + 1) + "Time"].get<float>();
  EXPECT_GT(last10, first10 * 1.3f);
}
