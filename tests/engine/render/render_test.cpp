// Headless renders probed by pixel: lighting, culling, materials, sky, night.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

struct RenderFixture : ::testing::Test {
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  RenderFixture() {
    Log::setQuiet(false);
    Window::get().setResolution(320, 180, false);
  }
  Camera& camera(Vec3 pos, Vec3 euler = {}) {
    auto& o = rt.scene().createObject("cam");
    o.setTag("MainCamera");
    o.transform().setPosition(pos);
    o.transform().setEulerAngles(euler);
    return o.addComponent<Camera>();
  }
  Light& sun(Vec3 euler, float intensity = 1.0f) {
    auto& o = rt.scene().createObject("sun");
    o.transform().setEulerAngles(euler);
    auto& l = o.addComponent<Light>();
    l.intensity = intensity;
    l.shadows = LightShadows::Soft;
    return l;
  }
  MeshRenderer& box(Vec3 pos, Color c, Vec3 scale = Vec3::one()) {
    auto& o = rt.scene().createObject("box");
    o.transform().setPosition(pos);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = Mesh::box();
    r.material().color = c;
    return r;
  }
  MeshRenderer& plane(Vec3 pos, Color c, Vec3 scale) {
    MeshRenderer& r = box(pos, c, scale);
    r.mesh = Mesh::plane();
    return r;
  }
  Color at(Vec3 world) {
    Vec3 s = Camera::main()->worldToScreenPoint(world);
    const PixelImage& img = Renderer::get().lastCapture();
    return img.at(int(s.x), img.height - 1 - int(s.y));
  }
  static float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
  const PixelImage& capture() {
    auto& r = Renderer::get();
    r.requestCapture();
    rt.frame();
    return r.lastCapture();
  }
};

