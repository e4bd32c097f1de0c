/*
 * Builds the meshes of one vehicle from its design: painted body, glass, trim, lamps, roof sign
 * and a single wheel. buildModel() hands an empty Model to a Builder, whose constructor derives
 * the shared measures that the part methods then read. The part methods do not use each other's
 * output; they append to the Model's shapes, and the vehicle kind decides which of them run. Here
 * x runs across the vehicle, y up and z forwards, with z = 0 at half the design's length.
 * Detail::Far keeps the same outline but uses fewer sections, flat quads and a plainer wheel.
 */
#include "app/vehiclegen/Body.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vehiclegen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kWell{0.04f, 0.04f, 0.045f, 1};
constexpr Color kGrille{0.07f, 0.07f, 0.08f, 1};
constexpr Color kSill{0.1f, 0.1f, 0.11f, 1};
constexpr Color kSeam{0.05f, 0.05f, 0.05f, 1};
constexpr Color kPlate{0.92f, 0.92f, 0.86f, 1};
constexpr Color kTyre{0.07f, 0.07f, 0.08f, 1};

// Piecewise-linear height along z; points closer than 2 cm to the previous
// one are dropped so the curve stays a function.
class Curve {
 public:
  // Points must come in rising z, and the earlier one wins: after a point at z = 1.00, one at 1.01
  // is ignored. The gap also keeps the divisor in at() above zero.
  void add(float z, float y) {
    if (points_.empty() || z > points_.back().first + 0.02f) points_.push_back({z, y});
  }
  // Holds the end heights beyond both ends. Needs at least one point, as front() is read
  // unchecked.
  float at(float z) const {
    if (z <= points_.front().first) return points_.front().second;
    for (size_t i = 1; i < points_.size(); ++i)
      if (z <= points_[i].first) {
        auto [z0, y0] = points_[i - 1];
        auto [z1, y1] = points_[i];
        return y0 + (y1 - y0) * (z - z0) / (z1 - z0);
      }
    return points_.back().second;
  }

 private:
  std::vector<std::pair<float, float>> points_;
};

class Builder {
 public:
  Builder(const BodyDesign& s, Model& m, Detail detail) : s_(s), m_(m), l_(layout(s)) {
    far_ = detail == Detail::Far;
    hw_ = s.width * 0.5f;
    rounded_ = s.style == Style::Rounded;
    segments_ = rounded_ && !far_ ? 2 : 1;
    topInset_ = rounded_ ? 0.06f : 0.04f;
    // Leaves a 7 cm gap between tyre and arch.
    archRadius_ = s.wheelRadius + 0.07f;
    zRear_ = -s.length * 0.5f;
    zFront_ = s.length * 0.5f;
    // On a truck the lofted body is only the cab, so zRear_ becomes the cab's back. Code that
    // needs the back of the whole vehicle uses -length / 2 or cargoRear instead.
    if (s.kind == Kind::Truck) zRear_ = s.cabinRear - 0.08f;
  }

  void build() {
    if (s_.kind != Kind::Trailer) {
      lowerBody();
      cabin();
      mirrors();
      bumpers();
      doors();
      headlights();
    }
    if (s_.kind != Kind::Car) cargo();
    wheelWells();
    taillights();
    if (s_.roofSign) sign();
    wheel();
  }

 private:
  // The sides lean in by `topInset_` towards the top: the x of the side at height y.
  float sideX(float y) const {
    // Full half width up to 5 cm above the clearance, then a straight lean that ends 12 cm below
    // the belt. With a half width of 0.9 and an inset of 0.06, the side is at 0.87 halfway up. The
    // belt must be more than 17 cm above the clearance, or the divisor is not positive.
    float b = s_.clearance + 0.05f, t = s_.belt - 0.12f;
    return hw_ - topInset_ * std::clamp((y - b) / (t - b), 0.0f, 1.0f);
  }

