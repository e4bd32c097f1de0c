/*
 * Turns the tree of canvases into a flat draw list, answers hit tests from that list, and paints
 * it and the immediate-mode commands through one shared batcher. A layout pass picks the outermost
 * canvases, walks their children depth first and records graphics with a local rectangle and a map
 * to screen pixels. Drawing then converts those entries to textured quads, which stay in CPU
 * memory until a flush uploads them and issues one draw call per run of equal textures.
 * Immediate-mode calls are valid only between beginGui and endGui; they queue commands that endGui
 * paints. Canvas space has its origin at the bottom-left and immediate-mode space at the top-left,
 * so rectangles are flipped where the two meet.
 */
#include "engine/ui/UiSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The field order and sizes are tied to the attribute pointers in init: position at byte 0,
// texture coordinates at 8, colour at 16, with a stride of 20.
struct UiVertex {
  float x, y, u, v;
  uint32_t color;
};

uint32_t pack(Color c) {
  auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// The first component of an object with a UI role, as its class.
template <class T>
T* firstWithRole(const SceneObject& o, Component::UiRole role) {
  // The cast is unchecked, so the caller must pair T with the role that belongs to that class.
  for (const auto& c : o.components())
    if (c->hasUiRole(role)) return static_cast<T*>(c.get());
  return nullptr;
}

// The search includes t itself. To find the canvas outside a given one, start from its parent, as
// updateLayout does.
Canvas* canvasInParents(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* c = firstWithRole<Canvas>(t->object(), Component::kUiCanvas)) return c;
  return nullptr;
}