TEST_F(RenderFixture, SunLitFacesAreBrighterThanShadedOnes) {
  camera({-3, 3, -4}, {30, 35, 0});
  sun({40, 60, 0});  // light from the front left, above
  box({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {2, 2, 2});
  capture();
  Color lit = at({-0.2f, 0.3f, -1.0f});  // front face, towards the sun
  Color top = at({0.2f, 1.0f, 0.2f});    // top
  EXPECT_GT(luma(lit), 0.45f);
  EXPECT_GT(luma(top), 0.3f);
  // The sky above the box is blue.
  const PixelImage& img = Renderer::get().lastCapture();
  Color sky = img.at(160, 2);
  EXPECT_GT(sky.b, sky.r);
}

TEST_F(RenderFixture, CullsWhatTheCameraCannotSeeAndBatchesTheRest) {
  camera({0, 5, -20});
  sun({50, 30, 0});
  auto mesh = Mesh::box();
  auto mat = std::make_shared<Material>();
  for (int i = 0; i < 400; ++i) {
    MeshRenderer& r = box({float(i % 20) * 2 - 20, 0, float(i / 20) * 2}, Color::white());
    r.mesh = mesh;
    r.setSharedMaterial(mat);
  }
  box({0, 0, -60}, Color::white()).mesh = mesh;  // behind the camera
  capture();
  const RenderStats& s = Renderer::get().stats();
  EXPECT_EQ(s.visible + s.culled, 401);
  EXPECT_GE(s.culled, 1);
  EXPECT_GT(s.visible, 300);
  // One instanced draw per mesh and material (plus shadows and sky), not one per box.
  EXPECT_LT(s.drawCalls, 10);
}

TEST_F(RenderFixture, PastTheFarPlanesDistanceOnlyWhatIsCulledByTheFarPlaneIsDrawn) {
  Camera& cam = camera({0, 0, 0});
  cam.farClipPlane = 30;  // near enough that the fog leaves the box red
  Window::get().setQualityLevel(4);  // draw distances at their full length
  sun({50, 30, 0});
  MeshRenderer& b = box({0, 0, 0}, {1, 0, 0, 1});
  b.castShadows = false;
  struct Case {
    Vec3 at;
    bool byFarPlane;
    bool drawn;
  } cases[] = {
      {{0, 0, 28}, false, true},       // ahead, before the far plane
      {{0, 15, 27.5f}, false, false},  // high up: its nearest point 30.5 m away, 27.5 m along the view
      {{0, 15, 27.5f}, true, true},
      {{15, 0, 27.5f}, false, false},  // off to the side, likewise
      {{15, 0, 27.5f}, true, true},
      {{0, 0, 32}, true, false},       // past the far plane
      {{0, 20, 27.5f}, true, false},   // above the view
  };
  for (const Case& c : cases) {
    b.transform().setPosition(c.at);
    b.cullByFarPlane = c.byFarPlane;
    capture();
    std::string where = std::to_string(c.at.y) + " up, " + std::to_string(c.at.x) + " across" +
                        (c.byFarPlane ? ", culled by the far plane" : "");
    EXPECT_EQ(Renderer::get().stats().visible, c.drawn ? 1 : 0) << where;
    if (!c.drawn) continue;
    Color px = at(c.at - Vec3{0, 0, 0.5f});
    EXPECT_GT(px.r, px.b) << "the red box, not the sky: " << where;
  }
}

TEST_F(RenderFixture, PastItsDrawDistanceScaledByTheQualityLevelARendererDrawsItsFarMeshOrNothing) {
  camera({0, 1, 0});
  sun({50, 30, 0});
  // A unit box 40 m ahead: the nearest point of its bounds is about 39 m away.
  MeshRenderer& detail = box({0, 1, 40}, Color::white());
  detail.castShadows = false;  // only the view's triangles are counted
  auto farMesh = Mesh::plane();
  struct Case {
    float drawDistance;
    int quality;  // Good scales draw distances by 0.9, Beautiful by 1
    bool withFarMesh;
    Mesh* drawn;
  } cases[] = {{0, 3, true, detail.mesh.get()},     {50, 3, false, detail.mesh.get()},
               {40, 3, false, nullptr},             {40, 3, true, farMesh.get()},
               {40, 4, true, detail.mesh.get()},    {35, 4, true, farMesh.get()}};
  for (const Case& c : cases) {
    detail.drawDistance = c.drawDistance;
    detail.farMesh = c.withFarMesh ? farMesh : nullptr;
    Window::get().setQualityLevel(c.quality);
    capture();
    const RenderStats& s = Renderer::get().stats();
    int triangles = c.drawn ? int(c.drawn->indexCount() / 3) : 0;
    EXPECT_EQ(s.visible, c.drawn ? 1 : 0) << "draw distance " << c.drawDistance << " at quality " << c.quality;
    EXPECT_EQ(s.triangles, triangles) << "draw distance " << c.drawDistance << " at quality " << c.quality;
  }
}

TEST_F(RenderFixture, MaterialCopiesAndSharedMaterials) {
  camera({0, 0, -6});
  sun({50, 30, 0});
  auto shared = std::make_shared<Material>();
  shared->shader = "Unlit/Color";
  shared->color = {0, 0, 1, 1};
  MeshRenderer& left = box({-1.2f, 0, 0}, Color::white());
  MeshRenderer& right = box({1.2f, 0, 0}, Color::white());
  left.setSharedMaterial(shared);
  right.setSharedMaterial(shared);
  left.material().color = {1, 0, 0, 1};  // its own copy from now on
  capture();
  Color l = at({-1.2f, 0, -0.5f}), r = at({1.2f, 0, -0.5f});
  EXPECT_GT(l.r, 0.9f);
  EXPECT_LT(l.b, 0.1f);
  EXPECT_GT(r.b, 0.9f);
  shared->color = {0, 1, 0, 1};  // reaches every renderer still sharing it
  capture();
  EXPECT_GT(at({1.2f, 0, -0.5f}).g, 0.9f);
  EXPECT_GT(at({-1.2f, 0, -0.5f}).r, 0.9f);
  // Disabled renderers and inactive objects are not drawn.
  right.setEnabled(false);
  left.object().setActive(false);
  capture();
  Color r2 = at({1.2f, 0, -0.5f}), l2 = at({-1.2f, 0, -0.5f});
  EXPECT_GT(r2.b, r2.g) << "sky, not the green box";
  EXPECT_GT(l2.g, 0.5f) << "sky, not the red box";
}

TEST_F(RenderFixture, MainTextureOffsetMovesThePicture) {
  camera({0, 0, -2});
  // Left half red, right half blue.
  std::vector<uint8_t> px(4 * 2 * 4);
  for (int i = 0; i < 8; ++i) {
    bool rightHalf = (i % 4) >= 2;
    px[size_t(i) * 4 + 0] = rightHalf ? 0 : 255;
    px[size_t(i) * 4 + 2] = rightHalf ? 255 : 0;
    px[size_t(i) * 4 + 3] = 255;
  }
  auto tex = std::make_shared<Texture>(4, 2, px);
  tex->filtered = false;
  MeshRenderer& q = box({0, 0, 0}, Color::white(), {2, 2, 1});
  q.mesh = Mesh::quad();
  q.material().shader = "Unlit/Texture";
  q.material().mainTexture = tex;
  capture();
  Color left = at({-0.5f, 0, 0});
  EXPECT_GT(left.r, 0.9f);
  q.material().setTextureOffset("_MainTex", {0.5f, 0});
  q.material().setTextureOffset("_BumpMap", {0, 0.25f});
  EXPECT_EQ(q.material().textureOffset("_BumpMap").y, 0.25f);
  capture();
  left = at({-0.5f, 0, 0});
  EXPECT_GT(left.b, 0.9f);
  EXPECT_LT(left.r, 0.1f);
}

TEST_F(RenderFixture, FarTexturesDrawInTheirAverageColourGlassGlowIncluded) {
  camera({0, 20, 0});
  auto& look = rt.scene().createObject("look").addComponent<RenderSettings>();
  look.fogMode = FogMode::Off;
  look.windowGlow = 0.5f;
  // A 2 x 2 checker of dark red and dark blue glass (alpha 0 lets the glow
  // through), sampled unfiltered: drawn textured, any pixel is one texel.
  std::vector<uint8_t> px(2 * 2 * 4);
  for (int i = 0; i < 4; ++i) {
    bool glass = i == 1 || i == 2;
    px[size_t(i) * 4 + (glass ? 2 : 0)] = 128;
    px[size_t(i) * 4 + 3] = glass ? 0 : 255;
  }
  auto tex = std::make_shared<Texture>(2, 2, px);
  tex->filtered = false;
  auto mat = std::make_shared<Material>();
  mat->shader = "Unlit/Texture";
  mat->mainTexture = tex;
  mat->setFloat("_WorldUV", 1.0f);  // one repeat a metre: texels half a metre wide
  MeshRenderer& near = box({-0.5f, 20.5f, 3}, Color::white());
  near.mesh = Mesh::quad();
  MeshRenderer& far = plane({0, 0, 150}, Color::white(), {100, 1, 100});
  near.sharedMaterial = far.sharedMaterial = mat;
  capture();
  const float red = 128.0f / 255.0f;
  const Color glow{0.5f, 0.5f * 0.78f, 0.5f * 0.45f, 1};
  Color n = at({-0.75f, 20.25f, 3});  // inside the red texel
  EXPECT_NEAR(n.r, red, 0.02f);
  EXPECT_NEAR(n.g, 0.0f, 0.02f);
  // Half red, half glass with the glow: the textured shader's sums over
  // the whole picture.
  Color f = at({0, 0, 150});
  EXPECT_NEAR(f.r, red * 0.5f + glow.r * 0.5f, 0.02f);
  EXPECT_NEAR(f.g, glow.g * 0.5f, 0.02f);
  EXPECT_NEAR(f.b, red * 0.5f + glow.b * 0.5f, 0.02f);
}

TEST_F(RenderFixture, FogThickensWithDistanceAsItsModeSays) {
  camera({0, 0, 0});
  auto& look = rt.scene().createObject("look").addComponent<RenderSettings>();
  look.fogColor = {1, 0, 0, 1};
  // Unlit white faces straight ahead at depths 10 and 40: green is what the fog left.
  for (float d : {10.0f, 40.0f}) {
    float size = d / 10;
    MeshRenderer& r = box({d < 20 ? -0.6f : 2.0f, 0, d + 0.5f * size}, Color::white(), {size, size, size});
    r.material().shader = "Unlit/Color";
  }
  struct Case {
    FogMode mode;
    float density, start, end;
    float near, far;  // fraction of the surface's own colour left
  };
  const Case cases[] = {
      {FogMode::Off, 0.05f, 0, 0, 1.0f, 1.0f},
      {FogMode::Linear, 0, 5, 45, 35.0f / 40.0f, 5.0f / 40.0f},
      {FogMode::Linear, 0, 20, 30, 1.0f, 0.0f},  // before its start, after its end
      {FogMode::Exponential, 0.03f, 0, 0, std::exp(-0.3f), std::exp(-1.2f)},
      {FogMode::ExponentialSquared, 0.03f, 0, 0, std::exp(-0.09f), std::exp(-1.44f)},
  };
  for (const Case& c : cases) {
    look.fogMode = c.mode;
    look.fogDensity = c.density;
    look.fogStartDistance = c.start;
    look.fogEndDistance = c.end;
    capture();
    Color n = at({-0.6f, 0, 10}), f = at({2.0f, 0, 40});
    SCOPED_TRACE(int(c.mode));
    EXPECT_NEAR(n.g, c.near, 0.02f);
    EXPECT_NEAR(f.g, c.far, 0.02f);
    EXPECT_GT(f.r, 0.98f) << "fog only adds its colour";
  }
}

TEST_F(RenderFixture, ShadowsComeWithTheQualityLevel) {
  // Looking back at a post whose shadow falls towards the camera.
  camera({0, 8, 12}, {35, 180, 0});
  sun({35, 0, 0});
  plane({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {30, 1, 30});
  box({0, 1, 0}, {0.8f, 0.8f, 0.8f, 1}, {1, 2, 1});
  Window::get().setQualityLevel(0);
  capture();
  float open0 = luma(at({4, 0, 2})), under0 = luma(at({0, 0, 2}));
  Window::get().setQualityLevel(3);
  capture();
  float open3 = luma(at({4, 0, 2})), under3 = luma(at({0, 0, 2}));
  EXPECT_NEAR(under0, open0, 0.05f) << "no shadows at the lowest level";
  EXPECT_LT(under3, open3 * 0.85f) << "the post's shadow";
  EXPECT_NEAR(open3, open0, 0.05f);
}

TEST_F(RenderFixture, OnlyRenderersThatReceiveShadowsAreShadowedEvenWhenDrawnTogether) {
  camera({0, 8, 12}, {35, 180, 0});
  sun({35, 0, 0});
  // Two plates of one mesh and material, each under a post's shadow.
  auto mesh = Mesh::plane();
  auto mat = std::make_shared<Material>();
  mat->color = {0.8f, 0.8f, 0.8f, 1};
  MeshRenderer* plates[2];
  for (int side = 0; side < 2; ++side) {
    float x = side ? 4.0f : -4.0f;
    plates[side] = &plane({x, 0, 0}, Color::white(), {6, 1, 6});
    plates[side]->mesh = mesh;
    plates[side]->setSharedMaterial(mat);
    box({x, 1, 0}, {0.8f, 0.8f, 0.8f, 1}, {1, 2, 1});
  }
  plates[1]->receiveShadows = false;
  Window::get().setQualityLevel(3);
  capture();
  float receiving = luma(at({-4, 0, 2})) / luma(at({-2, 0, 2}));
  float notReceiving = luma(at({4, 0, 2})) / luma(at({2, 0, 2}));
  EXPECT_LT(receiving, 0.85f);
  EXPECT_NEAR(notReceiving, 1.0f, 0.05f);
}

TEST_F(RenderFixture, GroundPastTheShadowMapsSideIsLitWhateverLiesAtItsEdge) {
  // From straight above, the map's sides run along the world's x axis, at
  // the reach of the level's kept map either side of the view's focus (x = 0).
  Camera& cam = camera({0, 100, 0}, {90, 0, 0});
  cam.orthographic = true;
  cam.orthographicSize = 60;
  sun({35, 0, 0});  // shadows fall towards +z
  plane({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {300, 1, 300});
  struct Case {
    int level;
    float side;
  };
  for (Case c : {Case{2, 70}, Case{3, 84}}) {
    MeshRenderer& post = box({c.side - 0.5f, 3, 0}, {0.8f, 0.8f, 0.8f, 1}, {2, 6, 2});  // astride the side
    Window::get().setQualityLevel(c.level);
    capture();
    float open = luma(at({c.side + 16, 0, -12}));
    EXPECT_LT(luma(at({c.side - 1, 0, 6})), open * 0.85f) << "level " << c.level << ": the post's shadow";
    EXPECT_NEAR(luma(at({c.side + 16, 0, 6})), open, 0.03f) << "level " << c.level << ": past the side, in line";
    rt.scene().destroyImmediate(post.object());
  }
}

TEST_F(RenderFixture, StillThingsKeepTheirShadowMapAndMovingThingsCastBlobs) {
  camera({0, 8, 12}, {35, 180, 0});
  sun({35, 0, 0});
  plane({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {30, 1, 30});
  box({0, 1, 0}, {0.8f, 0.8f, 0.8f, 1}, {1, 2, 1});  // a post that never moves
  Transform& cart = box({-4, 0.5f, 0}, {0.8f, 0.8f, 0.8f, 1}).transform();
  auto& stats = Renderer::get().stats();
  auto step = [&](float x) {
    cart.setPosition({x, 0.5f, 0});
    capture();
  };
  // The sun stands towards -z: shadows fall towards the camera.
  auto postShade = [&] { return luma(at({0, 0, 2})) / luma(at({4, 0, 2})); };
  auto cartShade = [&](float x) { return luma(at({x, 0, 0.65f})) / luma(at({x - 2.5f, 0, 0.65f})); };

  Window::get().setQualityLevel(3);
  step(-4.0f);
  step(-4.1f);  // the cart moves: the map is drawn again without it
  EXPECT_GT(stats.shadowCasters, 0);
  step(-4.2f);
  EXPECT_EQ(stats.shadowCasters, 0) << "the kept map is not drawn again";
  EXPECT_LT(postShade(), 0.85f) << "and still holds the post's shadow";
  EXPECT_LT(cartShade(-4.2f), 0.9f) << "the moving cart's blob";

  Window::get().setQualityLevel(1);  // no shadow map at all
  step(-4.3f);
  EXPECT_GT(postShade(), 0.95f);
  EXPECT_LT(cartShade(-4.3f), 0.9f) << "moving things still cast blobs";

  Window::get().setQualityLevel(4);  // a map drawn every frame, the cart in it
  step(-4.4f);
  step(-4.5f);
  EXPECT_GT(stats.shadowCasters, 1);
  EXPECT_LT(postShade(), 0.85f);
}

TEST_F(RenderFixture, BlobsFadeIntoTheFogWithTheGroundUnderThem) {
  camera({0, 8, 12}, {35, 180, 0});
  sun({35, 0, 0});
  auto& look = rt.scene().createObject("look").addComponent<RenderSettings>();
  look.fogColor = {0.6f, 0.6f, 0.6f, 1};
  plane({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {30, 1, 30});
  Transform& cart = box({-4, 0.5f, 0}, {0.8f, 0.8f, 0.8f, 1}).transform();
  Window::get().setQualityLevel(1);  // moving things cast blobs
  struct Case {
    FogMode mode;
    float density, end;
    bool blobShows;  // the cart stands about 14 m down the view
  };
  const Case cases[] = {
      {FogMode::Off, 0, 0, true},
      {FogMode::Linear, 0, 5, false},
      {FogMode::Exponential, 2, 0, false},
  };
  float x = -4;
  for (const Case& c : cases) {
    look.fogMode = c.mode;
    look.fogDensity = c.density;
    look.fogStartDistance = 0;
    look.fogEndDistance = c.end;
    for (int i = 0; i < 2; ++i) {
      cart.setPosition({x -= 0.1f, 0.5f, 0});
      capture();
    }
    float shade = luma(at({x, 0, 0.65f})) / luma(at({x - 2.5f, 0, 0.65f}));
    SCOPED_TRACE(int(c.mode));
    if (c.blobShows)
      EXPECT_LT(shade, 0.9f);
    else
      EXPECT_NEAR(shade, 1.0f, 0.02f) << "fogged ground shows no blob";
  }
}

TEST_F(RenderFixture, PointLightsBrightenWhatIsNearThem) {
  camera({0, 6, -8}, {35, 0, 0});
  auto& rs = rt.scene().createObject("env").addComponent<RenderSettings>();
  rs.setLook("Night");
  plane({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {30, 1, 30});
  auto& lamp = rt.scene().createObject("lamp");
  lamp.transform().setPosition({-3, 1, 0});
  auto& l = lamp.addComponent<Light>();
  l.type = LightType::Point;
  l.range = 4;
  l.intensity = 2;
  l.color = {1, 0.8f, 0.5f, 1};
  capture();
  EXPECT_GT(luma(at({-3, 0, 0})), luma(at({3, 0, 0})) + 0.2f);
  l.setEnabled(false);  // alarm lights blink this way
  capture();
  EXPECT_NEAR(luma(at({-3, 0, 0})), luma(at({3, 0, 0})), 0.05f);
  // A spot light pointing down and to the right lights only its cone.
  auto& headlamp = rt.scene().createObject("headlamp");
  headlamp.transform().setPosition({0, 2, 0});
  headlamp.transform().setEulerAngles({45, 90, 0});  // down 45 degrees, towards +x
  auto& spot = headlamp.addComponent<Light>();
  spot.type = LightType::Spot;
  spot.spotAngle = 40;
  spot.range = 8;
  spot.intensity = 2;
  capture();
  EXPECT_GT(luma(at({2, 0, 0})), luma(at({-2, 0, 0})) + 0.2f) << "inside the cone, not behind it";
}

TEST_F(RenderFixture, WaterMirrorsTheSkyAtGrazingAnglesAndItsWavesMove) {
  camera({0, 2, -10}, {8, 0, 0});
  MeshRenderer& sea = plane({0, 0, 30}, {0.1f, 0.2f, 0.3f, 0.9f}, {80, 1, 80});
  sea.material().shader = "Transparent/Water";
  // Per vertex at the low levels, per pixel above.
  for (int level : {1, 3}) {
    Window::get().setQualityLevel(level);
    capture();
    EXPECT_GT(luma(at({0, 0, 45})), luma(at({0, 0, -5})) + 0.15f) << "level " << level;
  }
  const Vec3 probes[] = {{-2, 0, -4}, {0, 0, -3}, {2, 0, -4}, {-1, 0, 0}, {1, 0, 2}, {0, 0, 5}};
  auto sample = [&] {
    capture();
    std::vector<Color> c;
    for (Vec3 p : probes) c.push_back(at(p));
    return c;
  };
  std::vector<Color> before = sample();
  for (int i = 0; i < 20; ++i) rt.frame();
  std::vector<Color> after = sample();
  float change = 0;
  for (size_t i = 0; i < before.size(); ++i) change += std::fabs(luma(after[i]) - luma(before[i]));
  EXPECT_GT(change, 0.03f) << "the waves move";
}

TEST_F(RenderFixture, TheMoonStandsInTheNightSky) {
  auto& rs = rt.scene().createObject("env").addComponent<RenderSettings>();
  rs.setLook("Night");
  // Looking along the light that shines from it.
  Vec3 r = rs.moonRotation;
  camera({0, 0, 0}, {-r.x, r.y - 180, 0});
  capture();
  const PixelImage& img = Renderer::get().lastCapture();
  EXPECT_GT(luma(img.at(160, 90)), 0.7f);
  EXPECT_LT(luma(img.at(40, 90)), 0.2f);
  rs.setLook("Day");
  rs.skyTopColor = rs.skyHorizonColor = {0.1f, 0.1f, 0.1f, 1};
  capture();
  EXPECT_LT(luma(Renderer::get().lastCapture().at(160, 90)), 0.3f) << "no moon by day";
}

// Below the horizon the sky fades into its ground colour, and where it is
// that colour alone the view is cleared to it instead of drawn: whatever the
// camera's pitch and roll, pixels must show the fade where the sky has one,
// and the sun's glow where it reaches down into the plain part.
TEST_F(RenderFixture, TheSkyFadesIntoItsGroundColourBelowTheHorizonAtAnyRoll) {
  auto& rs = rt.scene().createObject("env").addComponent<RenderSettings>();
  rs.skyTopColor = rs.skyHorizonColor = {0.9f, 0.9f, 0.9f, 1};
  rs.skyGroundColor = {0.1f, 0.2f, 0.3f, 1};
  Light& light = sun({80, 20, 0});
  Camera& cam = camera({0, 0, 0});
  struct Case {
    Vec3 euler;
    float sunPitch;  // elevation of the sun: high behind the camera, or low before it
  };
  const Case cases[] = {{{40, 20, 0}, 80}, {{40, 20, 180}, 80}, {{25, 20, 90}, 80}, {{-30, 20, 0}, 80},
                        {{45, 20, 0}, 4}};
  for (const Case& c : cases) {
    cam.transform().setEulerAngles(c.euler);
    light.transform().setEulerAngles({c.sunPitch, c.sunPitch < 45 ? 200.0f : 20.0f, 0});
    const PixelImage& img = capture();
    int fades = 0, plain = 0, glows = 0;
    for (int y = 2; y < img.height; y += 8)
      for (int x = 2; x < img.width; x += 8) {
        float h = cam.screenPointToRay({float(x) + 0.5f, float(img.height - y) - 0.5f}).direction.y;
        Color p = img.at(x, y);
        SCOPED_TRACE(::testing::Message() << "camera " << c.euler.x << "/" << c.euler.z << " at " << x << "," << y);
        if (c.sunPitch < 45) {
          glows += h < -0.3f && p.r > 0.13f;
        } else if (h < -0.3f) {
          ++plain;
          EXPECT_NEAR(p.r, 0.1f, 0.01f);
          EXPECT_NEAR(p.b, 0.3f, 0.01f);
        } else if (h > -0.2f && h < -0.02f) {
          ++fades;
          EXPECT_GT(p.r, 0.2f) << "the fade, not the plain colour";
        }
      }
    if (c.sunPitch < 45) {
      EXPECT_GT(glows, 0) << "a low sun's glow reaches below the fade";
    } else if (c.euler.x > 0) {
      EXPECT_GT(plain, 20) << c.euler.x << "/" << c.euler.z;
      EXPECT_GT(fades, 20) << c.euler.x << "/" << c.euler.z;
    }
  }
}

TEST_F(RenderFixture, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera& main = camera({0, 0, -5});
  main.clearFlags = CameraClearFlags::SolidColor;
  main.backgroundColor = {0, 0, 0, 1};
  auto& o = rt.scene().createObject("inset");
  o.transform().setPosition({0, 0, -5});
  Camera& inset = o.addComponent<Camera>();
  inset.depth = 1;
  inset.rect = {0.5f, 0, 0.5f, 1};  // right half
  inset.clearFlags = CameraClearFlags::SolidColor;
  inset.backgroundColor = {0, 1, 0, 1};
  const PixelImage& img = capture();
  EXPECT_LT(img.at(40, 90).g, 0.1f);
  EXPECT_GT(img.at(280, 90).g, 0.9f);
  EXPECT_EQ(Camera::main(), &main) << "the tagged one";
  // Lower depth draws first: swapping puts the black one on top.
  inset.depth = -1;
  capture();
  EXPECT_LT(Renderer::get().lastCapture().at(280, 90).g, 0.1f);
  // Screen points and rays agree with the projection.
  Vec3 p = main.worldToScreenPoint({1, 0.5f, 3});
  Ray ray = main.screenPointToRay({p.x, p.y});
  Vec3 back = ray.point(distance(ray.origin, {1, 0.5f, 3}));
  EXPECT_NEAR(back.x, 1, 1e-3f);
  EXPECT_NEAR(back.y, 0.5f, 1e-3f);
  EXPECT_NEAR(p.z, 8, 1e-3f);
  main.setAspect(16.0f / 9.0f);
  EXPECT_NEAR(main.aspect(), 1.7777778f, 1e-6f);
}

TEST_F(RenderFixture, ScreenshotsAreWrittenAfterTheFrame) {
  camera({0, 0, -5});
  box({0, 0, 0}, {1, 0, 0, 1});
  test::TempDir shots("curbside-shots");
  std::string dir = shots.path().string();
  std::string path = shots.file("frame3.png");
  scheduleScreenshot(rt, path, 3);
  rt.frame();
  rt.frame();
  EXPECT_FALSE(std::filesystem::exists(path));
  rt.frame();
  ASSERT_TRUE(std::filesystem::exists(path));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  EXPECT_GT(px[(90 * 320 + 160) * 4], 150) << "the red box in the middle";
  stbi_image_free(px);
  EXPECT_EQ(Renderer::get().screenshotsWritten(), 1);
  // An unwritable path is reported, not thrown.
  Renderer::get().requestScreenshot(dir + "/no/such/dir/x.png");
  rt.frame();
  EXPECT_FALSE(Renderer::get().lastScreenshotError().empty());
}

// Meshes past 65,536 vertices need 32-bit indices; smaller ones are drawn
// from 16-bit ones. Either way the triangles reach the right corners.
TEST_F(RenderFixture, BigAndSmallMeshesDrawTheirOwnCorners) {
  camera({0, 0, -6});
  sun({50, 30, 0});
  for (size_t filler : {size_t(0), size_t(70000)}) {
    auto mesh = std::make_shared<Mesh>();
    // Unused corners first, so a quad after them has indices past 16 bits.
    mesh->vertices.resize(filler, Vertex{{50, 50, 50}, {0, 0, -1}, {}, 0xff0000ffu});
    auto quad = Mesh::quad();
    mesh->append(*quad, Mat4::trs({0, 0, 0}, Quat::identity(), {3, 3, 1}), {0.1f, 0.9f, 0.1f, 1});
    mesh->changed();
    auto& o = rt.scene().createObject("quad");
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    capture();
    Color c = at({0, 0, 0});
    EXPECT_GT(c.g, 0.5f) << filler << " filler corners";
    EXPECT_LT(c.r, 0.3f) << filler << " filler corners";
    rt.scene().destroyImmediate(o);
  }
}

// A software rasteriser is fenced every few thousand triangles so that it
// holds little of the frame at once: a frame of several such runs, drawn
// twice, still shows every draw in its own colour.
TEST_F(RenderFixture, FramesOfManyFencedRunsShowEveryDraw) {
  Window::get().setQualityLevel(3);  // levels with shadows fence their runs
  camera({0, 0, -8});
  sun({50, 30, 0});
  const Color colours[] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.9f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1},
                           {0.9f, 0.9f, 0.1f, 1}, {0.1f, 0.9f, 0.9f, 1}};
  std::vector<Vec3> centres;
  for (int i = 0; i < 5; ++i) {
    auto mesh = std::make_shared<Mesh>();
    // Collapsed triangles behind the camera: counted and sent, never seen.
    mesh->vertices.assign(3, Vertex{{0, 0, -20}, {0, 0, -1}, {}, 0xffffffffu});
    for (int t = 0; t < 7000; ++t) mesh->indices.insert(mesh->indices.end(), {0, 1, 2});
    mesh->append(*Mesh::quad(), Mat4::identity(), colours[i]);
    mesh->changed();
    centres.push_back({-4.0f + 2.0f * float(i), 0, 0});
    auto& o = rt.scene().createObject("strip");
    o.transform().setPosition(centres.back());
    o.transform().setLocalScale({1.5f, 1.5f, 1});
    o.addComponent<MeshRenderer>().mesh = mesh;
  }
  for (int frame = 0; frame < 2; ++frame) {
    capture();
    EXPECT_GT(Renderer::get().stats().triangles, 30000);
    for (int i = 0; i < 5; ++i) {
      Color c = at(centres[size_t(i)]);
      SCOPED_TRACE(testing::Message() << "frame " << frame << ", draw " << i);
      EXPECT_NEAR(c.r / (c.r + c.g + c.b), colours[i].r / (colours[i].r + colours[i].g + colours[i].b), 0.08f);
      EXPECT_NEAR(c.b / (c.r + c.g + c.b), colours[i].b / (colours[i].r + colours[i].g + colours[i].b), 0.08f);
    }
  }
}

TEST(RenderScale, SlowFramesDropToAFittingScaleAtOnceAndSpareTimeRaisesItAStep) {
  const double budget = 1.0 / 60;
  struct Case {
    float scale;
    double frames;  // of the budget
    float next;
  };
  const Case cases[] = {
      {1.0f, 1.6, 0.8f},    // about 37 fps: the pixels that fit, in one go
      {1.0f, 3.0, 0.7f},    // never below the floor
      {0.9f, 1.05, 0.85f},  // a little slow: at least one step
      {0.8f, 0.9, 0.8f},    // inside the band: kept
      {0.8f, 0.5, 0.85f},   // time to spare: one step up
      {1.0f, 0.5, 1.0f},    // never above native
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " at " << c.frames);
    EXPECT_NEAR(Renderer::nextRenderScale(c.scale, c.frames * budget, budget), c.next, 1e-4f);
  }
}

TEST(RenderAssets, ModelFilesShareIdenticalCorners) {
  std::string err;
  struct Case {
    const char* obj;
    size_t vertices, indices;
    const char* what;
  } cases[] = {
      // Two triangles of one quad, each listing its corners apart.
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n", 4, 6,
       "a flat quad shares its diagonal"},
      // A fold: the shared edge has two normals, so its corners stay apart.
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 1 0 1\nvn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 2//2 4//2 3//2\n", 6, 6,
       "a fold keeps both normals"},
      // Same place, other colour or texture position: apart too.
      {"v 0 0 0 1 0 0\nv 0 0 0 0 1 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 1\nf 1/1 3/1 4/1\nf 2/1 3/2 4/2\n", 6, 6,
       "colour and texture positions count"},
  };
  for (const Case& c : cases) {
    auto m = Mesh::parseObj(c.obj, err);
    ASSERT_NE(m, nullptr) << err;
    EXPECT_EQ(m->vertices.size(), c.vertices) << c.what;
    EXPECT_EQ(m->indices.size(), c.indices) << c.what;
    for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size()) << c.what;
  }
  // The welded quad still winds to face its normal, in both triangles.
  auto quad = Mesh::parseObj(cases[0].obj, err);
  for (size_t i = 0; i < 6; i += 3) {
    const Vec3& a = quad->vertices[quad->indices[i]].position;
    const Vec3& b = quad->vertices[quad->indices[i + 1]].position;
    const Vec3& c = quad->vertices[quad->indices[i + 2]].position;
    EXPECT_GT(dot(cross(b - a, c - a), quad->vertices[quad->indices[i]].normal), 0) << "triangle " << i / 3;
  }
}

