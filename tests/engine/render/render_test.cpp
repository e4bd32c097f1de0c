// Headless renders probed by pixel: lighting, culling, materials, sky, night.
#include <gtest/gtest.h>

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
  const PixelImage& capture() {
    auto& r = Renderer::get();
    r.requestCapture();
    rt.frame();
    return r.lastCapture();
  }
};

TEST_F(RenderFixture, LitBoxInFrontOfSky) {
  camera({0, 0, -5});
  sun({50, 30, 0});
  box({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
  const PixelImage& img = capture();
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 180);
  Color centre = img.at(160, 90);
  EXPECT_GT(centre.r, 0.4f);
  EXPECT_LT(centre.g, 0.3f);
  Color corner = img.at(5, 5);  // sky, blue at the top
  EXPECT_GT(corner.b, corner.r);
}
}  // namespace
TEST_F(RenderFixture, DebugStats) {
  camera({0, 0, -5}).clearFlags = CameraClearFlags::SolidColor;
  sun({50, 30, 0});
  box({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
  auto& img = capture();
  for (int x = 0; x < 320; x += 20) { Color c = img.at(x, 90); printf("(%.2f %.2f %.2f) ", c.r, c.g, c.b); }
  printf("\n");
  auto& s = Renderer::get().stats();
  printf("cams %d vis %d culled %d draws %d\n", s.cameras, s.visible, s.culled, s.drawCalls);
}
