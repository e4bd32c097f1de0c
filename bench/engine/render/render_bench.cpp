// Frames per second of a 2,000-object city with 100 UI elements at 1280x720.
//
//   build/<dir>/bench/engine/render/bench_render                 (offscreen, EGL)
//   xvfb-run -s "-screen 0 1280x720x24" build/<dir>/bench/engine/render/bench_render
//   LP_NUM_THREADS=2 build/<dir>/bench/engine/render/bench_render
// The argument is the quality level (0 Fastest .. 5 Fantastic); "fps" is
// the figure to read. Each frame is finished (glFinish) before the next.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Each call makes a new material, so objects share one only when they are given the same pointer.
// A null tex leaves mainTexture unset, and a worldUV of 0 leaves "_WorldUV" unset.
std::shared_ptr<Material> mat(Color c, const char* tex = nullptr, float worldUV = 0,
                              const char* shader = "Standard") {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->shader = shader;
  if (tex) m->mainTexture = Texture::builtin(tex);
  if (worldUV > 0) m->setFloat("_WorldUV", worldUV);
  return m;
}

// Builds the same city on each run and returns its object count. The ground is 1 object, the 121
// blocks have 13 each (1573) and the cars make 240, so 1814 stand before the bollards fill up to
// 2000.
int buildCity(Runtime& rt) {
  Scene& s = rt.scene();
  int objects = 0;
  // Everything in the city goes through here, because the bollard loop stops on the count kept in
  // objects. An object created any other way would be missed by it.
  auto add = [&](const char* name, Vec3 pos, Vec3 scale, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& m, Vec3 euler = {}) {
    auto& o = s.createObject(name);
    o.transform().setPosition(pos);
    o.transform().setEulerAngles(euler);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    // The material is shared rather than copied per object, so the 484 buildings use just four
    // facade materials.
    r.setSharedMaterial(m);
    ++objects;
  };
  auto box = Mesh::box(), cyl = Mesh::cylinder(), sph = Mesh::sphere(), wheel = Mesh::wheel();
  std::shared_ptr<Material> facades[4] = {
      mat({0.86f, 0.74f, 0.62f, 1}, "facade", 0.1f), mat({0.7f, 0.76f, 0.82f, 1}, "facade", 0.1f),
      mat({0.8f, 0.8f, 0.78f, 1}, "facade", 0.1f), mat({0.62f, 0.5f, 0.45f, 1}, "facade", 0.1f)};
  auto road = mat({1, 1, 1, 1}, "asphalt", 0.1f), walk = mat({1, 1, 1, 1}, "concrete", 0.35f);
  auto grass = mat({1, 1, 1, 1}, "grass", 0.12f, "Mobile/Diffuse");
  auto bark = mat({0.36f, 0.25f, 0.16f, 1}, nullptr, 0, "Mobile/Diffuse");
  auto leaves = mat({0.22f, 0.48f, 0.2f, 1}, nullptr, 0, "Mobile/Diffuse");
  auto pole = mat({0.2f, 0.22f, 0.24f, 1});
  std::shared_ptr<Material> paints[4] = {mat({0.78f, 0.08f, 0.07f, 1}),
                                         mat({0.95f, 0.75f, 0.1f, 1}), mat({0.1f, 0.3f, 0.7f, 1}),
                                         mat({0.9f, 0.9f, 0.92f, 1})};
  auto glass = mat({0.1f, 0.13f, 0.17f, 1});
  auto tyre = mat({1, 1, 1, 1});
  // The fixed seed keeps building heights and car positions the same between runs. The draws come
  // from one sequence, so an extra draw early on shifts all the later values.
  Random rng(42);
  add("Ground", {0, -0.05f, 0}, {800, 0.1f, 800}, box, grass);
  // An 11 x 11 grid of blocks 40 m apart with streets between them: roads,
  // pavements, four buildings, trees, a lamp and a bin per block.
  const int n = 11;
  const float pitch = 40;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // n / 2 is integer division and gives 5, so i = 0 lands at -200, i = 5 at 0 and i = 10 at
      // 200. The point (cx, cz) is a street crossing, and the block lies on its positive side.
      float cx = (float(i) - n / 2) * pitch, cz = (float(j) - n / 2) * pitch;
      // Centred half a pitch along z and one pitch long, so it reaches from this crossing to the
      // next. The second road does the same along x. Both are 8 wide, and the pavement starts 5
      // from the street's centre line.
      add("Road", {cx, 0.01f, cz + pitch / 2}, {8, 0.04f, pitch}, box, road);
      add("Road", {cx + pitch / 2, 0.01f, cz}, {pitch, 0.04f, 8}, box, road);
      add("Walk", {cx + pitch / 2, 0.1f, cz + pitch / 2}, {30, 0.2f, 30}, box, walk);
      for (int b = 0; b < 4; ++b) {
        // The two low bits of b choose the corner: 0 is (-7, -7), 1 is (7, -7), 2 is (-7, 7) and 3
        // is (7, 7). Buildings 12 wide then leave a gap of 2 between them and stay within the 30
        // wide pavement.
        float bx = cx + pitch / 2 + ((b & 1) ? 7.0f : -7.0f),
              bz = cz + pitch / 2 + ((b & 2) ? 7.0f : -7.0f);
        float h = float(rng.range(8, 40));
        // The centre is at half the height, so the base rests at y = 0 whatever h is. Adding b to
        // the index gives the four buildings of a block four different facades, and i + j shifts
        // the pattern from block to block.
        add("Building", {bx, h / 2, bz}, {12, h, 12}, box, facades[(i + j + b) % 4]);
      }
      for (int t = 0; t < 2; ++t) {
        // Just inside the pavement edge at cx + 5, with the two trees at cz + 8 and cz + 20.
        float tx = cx + 5.5f, tz = cz + 8 + float(t) * 12;
        add("Trunk", {tx, 1.2f, tz}, {0.3f, 1.2f, 0.3f}, cyl, bark);
        add("Crown", {tx, 3.4f, tz}, {2.6f, 2.8f, 2.6f}, sph, leaves);
      }
      add("Pole", {cx + 4.6f, 2.5f, cz - 5}, {0.16f, 2.5f, 0.16f}, cyl, pole);
      add("Bin", {cx + 4.8f, 0.5f, cz + 3}, {0.6f, 0.8f, 0.6f}, box, pole);
    }
  // Traffic: 40 cars of six parts each.
  for (int car = 0; car < 40; ++car) {
    float along = float(rng.range(-200, 200));
    int lane = car % n;
    // Cars are dealt out over the 11 streets that run along z. Odd cars sit 2 to the positive side
    // with yaw 0, even ones 2 to the negative side with yaw 180. Car 13 is in lane 2, so its x is
    // (2 - 5) * 40 + 2 = -118.
    Vec3 base{(float(lane) - n / 2) * pitch + ((car & 1) ? 2.0f : -2.0f), 0, along};
    float yaw = (car & 1) ? 0.0f : 180.0f;
    Quat q = Quat::euler(0, yaw, 0);
    auto part = [&](Vec3 local, Vec3 scale, const std::shared_ptr<Mesh>& m,
                    const std::shared_ptr<Material>& mt) {
      // Parts have no common parent, so the car's yaw is applied twice: to the offset, which puts
      // the part in its place, and to the part itself, which turns it the same way.
      add("Car", base + q * local, scale, m, mt, {0, yaw, 0});
    };
    part({0, 0.62f, 0}, {1.82f, 0.56f, 4.3f}, box, paints[car % 4]);
    part({0, 1.13f, -0.25f}, {1.58f, 0.5f, 2.25f}, box, glass);
    // Bit 0 of w picks the side and bit 1 the end of the car.
    for (int w = 0; w < 4; ++w)
      part({(w & 1) ? 0.86f : -0.86f, 0.36f, (w & 2) ? 1.35f : -1.35f}, {0.72f, 0.72f, 0.72f},
           wheel, tyre);
  }
  // Bollards along the kerbs up to 2,000 objects.
  for (int k = 0; objects < 2000; ++k) {
    // 100 bollards stand 4 apart along one street, from z = -200 to 196, before the next street
    // begins. k = 100 is back at z = -200 with x = -155.7.
    float z = float(k % 100) * 4 - 200, x = (float(k / 100 % n) - n / 2) * pitch + 4.3f;
    add("Bollard", {x, 0.45f, z}, {0.2f, 0.45f, 0.2f}, cyl, pole);
  }
  return objects;
}

