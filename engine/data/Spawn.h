#pragma once
// Copies of template objects placed into the running scene.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"

namespace engine {

// Builds the template, places its root at a world position and rotation
// (under `parent` when given) and runs its creation hooks. Null (after
// logging) when the template is empty or broken.
SceneObject* spawn(const TemplateRef& templ, Vec3 position, Quat rotation,
                   Transform* parent = nullptr);
SceneObject* spawn(const TemplateRef& templ);
SceneObject* spawnTemplate(const std::string& path, Vec3 position, Quat rotation,
                           Transform* parent = nullptr);
// A TemplateRef for a content path, parsed and cached; empty with `error` on failure.
TemplateRef loadTemplate(const std::string& path, std::string& error);
// Forgets the parsed templates, so changed files are read again (tools that
// rewrite templates while running).
void clearTemplateCache();

}  // namespace engine