TEST(RenderAssets, MaterialFilesAndModels) {
  std::string err;
  auto m = Material::parse(
      R"({"shader": "Mobile/Diffuse", "color": "#ff8000", "floats": {"_Intensity": 0.1},
                              "textureScale": [2, 3], "texture": "builtin/checker"})",
      err);
  ASSERT_NE(m, nullptr) << err;
  EXPECT_EQ(m->shader, "Mobile/Diffuse");
  EXPECT_NEAR(m->color.g, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(m->getFloat("_Intensity"), 0.1f);
  EXPECT_EQ(m->textureScale("_MainTex"), (Vec2{2, 3}));
  ASSERT_NE(m->mainTexture, nullptr);
  // Materials naming one built-in picture share it (one GL texture, not one each).
  auto again = Material::parse(R"({"texture": "builtin/checker"})", err);
  ASSERT_NE(again, nullptr) << err;
  EXPECT_EQ(again->mainTexture, m->mainTexture);
  EXPECT_NE(Texture::builtin("grass"), m->mainTexture);
  struct Bad {
    const char* json;
    const char* says;
  } bad[] = {{R"({"shader": "Toon/Fancy"})", "unknown shader"},
             {R"({"color": [1, 2]})", "color"},
             {R"({"texture": "builtin/nope"})", "texture"},
             {R"({"floats": {"_X": "high"}})", "floats._X"},
             {"not json", "JSON"}};
  for (const Bad& b : bad) {
    err.clear();
    EXPECT_EQ(Material::parse(b.json, err), nullptr) << b.json;
    EXPECT_NE(err.find(b.says), std::string::npos) << err;
  }
  // OBJ: a unit quad in two triangles, normals computed when absent.
  auto obj = Mesh::parseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", err);
  ASSERT_NE(obj, nullptr) << err;
  EXPECT_EQ(obj->indices.size(), 6u);
  EXPECT_EQ(obj->boundsMax(), (Vec3{1, 1, 0}));
  EXPECT_NEAR(std::fabs(obj->vertices[0].normal.z), 1.0f, 1e-5f);
  EXPECT_EQ(Mesh::parseObj("v 0 0 0\nf 1 2 3\n", err), nullptr);
  EXPECT_EQ(obj->vertices[0].color, 0xffffffffu);  // no colour given: white
  // A vertex colour after the position (as generated models carry).
  // A fourth value is its alpha (see-through decals, foam on water).
  auto tinted = Mesh::parseObj("v 0 0 0 1 0 0\nv 1 0 0 0 1 0 0.25\nv 1 1 0\nf 1 2 3\n", err);
  ASSERT_NE(tinted, nullptr) << err;
  EXPECT_EQ(tinted->vertices[0].color, packColor({1, 0, 0, 1}));
  EXPECT_EQ(tinted->vertices[1].color, packColor({0, 1, 0, 0.25f}));
  EXPECT_EQ(tinted->vertices[2].color, 0xffffffffu);
  // Every primitive is closed around the origin with outward normals.
  for (const char* name : {"box", "plane", "quad", "cylinder", "sphere", "capsule", "wheel"}) {
    auto p = Mesh::primitive(name);
    ASSERT_NE(p, nullptr) << name;
    for (size_t i = 0; i + 2 < p->indices.size(); i += 3) {
      const Vertex& a = p->vertices[p->indices[i]];
      const Vertex& b = p->vertices[p->indices[i + 1]];
      const Vertex& c = p->vertices[p->indices[i + 2]];
      Vec3 n = cross(b.position - a.position, c.position - a.position);
      if (n.lengthSquared() < 1e-12f) continue;
      ASSERT_GT(dot(n, a.normal + b.normal + c.normal), 0) << name << " triangle " << i / 3;
    }
  }
  EXPECT_NEAR(Mesh::primitive("wheel")->boundsExtents().x, 0.15f, 1e-5f) << "axle along X";
}

}  // namespace