void buildUi(Runtime& rt) {
  Scene& s = rt.scene();
  auto& c = s.createObject("Canvas");
  c.addComponent<RectTransform>();
  c.addComponent<Canvas>();
  auto rounded = Sprite::builtin("rounded");
  int elements = 0;
  // Ten panels with nine items each make the 100 elements; the canvas itself is not counted.
  for (int p = 0; p < 10; ++p) {
    auto& panel = s.createObject("Panel");
    panel.transform().setParent(&c.transform(), false);
    auto& rt2 = panel.addComponent<RectTransform>();
    // Both anchors and the pivot are the top left corner, so positions are offsets from there with
    // y negative going down, and sizeDelta is the full size.
    rt2.anchorMin = rt2.anchorMax = {0, 1};
    rt2.pivot = {0, 1};
    // Five columns 250 apart in two rows 560 apart. Panel 7 is at (510, -570). The last column
    // ends at 1240 and the lower row at 710, which fits 1280x720.
    rt2.anchoredPosition = {10.0f + float(p % 5) * 250, -10.0f - float(p / 5) * 560};
    rt2.sizeDelta = {230, 140};
    auto& img = panel.addComponent<Image>();
    img.sprite = rounded;
    img.type = ImageType::Sliced;
    img.color = {0.07f, 0.09f, 0.13f, 0.8f};
    ++elements;
    for (int k = 0; k < 9; ++k) {
      auto& e = s.createObject("Item");
      e.transform().setParent(&panel.transform(), false);
      auto& r = e.addComponent<RectTransform>();
      r.anchorMin = r.anchorMax = {0, 1};
      r.pivot = {0, 1};
      // Nine rows of 14 starting 8 down end at 134, inside the panel's height of 140.
      r.anchoredPosition = {10, -8.0f - float(k) * 14};
      r.sizeDelta = {210, 14};
      // Items 0, 3 and 6 are plain images and the other six are text, so with the panels there are
      // 40 images and 60 texts.
      if (k % 3 == 0) {
        auto& im = e.addComponent<Image>();
        im.color = {0.2f, 0.7f, 0.4f, 0.9f};
      } else {
        auto& t = e.addComponent<Text>();
        // The number p * 10 + k differs for each item, so no two texts are equal. Panel 1, item 2
        // reads "Fare 12: $ 134".
        t.text = "Fare " + std::to_string(p * 10 + k) + ": $ " + std::to_string(120 + k * 7);
        t.fontSize = 12;
      }
      ++elements;
    }
  }
  (void)elements;  // 100
}