  // The body's lower edge at z: the clearance, or inside an arch the upper half of a circle round
  // the wheel's centre. With a wheel radius of 0.3 the arch radius is 0.37, so the edge is at 0.67
  // above the axle and about 0.3 just inside the arch's ends, where it drops to the clearance.
  float archBottom(float z) const {
    float y = s_.clearance;
    for (const WheelPlace& w : l_.wheels) {
      float d = std::fabs(z - w.centre.z);
      if (d < archRadius_) y = std::max(y, s_.wheelRadius + std::sqrt(archRadius_ * archRadius_ - d * d));
    }
    return y;
  }

  void lowerBody() {
    // The z of each cross-section, gathered in any order; duplicates and values outside the body
    // are fine, since the list is sorted and filtered below.
    std::vector<float> zs = {zRear_, zRear_ + 0.25f, zFront_ - 0.25f, zFront_, s_.cabinRear, s_.cabinFront,
                             s_.cabinFront + 0.3f};
    if (!far_) zs.insert(zs.end(), {zRear_ + 0.08f, zFront_ - 0.08f});  // rounded ends
    const int archSteps = far_ ? 3 : 6;
    for (const WheelPlace& w : l_.wheels)
      for (int k = 0; k <= archSteps; ++k)
        zs.push_back(w.centre.z - archRadius_ * std::cos(kPi * float(k) / float(archSteps)));
    std::sort(zs.begin(), zs.end());
    // The upper outline from tail to nose. On a short nose, where cabinFront + 0.3 passes zFront_,
    // Curve drops the later bonnet points.
    Curve top;
    top.add(zRear_, s_.deck - 0.1f);
    top.add(zRear_ + 0.25f, s_.deck);
    // Never added for a truck, whose zRear_ is only 8 cm behind cabinRear.
    if (s_.cabinRear > zRear_ + 0.3f) top.add(s_.cabinRear, s_.belt);
    top.add(s_.cabinFront, s_.belt);
    // Takes 35 % of the drop in the first 30 cm: from a belt of 0.95 to a bonnet of 0.75 this
    // point is at 0.88.
    top.add(s_.cabinFront + 0.3f, s_.belt - 0.35f * (s_.belt - s_.bonnet));
    top.add(zFront_ - 0.25f, s_.bonnet);
    top.add(zFront_, s_.bonnet - 0.1f);
    float endInset = rounded_ ? 0.14f : 0.1f;
    std::vector<Section> sections;
    for (float z : zs) {
      // Sections closer than 2 cm to the last one kept are skipped, which avoids slivers and
      // zero-length steps in the loft.
      if (z < zRear_ || z > zFront_ || (!sections.empty() && z < sections.back().z + 0.02f)) continue;
      float dEnd = std::min(z - zRear_, zFront_ - z);
      // Narrows the body towards both ends in two straight pieces that meet at 4 cm of inset, 8 cm
      // from the end. A rounded body has 0.14 at the very end, 0.09 at 4 cm, 0.04 at 8 cm and none
      // from 25 cm on.
      float inset = dEnd < 0.08f ? endInset + (0.04f - endInset) * dEnd / 0.08f
                                 : (dEnd < 0.25f ? 0.04f * (0.25f - dEnd) / 0.17f : 0.0f);
      // The underside also rises by up to 10 cm at the ends; the higher of this and the arch
      // counts.
      float bottom = std::max(archBottom(z), dEnd < 0.25f ? s_.clearance + 0.1f * (1 - dEnd / 0.25f) : 0.0f);
      float t = top.at(z);
      // The corner is capped at 45 % of the section's height, because little height is left above
      // an arch: 0.18 m there gives 0.081 instead of 0.13.
      sections.push_back({z, hw_ - inset, bottom, t, 0.05f, std::min(rounded_ ? 0.13f : 0.07f, 0.45f * (t - bottom)),
                          topInset_});
    }
    if (s_.kind != Kind::Car) sections.back().z = zFront_;  // cab fronts stay flat
    // Smoothed as a shape of its own before it is appended, so that the smoothing cannot touch
    // parts already in the body.
    Shape body;
    body.loft(sections, segments_, kWhite);
    body.smooth(rounded_ ? 48.0f : 28.0f);
    m_.body.append(body);
  }

