/*
 * Runs once on the first frame: it stretches the ground to suit m_amount, then walks a square grid
 * of points and spawns a randomly scaled and turned tree at about half of them.
 */
#include "game/cameras/ForestMaker.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/Spawn.h"

using engine::Vec3;

void ForestMaker::onFirstFrame() {
  if (m_treePrefab.empty()) return;
  if (auto* g = m_ground.get())
    g->transform().setLocalScale({m_amount * 10.0f, 1.0f, m_amount * 5.0f * 1.866f});
  auto& rng = engine::Runtime::current().random();
  const int h = m_amount / 2;
  // Both halves round toward zero, so an amount of 5 runs from -2 to 2, giving 25 points, the same
  // as 4.
  const int l = (-m_amount) / 2;
  for (int i = l; i <= h; ++i)
    for (int j = l; j <= h; ++j) {
      if (rng.value() > 0.5f) continue;
      // Grid points are laid out around the forest's own origin, so a forest
      // can stand anywhere (at the world origin they are world positions).
      Vec3 local{2.0f * (i + 0.5f * j - std::floor(j / 2.0f)) * m_radiusDistance, 0.0f,
                 j * 1.866f * m_radiusDistance};
      // Odd rows shift by half a column: for j = 1 the bracket gives i + 0.5, for j = 2 it gives i
      // again. Dividing by 2.0f keeps this true for negative rows.
      Vec3 world = transform().transformPoint(local);
      float scale = rng.range(1.0f, 1.5f);
      engine::Quat turn = engine::Quat::euler(rng.range(-10.0f, 10.0f), rng.range(-180.0f, 180.0f),
                                              rng.range(-10.0f, 10.0f));
      if (engine::SceneObject* tree = engine::spawn(m_treePrefab, world, turn))
        tree->transform().setLocalScale(Vec3::one() * scale);
    }
}

ENGINE_REGISTER_TYPE(ForestMaker, "ForestMaker") {
  type.field("m_treePrefab", &ForestMaker::m_treePrefab)
      .field("m_amount", &ForestMaker::m_amount)
      .field("m_ground", &ForestMaker::m_ground)
      .field("m_radiusDistance", &ForestMaker::m_radiusDistance);
}
