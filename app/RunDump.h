#pragma once
// What a run exposes for testers and tools: frame-stamped
// log lines, the sounds played and the scene's objects at exit.
#include <iosfwd>

namespace engine {
class Runtime;
}

namespace app {

// Starts every log line with "[frame N t=S.SSS] " (frame number, scene time).
void stampLogWithFrames(engine::Runtime& runtime);
// Keeps every sound played from now on, for printSounds.
void recordSounds(engine::Runtime& runtime);
// "sound frame=N clip=NAME object=NAME volume=V[ one-shot]", one per play.
void printSounds(std::ostream& out);
// One line per object, parents before children, in scene order:
// "object PATH active=1/1 position=x,y,z", followed by its animators'
// "  animator layer=L state=NAME t=T" and "  param NAME=VALUE" lines.
void printScene(engine::Runtime& runtime, std::ostream& out);

}  // namespace app