  void cabin() {
    // The glass starts 1.5 cm inside the body's leaning side and 3 cm below the belt, so its lower
    // edge is hidden in the body and no gap shows.
    float hw0 = hw_ - topInset_ - 0.015f, hwRoof = hw_ - (rounded_ ? 0.24f : 0.2f);
    float gb = s_.belt - 0.03f, tc = rounded_ ? 0.1f : 0.05f;
    std::vector<Section> sections = {
        {s_.cabinRear, hw0, gb, gb + 0.002f, 0, 0, 0},
        {s_.roofRear, hw0, gb, s_.roof, 0, tc, hw0 - hwRoof},
        {s_.roofFront, hw0, gb, s_.roof, 0, tc, hw0 - hwRoof},
        {s_.cabinFront, hw0, gb, gb + 0.002f, 0, 0, 0},
    };
    Shape glass, panels;
    if (s_.rearGlass) {
      glass.loft(sections, segments_, kWhite);
    } else {
      // Panels behind the front doors: split the cabin at the first pillar.
      float zSplit = s_.roofFront - (s_.roofFront - s_.roofRear) / float(s_.sideWindows);
      // The cut is a section in its own right, used by both lofts so that their edges coincide.
      // For a roof from -1 to 1 and four side windows the split is at 0.5, a fraction of 0.75.
      // Needs at least one side window and roofFront ahead of roofRear.
      Section cut = lerp(sections[1], sections[2], (zSplit - s_.roofRear) / (s_.roofFront - s_.roofRear));
      panels.loft({sections[0], sections[1], cut}, segments_, kWhite);
      glass.loft({cut, sections[2], sections[3]}, segments_, kWhite);
      panels.smooth(30.0f);
      m_.body.append(panels);
    }
    glass.smooth(30.0f);
    m_.glass.append(glass);
    // Roof panel and pillars in the paint.
    Shape roof;
    // Overlaps the top of the cabin loft on all sides, covering it with paint.
    roof.block({-hwRoof - 0.01f, s_.roof - 0.05f, s_.roofRear - 0.04f},
               {hwRoof + 0.01f, s_.roof + 0.018f, s_.roofFront + 0.04f}, 0.07f, 1, kWhite);
    roof.smooth(50.0f);
    m_.body.append(roof);
    for (float sx : {-1.0f, 1.0f}) {
      Vec3 frontBase{sx * (hw0 + 0.005f), gb + 0.03f, s_.cabinFront}, frontTop{sx * (hwRoof + 0.005f), s_.roof - tc, s_.roofFront};
      Vec3 rearBase{sx * (hw0 + 0.005f), gb + 0.03f, s_.cabinRear}, rearTop{sx * (hwRoof + 0.005f), s_.roof - tc, s_.roofRear};
      pillar(frontBase, frontTop, {sx, 0.2f, 0.5f}, 0.09f, 0.04f, kWhite);
      pillar(rearBase, rearTop, {sx, 0.2f, -0.5f}, s_.sideWindows == 1 ? 0.12f : 0.16f, 0.04f, kWhite);
      for (int k = 1; k < s_.sideWindows; ++k) {
        float t = float(k) / float(s_.sideWindows);
        Vec3 base{sx * (hw0 + 0.005f), gb + 0.03f, s_.cabinRear + (s_.cabinFront - s_.cabinRear) * t};
        Vec3 tip{sx * (hwRoof + 0.005f), s_.roof - tc, s_.roofRear + (s_.roofFront - s_.roofRear) * t};
        // doors() works out the same z for its seams; change both together or the seams leave the
        // pillars. With a base at -0.2 and a tip at -0.3 the foot moves to -0.25.
        base.z = 0.5f * (base.z + tip.z);  // upright pillars between the bays
        pillar(base, tip, {sx, 0.15f, 0}, 0.08f, 0.035f, kWhite);
      }
    }
  }

