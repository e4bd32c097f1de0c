#pragma once
// Writes the city as content files: the "LevelFin" scene, the vehicle,
// pedestrian and body templates and the materials they use.
#include <map>
#include <string>

#include "app/citygen/City.h"

namespace citygen {

// Content-relative path -> file text.
using Files = std::map<std::string, std::string>;

Files emitContent(const City& city);

}  // namespace citygen
