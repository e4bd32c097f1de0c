#include "engine/render/Shaders.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {
GLuint compile(GLenum kind, const std::string& src, const std::string& label) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error("Shader " + label + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " +
               log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

uint32_t buildProgram(const std::string& vertex, const std::string& fragment,
                      const std::string& label) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, label);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, label);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error("Shader " + label + " (link): " + log);
    glDeleteProgram(p);
    return 0;
  }
  // The compiler's library of built-in functions holds several megabytes
  // while it is up, and builds are rare after a scene's first frames: it is
  // let go at once, before the draws that follow allocate their own. The
  // next build brings it back (about 5 ms).
  glReleaseShaderCompiler();
  return p;
}

// Lit surfaces. Variants by #define: SHADOWS, SPECULAR, POINT_LIGHTS (the
// three need PER_PIXEL), UNLIT, TEXTURED.
//
// Sun and sky light are constant across the flat faces this game is built
// of, so they are lit per vertex and brought to display space there
// (gamma 2: a square root per vertex instead of per pixel). Pixels only
// darken for shadows, add highlights and point lights, and fog: the
// software rasteriser is bound by per-pixel work. The material colour, the
// vertex colour and that light also multiply per vertex into one tint:
// fewer values to set up per triangle and to interpolate per pixel.
const char* const kLitVertex = R"(
#if defined(POINT_LIGHTS) || defined(WATER)
#define LIGHT_APART  // these need the surface colour and its light apart
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uColor;
uniform vec4 uUvST;
uniform float uWorldUV;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uExposure;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
out float vDepth;  // along the view direction: fog reads it (exact to interpolate)
#ifdef PER_PIXEL
out vec3 vWorldPos;
out vec3 vNormal;
#endif
out vec2 vUv;
#ifdef LIGHT_APART
out vec4 vColor;
out vec3 vLit;    // display-space light multiplier in full light
#else
out vec4 vTint;   // material times vertex colour, times that light when lit
#endif
#ifdef SHADOWS
out vec3 vShade;  // factor that leaves only the sky light (in shadow)
out vec3 vShadowPos;  // shadow map coordinates (the sun's projection is orthographic)
#endif
#ifdef WATER
out vec4 vSky;  // the sky it mirrors (rgb) and how much (a), per vertex
#endif
vec3 toDisplay(vec3 l) { return sqrt(l * uExposure / (1.0 + 0.12 * l)); }
void main() {
  vec4 wp = iModel * vec4(aPos, 1.0);
  // Model matrices are rotation times scale, so the inverse transpose is
  // the same matrix with each column divided by its squared length.
  mat3 m3 = mat3(iModel);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vec3 n = normalize(m3 * (aNormal / s2));
#ifdef PER_PIXEL
  vNormal = n;
  vWorldPos = wp.xyz;
#endif
  vDepth = dot(wp.xyz - uCamPos, uCamForward);
  vec2 uv = aUv;
  if (uWorldUV > 0.0) {
    vec3 an = abs(n);
    uv = an.y > max(an.x, an.z) ? wp.xz : (an.x > an.z ? wp.zy : wp.xy);
    uv *= uWorldUV;
  }
  vUv = uv * uUvST.xy + uUvST.zw;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 full = ambient + uSunColor * max(dot(n, uSunDir), 0.0);
  vec3 lit = toDisplay(full);
#ifdef LIGHT_APART
  vColor = aColor;
  vLit = lit;
#else
  vTint = uColor * aColor;
#ifndef UNLIT
  vTint.rgb *= lit;
#endif
#endif
#ifdef WATER
  {
    vec3 toEye = normalize(uCamPos - wp.xyz);
    vec3 wn = swellNormal(wp.xz);
    vSky = vec4(skyIn(reflect(-toEye, wn)), fresnel(wn, toEye));
  }
#endif
#ifdef SHADOWS
  vShade = toDisplay(ambient) / max(lit, vec3(1e-4));
  vShadowPos = (uLightViewProj * vec4(wp.xyz + n * 0.04, 1.0)).xyz * 0.5 + 0.5;
#endif
  gl_Position = uViewProj * wp;
}
)";