  // A window pillar standing `thickness` proud of the glass; from afar only
  // its outer face.
  void pillar(Vec3 a, Vec3 b, Vec3 out, float width, float thickness, Color color) {
    if (!far_) return m_.body.bar(a, b, out, width, thickness, color);
    Vec3 along = (b - a).normalized();
    // Removes the part of `out` that runs along the pillar, so the face stays square to it when it
    // leans. `out` must not be parallel to the pillar.
    Vec3 o = (out - along * engine::dot(out, along)).normalized();
    Vec3 across = engine::cross(along, o).normalized() * (width * 0.5f), lift = o * (thickness * 0.5f);
    m_.body.quad(a - across + lift, a + across + lift, b + across + lift, b - across + lift, color, (a + b) * 0.5f - o);
  }

  void mirrors() {
    for (float sx : {-1.0f, 1.0f}) {
      // sx swaps which end is the smaller x, hence the min and max here and in the other mirrored
      // boxes. The mirrors reach 13 cm beyond the design's width on each side.
      float x0 = sx * (hw_ - 0.02f), x1 = sx * (hw_ + 0.13f);
      m_.body.box({std::min(x0, x1), s_.belt + 0.02f, s_.cabinFront - 0.32f},
                    {std::max(x0, x1), s_.belt + 0.13f, s_.cabinFront - 0.2f}, kWhite);
    }
  }

  void bumpers() {
    float y0 = s_.clearance + 0.03f, y1 = s_.clearance + 0.22f;
    bumper({-hw_ + 0.05f, y0, zFront_ - 0.2f}, {hw_ - 0.05f, y1, zFront_ + 0.045f});
    m_.trim.box({-0.42f, s_.bonnet - 0.3f, zFront_ - 0.06f}, {0.42f, s_.bonnet - 0.14f, zFront_ + 0.012f}, kGrille);
    // Reaches 1.5 cm further forward than the bumper, so the plate is not buried in it.
    m_.trim.box({-0.26f, s_.clearance + 0.07f, zFront_ + 0.03f}, {0.26f, s_.clearance + 0.18f, zFront_ + 0.06f}, kPlate);
    // Other kinds get their rear bar from cargo(), since a truck's zRear_ is behind the cab.
    if (s_.kind == Kind::Car) {
      bumper({-hw_ + 0.05f, y0, zRear_ - 0.045f}, {hw_ - 0.05f, y1, zRear_ + 0.2f});
      m_.trim.box({-0.26f, y1 + 0.03f, zRear_ - 0.018f}, {0.26f, y1 + 0.15f, zRear_ + 0.02f}, kPlate);
    }
  }

  // Rounded at the corners; square from afar.
  void bumper(Vec3 min, Vec3 max) {
    if (far_)
      m_.trim.box(min, max, s_.bumper);
    else
      m_.trim.block(min, max, 0.09f, 1, s_.bumper);
  }