// Ignores a second registration of the same pointer and otherwise appends, so the list keeps
// registration order. That order later breaks ties between canvases of equal sorting order.
template <class T>
void addUnique(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void removeOne(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// Holds the GL objects and the CPU-side batch. Both the canvas pass and the immediate pass fill
// it, and each ends with flush, which leaves it empty for the other.
struct UiSystem::Gpu {
  // The context generation in which the GL names were made; 0 means init has not run. Names from
  // an earlier context mean nothing in a new one.
  int generation = 0;
  // Textured quads, and plain ones (panels, bars, the map): a texture fetch
  // is most of a UI pixel's cost in the software rasteriser.
  GLuint program = 0, solid = 0, vao = 0, vbo = 0;
  GLint screen = -1, tex = -1, solidScreen = -1;
  // Size in bytes of the vertex buffer's storage, not a count of vertices.
  size_t capacity = 0;
  std::vector<UiVertex> verts;
  struct Run {
    Texture* texture;
    size_t first, count;
  };
  std::vector<Run> runs;
  std::vector<GlyphQuad> glyphs;

  ~Gpu() {
    // After a context change the old numbers could belong to new objects, so nothing is deleted
    // unless the generation still matches.
    if (generation != gl::contextGeneration() || generation <= 0) return;
    if (program) glDeleteProgram(program);
    if (solid) glDeleteProgram(solid);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
  }
  bool init() {
    generation = gl::contextGeneration();
    std::string v = "#version 330 core\n";
    program = gl::buildProgram(v + gl::kUiVertex, v + gl::kUiFragment, "ui");
    solid = gl::buildProgram(v + gl::kUiVertex, v + gl::kUiSolidFragment, "ui/solid");
    if (!program || !solid) return false;
    screen = glGetUniformLocation(program, "uScreen");
    tex = glGetUniformLocation(program, "uTex");
    solidScreen = glGetUniformLocation(solid, "uScreen");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // The vertex array records the attribute layout together with the buffer bound at this moment.
    // flush may resize that buffer without repeating the setup, because its name stays the same.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised bytes reach the shader as 0 to 1, which undoes the scaling by 255 in pack.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return true;
  }

  // Extends the last run if the texture is the same and otherwise starts a new one. Quads are
  // never reordered, since later ones must cover earlier ones: textures A, A, B, A give three runs
  // of 12, 6 and 6 vertices. uv0 belongs to p0 and uv2 to the opposite corner p2.
  void quad(Texture* t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 uv0, Vec2 uv2, uint32_t c) {
    // p0 bottom-left, p1 top-left, p2 top-right, p3 bottom-right.
    if (runs.empty() || runs.back().texture != t) runs.push_back({t, verts.size(), 0});
    UiVertex a{p0.x, p0.y, uv0.x, uv0.y, c}, b{p1.x, p1.y, uv0.x, uv2.y, c},
        d{p2.x, p2.y, uv2.x, uv2.y, c}, e{p3.x, p3.y, uv2.x, uv0.y, c};
    // Two triangles that share the diagonal from bottom-left to top-right.
    verts.insert(verts.end(), {a, b, d, a, d, e});
    runs.back().count += 6;
  }
  // A local rectangle through an affine map.
  void rect(Texture* t, const Affine2& m, Rect r, Vec2 uv0, Vec2 uv1, uint32_t c) {
    quad(t, m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}),
         m.apply({r.x + r.width, r.y + r.height}), m.apply({r.x + r.width, r.y}), uv0, uv1, c);
  }

  // Uploads the batch, draws its runs in order and empties it. Texture pointers in the runs are
  // raw, so the textures must live until this call.
  void flush(int w, int h) {
    if (verts.empty()) return;
    // Uniforms belong to a program and are set on the current one, so both programs are made
    // current in turn. The textured one comes last, which is what the initial value of bound below
    // relies on.
    glUseProgram(solid);
    glUniform2f(solidScreen, float(w), float(h));
    glUseProgram(program);
    glUniform2f(screen, float(w), float(h));
    glUniform1i(tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    size_t bytes = verts.size() * sizeof(UiVertex);
    // Grows at least twofold to avoid frequent resizing: from 1000 bytes, a need of 1200 gives
    // 2000 and a need of 5000 gives 5000.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Passing null gives the buffer fresh storage, so the driver need not wait for draws that
    // still read the previous contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
    Texture* white = Texture::white().get();
    GLuint bound = program;
    for (const Run& r : runs) {
      // Runs with the shared white texture take the plain program and need no texture bound.
      GLuint want = r.texture == white ? solid : program;
      if (want != bound) glUseProgram(bound = want);
      if (want == program) glBindTexture(GL_TEXTURE_2D, r.texture->glTexture());
      glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
    }
    glBindVertexArray(0);
    verts.clear();
    runs.clear();
  }
};

UiSystem::UiSystem() {
  // Clicks and navigation need the event system wherever there is UI.
  if (Runtime::exists()) Runtime::current().service<EventSystem>();
}
// Defined here, where Gpu is a complete type, because the unique_ptr member has to be able to
// delete it.
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::get() {
  return Runtime::current().service<UiSystem>();
}

void UiSystem::add(Canvas& c) {
  addUnique(canvases_, &c);
}
void UiSystem::remove(Canvas& c) {
  removeOne(canvases_, &c);
}
void UiSystem::add(Graphic& g) {
  addUnique(graphics_, &g);
}
void UiSystem::remove(Graphic& g) {
  removeOne(graphics_, &g);
  // The draw list holds raw pointers and is read by raycast between layouts, so an entry must not
  // outlive its graphic.
  std::erase_if(draw_, [&](const Entry& e) { return e.graphic == &g; });
}
void UiSystem::add(Selectable& s) {
  addUnique(selectables_, &s);
}
void UiSystem::remove(Selectable& s) {
  removeOne(selectables_, &s);
  // The navigation order also lives on until the next layout and would otherwise keep a dangling
  // pointer.
  removeOne(selectableOrder_, &s);
}

// ---- layout ----
void UiSystem::updateLayout() {
  if (Runtime::exists()) {
    Window& w = Window::get();
    // At least one pixel each way, so a zero-sized window does not produce an empty canvas.
    // Without a runtime the previous size stays in use.
    screenW_ = std::max(1, w.width());
    screenH_ = std::max(1, w.height());
  }
  draw_.clear();
  selectableOrder_.clear();
  rootScratch_.clear();
  for (Canvas* c : canvases_) {
    Canvas* outer = canvasInParents(c->transform().parent());
    // A canvas below an active one is reached by the walk from that outer canvas. It becomes a
    // root only if it has no canvas above it or the nearest one is inactive or disabled.
    if (!outer || !outer->isActiveAndEnabled()) rootScratch_.push_back(c);
  }
  // Stable by sorting order: insertion sort keeps activation order.
  for (size_t i = 1; i < rootScratch_.size(); ++i)
    for (size_t j = i; j > 0 && rootScratch_[j]->sortingOrder < rootScratch_[j - 1]->sortingOrder;
         --j)
      std::swap(rootScratch_[j], rootScratch_[j - 1]);
  for (Canvas* c : rootScratch_) {
    float s = c->scaleFactorFor(screenW_, screenH_);
    // The rectangle is in canvas units and the map brings it back to pixels: a 1920x1080 screen
    // with a factor of 1.5 gives 1280x720 units.
    Rect full{0, 0, float(screenW_) / s, float(screenH_) / s};
    Affine2 toScreen{{s, 0}, {0, s}, {0, 0}};
    SceneObject& o = c->object();
    // A root canvas gets the whole screen whatever its own anchors say, which is why it is handled
    // here and not by layoutNode.
    if (auto* rt = firstWithRole<RectTransform>(o, Component::kUiRect)) rt->setLayout(full, toScreen);
    collect(o, c, full, toScreen);
    for (Transform* child : o.transform().children()) layoutNode(*child, c, full, toScreen);
  }
  for (Selectable* s : selectables_)
    if (Graphic* g = s->tintTarget()) g->setStateTint(s->currentTint());
}

// Resolves one object against its parent's rectangle, then recurses with the result. An inactive
// object drops its whole subtree, and one without a RectTransform hands its parent's rectangle and
// map on unchanged.
void UiSystem::layoutNode(Transform& t, Canvas* canvas, const Rect& pr,
                          const Affine2& parentToScreen) {
  SceneObject& o = t.object();
  if (!o.activeInHierarchy()) return;
  Rect local = pr;
  Affine2 toScreen = parentToScreen;
  if (auto* rt = firstWithRole<RectTransform>(o, Component::kUiRect)) {
    Vec2 amin{pr.x + pr.width * rt->anchorMin.x, pr.y + pr.height * rt->anchorMin.y};
    Vec2 amax{pr.x + pr.width * rt->anchorMax.x, pr.y + pr.height * rt->anchorMax.y};
    // sizeDelta is added to the span between the anchors. In an 800x600 parent, anchors (0,0) to
    // (1,1) with a sizeDelta of (-20,-20) give 780x580; with a centred pivot and no offset,
    // pivotPos is (400,300) and the local rectangle starts at (-390,-290).
    Vec2 size = (amax - amin) + rt->sizeDelta;
    Vec2 pivotPos{amin.x + (amax.x - amin.x) * rt->pivot.x + rt->anchoredPosition.x,
                  amin.y + (amax.y - amin.y) * rt->pivot.y + rt->anchoredPosition.y};
    // The pivot is the origin of local space, so the rotation and scale below turn and stretch the
    // rectangle about it.
    local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
    Quat q = t.localRotation();
    Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0};
    Vec3 sc = t.localScale();
    Affine2 m{{ax.x * sc.x, ax.y * sc.x}, {ay.x * sc.y, ay.y * sc.y}, pivotPos};
    toScreen = parentToScreen * m;
    rt->setLayout(local, toScreen);
  }
  // Collecting before the children puts a parent's graphics earlier in the draw list, so its
  // children appear on top.
  collect(o, canvas, local, toScreen);
  for (Transform* child : t.children()) layoutNode(*child, canvas, local, toScreen);
}