const char* const kLitFragment = R"(
#if defined(POINT_LIGHTS) || defined(WATER)
#define LIGHT_APART
#endif
#ifdef PER_PIXEL
in vec3 vWorldPos;
in vec3 vNormal;
#endif
in float vDepth;
in vec2 vUv;
#ifdef LIGHT_APART
in vec4 vColor;
in vec3 vLit;
#else
in vec4 vTint;
#endif
#ifdef SHADOWS
in vec3 vShade;
in vec3 vShadowPos;
#endif
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;  // display space, intensity applied
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec4 uPointSpot[8];  // spot lights: direction and cosine of the half angle (-2: all round)
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uGloss;
uniform vec3 uWindowGlow;  // colour of lit windows (texture alpha masks)
#ifdef WATER
in vec4 vSky;
#endif
out vec4 fragColor;

#ifdef SHADOWS
float shadowAt(vec3 p) {
  // No branches: outside the map the border reads as lit.
  p.z = min(p.z, 1.0);
  // Each lookup already compares and filters 2 x 2 texels. The tap count
  // is a variant, not a uniform: the rasteriser runs both sides of a branch.
#ifdef SOFT_SHADOWS
  float s = texture(uShadowMap, p + vec3(-0.75, -0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(0.75, -0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(-0.75, 0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(0.75, 0.75, 0.0) * uShadowTexel);
  return s * 0.25;
#else
  return texture(uShadowMap, p);
#endif
}
#endif

void main() {
#ifdef TEXTURED
  vec4 tex = texture(uMainTex, vUv);
#else
  const vec4 tex = vec4(1.0);
#endif
#ifdef LIGHT_APART
  vec4 base = uColor * vColor * tex;
  vec3 light = vLit;
#else
  vec4 base = vTint * tex;
  vec3 light = vec3(1.0);  // in the tint already
#endif
  float glass = 1.0 - tex.a;
#ifdef UNLIT
  vec3 outc = base.rgb;
#else
  float sh = 1.0;
#ifdef SHADOWS
  sh = mix(1.0, shadowAt(vShadowPos), uShadowStrength);
  light *= mix(vShade, vec3(1.0), sh);
#endif
  vec3 outc = base.rgb * light;
#ifdef WATER
  // The ripple texture only mottles the water a little; vertex alpha marks
  // foam (along the shore), broken up by the drifting ripples.
  float foam = (1.0 - vColor.a) * smoothstep(0.3, 0.55, tex.r);
  outc = uColor.rgb * (0.8 + 0.35 * tex.r) * light;
  base.a = uColor.a;
#ifdef PER_PIXEL
  {
    // Waves per pixel: facets turned to the sun are brighter (so they show
    // in any light), the sky they mirror, and the sun glinting off them.
    vec3 v = normalize(uCamPos - vWorldPos);
    vec3 n = waveNormal(vWorldPos.xz, vDepth);
    outc *= 1.0 + 2.0 * (dot(n, uSunDir) - uSunDir.y);
    vec3 r = reflect(-v, n);
    float fr = fresnel(n, v);
    outc = mix(outc, skyIn(r), fr);
    float g = max(dot(r, uSunDir), 0.0);
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    outc += uSunColor * (g * sh * 0.8);
    base.a = mix(base.a, 1.0, fr);
  }
#else
  outc = mix(outc, vSky.rgb, vSky.a);
  base.a = mix(base.a, 1.0, vSky.a);
#endif
  outc = mix(outc, vec3(0.92) * light, foam);
  base.a = mix(base.a, 1.0, foam);
#endif
#if defined(SPECULAR) && !defined(WATER)
  vec3 n = normalize(vNormal);
  float ndl = dot(n, uSunDir);
  if (ndl > 0.0) {
    vec3 v = normalize(uCamPos - vWorldPos);
    vec3 h = normalize(uSunDir + v);
    float gloss = clamp(uGloss + glass * 0.6, 0.0, 1.0);
    float power = gloss * 96.0 + 4.0;
    outc += uSunColor * (exp2(power * log2(max(dot(n, h), 1e-4)) - 1.0) * gloss * sh * 0.5);
  }
#endif
#ifdef POINT_LIGHTS
  {
    vec3 np = normalize(vNormal);
    vec3 p = vec3(0.0);
    for (int i = 0; i < uPointCount; ++i) {
      vec3 l = uPointPosRange[i].xyz - vWorldPos;
      float d = length(l);
      float r = uPointPosRange[i].w;
      float att = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
      att *= att;
      vec3 ld = l / max(d, 1e-4);
      // Soft cone edge over the outer tenth of a spot light's angle.
      float c = dot(-ld, uPointSpot[i].xyz);
      att *= clamp((c - uPointSpot[i].w) * 10.0 / max(1.0 - uPointSpot[i].w, 1e-3), 0.0, 1.0);
      p += uPointColor[i] * (max(dot(np, ld), 0.0) * att);
    }
    // Added in linear light, back to display space.
    outc = sqrt(outc * outc + base.rgb * base.rgb * p);
  }
#endif
#endif
  outc += uEmission + glass * uWindowGlow;
  fragColor = vec4(mix(uFogColor, min(outc, vec3(1.0)), fogLeft(vDepth)), base.a);
}
)";

// How much of a surface the fog leaves at view depth d, for every fog mode
// (prepended to the fragment stages of the lit and blob programs; the
// renderer's fogCurve sets the coefficients).
const char* const kFogCurve = R"(
uniform vec4 uFogCurve;
float fogLeft(float d) {
  return clamp(uFogCurve.x * d + uFogCurve.y, 0.0, 1.0) * exp2(d * (uFogCurve.z + uFogCurve.w * d));
}
)";

// Wave trains on water (prepended to both stages of its programs). Each
// slopes the surface by its gradient; their speeds are whole multiples of a
// quarter radian a second, to match the renderer's wrapping clock.
const char* const kWaterWaves = R"(
uniform float uTime;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
vec2 swellSlope(vec2 p) {
  const vec2 d1 = vec2(0.8, 0.6), d2 = vec2(-0.6, 0.8);
  return d1 * (0.09 * cos(dot(p, d1) * 0.21 + uTime * 1.25)) +
         d2 * (0.07 * cos(dot(p, d2) * 0.33 - uTime * 1.75));
}
vec3 swellNormal(vec2 p) {
  vec2 s = swellSlope(p);
  return normalize(vec3(-s.x, 1.0, -s.y));
}
// Long swells and a finer chop that fades with distance (it would only
// shimmer there).
vec3 waveNormal(vec2 p, float dist) {
  const vec2 d3 = vec2(0.28, -0.96), d4 = vec2(-0.93, -0.37), d5 = vec2(0.6, -0.8);
  vec2 chop = d3 * (0.2 * cos(dot(p, d3) * 1.3 + uTime * 2.75)) +
              d4 * (0.16 * cos(dot(p, d4) * 2.1 - uTime * 3.25)) +
              d5 * (0.1 * cos(dot(p, d5) * 3.4 + uTime * 4.25));
  vec2 s = swellSlope(p) + chop / (1.0 + dist * 0.02);
  return normalize(vec3(-s.x, 1.0, -s.y));
}
vec3 skyIn(vec3 r) { return mix(uSkyHorizon, uSkyTop, sqrt(max(r.y, 0.0))); }
// How much of the sky a surface with normal `n` mirrors towards the eye.
float fresnel(vec3 n, vec3 toEye) {
  float f = 1.0 - max(dot(n, toEye), 0.0);
  float f2 = f * f;
  return 0.08 + 0.92 * f2 * f2 * f;
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (iModel * vec4(aPos, 1.0)); }
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// Soft shadow blobs on the ground: a rounded rectangle per moving thing,
// darkest in the middle, faded with the fog.
const char* const kBlobVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aBlob;  // corner (-1..1, -1..1), darkness
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform mat4 uLightViewProj;
out vec3 vBlob;
out float vDepth;
out vec3 vShadowPos;
void main() {
  vBlob = aBlob;
  vDepth = dot(aPos - uCamPos, uCamForward);
  vShadowPos = (uLightViewProj * vec4(aPos, 1.0)).xyz * 0.5 + 0.5;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kBlobFragment = R"(
in vec3 vBlob;
in float vDepth;
in vec3 vShadowPos;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
  float d = length(max(abs(vBlob.xy) - 0.45, 0.0)) / 0.55;
  float a = vBlob.z * (1.0 - smoothstep(0.0, 1.0, d));
#ifdef SHADOWS
  // Ground already in a still thing's shadow gets no darker.
  a *= texture(uShadowMap, vec3(vShadowPos.xy, min(vShadowPos.z, 1.0)));
#endif
  fragColor = vec4(0.0, 0.0, 0.0, a * fogLeft(vDepth));
}
)";