  // Sills, door seams and handles, and the accent band.
  void doors() {
    if (s_.kind != Kind::Car) return;
    const WheelPlace& front = l_.wheels.front();
    const WheelPlace& rear = l_.wheels.back();
    // The sills run between the arches. This relies on layout() listing a front wheel first and a
    // rear wheel last.
    float zA = rear.centre.z + archRadius_ + 0.02f, zB = front.centre.z - archRadius_ - 0.02f;
    // Kept in order from front to back, because the handles below treat each neighbouring pair as
    // one door. Two side windows with rear glass give three seams and so two doors; without rear
    // glass, two seams and one door.
    std::vector<float> seams = {front.centre.z - archRadius_ - 0.06f};
    for (int k = s_.sideWindows - 1; k >= 1; --k) {
      float t = float(k) / float(s_.sideWindows);
      float z = 0.5f * (s_.cabinRear + (s_.cabinFront - s_.cabinRear) * t + s_.roofRear + (s_.roofFront - s_.roofRear) * t);
      if (s_.rearGlass || k == s_.sideWindows - 1) seams.push_back(z);
    }
    // Closes the last door, at least 4 cm clear of the rear sill's end.
    if (s_.sideWindows >= 2 && s_.rearGlass) seams.push_back(std::max(zA + 0.04f, s_.cabinRear + 0.1f));
    float yLow = s_.clearance + 0.1f, yHigh = s_.belt - 0.03f;
    for (float sx : {-1.0f, 1.0f}) {
      float a = sx * (hw_ - 0.03f), b = sx * (hw_ + 0.012f);
      m_.trim.box({std::min(a, b), s_.clearance - 0.005f, zA}, {std::max(a, b), s_.clearance + 0.085f, zB}, kSill);
      for (size_t i = 0; i < seams.size(); ++i) {
        float z = seams[i];
        // Both ends follow the leaning side through sideX(), 2 mm outside it; a vertical line
        // would sink in or float.
        Vec3 low{sx * (sideX(yLow) + 0.002f), yLow, z}, high{sx * (sideX(yHigh) + 0.002f), yHigh, z};
        if (far_) {
          // A flat line on the side, twice as wide so that it still shows
          // from afar; no handles.
          Vec3 w{0, 0, 0.012f};
          m_.trim.quad(low - w, low + w, high + w, high - w, kSeam, {0, 0.5f * (yLow + yHigh), z});
          continue;
        }
        m_.trim.bar(low, high, {sx, 0, 0}, 0.012f, 0.006f, kSeam);
        // The last seam only closes a door and gets no handle. A lone seam has nothing behind it,
        // so its door is taken as 0.9 m long.
        if (i + 1 < seams.size() || seams.size() == 1) {
          // The handle starts 10 cm ahead of the door's rear seam.
          float hz = (i + 1 < seams.size() ? seams[i + 1] : z - 0.9f) + 0.1f;
          float hy = s_.belt - 0.1f, hx = sx * (sideX(hy) + 0.012f);
          m_.trim.box({std::min(hx, hx - sx * 0.03f), hy - 0.015f, hz}, {std::max(hx, hx - sx * 0.03f), hy + 0.015f, hz + 0.14f}, s_.bumper);
        }
      }
      // An accent with zero alpha means no band.
      if (s_.accent.a > 0) {
        float y = s_.clearance + 0.55f * (s_.belt - s_.clearance);
        // The outer face is set from the side's x at the band's mid-height, as the side leans.
        float o = sx * (sideX(y + 0.04f) + 0.006f), i = sx * (hw_ - 0.08f);
        m_.trim.box({std::min(o, i), y, zA + 0.06f}, {std::max(o, i), y + 0.08f, zB - 0.06f}, s_.accent);
      }
    }
  }

  void headlights() {
    for (float sx : {-1.0f, 1.0f}) {
      float a = sx * (hw_ - 0.5f), b = sx * (hw_ - 0.17f);
      m_.headlights.box({std::min(a, b), s_.bonnet - 0.25f, zFront_ - 0.07f},
                        {std::max(a, b), s_.bonnet - 0.12f, zFront_ + 0.012f}, kWhite);
    }
  }

  void taillights() {
    // Box bodies carry them low on their back.
    float top = s_.kind == Kind::Car ? s_.deck - 0.12f : s_.wheelRadius * 2 + 0.35f;
    // A truck's zRear_ would put the lamps behind the cab, so box bodies use cargoRear.
    float z = s_.kind == Kind::Car ? zRear_ : s_.cargoRear;
    for (float sx : {-1.0f, 1.0f}) {
      float a = sx * (hw_ - 0.48f), b = sx * (hw_ - 0.16f);
      m_.taillights.box({std::min(a, b), top - 0.14f, z - 0.012f}, {std::max(a, b), top, z + 0.07f}, kWhite);
    }
  }

