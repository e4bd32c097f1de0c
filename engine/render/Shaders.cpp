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
    Log::error("Shader " + label + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               ": " + log);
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
  return p;
}

// Lit surfaces. Variants by #define: SHADOWS, SPECULAR, UNLIT.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvST;
uniform float uWorldUV;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
  vec4 wp = iModel * vec4(aPos, 1.0);
  mat3 nm = transpose(inverse(mat3(iModel)));
  vNormal = normalize(nm * aNormal);
  vWorldPos = wp.xyz;
  vec2 uv = aUv;
  if (uWorldUV > 0.0) {
    vec3 an = abs(vNormal);
    uv = an.y > max(an.x, an.z) ? wp.xz : (an.x > an.z ? wp.zy : wp.xy);
    uv *= uWorldUV;
  }
  vUv = uv * uUvST.xy + uUvST.zw;
  vColor = aColor;
  vShadowPos = uLightViewProj * vec4(wp.xyz + vNormal * 0.04, 1.0);
  gl_Position = uViewProj * wp;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uShadowTaps;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec4 uFog;  // mode, density, start, end
uniform float uGloss;
uniform float uWindowGlow;
uniform float uExposure;
uniform float uReceiveShadows;
out vec4 fragColor;

vec3 aces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

#ifdef SHADOWS
float shadowAt(vec3 p) {
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  if (uShadowTaps <= 1) return texture(uShadowMap, p);
  float s = 0.0;
  if (uShadowTaps <= 4) {
    s += texture(uShadowMap, p + vec3(-0.5, -0.5, 0.0) * uShadowTexel);
    s += texture(uShadowMap, p + vec3(0.5, -0.5, 0.0) * uShadowTexel);
    s += texture(uShadowMap, p + vec3(-0.5, 0.5, 0.0) * uShadowTexel);
    s += texture(uShadowMap, p + vec3(0.5, 0.5, 0.0) * uShadowTexel);
    return s * 0.25;
  }
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      s += texture(uShadowMap, p + vec3(float(x), float(y), 0.0) * uShadowTexel);
  return s / 9.0;
}
#endif

void main() {
  vec4 tex = texture(uMainTex, vUv);
  vec4 base = uColor * vColor * tex;
  vec3 albedo = pow(base.rgb, vec3(2.2));
  float glass = 1.0 - tex.a;
#ifdef UNLIT
  vec3 lit = albedo;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float hemi = n.y * 0.5 + 0.5;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, hemi);
  float ndl = max(dot(n, uSunDir), 0.0);
  float sh = 1.0;
#ifdef SHADOWS
  if (ndl > 0.0 && uReceiveShadows > 0.5) {
    vec3 sp = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    sh = mix(1.0, shadowAt(sp), uShadowStrength);
  }
#endif
  vec3 diffuse = ambient + uSunColor * (ndl * sh);
  vec3 spec = vec3(0.0);
  vec3 v = normalize(uCamPos - vWorldPos);
#ifdef SPECULAR
  if (ndl > 0.0) {
    vec3 h = normalize(uSunDir + v);
    float gloss = clamp(uGloss + glass * 0.6, 0.0, 1.0);
    float power = exp2(gloss * 10.0 + 1.0);
    spec = uSunColor * (pow(max(dot(n, h), 0.0), power) * gloss * 0.6 * sh);
  }
#endif
  for (int i = 0; i < uPointCount; ++i) {
    vec3 l = uPointPosRange[i].xyz - vWorldPos;
    float d = length(l);
    float r = uPointPosRange[i].w;
    float att = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
    att *= att;
    diffuse += uPointColor[i] * (max(dot(n, l / max(d, 1e-4)), 0.0) * att);
  }
  vec3 lit = albedo * diffuse + spec;
#endif
  lit += uEmission;
  lit += glass * uWindowGlow * vec3(1.0, 0.78, 0.45);
  float dist = length(uCamPos - vWorldPos);
  float fog = 1.0;
  if (uFog.x > 2.5) {
    float k = uFog.y * dist;
    fog = exp(-k * k);
  } else if (uFog.x > 1.5) {
    fog = exp(-uFog.y * dist);
  } else if (uFog.x > 0.5) {
    fog = clamp((uFog.w - dist) / max(uFog.w - uFog.z, 1e-3), 0.0, 1.0);
  }
  vec3 outc = aces(lit * uExposure);
  outc = pow(outc, vec3(1.0 / 2.2));
  outc = mix(uFogColor, outc, fog);
  fragColor = vec4(outc, base.a);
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

// Full-screen triangle behind everything: sky gradient, sun, stars.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uStars;
out vec4 fragColor;
float hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uTop, pow(clamp(h, 0.0, 1.0), 0.55))
                   : mix(uHorizon, uGround, clamp(-h * 4.0, 0.0, 1.0));
  float sd = dot(dir, uSunDir);
  if (uSunSize > 0.0) {
    float disc = smoothstep(1.0 - uSunSize * 0.02, 1.0 - uSunSize * 0.015, sd);
    float glow = pow(max(sd, 0.0), 64.0) * 0.35 + pow(max(sd, 0.0), 8.0) * 0.12;
    c += uSunColor * (disc + glow);
  }
  if (uStars > 0.0 && h > 0.0) {
    vec3 cell = floor(dir * 220.0);
    float s = hash(cell);
    c += vec3(smoothstep(0.985, 1.0, s) * uStars * clamp(h * 3.0, 0.0, 1.0));
  }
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

}  // namespace engine::gl
