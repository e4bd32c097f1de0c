#pragma once
// Scene and template files (JSON, comments allowed) into scene objects.
//
// A scene file: {"name": "LevelFin", "objects": [ <object>, ... ]}
// An object: {"id": "mgr", "name": "Manager", "tag": "Untagged", "layer": 0, "active": true,
//   "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//   "components": [{"type": "LevelMananger", "enabled": true, "<field>": <value>, ...}],
//   "children": [ <object>, ... ]}
// A placed template: {"template": "templates/taxi.json", "id": "taxi1", <object keys override the
//   root's>, "overrides": {"<id inside the template>": {"active": false,
//   "components": {"<Type>": {"<field>": <value>}}}}}
// A template file holds one object (its root).
// Values: "@id" refers to an object of the same file ("@taxi1/body" inside a placed template);
// a field of component type takes that object's component of the field's type; asset and
// template fields take content-relative paths; action lists are
// [{"target": "@id", "component": "Type", "method": "Name", "arg": <value>}].
// A load error names the file, the object id and the field, and says what was expected.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

class Runtime;

// Builds the file's objects into `scene` without running hooks (go live with
// scene.goLivePending()). On error nothing is left in the scene.
bool buildSceneFromFile(Scene& scene, const std::string& path, std::string& error);
bool buildSceneFromString(Scene& scene, std::string_view json, const std::string& fileLabel,
                          std::string& error);
// Build and go live at once (tests, tools).
bool loadSceneFromFile(Scene& scene, const std::string& path, std::string& error);
bool loadSceneFromString(Scene& scene, std::string_view json, const std::string& fileLabel,
                         std::string& error);

// content/build.json: {"scenes": [{"name": "Start", "path": "scenes/Start.json"}, ...]}
bool loadBuildList(const std::string& buildFile, std::vector<BuildEntry>& out, std::string& error);

// Gives the runtime's scene manager the content loader and the build list.
bool installContent(Runtime& runtime, std::string& error);

}  // namespace engine