  // Dark boxes behind the arches, so nothing shows through above the tyres.
  void wheelWells() {
    if (s_.kind == Kind::Trailer) return;
    float y0 = s_.wheelRadius * 0.5f, y1 = s_.wheelRadius + archRadius_ - 0.02f;
    // track is measured from the centre line to the middle of a wheel. The box stops 2 cm short of
    // the tyre's inner face: a track of 0.75 and a tyre 0.2 wide give 0.63.
    float half = s_.track - s_.wheelWidth * 0.5f - 0.02f;
    // Steps by two because wheels are taken as left and right pairs at the same z; one box serves
    // both.
    for (size_t i = 0; i < l_.wheels.size(); i += 2) {
      float z = l_.wheels[i].centre.z;
      if (z < zRear_ || z > zFront_) continue;  // under a box body, not in an arch
      m_.trim.orientedBox({0, 0.5f * (y0 + y1), z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                          {half, 0.5f * (y1 - y0), archRadius_ - 0.01f}, kWell);
    }
  }

  // Trucks and trailers: chassis rails, the box body, mudguards and, on
  // trailers, the landing legs and the coupling plate.
  void cargo() {
    // The rails' top, 5 cm above the tyres, is also the floor of the box body, which therefore
    // clears the wheels.
    float railTop = s_.wheelRadius * 2 + 0.05f;
    // On a truck the rails run 10 cm into the cab's back, so the two join without a gap.
    float railFront = s_.kind == Kind::Truck ? zRear_ + 0.1f : zFront_;
    for (float sx : {-1.0f, 1.0f})
      m_.trim.box({sx * 0.52f - 0.08f, railTop - 0.25f, -s_.length * 0.5f + 0.05f},
                    {sx * 0.52f + 0.08f, railTop, railFront}, kSill);
    m_.body.block({-hw_, railTop, s_.cargoRear}, {hw_, s_.cargoTop, s_.cargoFront}, 0.06f, segments_, kWhite);
    m_.trim.box({-hw_ + 0.05f, railTop - 0.3f, -s_.length * 0.5f - 0.03f},
                  {hw_ - 0.05f, railTop - 0.12f, -s_.length * 0.5f + 0.1f}, s_.bumper);
    for (size_t i = 0; i < l_.wheels.size(); ++i) {
      const WheelPlace& w = l_.wheels[i];
      // Steered wheels get no mudguard.
      if (w.steered) continue;
      float sx = w.left ? -1.0f : 1.0f;
      float a = sx * (s_.track - s_.wheelWidth * 0.5f - 0.03f), b = sx * (s_.track + s_.wheelWidth * 0.5f + 0.04f);
      m_.trim.box({std::min(a, b), railTop + 0.0f, w.centre.z - s_.wheelRadius - 0.12f},
                    {std::max(a, b), railTop + 0.05f, w.centre.z + s_.wheelRadius + 0.12f}, kWell);
    }
    if (s_.kind == Kind::Trailer) {
      // The legs stop 5 cm above y = 0.
      for (float sx : {-1.0f, 1.0f})
        m_.trim.bar({sx * 0.6f, railTop - 0.2f, zFront_ - 1.6f}, {sx * 0.6f, 0.05f, zFront_ - 1.6f}, {0, 0, 1}, 0.1f,
                    0.1f, kSill);
      m_.trim.box({-0.5f, railTop - 0.3f, l_.coupling.z - 0.5f}, {0.5f, railTop - 0.22f, l_.coupling.z + 0.5f}, kWell);
    }
  }

  void sign() {
    float z = s_.roofRear + 0.6f * (s_.roofFront - s_.roofRear);
    // Starts 3 mm below the top of the painted roof panel, so no slit shows under the sign.
    m_.sign.block({-0.3f, s_.roof + 0.015f, z - 0.13f}, {0.3f, s_.roof + 0.2f, z + 0.13f}, 0.05f, 1, kWhite);
    m_.sign.smooth(40.0f);
  }

  // One wheel round the origin with its axle along x. Both sides get a full face, so the same mesh
  // can be used on the left and the right.
  void wheel() {
    if (far_) return farWheel();
    constexpr int kSegments = 10;
    float r = s_.wheelRadius, hw = s_.wheelWidth * 0.5f, rim = r * 0.64f, lip = 0.03f;
    Color barrel = s_.rim * 0.55f;
    Shape w;
    // The profile runs from one lip across the tread to the other: six points make five bands,
    // with one colour each. The lips set the rim's face 3 cm inside the tyre.
    w.lathe({}, {{rim, -hw + lip}, {rim, -hw}, {r, -hw}, {r, hw}, {rim, hw}, {rim, hw - lip}},
            {barrel, kTyre, kTyre, kTyre, barrel}, kSegments);
    w.smooth(50.0f);
    for (float sx : {-1.0f, 1.0f}) {
      Vec3 face{sx * (hw - lip), 0, 0};
      if (s_.spokes > 0) {
        w.disc(face, rim, sx > 0, kSegments, s_.rim * 0.25f);
        // Spokes: flat bars just proud of the dark disc.
        for (int k = 0; k < s_.spokes; ++k) {
          // Spokes are spread evenly over the circle: five stand 72 degrees apart.
          float a = 2 * kPi * float(k) / float(s_.spokes);
          Vec3 along{0, std::sin(a), std::cos(a)}, across{0, std::cos(a), -std::sin(a)};
          Vec3 o = face + Vec3{sx * 0.012f, 0, 0};
          float half = r * 0.085f;
          w.quad(o - across * half, o + across * half, o + across * half + along * (rim * 0.94f),
                 o - across * half + along * (rim * 0.94f), s_.rim, o - Vec3{sx, 0, 0});
        }
        // The hub lies 8 mm outside the spokes and covers their inner ends.
        w.disc(face + Vec3{sx * 0.02f, 0, 0}, r * 0.17f, sx > 0, 8, s_.rim);
      } else {
        w.disc(face, rim, sx > 0, kSegments, s_.rim * 0.8f);
        // Raised 8 mm, as two discs in the same plane would flicker.
        w.disc(face + Vec3{sx * 0.008f, 0, 0}, rim * 0.62f, sx > 0, kSegments, s_.rim);
      }
    }
    m_.wheel.append(w);
  }

  // A six-sided tyre with a flat face of the rim's mean shade.
  void farWheel() {
    constexpr int kSegments = 6;
    float r = s_.wheelRadius, hw = s_.wheelWidth * 0.5f, rim = r * 0.64f;
    Color face = s_.spokes > 0 ? s_.rim * 0.6f : s_.rim * 0.9f;
    Shape w;
    // No lip here, so four points and three bands, with the faces flush with the tyre's sides.
    w.lathe({}, {{rim, -hw}, {r, -hw}, {r, hw}, {rim, hw}}, {kTyre, kTyre, kTyre}, kSegments);
    w.smooth(70.0f);
    for (float sx : {-1.0f, 1.0f}) w.disc({sx * hw, 0, 0}, rim, sx > 0, kSegments, face);
    m_.wheel.append(w);
  }

  // Both references are only borrowed: the design and the model must outlive the Builder.
  const BodyDesign& s_;
  Model& m_;
  Layout l_;
  float hw_ = 0, topInset_ = 0, archRadius_ = 0, zRear_ = 0, zFront_ = 0;
  bool rounded_ = true;
  bool far_ = false;
  int segments_ = 3;
};

}  // namespace

Model buildModel(const BodyDesign& design, Detail detail) {
  Model m;
  // The Builder lives only for this statement and writes straight into m, which is complete when
  // build() returns.
  Builder(design, m, detail).build();
  return m;
}

}  // namespace vehiclegen