void UiSystem::collect(SceneObject& o, Canvas* canvas, const Rect& rect, const Affine2& toScreen) {
  for (const auto& comp : o.components()) {
    Component* c = comp.get();
    if (c->hasUiRole(Component::kUiGraphic)) {
      auto* g = static_cast<Graphic*>(c);
      if (g->isActiveAndEnabled()) draw_.push_back({g, canvas, toScreen, rect});
    }
    if (c->hasUiRole(Component::kUiSelectable)) {
      auto* sel = static_cast<Selectable*>(c);
      if (sel->isActiveAndEnabled()) selectableOrder_.push_back(sel);
    }
  }
}

// Walks the draw list backwards, so the topmost hit wins. The point is taken into each graphic's
// local space, which keeps the test exact for rotated ones; a map that cannot be inverted, such as
// a scale of zero, is skipped. Colour plays no part, so a fully transparent graphic can still be
// hit.
Graphic* UiSystem::raycast(Vec2 screen) const {
  for (size_t i = draw_.size(); i-- > 0;) {
    const Entry& e = draw_[i];
    if (!e.graphic->raycastTarget) continue;
    Affine2 inv;
    if (!e.toScreen.invert(inv)) continue;
    if (e.rect.contains(inv.apply(screen))) return e.graphic;
  }
  return nullptr;
}