void BM_City(benchmark::State& state) {
  Log::setQuiet(true);
  Runtime rt({.headless = false, .fixedFrameTime = 1.0 / 60});
  Window& win = Window::get();
  // Has to succeed before the quality level is set or anything is drawn. Vsync is off so that the
  // display's refresh rate does not cap the frame rate.
  if (!win.open({.width = 1280, .height = 720, .fullscreen = false, .vsync = false})) {
    state.SkipWithError("no window");
    return;
  }
  win.setQualityLevel(int(state.range(0)));
  auto& env = rt.scene().createObject("Environment").addComponent<RenderSettings>();
  env.setLook("Day");
  auto& sun = rt.scene().createObject("Sun");
  sun.transform().setEulerAngles({48, -35, 0});
  sun.addComponent<Light>().shadows = LightShadows::Soft;
  auto& cam = rt.scene().createObject("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({2, 6, -150});
  cam.transform().setEulerAngles({8, 10, 0});
  // The blocks end at z = 240, which is 390 ahead of the camera, so their far corners are still
  // within 600.
  cam.addComponent<Camera>().farClipPlane = 600;
  int objects = buildCity(rt);
  buildUi(rt);
  for (int i = 0; i < 5; ++i) rt.frame();  // uploads, shader builds
  // Waits for the warm-up's drawing to finish, so none of it runs on into the timed frames.
  glFinish();
  // User plus system time of the whole process in milliseconds. With several threads busy it can
  // grow faster than the clock on the wall.
  auto cpuNow = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
  };
  double cpu0 = cpuNow();
  for (auto _ : state) {
    rt.frame();
    glFinish();
  }
  // CPU time of all threads per frame (the rasteriser's threads included).
  state.counters["all_threads_ms"] =
      (cpuNow() - cpu0) / double(std::max<int64_t>(1, state.iterations()));
  // kIsRate divides the frame count by the elapsed time, and UseRealTime below makes that wall
  // time, so this is frames per real second.
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = objects;
  // This and the two renderer figures below are read once after the loop, so they describe the end
  // of the run and are not averages over it.
  state.counters["ui"] = double(UiSystem::get().drawList().size());
  state.counters["visible"] = Renderer::get().stats().visible;
  state.counters["draws"] = Renderer::get().stats().drawCalls;
  // The label goes by the DISPLAY variable alone: unset or empty counts as offscreen.
  const char* drv = std::getenv("DISPLAY");
  state.SetLabel(drv && *drv ? "x11" : "offscreen");
}
BENCHMARK(BM_City)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