// Behind everything: sky gradient and sun; stars and the moon only in the
// night program (the rasteriser runs both sides of a branch, so a day sky
// would pay for them on every pixel). Drawn as columns across the view, each
// over the stretch where the sky is more than its ground colour: the
// rasteriser pays for every pixel a draw covers, even those that fail the
// depth test.
const char* const kSkyVertex = R"(
uniform mat3 uSkyBasis;  // camera rotation with the frustum's half extents folded in
uniform vec2 uSpans[SKY_COLUMNS];  // each column's bottom and top
out vec3 vDir;
void main() {
  // Two triangles a column.
  int column = gl_VertexID / 6, corner = gl_VertexID % 6;
  bool right = corner == 1 || corner == 2 || corner == 4;
  bool top = corner == 2 || corner == 4 || corner == 5;
  vec2 span = uSpans[column];
  vec2 p = vec2(float(column + int(right)) * (2.0 / float(SKY_COLUMNS)) - 1.0, top ? span.y : span.x);
  // The view direction is linear in screen position, so it interpolates exactly.
  vDir = uSkyBasis * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uStars;
uniform vec3 uMoonDir;
uniform float uMoon;
out vec4 fragColor;
float hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
  vec3 dir = normalize(vDir);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uTop, sqrt(h)) : mix(uHorizon, uGround, clamp(-h * 4.0, 0.0, 1.0));
  float sd = max(dot(dir, uSunDir), 0.0);
  float s8 = sd * sd;
  s8 *= s8;
  s8 *= s8;
  float s64 = s8 * s8;
  s64 *= s64;
  s64 *= s64;
  float disc = smoothstep(1.0 - uSunSize * 0.02, 1.0 - uSunSize * 0.015, sd);
  c += uSunColor * (disc + s64 * 0.35 + s8 * 0.12);
