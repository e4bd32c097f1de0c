#pragma once
// A reference to a template file (a stored object copied into the scene on
// demand). Filled by the scene loader; spawn copies with engine::spawn
// (engine/data/Spawn.h).
#include <memory>
#include <string>

namespace engine {

struct TemplateData;  // parsed template, owned by the data module's cache

struct TemplateRef {
  std::string path;  // relative to content/
  std::shared_ptr<const TemplateData> data;
  bool empty() const { return path.empty(); }
};

}  // namespace engine
