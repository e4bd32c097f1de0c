#pragma once
// A vehicle's generated parts, one mesh per material so that paint, glass
// and lamps can each be changed on their own, and one wheel that the
// templates place (and the wheel colliders turn) four or more times.
#include "app/vehiclegen/Catalogue.h"
#include "app/gen/Shape.h"

namespace vehiclegen {

using gen::Section;
using gen::Shape;

struct Model {
  Shape body;        // painted panels, roof, pillars, mirrors (white: the paint material colours it)
  Shape glass;       // windows
  Shape trim;        // bumpers, grille, sills, wheel wells, plates, handles (vertex colours)
  Shape headlights;  // separate so they can light up
  Shape taillights;  // separate so they can light up when braking
  Shape sign;        // taxis' roof sign (empty otherwise)
  Shape wheel;       // tyre and rim, axle along x, centred on the origin
};

// `Far`: a coarse stand-in for the vehicle seen from afar, with the same
// outline and colours in far fewer triangles (square-cut edges, coarser
// arches, flat-faced wheels, door seams drawn flat, no handles).
enum class Detail { Near, Far };
Model buildModel(const BodyDesign& design, Detail detail = Detail::Near);

}  // namespace vehiclegen