#ifdef NIGHT
  if (uStars > 0.0 && h > 0.0) {
    float s = hash(floor(dir * 220.0));
    c += vec3(smoothstep(0.985, 1.0, s) * uStars * clamp(h * 3.0, 0.0, 1.0));
  }
  if (uMoon > 0.0) {
    // A pale disc about three degrees across with darker seas, in a faint halo.
    float md = dot(dir, uMoonDir);
    vec3 q = (dir - uMoonDir * md) * 38.0;  // 1 at the disc's edge
    float disc = smoothstep(1.06, 0.94, length(q)) * step(0.0, md);
    float seas = 0.2 * smoothstep(0.55, 0.1, length(q - vec3(0.3, 0.25, 0.1))) +
                 0.14 * smoothstep(0.45, 0.05, length(q + vec3(0.35, -0.1, 0.3)));
    float halo = smoothstep(0.975, 1.0, md);
    halo *= halo;
    c = mix(c, vec3(0.93, 0.92, 0.84) * (1.0 - seas), disc * uMoon);
    c += vec3(0.16, 0.18, 0.24) * (halo * uMoon);
  }
#endif
  fragColor = vec4(c, 1.0);
}
)";

// UI quads in pixels (origin bottom-left), colour times texture; text
// atlases hold coverage in alpha.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// Untextured UI quads: the colour alone.
const char* const kUiSolidFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace engine::gl