// ---- drawing ----
void UiSystem::render() {
  // Only a drawn frame needs the layout; clicks and queries lay out on demand.
  Renderer* r = Runtime::current().findService<Renderer>();
  if (!r || !r->drawingThisFrame()) return;
  updateLayout();
  // Objects from a lost context are dropped and rebuilt below.
  if (gpu_ && gpu_->generation != gl::contextGeneration()) gpu_.reset();
  if (!gpu_) {
    gpu_ = std::make_unique<Gpu>();
    if (!gpu_->init()) Log::error("UI: shaders failed to build");
  }
  // A failed build leaves gpu_ in place with no program, so it is not tried again on each frame,
  // only after the context changes.
  if (!gpu_->program) return;
  drawCanvases();
}

void UiSystem::drawCanvases() {
  Gpu& g = *gpu_;
  Renderer& r = *Runtime::current().findService<Renderer>();
  r.bindFrameTarget();
  // Order alone decides what covers what, and a negative scale reverses a quad's winding, so
  // neither depth testing nor culling may apply.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one, so an opaque target stays opaque: drawing alpha 0.5
  // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Texture* white = Texture::white().get();
  for (const Entry& e : draw_) {
    Color col = e.graphic->drawColor();
    if (col.a <= 0.001f) continue;
    if (e.graphic->hasUiRole(Component::kUiImage)) {
      auto* img = static_cast<Image*>(e.graphic);
      uint32_t c = pack(col);
      Texture* tex = white;
      Vec4 uv{0, 0, 1, 1};
      Sprite* sp = img->sprite.get();
      // A sprite's texture takes precedence over the material's; with neither, the image is a
      // plain coloured rectangle.
      if (sp && sp->texture) {
        tex = sp->texture.get();
        uv = sp->uvRect();
      } else if (img->sharedMaterial && img->sharedMaterial->mainTexture) {
        tex = img->sharedMaterial->mainTexture.get();
      }
      if (img->sharedMaterial) {
        Vec2 off = img->sharedMaterial->textureOffset("_MainTex");
        Vec2 sc = img->sharedMaterial->textureScale("_MainTex");
        float w = uv.z - uv.x, h = uv.w - uv.y;
        // Offset and scale are relative to the sprite's part of the texture. For a u range of 0.5
        // to 1, an offset of 0.5 and a scale of 0.5 select 0.75 to 1.
        uv = {uv.x + off.x * w, uv.y + off.y * h, uv.x + (off.x + sc.x) * w,
              uv.y + (off.y + sc.y) * h};
      }
      Rect rc = e.rect;
      if (img->preserveAspect && sp && sp->rect.z > 0 && sp->rect.w > 0) {
        float ar = sp->rect.z / sp->rect.w;
        // Shrinks the side that is too long and centres the result: a square sprite in a 200x100
        // rectangle is drawn 100 wide, moved in by 50.
        if (rc.width / rc.height > ar) {
          float nw = rc.height * ar;
          rc.x += (rc.width - nw) * 0.5f;
          rc.width = nw;
        } else {
          float nh = rc.width / ar;
          rc.y += (rc.height - nh) * 0.5f;
          rc.height = nh;
        }
      }
      if (img->type == ImageType::Sliced && sp && sp->hasBorder()) {
        // Nine patches; borders in sprite pixels = canvas units, shrunk to fit.
        float bl = sp->border.x, bb = sp->border.y, br = sp->border.z, bt = sp->border.w;
        // With borders of 20 + 20 in a width of 30, kx is 0.75 and each border becomes 15, leaving
        // no middle column. The texture coordinates keep the full borders, so corners are
        // squeezed, not cropped.
        float kx = std::min(1.0f, rc.width / std::max(bl + br, 1e-3f));
        float ky = std::min(1.0f, rc.height / std::max(bb + bt, 1e-3f));
        bl *= kx, br *= kx, bb *= ky, bt *= ky;
        float tw = float(sp->texture->width()), th = float(sp->texture->height());
        float xs[4] = {rc.x, rc.x + bl, rc.x + rc.width - br, rc.x + rc.width};
        float ys[4] = {rc.y, rc.y + bb, rc.y + rc.height - bt, rc.y + rc.height};
        float us[4] = {uv.x, uv.x + sp->border.x / tw, uv.z - sp->border.z / tw, uv.z};
        float vs[4] = {uv.y, uv.y + sp->border.y / th, uv.w - sp->border.w / th, uv.w};
        for (int yi = 0; yi < 3; ++yi)
          for (int xi = 0; xi < 3; ++xi) {
            Rect cell{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
            if (cell.width <= 0 || cell.height <= 0) continue;
            g.rect(tex, e.toScreen, cell, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
          }
      } else if (img->type == ImageType::Filled) {
        // Cuts the rectangle and the texture range by the same fraction, so the picture is
        // revealed and not squashed. At 0.25 of a 200 wide image, 50 units are drawn, from the
        // left or, with fillOrigin 1, from the right.
        float f = std::clamp(img->fillAmount, 0.0f, 1.0f);
        if (f <= 0) continue;
        Rect cell = rc;
        Vec2 uv0{uv.x, uv.y}, uv1{uv.z, uv.w};
        if (img->fillMethod == FillMethod::Horizontal) {
          cell.width = rc.width * f;
          if (img->fillOrigin == 1) {
            cell.x = rc.x + rc.width - cell.width;
            uv0.x = uv.z - (uv.z - uv.x) * f;
          } else {
            uv1.x = uv.x + (uv.z - uv.x) * f;
          }
        } else {
          cell.height = rc.height * f;
          if (img->fillOrigin == 1) {
            cell.y = rc.y + rc.height - cell.height;
            uv0.y = uv.w - (uv.w - uv.y) * f;
          } else {
            uv1.y = uv.y + (uv.w - uv.y) * f;
          }
        }
        g.rect(tex, e.toScreen, cell, uv0, uv1, c);
      } else {
        g.rect(tex, e.toScreen, rc, {uv.x, uv.y}, {uv.z, uv.w}, c);
      }
    } else if (e.graphic->hasUiRole(Component::kUiText)) {
      auto* text = static_cast<Text*>(e.graphic);
      if (text->text.empty()) continue;
      auto font = Font::get(text->fontName());
      if (!font) continue;
      // Text is laid out in real pixels and divided by the scale afterwards, because toScreen
      // multiplies it again. At scale 1.5 a size of 20 is laid out at 30 pixels, and a glyph 15
      // pixels wide becomes 10 units.
      float scale = e.toScreen.scaleX();
      if (scale <= 1e-4f) continue;
      TextLayoutOptions o;
      o.width = e.rect.width * scale;
      o.height = e.rect.height * scale;
      o.alignment = text->alignment;
      o.wrap = text->horizontalOverflow == HorizontalWrapMode::Wrap;
      o.truncate = text->verticalOverflow == VerticalWrapMode::Truncate;
      o.lineSpacing = text->lineSpacing;
      int px = std::max(1, int(std::lround(float(text->fontSize) * scale)));
      if (text->resizeTextForBestFit) {
        int hi = std::max(1, int(std::lround(float(text->resizeTextMaxSize) * scale)));
        int lo = std::max(1, int(std::lround(float(text->resizeTextMinSize) * scale)));
        TextLayoutOptions fit = o;
        fit.truncate = false;
        // Tries sizes from the largest down and stops at the first that fits, with half a pixel of
        // slack. The smallest size is accepted untested, and the layout after the loop is the one
        // that gets drawn.
        for (px = hi; px > lo; --px) {
          Vec2 used;
          font->layout(text->text, px, fit, g.glyphs, &used);
          if (used.y <= o.height + 0.5f && used.x <= o.width + 0.5f) break;
        }
      }
      font->layout(text->text, px, o, g.glyphs);
      Texture* atlas = font->atlas(px).texture.get();
      // Glyphs come in pixels from the top-left of the box.
      Vec2 origin{e.rect.x, e.rect.y + e.rect.height};
      // Adds one copy of the laid-out glyphs, shifted by a pixel offset. Shadow and outline are
      // emitted before the face so that they lie beneath it, and their alpha is multiplied by the
      // text's so that they fade together.
      auto emit = [&](Vec2 offsetPx, uint32_t c) {
        for (const GlyphQuad& q : g.glyphs) {
          Rect lr{origin.x + (q.min.x + offsetPx.x) / scale,
                  origin.y + (q.min.y + offsetPx.y) / scale, (q.max.x - q.min.x) / scale,
                  (q.max.y - q.min.y) / scale};
          g.rect(atlas, e.toScreen, lr, q.uvMin, q.uvMax, c);
        }
      };
      if (text->shadow) {
        Color sc = text->shadowColor;
        sc.a *= col.a;
        emit(text->shadowDistance * scale, pack(sc));
      }
      if (text->outline) {
        Color oc = text->outlineColor;
        oc.a *= col.a;
        float d = text->outlineDistance * scale;
        for (Vec2 off : {Vec2{d, d}, Vec2{-d, d}, Vec2{d, -d}, Vec2{-d, -d}}) emit(off, pack(oc));
      }
      emit({0, 0}, pack(col));
    }
  }
  g.flush(screenW_, screenH_);
}

// ---- immediate mode ----
void UiSystem::beginGui() {
  // Commands refer to guiText_ by offset, so the two lists must be cleared together.
  gui_.clear();
  guiText_.clear();
  inGui_ = true;
  guiLayer_ = 0;
}

void UiSystem::addGuiCommand(GuiCommand c, std::string_view text) {
  // An offset is stored and not a pointer, because guiText_ may move as it grows. "Play" followed
  // by "Quit" gives begin 0 and 4, each with length 4. The caller's string is not needed
  // afterwards.
  c.textBegin = uint32_t(guiText_.size());
  c.textLength = uint32_t(text.size());
  guiText_.insert(guiText_.end(), text.begin(), text.end());
  gui_.push_back(std::move(c));
}

// Flips the rectangle to the bottom-left origin: on a screen 720 high, y 10 with height 40 becomes
// 670. The height is that of the last layout. Without an event system there is no click.
bool UiSystem::consumeGuiClick(const Rect& r) {
  auto* es = Runtime::current().findService<EventSystem>();
  return es &&
         es->consumeClick({r.x, float(screenH_) - r.y - r.height, r.width, r.height}, guiLayer_);
}

void UiSystem::claimGuiRect(const Rect& r) {
  if (auto* es = Runtime::current().findService<EventSystem>())
    es->claim({r.x, float(screenH_) - r.y - r.height, r.width, r.height}, guiLayer_);
}

void UiSystem::endGui() {
  inGui_ = false;
  // Runs before the early return, so the event system learns that the pass has ended even when
  // nothing is drawn.
  if (auto* es = Runtime::current().findService<EventSystem>()) es->endGuiPass();
  Renderer* r = Runtime::current().findService<Renderer>();
  if (gui_.empty() || !r || !r->drawingThisFrame()) return;
  if (gpu_ && gpu_->generation != gl::contextGeneration()) gpu_.reset();
  if (!gpu_) {
    gpu_ = std::make_unique<Gpu>();
    if (!gpu_->init()) Log::error("UI: shaders failed to build");
  }
  if (!gpu_->program) return;
  drawGui();
}

void UiSystem::drawGui() {
  Gpu& g = *gpu_;
  Runtime::current().findService<Renderer>()->bindFrameTarget();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Affine2 id;
  Texture* white = Texture::white().get();
  auto font = Font::get();
  // Commands are painted in the order they were issued; the layer affects only claims and clicks,
  // not what covers what.
  for (const GuiCommand& c : gui_) {
    // Top-left pixels to bottom-left pixels.
    Rect r{c.rect.x, float(screenH_) - c.rect.y - c.rect.height, c.rect.width, c.rect.height};
    if (c.kind == GuiCommand::Box) {
      g.rect(white, id, r, {0, 0}, {1, 1}, pack(c.color));
    } else if (c.kind == GuiCommand::TextureBox && c.texture) {
      g.rect(c.texture.get(), id, r, {0, 0}, {1, 1}, pack(c.color));
    } else if (c.kind == GuiCommand::Label && font) {
      TextLayoutOptions o;
      o.width = r.width;
      o.height = r.height;
      o.alignment = c.alignment;
      font->layout(guiText(c), c.fontSize, o, g.glyphs);
      Texture* atlas = font->atlas(c.fontSize).texture.get();
      uint32_t col = pack(c.color);
      for (const GlyphQuad& q : g.glyphs)
        g.rect(atlas, id,
               {r.x + q.min.x, r.y + r.height + q.min.y, q.max.x - q.min.x, q.max.y - q.min.y},
               q.uvMin, q.uvMax, col);
    }
  }
  g.flush(screenW_, screenH_);
}

// ---- engine::gui ----
namespace gui {
namespace {
// Gives the system only while a pass is open. Callers treat null as a request to do nothing, so a
// misplaced call costs a warning at most.
UiSystem* pass() {
  if (!Runtime::exists()) return nullptr;
  UiSystem& ui = UiSystem::get();
  if (!ui.inGuiPass()) {
    Log::warning("gui calls are only valid inside onGui");
    return nullptr;
  }
  return &ui;
}
}  // namespace

void label(const Rect& rect, std::string_view text, int fontSize, Color color,
           TextAnchor alignment) {
  if (UiSystem* ui = pass()) {
    UiSystem::GuiCommand c{UiSystem::GuiCommand::Label, rect};
    c.fontSize = std::max(1, fontSize);
    c.color = color;
    c.alignment = alignment;
    ui->addGuiCommand(std::move(c), text);
  }
}

void box(const Rect& rect, Color color) {
  if (UiSystem* ui = pass()) {
    UiSystem::GuiCommand c{UiSystem::GuiCommand::Box, rect};
    c.color = color;
    ui->addGuiCommand(std::move(c));
  }
}

void drawTexture(const Rect& rect, const std::shared_ptr<Texture>& texture, Color tint) {
  if (UiSystem* ui = pass()) {
    UiSystem::GuiCommand c{UiSystem::GuiCommand::TextureBox, rect};
    c.color = tint;
    c.texture = texture;
    ui->addGuiCommand(std::move(c));
  }
}

void claim(const Rect& rect) {
  if (UiSystem* ui = pass()) ui->claimGuiRect(rect);
}

// Applies to the claims and clicks that follow, until it is set again or the next beginGui returns
// it to 0.
void setLayer(int layer) {
  if (UiSystem* ui = pass()) ui->setGuiLayer(layer);
}

// Claims its area whether or not it was clicked, queues the box before the label so that the text
// lies on top, and returns true when a click inside the rectangle was consumed on the current
// layer.
bool button(const Rect& rect, std::string_view text, int fontSize) {
  UiSystem* ui = pass();
  if (!ui) return false;
  ui->claimGuiRect(rect);
  box(rect, {0.15f, 0.17f, 0.2f, 0.9f});
  label(rect, text, fontSize, Color::white(), TextAnchor::MiddleCenter);
  return ui->consumeGuiClick(rect);
}
}  // namespace gui

}  // namespace engine
