#pragma once
// Fills a ground patch with trees on a staggered grid: about half the grid
// points get a copy of the tree template, each a little larger or smaller,
// turned and tilted at random.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"

class ForestMaker : public engine::Behaviour {
 public:
  engine::TemplateRef m_treePrefab;
  int32_t m_amount = 0;
  engine::Ref<engine::SceneObject> m_ground;
  float m_radiusDistance = 0.0f;

  void onFirstFrame() override;
};
