// The OpenGL 3.3 core renderer (through libepoxy).
//
// Sections: 1. GL helpers and programs  2. resource caches (meshes, textures, text atlas)
// 3. the scene pass (sky, shadows, instanced meshes, particles)  4. the interface pass
// 5. the frame and the factory.
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

namespace engine::render {

namespace {

// ---- 1. GL helpers and programs ----------------------------------------------------------

const char* kLitVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
layout(location=7) in vec4 iColor;
layout(location=8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uHasUv;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out vec4 vColor; out vec4 vEmission; out vec4 vLight;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 w = M * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(M) * aNormal;
  vUv = uHasUv == 1 ? aUv : vec2(aPos.x + aPos.y, aPos.z + aPos.y) * 0.5;
  vColor = iColor; vEmission = iEmission;
  vLight = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

const char* kSkyFunctions = R"(
uniform vec3 uSkyZenith; uniform vec3 uSkyHorizon; uniform vec3 uSkyGround;
vec3 skyColor(vec3 d) {
  float h = d.y;
  if (h < 0.0) return mix(uSkyHorizon, uSkyGround, clamp(-h * 5.0, 0.0, 1.0));
  return mix(uSkyHorizon, uSkyZenith, pow(clamp(h, 0.0, 1.0), 0.55));
}
uniform int uGrade;
vec3 grade(vec3 c) {
  if (uGrade == 0) return c;
  c = clamp(c, 0.0, 1.0);
  c = mix(c, c * c * (3.0 - 2.0 * c), 0.3);
  return c * vec3(1.04, 1.0, 0.95);
}
)";

// Lights a mesh fragment in a fixed order: base colour, occlusion detail, sun with shadow, up to
// eight point or spot lights, sky reflection, emission, fog, grading. Fog comes after emission, so
// glowing parts fade with distance too. A point light's falloff is squared, so at half its range
// it gives 0.25. The array size 8 has to match setPointLights(). Points outside the shadow map
// count as lit.
const char* kLitFs = R"(
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in vec4 vColor; in vec4 vEmission; in vec4 vLight;
out vec4 fragColor;
uniform vec3 uSunDir; uniform vec3 uSunColor; uniform vec3 uAmbient; uniform vec3 uCamPos;
uniform int uFogMode; uniform vec3 uFogColor; uniform float uFogDensity; uniform float uFogStart; uniform float uFogEnd;
uniform sampler2D uMainTex; uniform int uHasMainTex;
uniform sampler2D uDetailTex; uniform int uHasDetail;
uniform sampler2DShadow uShadow; uniform int uHasShadow; uniform float uShadowTexel;
uniform float uReflect;
uniform int uPointCount; uniform vec4 uPointPos[8]; uniform vec4 uPointColor[8]; uniform vec4 uPointDir[8];
float shadowAt() {
  if (uHasShadow == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  // Four taps of the filtered depth comparison: a soft edge for the price of four lookups.
  float s = 0.0;
  s += texture(uShadow, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - 0.0015));
  s += texture(uShadow, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - 0.0015));
  s += texture(uShadow, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - 0.0015));
  s += texture(uShadow, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - 0.0015));
  return s * 0.25;
}
void main() {
  vec4 base = vColor;
  if (uHasMainTex == 1) base *= texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y));
  vec3 emission = vEmission.rgb;
  if (uHasDetail == 1) {
    // The occlusion map darkens (dirt); the emission follows it, strongest where it is darkest.
    vec3 detail = texture(uDetailTex, vUv * 0.5).rgb;
    base.rgb *= mix(vec3(1.0), detail, 0.85);
    emission *= 1.0 - detail;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos - vWorld);
  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float sh = shadowAt();
  float gloss = vEmission.w;
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), 16.0 + gloss * 112.0) * (0.05 + gloss * 0.6);
  vec3 col = base.rgb * (uAmbient + uSunColor * ndl * sh) + uSunColor * spec * sh;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    d /= max(dist, 0.001);
    if (uPointDir[i].w > 0.0) att *= smoothstep(uPointDir[i].w, uPointDir[i].w + 0.1, dot(-d, uPointDir[i].xyz));
    col += base.rgb * uPointColor[i].rgb * max(dot(n, d), 0.0) * att * att;
  }
  if (uReflect > 0.0) {
    float fres = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 r = reflect(-v, n);
    col = mix(col, skyColor(r), clamp(fres * (0.25 + gloss) * uReflect, 0.0, 0.8));
  }
  col += emission;
  float dist = length(uCamPos - vWorld);
  float f = 1.0;
  if (uFogMode == 1) f = clamp((uFogEnd - dist) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
  else if (uFogMode == 2) f = exp(-uFogDensity * dist);
  else if (uFogMode == 3) f = exp(-(uFogDensity * dist) * (uFogDensity * dist));
  col = mix(uFogColor, col, f);
  fragColor = vec4(grade(col), base.a);
}
)";

// Uses the same attribute locations for the position and model matrix as the lit shader, so the
// depth pass can draw with the same vertex arrays; the other attributes stay unread.
const char* kDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";
// Empty because depth is written without shader code and the shadow frame buffer has no colour
// attachment.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Makes one triangle from the vertex number alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3),
// which covers the whole viewport without a vertex buffer. The depth 0.9999 lies just in front of
// the cleared value, so the sky passes the test where nothing was drawn.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";
const char* kSkyFs = R"(
in vec2 vNdc; out vec4 fragColor;
uniform mat4 uInvViewProj; uniform vec3 uCamPos; uniform vec3 uSunDir; uniform vec3 uSunColor;
uniform vec3 uFogColor; uniform float uFogHaze;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCamPos);
  vec3 c = skyColor(d);
  float s = max(dot(d, -uSunDir), 0.0);
  c += uSunColor * (pow(s, 900.0) * 4.0 + pow(s, 12.0) * 0.12);
  c = mix(c, uFogColor, uFogHaze * pow(1.0 - abs(d.y), 3.0));
  fragColor = vec4(grade(c), 1.0);
}
)";

// Builds a quad that faces the camera by moving each corner along the camera's right and up axes.
// Corners run from -1 to 1, so the factor 0.5 makes iPosSize.w the full width.
const char* kParticleVs = R"(#version 330 core
layout(location=0) in vec2 aCorner;
layout(location=1) in vec4 iPosSize;
layout(location=2) in vec4 iColor;
uniform mat4 uViewProj; uniform vec3 uRight; uniform vec3 uUp;
out vec2 vCorner; out vec4 vColor;
void main() {
  vec3 w = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w * 0.5;
  vCorner = aCorner; vColor = iColor;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";
// r is the squared distance from the centre, so what lies outside the circle is dropped and the
// alpha falls smoothly: halfway out r is 0.25 and 75 % of the alpha is left.
const char* kParticleFs = R"(#version 330 core
in vec2 vCorner; in vec4 vColor; out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r));
}
)";

// Positions are frame pixels counted from the bottom left: x = 960 on a frame 1920 wide maps to 0,
// the middle of clip space.
const char* kUiVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv; out vec4 vColor;
void main() {
  vUv = aUv; vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Text, pictures and plain rectangles share this shader: glyph texels are white with the shape in
// alpha, and plain quads sample a white texel, so the multiplication leaves the vertex colour.
const char* kUiFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor; out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Returns 0 on failure after logging the driver's message, so callers test the id. The version
// line must already stand at the start of the source.
GLuint compile(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them; 0 means that a stage or the link failed, with the reason in
// the log.
GLuint program(const std::string& vs, const std::string& fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program keeps what it needs; attached shaders are only flagged here and go away
    // together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("shader program does not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A GL program with its uniform locations, each looked up once by name. glUniform calls act on the
// program in use, so glUseProgram must come before setting values through these locations.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint operator[](const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        const GLint l = glGetUniformLocation(id, name);
        // A name that is not an active uniform gives -1, which is stored like the others; GL
        // ignores writes to location -1, so callers need no check.
        locs.emplace(name, l);
        return l;
    }
};

Vector3 rgb(const Color& c) {
    return Vector3(c.r, c.g, c.b);
}

// ---- 2. resource caches ------------------------------------------------------------------

struct GpuMesh {
    // Weak, so the cache does not keep a mesh alive. It also tells a new mesh from a dead one that
    // had the same address, as the cache is keyed by raw pointer.
    std::weak_ptr<Mesh> source;
    // The mesh's version() at upload time; a different number makes gpuMesh() upload again.
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool hasUv = false;
    long lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    // Set when no pixels were found, so the search is not repeated on each request. With id 0 and
    // this false, loading has not been tried yet.
    bool missing = false;
    long lastUsed = 0;
};

// Lines of text packed on shelves of one atlas texture; a full atlas starts again empty.
class TextAtlas {
public:
    // Side of the square atlas in texels; drawImage() and drawText() divide by it to turn texel
    // positions into texture coordinates.
    static constexpr int kSize = 2048;
    // Place and size of the stored texels, without a border. A width of 0 marks a picture name
    // that cannot be packed; lines of text never store it.
    struct Entry {
        int x = 0, y = 0, w = 0, h = 0;
        long lastUsed = 0;
        int fullW = 0, fullH = 0;  // a picture's size before it was made smaller for the atlas
    };

    // Needs a current GL context. The storage is allocated without contents; reset() then writes
    // the white corner block and sets the cursor.
    void init() {
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps filtering at the atlas edge from blending in texels of the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        reset();
    }
    void shutdown() {
        if (tex_) glDeleteTextures(1, &tex_);
        tex_ = 0;
    }
    GLuint texture() const { return tex_; }
    /// The white texels untextured quads sample.
    Vector2 whiteUv() const { return Vector2(2.0f / kSize, 2.0f / kSize); }

    // Finds or makes the atlas entry of one line of text. The key joins family, style, pixel size
    // and text with a separator, so the same words in another size get their own entry. On a miss
    // the line is rasterized and uploaded at once. Null means that there is no bitmap or no room.
    // Use the pointer right away, since a later reset or ageing of the atlas removes the entry.
    const Entry* line(const FontKey& key, const std::string& text, long frame) {
        std::string k = key.family;
        k += '\x1f';
        k += std::to_string(static_cast<int>(key.style)) + '\x1f' + std::to_string(key.pixelSize) + '\x1f' +
             text;
        if (auto it = entries_.find(k); it != entries_.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        GlyphBitmap bmp;
        if (!FontMetrics::current().rasterize(key, text, bmp) || bmp.width <= 0 || bmp.height <= 0)
            return nullptr;
        // Limited so that the line and the gap of one texel fit the atlas width; a very long line
        // is cut at the right.
        const int w = std::min(bmp.width, kSize - 2), h = std::min(bmp.height, kSize - 2);
        if (!place(w, h)) {
            reset();
            if (!place(w, h)) return nullptr;
        }
        Entry e{cursorX_ - w - 1, shelfY_, w, h, frame};
        // All bytes start at 255, which makes the texels white; only the alpha is overwritten from
        // the glyph bitmap, so the vertex colour alone decides the colour of the text.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                    bmp.alpha[static_cast<size_t>(y) * static_cast<size_t>(bmp.width) +
                              static_cast<size_t>(x)];
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return &entries_.emplace(std::move(k), e).first->second;
    }

    /// A small picture (a sprite's texture) packed with a border of its own edge pixels, so the
    /// interface draws pictures and text from one texture. Null when it does not fit.
    const Entry* picture(const std::string& name, long frame) {
        // The prefix keeps picture names apart from the keys of text lines in the same map.
        const std::string k = std::string("\x1epic\x1f") + name;
        if (auto it = entries_.find(k); it != entries_.end()) {
            it->second.lastUsed = frame;
            // A remembered failure is answered with null here, so the pixels are not loaded again
            // while the name stays in use.
            return it->second.w > 0 ? &it->second : nullptr;
        }
        auto px = TextureSource::Pixels(name);
        if (!px || px->width > kMaxPicture || px->height > kMaxPicture) {
            entries_[k] = Entry{0, 0, 0, 0, frame};  // remembered as not packable
            return nullptr;
        }
        // The size before shrinking is kept because sprite rectangles and borders count in those
        // texels; drawImage() reads it when the sprite gives no texture size of its own.
        const int fullW = px->width, fullH = px->height;
        // Interface pictures are small on screen: kept at most kPackedSize texels on a side.
        const int factor = (std::max(px->width, px->height) + kPackedSize - 1) / kPackedSize;
        // The factor is the longer side divided by kPackedSize, rounded up: 300 x 200 gives (300 +
        // 127) / 128 = 3 and a stored picture of 100 x 66.
        if (factor > 1) *px = shrink(*px, factor);
        const int w = px->width + 2, h = px->height + 2;
        if (!place(w, h)) {
            reset();
            if (!place(w, h)) return nullptr;
        }
        // The reserved area starts at the cursor minus w minus 1; the entry points one texel
        // further in on both axes, past the border.
        Entry e{cursorX_ - w - 1 + 1, shelfY_ + 1, px->width, px->height, frame, fullW, fullH};
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Clamping the source position makes the border repeat the nearest edge pixel, so
                // linear filtering at the rim does not pick up a neighbour in the atlas.
                const int sx = std::clamp(x - 1, 0, px->width - 1), sy = std::clamp(y - 1, 0, px->height - 1);
                std::memcpy(
                    &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4],
                    px->at(sx, sy), 4);
            }
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The buffer includes the border, so the upload starts one texel before the entry on each
        // axis.
        glTexSubImage2D(GL_TEXTURE_2D, 0, e.x - 1, e.y - 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return &entries_.emplace(k, e).first->second;
    }
    // Pictures longer than this on either side stay out of the atlas; drawImage() then gives them
    // a texture of their own.
    static constexpr int kMaxPicture = 1024;
    static constexpr int kPackedSize = 128;

    /// Box-filtered copy, `factor` times smaller on each side.
    static PixelImage shrink(const PixelImage& in, int factor) {
        PixelImage out;
        out.width = std::max(1, in.width / factor);
        out.height = std::max(1, in.height / factor);
        out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    // Each channel is summed over a block of factor x factor source pixels and
                    // divided by their number, dropping the fraction; factor 3 averages 9 values.
                    // Rows and columns left over at the far edges are not read.
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            sum += in.at(x * factor + dx, y * factor + dy)[ch];
                    out.at(x, y)[ch] = static_cast<uint8_t>(sum / (factor * factor));
                }
        return out;
    }

    /// Drops lines unused for a while, so the atlas does not fill with old strings.
    void age(long frame) {
        // Checked every 300 frames. Forgetting an entry does not free its texels, as place() only
        // moves forward; the space comes back when reset() runs, here after the last entry is gone
        // or elsewhere when the atlas is full.
        if (frame % 300 != 0) return;
        for (auto it = entries_.begin(); it != entries_.end();)
            it = frame - it->second.lastUsed > 600 ? entries_.erase(it) : std::next(it);
        if (entries_.empty()) reset();
    }
    size_t size() const { return entries_.size(); }

private:
    // Reserves w x h texels plus a gap of one on the current shelf and moves the cursor past them.
    // When the width does not fit, a new shelf opens below the tallest item of the current one:
    // shelfY_ 0 with shelfH_ 8 leads to 9. False means that no height is left. Callers work back
    // from cursorX_ and shelfY_ to find the reserved area.
    bool place(int w, int h) {
        if (cursorX_ + w + 1 > kSize) {
            shelfY_ += shelfH_ + 1;
            cursorX_ = 0;
            shelfH_ = 0;
        }
        if (shelfY_ + h + 1 > kSize) return false;
        cursorX_ += w + 1;
        shelfH_ = std::max(shelfH_, h);
        return true;
    }
    // Forgets all entries and starts packing anew, so entry pointers handed out earlier are
    // invalid afterwards. The texture object is kept and only the white block is written again.
    void reset() {
        entries_.clear();
        // A white block at the corner for untextured quads.
        std::vector<uint8_t> white(8 * 8 * 4, 255);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        // First free column after the block of 8 texels and its gap; the first shelf starts as
        // high as the block.
        cursorX_ = 9;
        shelfY_ = 0;
        shelfH_ = 8;
    }

    GLuint tex_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    int cursorX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

// One interface corner: pixel position, texture coordinates and colour, 32 bytes in all. The
// attribute offsets 8 and 16 in init() depend on this order.
struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// Data of one drawn copy as the vertex shader reads it, 96 bytes. gpuMesh() points six attributes
// at steps of 16 bytes, so fields cannot be moved or added without changing the attributes as
// well.
struct Instance {
    float model[16];
    float color[4];
    float emission[4];
};

// Items with equal keys go out in one instanced draw. Colour and emission are not part of it, as
// they travel per instance: 50 boxes with one mesh and texture but different opaque tints make one
// draw call.
struct GroupKey {
    const Mesh* mesh;
    const Texture* mainTex;
    const Texture* detailTex;
    bool transparent;
    bool operator<(const GroupKey& o) const {
        return std::tie(transparent, mesh, mainTex, detailTex) <
               std::tie(o.transparent, o.mesh, o.mainTex, o.detailTex);
    }
};

// One instanced draw. gpu points into the mesh cache, whose map does not move its elements when it
// grows, and purge() removes entries only after the frame is drawn.
struct Group {
    GpuMesh* gpu = nullptr;
    std::shared_ptr<Texture> mainTex, detailTex;
    std::vector<Instance> instances;
    // Distance from the camera to the centre of the nearest instance, used to order whole groups.
    float sortDistance = 0;
};

// ---- the renderer --------------------------------------------------------------------------

class GlRenderer final : public IRenderer {
public:
    ~GlRenderer() override { shutdown(); }

    // Needs a current GL context. On false, ready_ stays unset, which makes draw() and shutdown()
    // return at once and readPixels() fail.
    bool init() override {
        // epoxy reports ten times the major version plus the minor one, so 33 stands for 3.3.
        if (epoxy_gl_version() < 33) {
            Log::Warning("OpenGL 3.3 is not available: drawing nothing");
            return false;
        }
        const std::string header = "#version 330 core\n";
        lit_.id = program(kLitVs, header + kSkyFunctions + kLitFs);
        depth_.id = program(kDepthVs, kDepthFs);
        sky_.id = program(kSkyVs, header + kSkyFunctions + kSkyFs);
        particle_.id = program(kParticleVs, kParticleFs);
        ui_.id = program(kUiVs, kUiFs);
        if (!lit_.id || !depth_.id || !sky_.id || !particle_.id || !ui_.id) return false;
        // The core profile refuses to draw without a bound vertex array, so the sky, which has no
        // vertex data, still needs an empty one.
        glGenVertexArrays(1, &emptyVao_);
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        // The vertex array remembers the buffer bound at each glVertexAttribPointer call, so the
        // buffer has to be bound first; later glBufferData calls on the same buffer need no new
        // setup.
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
        // Particles: a unit quad and per-particle position/size and colour.
        glGenVertexArrays(1, &particleVao_);
        glGenBuffers(1, &quadVbo_);
        glGenBuffers(1, &particleVbo_);
        glBindVertexArray(particleVao_);
        // Two triangles spanning -1 to 1, written as six corners because they are drawn without
        // indices.
        const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glEnableVertexAttribArray(1);
        // Each particle takes 32 bytes: position and size, then colour, in the order in which
        // drawParticles() writes them.
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
        // Divisor 1 moves on once per instance, so all six corners of a quad see the same
        // particle.
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
        atlas_.init();
        ready_ = true;
        checkErrors("init");
        return true;
    }

    // Sets the window's size in pixels, which only affects the final copy and readPixels(); the
    // frame itself takes its size from Screen. At least 1, because 0 means that no size was given
    // yet.
    void resize(int w, int h) override {
        drawableW_ = std::max(1, w);
        drawableH_ = std::max(1, h);
    }

    void setQuality(const RenderQuality& q) override { quality_ = q; }
    const RenderStats& stats() const override { return stats_; }
    int errorCount() const override { return errors_; }
    void finish() override {
        if (ready_) glFinish();
    }

    // Copies the last drawn frame as RGBA with the top row first. Fails before the first draw(),
    // as fbo_ and frameW_ are still 0 then. The call waits until GL has finished the drawing it
    // reads.
    bool readPixels(PixelImage& out) override {
        if (!ready_ || !fbo_ || frameW_ <= 0) return false;
        // The picture the window shows: a frame rendered at a lower resolution (the quality
        // setting) is stretched to the window's size first, as it is for the display.
        const int w = drawableW_ ? drawableW_ : frameW_;
        const int h = drawableH_ ? drawableH_ : frameH_;
        GLuint scaled = 0, scaledColour = 0;
        GLuint source = fbo_;
        // glReadPixels cannot scale, so a frame of another size goes through a temporary buffer:
        // 1280 x 720 shown in a 1920 x 1080 window is read as 1920 x 1080.
        if (w != frameW_ || h != frameH_) {
            glGenFramebuffers(1, &scaled);
            glGenRenderbuffers(1, &scaledColour);
            glBindRenderbuffer(GL_RENDERBUFFER, scaledColour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      scaledColour);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBlitFramebuffer(0, 0, frameW_, frameH_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            source = scaled;
        }
        out.width = w;
        out.height = h;
        out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (scaled) {
            glDeleteFramebuffers(1, &scaled);
            glDeleteRenderbuffers(1, &scaledColour);
        }
        // GL gives the bottom row first.
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> tmp(row);
        // Swaps rows from the outside in; with an odd height the middle row is its own mirror and
        // stays.
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = out.rgba.data() + static_cast<size_t>(y) * row;
            uint8_t* b = out.rgba.data() + static_cast<size_t>(h - 1 - y) * row;
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
        // Blending can leave other values in the frame's alpha, so it is set to opaque for the
        // saved picture.
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
        checkErrors("read pixels");
        return true;
    }

    // The GL context must still be current, as the ids are deleted through it. A second call, such
    // as the one from the destructor, finds ready_ false and returns.
    void shutdown() override {
        if (!ready_) return;
        for (auto& [k, m] : meshes_) freeMesh(m);
        meshes_.clear();
        for (auto& [k, t] : textures_)
            if (t.id) glDeleteTextures(1, &t.id);
        textures_.clear();
        atlas_.shutdown();
        freeFrame();
        freeShadow();
        for (GLuint p : {lit_.id, depth_.id, sky_.id, particle_.id, ui_.id})
            if (p) glDeleteProgram(p);
        GLuint vaos[] = {emptyVao_, uiVao_, particleVao_};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[] = {instanceVbo_, uiVbo_, quadVbo_, particleVbo_};
        glDeleteBuffers(4, bufs);
        ready_ = false;
    }

    // Draws one frame in a fixed order: clear, cameras by depth, interface, copy to the window,
    // cache cleanup. Drawing goes to an off-screen buffer of Screen's size, so the frame can have
    // another resolution than the window.
    void draw() override {
        if (!ready_) return;
        ++frame_;
        // These counters cover a single frame, unlike errors_, which keeps growing.
        stats_ = RenderStats{};
        frameW_ = std::max(1, Screen::width());
        frameH_ = std::max(1, Screen::height());
        stats_.width = frameW_;
        stats_.height = frameH_;
        ensureFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, frameW_, frameH_);
        // glClear obeys the scissor box and the depth mask, so both are reset before it.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        std::vector<Camera*> cams = Camera::allCameras();
        // Lower depth first, so later cameras draw over earlier ones; the stable sort keeps the
        // given order for equal depths.
        std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        // Gathered once and shared by all cameras; culling for each one happens in buildGroups().
        if (!cams.empty()) collectScene();
        for (Camera* c : cams) drawCamera(*c);
        drawInterface();

        // The frame onto the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes are copied pixel for pixel, others are stretched with linear filtering.
        // Before the first resize() the drawable size is 0 and the frame's own size is used.
        glBlitFramebuffer(
            0, 0, frameW_, frameH_, 0, 0, drawableW_ ? drawableW_ : frameW_,
            drawableH_ ? drawableH_ : frameH_, GL_COLOR_BUFFER_BIT,
            (drawableW_ == frameW_ && drawableH_ == frameH_) || !drawableW_ ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Comes after all drawing, because groups and batches refer to cache entries by pointer or
        // id.
        purge();
        checkErrors("frame");
    }

private:
    // GL may hold several error flags, and each glGetError call returns one and clears it, so the
    // loop runs until none is left. All are counted but only the first 10 are logged, so an error
    // repeated in each frame does not flood the log.
    void checkErrors(const char* where) {
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            ++errors_;
            if (errors_ <= 10) Log::Error(std::string("GL error ") + std::to_string(e) + " in " + where);
        }
    }

    // Builds the off-screen buffer on first use and again when the frame size changes.
    // Renderbuffers are enough, since the picture is only copied and read back, never sampled by a
    // shader.
    void ensureFrame() {
        if (fbo_ && fboW_ == frameW_ && fboH_ == frameH_) return;
        freeFrame();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, frameW_, frameH_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, frameW_, frameH_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("frame buffer incomplete");
        fboW_ = frameW_;
        fboH_ = frameH_;
    }
    void freeFrame() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
        if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
        // Zeroed so that ensureFrame() builds anew and a repeated call deletes nothing.
        fbo_ = colorRb_ = depthRb_ = 0;
    }
    // Makes a square depth texture with its own frame buffer, rebuilt only when another size is
    // asked for. A rebuild leaves the shadow buffer bound and an early return does not, so the
    // caller binds the target it needs.
    void ensureShadow(int size) {
        if (shadowFbo_ && shadowSize_ == size) return;
        freeShadow();
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Turns a lookup into a depth test against the third coordinate, as sampler2DShadow
        // expects; with linear filtering GL can blend several test results into a soft edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // Without a colour attachment, colour drawing and reading must be switched off, or GL 3.3
        // counts the frame buffer as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize_ = size;
    }
    void freeShadow() {
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTex_) glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
        shadowSize_ = 0;
    }

    // Returns the uploaded copy of a mesh, uploading when it is new, when its version changed, or
    // when its address used to belong to another mesh. The mesh must not be null. The pointer
    // stays valid until purge() drops the entry.
    GpuMesh* gpuMesh(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& g = meshes_[mesh.get()];
        g.lastUsed = frame_;
        if (g.vao && g.version == mesh->version() && !g.source.expired() && g.source.lock() == mesh)
            return &g;
        freeMesh(g);
        g.source = mesh;
        g.version = mesh->version();
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& uv = mesh->uv();
        // Texture coordinates count only when there is one per vertex; otherwise uHasUv makes the
        // shader derive them from the position.
        g.hasUv = uv.size() == v.size() && !v.empty();
        std::vector<float> data;
        data.reserve(v.size() * 8);
        for (size_t i = 0; i < v.size(); ++i) {
            // Vertices past the end of the normal list get one pointing straight up, so the shader
            // does not normalize a zero vector.
            const Vector3 nn = i < n.size() ? n[i] : Vector3(0, 1, 0);
            const Vector2 t = g.hasUv ? uv[i] : Vector2(0, 0);
            // Eight floats per vertex, 32 bytes, matching the attribute offsets 0, 12 and 24
            // below.
            data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, t.x, t.y});
        }
        std::vector<GLuint> idx(mesh->triangles().begin(), mesh->triangles().end());
        g.indexCount = static_cast<GLsizei>(idx.size());
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        // The element buffer binding belongs to the vertex array, so it must be made while g.vao
        // is bound and left alone until the array is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)),
                     idx.data(), GL_STATIC_DRAW);
        // Per-instance model matrix, colour and emission from the shared instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Locations 3 to 8 take one vec4 each: i = 0 to 3 are the matrix columns, 4 is the colour
        // at byte 64 and 5 the emission at byte 80.
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(16 * i));
            glVertexAttribDivisor(3 + i, 1);
        }
        glBindVertexArray(0);
        return &g;
    }
    // Leaves the cache entry in place with its ids at 0, so gpuMesh() can fill it again and a
    // repeated call deletes nothing.
    void freeMesh(GpuMesh& g) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        g.vao = g.vbo = g.ibo = 0;
    }

    // Returns the GPU texture of a name and path, loaded on first request, or null when there are
    // no pixels. The result is cached either way, so a generator or file that changes later shows
    // only after purge() has dropped the entry.
    GpuTexture* texture(const std::string& name, const std::string& path) {
        if (name.empty() && path.empty()) return nullptr;
        GpuTexture& t = textures_[name + '\x1f' + path];
        t.lastUsed = frame_;
        if (t.id) return &t;
        if (t.missing) return nullptr;
        auto px = TextureSource::Pixels(name, path);
        if (!px) {
            t.missing = true;
            return nullptr;
        }
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px->width, px->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px->rgba.data());
        // The minifying filter below reads the smaller levels; without them the texture would be
        // incomplete and could not be sampled properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Coordinates outside 0 to 1 repeat the picture, which the position-based ones of meshes
        // without their own rely on.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.width = px->width;
        t.height = px->height;
        return &t;
    }

    /// Drops GPU copies of meshes that no longer exist and of textures unused for a while.
    void purge() {
        atlas_.age(frame_);
        // The caches are scanned every 120 frames and drop what has been unused for more than 600,
        // so a texture goes 601 to 720 frames after its last use.
        if (frame_ % 120 != 0) return;
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.source.expired() || frame_ - it->second.lastUsed > 600) {
                freeMesh(it->second);
                // erase returns the next element, so the loop steps forward by itself only when
                // nothing was removed.
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastUsed > 600) {
                if (it->second.id) glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- 3. the scene pass -----------------------------------------------------------------

    struct SceneItem {
        MeshRenderer* renderer;
        // Shares ownership, so the mesh outlives the drawing of this frame; items_ lets go of it
        // at the next collectScene().
        std::shared_ptr<Mesh> mesh;
        Matrix4x4 model;
        // World box, worked out once per frame and then used by each pass for culling and sorting.
        Bounds bounds;
        int layer;
    };

    // Fills items_ with what can be drawn at all in this frame; layer, shadow mode and view are
    // judged later for each pass. Meshes without triangles are left out, as they would only cost a
    // draw call.
    void collectScene() {
        items_.clear();
        Engine* e = Engine::current();
        if (!e) return;
        for (MeshRenderer* r : e->FindObjectsOfType<MeshRenderer>()) {
            if (!r->isVisible()) continue;
            auto* f = r->gameObject()->GetComponent<MeshFilter>();
            if (!f || !f->sharedMesh() || f->sharedMesh()->triangleCount() == 0) continue;
            SceneItem it{
                r, f->sharedMesh(), r->transform()->localToWorldMatrix(), {}, r->gameObject()->layer()};
            it.bounds = it.mesh->bounds().Transformed(it.model);
            items_.push_back(std::move(it));
        }
    }

    // True only when the box lies wholly behind one of the planes. A box near a corner of the view
    // can be outside and still pass all six; it is then drawn needlessly, but no visible box is
    // dropped.
    static bool outside(const Bounds& b, const Matrix4x4& viewProj) {
        // Box against the six clip planes (Gribb-Hartmann).
        const glm::mat4 m = glm::transpose(viewProj);
        // After the transpose, m[i] is row i of the matrix. A point is in view when -w <= x <= w,
        // which gives w + x >= 0 and w - x >= 0, and the same for y and z. The planes are not
        // normalized, as only the sign of the result counts.
        const Vector4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                   m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            // Reach of the box along the plane's normal: extents (1, 2, 1) against (0, -1, 0) give
            // 2, so the box is dropped only when its centre is more than 2 behind the plane.
            const float r = glm::dot(b.extents, glm::abs(n));
            if (glm::dot(n, b.center) + p.w + r < 0) return true;
        }
        return false;
    }

    // Culls the scene items for a camera or for the shadow map and gathers them into instanced
    // groups. In the shadow pass textures and transparency are left out of the key, so items that
    // differ only there merge. The result follows the order of pointer values, so callers sort it
    // when the order matters.
    std::vector<Group> buildGroups(const Matrix4x4& viewProj, int mask, const Vector3& camPos,
                                   bool forShadow) {
        std::map<GroupKey, Group> groups;
        for (SceneItem& it : items_) {
            // Masking with 31 keeps the shift within the 32 bits of the mask; layer 3 is tested
            // against bit value 8.
            if (!(mask & (1 << (it.layer & 31)))) continue;
            if (forShadow && it.renderer->shadowCastingMode == ShadowCastingMode::Off) continue;
            if (!forShadow && it.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
            if (outside(it.bounds, viewProj)) continue;
            // Reads sharedMaterial() and not material(), because the latter would replace the
            // renderer's shared materials by copies just for drawing.
            const std::shared_ptr<Material> mat = it.renderer->sharedMaterial();
            const Color c = mat ? mat->color() : Color::white();
            std::shared_ptr<Texture> mainTex = mat ? mat->mainTexture() : nullptr;
            std::shared_ptr<Texture> detail = mat ? mat->GetTexture("_OcclusionMap") : nullptr;
            // The limit lies slightly below 1, so rounding in a colour does not send an opaque
            // item to the blended pass.
            const bool transparent = c.a < 0.999f;
            GroupKey key{it.mesh.get(), forShadow ? nullptr : mainTex.get(),
                         forShadow ? nullptr : detail.get(), !forShadow && transparent};
            Group& g = groups[key];
            // The first item of a key sets what the group shares. Textures may differ between
            // items in the shadow pass, but drawGroups() does not bind them there.
            if (!g.gpu) {
                g.gpu = gpuMesh(it.mesh);
                g.mainTex = mainTex;
                g.detailTex = detail;
            }
            // Zeroed, so the emission stays black unless the material's keyword switches it on.
            Instance inst{};
            std::memcpy(inst.model, glm::value_ptr(it.model), sizeof inst.model);
            inst.color[0] = c.r;
            inst.color[1] = c.g;
            inst.color[2] = c.b;
            inst.color[3] = c.a;
            if (mat && mat->emissionEnabled()) {
                const Color em = mat->emissionColor();
                inst.emission[0] = em.r;
                inst.emission[1] = em.g;
                inst.emission[2] = em.b;
            }
            // The fourth emission value carries the gloss, which the lit shader reads as
            // vEmission.w.
            inst.emission[3] = mat ? math::Clamp01(mat->GetFloat("_Glossiness")) : 0.0f;
            g.instances.push_back(inst);
            // The first instance sets the distance and later ones can only lower it; taking the
            // minimum with the default 0 would keep it at 0.
            const float d = glm::length(it.bounds.center - camPos);
            g.sortDistance = g.instances.size() == 1 ? d : std::min(g.sortDistance, d);
        }
        std::vector<Group> out;
        out.reserve(groups.size());
        for (auto& [k, g] : groups) out.push_back(std::move(g));
        return out;
    }

    // Refills the shared instance buffer and makes one draw call for each group. The matching
    // program must already be in use: lit_ when bindTextures is true, depth_ for the shadow map.
    void drawGroups(const std::vector<Group>& groups, bool bindTextures) {
        for (const Group& g : groups) {
            if (g.instances.empty() || !g.gpu) continue;
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // New storage for each group lets the driver keep the old contents for draws still
            // running instead of waiting for them.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(Instance)),
                         g.instances.data(), GL_STREAM_DRAW);
            // The shadow pass skips this block, because the uniforms belong to lit_ while depth_
            // is in use then.
            if (bindTextures) {
                glUniform1i(lit_["uHasUv"], g.gpu->hasUv ? 1 : 0);
                GpuTexture* mt = g.mainTex ? texture(g.mainTex->name, g.mainTex->path) : nullptr;
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, mt ? mt->id : 0);
                glUniform1i(lit_["uHasMainTex"], mt ? 1 : 0);
                GpuTexture* dt = g.detailTex ? texture(g.detailTex->name, g.detailTex->path) : nullptr;
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, dt ? dt->id : 0);
                glUniform1i(lit_["uHasDetail"], dt ? 1 : 0);
            }
            glBindVertexArray(g.gpu->vao);
            glDrawElementsInstanced(GL_TRIANGLES, g.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(g.instances.size()));
            ++stats_.drawCalls;
            // Three indices make a triangle, so 36 indices and 50 instances count as 600.
            stats_.triangles +=
                static_cast<long>(g.gpu->indexCount / 3) * static_cast<long>(g.instances.size());
        }
        glBindVertexArray(0);
    }

    // The three colours between which skyColor() in the shaders blends.
    struct SkyLook {
        Vector3 zenith, horizon, ground;
    };
    SkyLook skyLook(const RenderSettingsState& rs) const {
        // Colours of the sky material; without them, a sky derived from the fog and ambient light.
        SkyLook s;
        const Color fog = rs.fogColor;
        // Built on the fog colour, so fogged meshes in the distance fade into a similar sky; the
        // zenith then leans 60 % towards blue.
        s.horizon = Vector3(fog.r, fog.g, fog.b) * 1.05f;
        s.zenith = glm::mix(s.horizon, Vector3(0.25f, 0.45f, 0.8f), 0.6f);
        s.ground = rgb(rs.ambientLight) * 0.6f;
        if (const Material* m = rs.skybox.get()) {
            // Each colour is replaced only if the material holds it, as GetColor() would give
            // black for a name that is not set.
            if (m->HasProperty("_SkyTint")) s.zenith = rgb(m->GetColor("_SkyTint"));
            if (m->HasProperty("_HorizonColor")) s.horizon = rgb(m->GetColor("_HorizonColor"));
            if (m->HasProperty("_GroundColor")) s.ground = rgb(m->GetColor("_GroundColor"));
        }
        return s;
    }

    // Sets the values that the mesh and sky shaders have in common. p must be the program in use,
    // since glUniform writes to that one.
    void setSceneUniforms(Program& p, const RenderSettingsState& rs, const SkyLook& sky,
                          const Vector3& sunDir, const Vector3& sunColor, const Vector3& camPos) {
        glUniform3fv(p["uSkyZenith"], 1, glm::value_ptr(sky.zenith));
        glUniform3fv(p["uSkyHorizon"], 1, glm::value_ptr(sky.horizon));
        glUniform3fv(p["uSkyGround"], 1, glm::value_ptr(sky.ground));
        glUniform3fv(p["uSunDir"], 1, glm::value_ptr(sunDir));
        glUniform3fv(p["uSunColor"], 1, glm::value_ptr(sunColor));
        glUniform3fv(p["uCamPos"], 1, glm::value_ptr(camPos));
        const Vector3 fog = rgb(rs.fogColor);
        glUniform3fv(p["uFogColor"], 1, glm::value_ptr(fog));
        glUniform1i(p["uGrade"], quality_.colorGrading ? 1 : 0);
    }

    // Draws the scene as one camera sees it: the sun's shadow map, opaque meshes, sky, transparent
    // meshes, particles. The order matters, as the sky relies on the depth of the opaque meshes
    // and blended surfaces need what lies behind them drawn first. Depth writes, blending and the
    // scissor test are put back at the end for whatever is drawn next.
    void drawCamera(Camera& cam) {
        ++stats_.cameras;
        const Rect r = cam.rect;
        // cam.rect holds fractions of the frame: x = 0.5 and width = 0.5 on 1280 pixels give 640
        // and 640. At least one pixel remains, which also keeps the aspect ratio from dividing by
        // zero.
        const int vx = static_cast<int>(r.x * static_cast<float>(frameW_));
        const int vy = static_cast<int>(r.y * static_cast<float>(frameH_));
        const int vw = std::max(1, static_cast<int>(r.width * static_cast<float>(frameW_)));
        const int vh = std::max(1, static_cast<int>(r.height * static_cast<float>(frameH_)));
        const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
        const Matrix4x4 view = cam.worldToCameraMatrix();
        const Matrix4x4 proj = cam.projectionMatrix(aspect);
        const Matrix4x4 viewProj = proj * view;
        const Vector3 camPos = cam.transform()->position();
        const RenderSettingsState rs = RenderSettings::snapshot();
        const SkyLook sky = skyLook(rs);

        // The light chosen in the render settings wins, else the first active directional one is
        // taken. A chosen light that is disabled is not replaced; sunColor then stays black and it
        // adds nothing.
        Light* sun = rs.sun ? RenderSettings::sun() : nullptr;
        std::vector<Light*> lights = Light::activeLights();
        if (!sun)
            for (Light* l : lights)
                if (l->type == LightType::Directional) {
                    sun = l;
                    break;
                }
        // Direction for a scene without sun. The colour is black, so it lights nothing, but the
        // shader still gets a vector of usable length.
        Vector3 sunDir(0.3f, -0.8f, 0.4f), sunColor(0, 0, 0);
        if (sun && sun->isActiveAndEnabled()) {
            sunDir = glm::normalize(sun->transform()->forward());
            sunColor = rgb(sun->color) * sun->intensity;
        }
        sunDir = glm::normalize(sunDir);
        const Vector3 ambient = rgb(rs.ambientLight) * rs.ambientIntensity;

        // Shadows of the sun over the part of the world in front of the camera.
        Matrix4x4 lightViewProj(1.0f);
        // The map is skipped when it would have no effect: no size set, no sun or one without
        // shadows, a black sun, or nothing to draw.
        const bool shadows = quality_.shadowMapSize > 0 && sun && sun->shadows != LightShadows::None &&
                             sunColor != Vector3(0) && !items_.empty();
        if (shadows) {
            ensureShadow(quality_.shadowMapSize);
            const Vector3 fwd = cam.transform()->forward();
            // Only the horizontal part of the view direction counts, so looking up or down does
            // not move the centre off the camera's height. A level view puts it 30 units ahead.
            const Vector3 centre = camPos + Vector3(fwd.x, 0, fwd.z) * 30.0f;
            // Half the side of the covered square: 120 units over 2048 texels make about 0.06
            // units per texel. A larger value reaches further but makes the shadows coarser.
            const float half = 60.0f;
            // lookAt needs an up vector that is not parallel to the view, so for a sun nearly
            // overhead the Z axis takes over from Y.
            const Vector3 up = std::fabs(sunDir.y) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
            // The light stands 150 units back from the centre, inside the depth range of 1 to 320,
            // so casters both before and behind the centre are caught.
            const Matrix4x4 lv = glm::lookAt(centre - sunDir * 150.0f, centre, up);
            // Whole shadow-map texels, so the shadows do not crawl as the camera moves.
            Matrix4x4 lp = glm::ortho(-half, half, -half, half, 1.0f, 320.0f);
            Vector4 origin = lp * lv * Vector4(0, 0, 0, 1);
            // Clip space is 2 wide, so half the map size is the number of texels per unit. At 2048
            // that is 1024: an origin at 0.12345 is texel 126.41, rounds to 126 and moves by about
            // -0.0004.
            const float texel = static_cast<float>(quality_.shadowMapSize) / 2.0f;
            const Vector2 snap(std::round(origin.x * texel) / texel - origin.x,
                               std::round(origin.y * texel) / texel - origin.y);
            // The shift is measured in clip space, so it is applied after the projection.
            lp = glm::translate(Matrix4x4(1.0f), Vector3(snap, 0)) * lp;
            lightViewProj = lp * lv;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glViewport(0, 0, shadowSize_, shadowSize_);
            glDisable(GL_SCISSOR_TEST);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Pushes the stored depth away from the light, so a surface does not shadow itself
            // through rounding; the shader's small depth offset works to the same end.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(depth_.id);
            glUniformMatrix4fv(depth_["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
            // The camera's mask applies here too, so a layer it does not see casts no shadow in
            // its view. Casters are culled against the light's box and not the camera's view,
            // since something off screen may throw a shadow into it.
            drawGroups(buildGroups(lightViewProj, cam.cullingMask, camPos, true), false);
            glDisable(GL_POLYGON_OFFSET_FILL);
            // The shadow pass changed the target and the viewport, so both are set back before the
            // camera draws.
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        }

        glViewport(vx, vy, vw, vh);
        // The viewport does not limit glClear but the scissor box does, so a camera with a partial
        // rect leaves the rest of the frame alone.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        if (cam.clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clearFlags != CameraClearFlags::Nothing) {
            // Clearing the depth lets this camera draw over earlier ones. With Skybox the colour
            // needs no clear, because the sky fills what the meshes leave open. With Nothing the
            // depth of earlier cameras stays and still hides what lies behind it.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Both sides of a face are drawn. The shader turns the normal round for back faces, which
        // is why the winding set below still matters.
        glDisable(GL_CULL_FACE);
        // The camera's view mirrors Z (the world is left-handed), so outward faces, counter-clockwise
        // in the world, reach the screen clockwise.
        glFrontFace(GL_CW);
        glUseProgram(lit_.id);
        setSceneUniforms(lit_, rs, sky, sunDir, sunColor, camPos);
        glUniformMatrix4fv(lit_["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(lit_["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform3fv(lit_["uAmbient"], 1, glm::value_ptr(ambient));
        // 0 means no fog in the shader; the FogMode values 1 to 3 are passed as they are, so the
        // enum and the shader's tests must stay in step.
        glUniform1i(lit_["uFogMode"], rs.fog ? static_cast<int>(rs.fogMode) : 0);
        glUniform1f(lit_["uFogDensity"], rs.fogDensity);
        glUniform1f(lit_["uFogStart"], rs.fogStartDistance);
        glUniform1f(lit_["uFogEnd"], rs.fogEndDistance);
        glUniform1f(lit_["uReflect"], quality_.reflections ? rs.reflectionIntensity : 0.0f);
        // Samplers hold texture unit numbers, not texture ids: 0 for the main texture, 1 for
        // detail, 2 for the shadow map.
        glUniform1i(lit_["uMainTex"], 0);
        glUniform1i(lit_["uDetailTex"], 1);
        glUniform1i(lit_["uShadow"], 2);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
        glUniform1i(lit_["uHasShadow"], shadows ? 1 : 0);
        // Size of one shadow texel in texture coordinates, the spacing of the shader's four taps.
        glUniform1f(lit_["uShadowTexel"], shadows ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        setPointLights(lights, sun, camPos);

        std::vector<Group> groups = buildGroups(viewProj, cam.cullingMask, camPos, false);
        std::vector<Group> opaque, transparent;
        for (Group& g : groups) {
            // Transparency is part of the group key, so the first instance answers for the whole
            // group.
            const bool t = !g.instances.empty() && g.instances.front().color[3] < 0.999f;
            (t ? transparent : opaque).push_back(std::move(g));
        }
        // Near to far, so hidden fragments fail the depth test before shading.
        std::sort(opaque.begin(), opaque.end(),
                  [](const Group& a, const Group& b) { return a.sortDistance < b.sortDistance; });
        glDisable(GL_BLEND);
        drawGroups(opaque, true);
        // The sky after the opaque meshes: its fragments run only where nothing was drawn.
        if (cam.clearFlags == CameraClearFlags::Skybox) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            // With depth writes off, the sky leaves the buffer at its cleared value for the
            // transparent pass.
            glDepthMask(GL_FALSE);
            glUseProgram(sky_.id);
            setSceneUniforms(sky_, rs, sky, sunDir, sunColor, camPos);
            const Matrix4x4 inv = glm::inverse(viewProj);
            glUniformMatrix4fv(sky_["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
            // The haze follows the fog density up to a limit: 0.01 gives 0.6, and from 0.015 on it
            // stays at 0.9, so some sky still shows.
            glUniform1f(sky_["uFogHaze"], rs.fog ? math::Clamp(rs.fogDensity * 60.0f, 0.0f, 0.9f) : 0.0f);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            glDepthMask(GL_TRUE);
            // drawGroups() sets uniforms of lit_, so that program has to be in use again.
            glUseProgram(lit_.id);
        }
        // Far to near, as blending needs what lies behind to be there already. Whole groups are
        // ordered, each by its nearest instance.
        std::sort(transparent.begin(), transparent.end(),
                  [](const Group& a, const Group& b) { return a.sortDistance > b.sortDistance; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces test the depth but do not write it, so one does not block another that
        // is drawn later.
        glDepthMask(GL_FALSE);
        drawGroups(transparent, true);
        if (quality_.particles) drawParticles(cam, viewProj);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    // Picks up to eight point or spot lights by how close the camera is to their reach and uploads
    // them to lit_, which must be in use.
    void setPointLights(const std::vector<Light*>& lights, const Light* sun, const Vector3& camPos) {
        struct Near {
            float d;
            const Light* l;
        };
        std::vector<Near> near;
        for (const Light* l : lights) {
            // The sun is skipped because it has its own uniforms; other directional lights and
            // area lights take no part in the shading.
            if (l == sun || l->type == LightType::Directional || l->type == LightType::Area) continue;
            if (l->intensity <= 0 || l->range <= 0) continue;
            // The score is the distance to the edge of a light's range: one 50 away with range 45
            // scores 5 and beats one 20 away with range 10. It is negative when the camera is
            // inside the range.
            near.push_back({glm::length(l->transform()->position() - camPos) - l->range, l});
        }
        std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
        const int n = std::min<int>(8, static_cast<int>(near.size()));
        // Four floats each, as the uniforms are vec4 arrays: pos holds the range in w and dir the
        // cone limit.
        Vector4 pos[8], col[8], dir[8];
        for (int i = 0; i < n; ++i) {
            const Light* l = near[static_cast<size_t>(i)].l;
            pos[i] = Vector4(l->transform()->position(), l->range);
            col[i] = Vector4(rgb(l->color) * l->intensity, 1);
            // Cosine of half the cone angle: 30 degrees gives cos 15 = 0.966. The shader fades
            // from w to w + 0.1, so storing 0.866 gives full light inside the cone and a soft rim
            // outside. A point light gets 0, which skips the cone test.
            const float cosHalf =
                l->type == LightType::Spot ? std::cos(l->spotAngle * 0.5f * math::Deg2Rad) : 0.0f;
            dir[i] = Vector4(l->transform()->forward(), l->type == LightType::Spot ? cosHalf - 0.1f : 0.0f);
        }
        glUniform1i(lit_["uPointCount"], n);
        if (n > 0) {
            glUniform4fv(lit_["uPointPos"], n, glm::value_ptr(pos[0]));
            glUniform4fv(lit_["uPointColor"], n, glm::value_ptr(col[0]));
            glUniform4fv(lit_["uPointDir"], n, glm::value_ptr(dir[0]));
        }
    }

    // Gathers the particles of all enabled systems into one buffer and draws them with a single
    // instanced call. Runs inside the transparent pass and relies on blending being on and depth
    // writes off.
    void drawParticles(Camera& cam, const Matrix4x4& viewProj) {
        Engine* e = Engine::current();
        if (!e) return;
        std::vector<float> data;
        std::vector<Particle> buf;
        for (ParticleSystem* ps : e->FindObjectsOfType<ParticleSystem>()) {
            if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
            // GetParticles() copies as many as the vector is long, so it is sized first; the
            // buffer is reused from system to system.
            buf.resize(static_cast<size_t>(ps->particleCount()));
            const int n = ps->GetParticles(buf);
            const bool local = ps->main().simulationSpace == ParticleSystemSimulationSpace::Local;
            const Matrix4x4 m = local ? ps->transform()->localToWorldMatrix() : Matrix4x4(1.0f);
            for (int i = 0; i < n; ++i) {
                const Particle& p = buf[static_cast<size_t>(i)];
                // Local particles follow their system's transform and are brought to world space
                // here; the others are stored that way already.
                const Vector3 w = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
                // Share of life left, 1 at birth and 0 at death. At 0.5 the size factor is 1.6 -
                // 0.3 = 1.3 and half the alpha remains. Without a start lifetime the particle
                // counts as new.
                const float life =
                    p.startLifetime > 0 ? math::Clamp01(p.remainingLifetime / p.startLifetime) : 1.0f;
                // Puffs grow and fade as they age.
                data.insert(data.end(), {w.x, w.y, w.z, p.startSize * (1.6f - 0.6f * life), p.startColor.r,
                                         p.startColor.g, p.startColor.b, p.startColor.a * life});
            }
        }
        if (data.empty()) return;
        glUseProgram(particle_.id);
        glUniformMatrix4fv(particle_["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
        const Vector3 right = cam.transform()->right(), up = cam.transform()->up();
        glUniform3fv(particle_["uRight"], 1, glm::value_ptr(right));
        glUniform3fv(particle_["uUp"], 1, glm::value_ptr(up));
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STREAM_DRAW);
        // Eight floats describe a particle, so 80 floats draw 10 quads of six corners.
        const auto count = static_cast<GLsizei>(data.size() / 8);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        ++stats_.drawCalls;
        stats_.triangles += 2L * count;
        glBindVertexArray(0);
    }

    // ---- 4. the interface pass -------------------------------------------------------------

    struct UiBatch {
        GLuint texture = 0;
        bool clipped = false;
        Rect clip;
        // Range of vertices in uiVerts_. The count is known only when the next batch starts, so it
        // stays 0 until use() or drawInterface() fills it in.
        size_t first = 0, count = 0;
    };

    // Appends an upright rectangle as two triangles; u0 and v0 belong to the bottom left corner
    // (x0, y0). Call use() for the right texture first, as the vertices fall into the batch that
    // is open at that time.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const Color& c) {
        const UiVertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
            cc{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, d{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
        uiVerts_.insert(uiVerts_.end(), {a, b, cc, a, cc, d});
        ++stats_.uiQuads;
    }

    // Opens a new batch when the texture or clipping differs from the last one, and closes the old
    // one by counting its vertices. Only neighbours in draw order are merged, since later items
    // must cover earlier ones. Call it before adding an item's vertices.
    void use(GLuint tex, const UIDrawItem& item) {
        if (batches_.empty() || batches_.back().texture != tex || batches_.back().clipped != item.clipped ||
            (item.clipped && !(batches_.back().clip == item.clipRect))) {
            if (!batches_.empty()) batches_.back().count = uiVerts_.size() - batches_.back().first;
            batches_.push_back({tex, item.clipped, item.clipRect, uiVerts_.size(), 0});
        }
    }

    // Draws one image into the given screen box; sx and sy are pixels per local unit. It picks the
    // texture, works out the sprite's texture coordinates and then follows the image type: sliced,
    // tiled, or one rectangle that may be partly filled.
    void drawImage(const Image& img, const UIDrawItem& item, float x0, float y0, float x1, float y1, float sx,
                   float sy) {
        const Sprite* sp = img.sprite().get();
        const Color c = item.color;
        // Pictures come from the interface atlas (one texture with the text) unless tiled,
        // which needs a texture of their own to repeat.
        const TextAtlas::Entry* packed =
            sp && img.type() != Image::Type::Tiled ? atlas_.picture(sp->textureName, frame_) : nullptr;
        GpuTexture* tex = sp && !packed ? texture(sp->textureName, {}) : nullptr;
        // Without a sprite, or with one whose pixels are not found, the image becomes a plain
        // rectangle in its colour, with the white texel at all corners.
        if (!packed && !tex) {
            use(atlas_.texture(), item);
            const Vector2 w = atlas_.whiteUv();
            fillOrQuad(img, x0, y0, x1, y1, w.x, w.y, w.x, w.y, c);
            return;
        }
        use(packed ? atlas_.texture() : tex->id, item);
        // Where the texels are: the atlas entry (a picture may be stored smaller there) or the
        // texture itself; u and v below are fractions of the whole picture.
        const float pw = static_cast<float>(packed ? packed->w : tex->width);
        const float ph = static_cast<float>(packed ? packed->h : tex->height);
        const float inv = 1.0f / TextAtlas::kSize;
        // Turns a fraction of the picture into a texture coordinate. In the atlas, an entry at x =
        // 100 with width 64 maps u = 0.5 to (100 + 32) / 2048 = 0.064; a texture of its own needs
        // no change.
        const auto U = [&](float u) { return packed ? (static_cast<float>(packed->x) + u * pw) * inv : u; };
        const auto V = [&](float v) { return packed ? (static_cast<float>(packed->y) + v * ph) * inv : v; };
        // The sprite's rectangle and borders count texels of the picture at its own size.
        const float tw = sp->textureWidth > 0 ? static_cast<float>(sp->textureWidth)
                                              : static_cast<float>(packed ? packed->fullW : tex->width);
        const float th = sp->textureHeight > 0 ? static_cast<float>(sp->textureHeight)
                                               : static_cast<float>(packed ? packed->fullH : tex->height);
        Rect sr = sp->rect;
        // A sprite without a rectangle of its own shows the whole picture.
        if (sr.width <= 0 || sr.height <= 0) sr = Rect(0, 0, tw, th);
        // Texture rows are stored top first; sprite rectangles count from the bottom.
        const float u0 = U(sr.x / tw), u1 = U((sr.x + sr.width) / tw);
        // In a picture 64 high, a rectangle from 16 to 48 gives v0 = 0.75 and v1 = 0.25, so the
        // bottom edge has the larger v.
        const float v0 = V(1.0f - sr.y / th), v1 = V(1.0f - (sr.y + sr.height) / th);
        if (img.preserveAspect() && img.type() == Image::Type::Simple) {
            const Rect r = img.rectTransform()->rect(), d = img.drawnRect();
            // The offset of drawnRect() within the full rectangle is in local units and has to be
            // scaled to pixels before it moves the corner.
            const float nx0 = x0 + (d.x - r.x) * sx, ny0 = y0 + (d.y - r.y) * sy;
            x1 = nx0 + d.width * sx;
            y1 = ny0 + d.height * sy;
            x0 = nx0;
            y0 = ny0;
        }
        if (img.type() == Image::Type::Sliced && sp->border != Vector4(0)) {
            // Nine parts: corners keep their size, edges and centre stretch.
            const float bl = sp->border.x, bb = sp->border.y, br = sp->border.z, bt = sp->border.w;
            float L = bl * sx, R = br * sx, B = bb * sy, T = bt * sy;
            // Borders too wide for the box shrink in proportion: 20 and 20 in a width of 30 give
            // kx = 0.75 and two borders of 15. The centre then has no width, and such empty parts
            // are skipped below.
            const float kx = (L + R) > (x1 - x0) ? (x1 - x0) / (L + R) : 1.0f;
            const float ky = (B + T) > (y1 - y0) ? (y1 - y0) / (B + T) : 1.0f;
            L *= kx;
            R *= kx;
            B *= ky;
            T *= ky;
            const float xs[4] = {x0, x0 + L, x1 - R, x1};
            const float ys[4] = {y0, y0 + B, y1 - T, y1};
            // The cuts in the texture use the unscaled borders, because a corner shows the same
            // texels however small it is drawn.
            const float us[4] = {u0, U((sr.x + bl) / tw), U((sr.x + sr.width - br) / tw), u1};
            const float vs[4] = {v0, V(1.0f - (sr.y + bb) / th), V(1.0f - (sr.y + sr.height - bt) / th), v1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                        quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
            return;
        }
        if (img.type() == Image::Type::Tiled) {
            // The sprite at its own size, repeated; the last row and column cut.
            const float tileW = std::max(1.0f, sr.width * sx), tileH = std::max(1.0f, sr.height * sy);
            // Counts the tiles and stops at 4096, so a tiny sprite over a large area cannot grow
            // the vertex list without limit. Tiles are at least one pixel wide and high, which
            // keeps both loops moving.
            int n = 0;
            for (float y = y0; y < y1 && n < 4096; y += tileH)
                for (float x = x0; x < x1 && n < 4096; x += tileW, ++n) {
                    // A cut tile shows the same share of the texture: 100 pixels with tiles 40
                    // wide make 40, 40 and 20, the last with half the u range.
                    const float xe = std::min(x1, x + tileW), ye = std::min(y1, y + tileH);
                    quad(x, y, xe, ye, u0, v0, u0 + (u1 - u0) * (xe - x) / tileW,
                         v0 + (v1 - v0) * (ye - y) / tileH, c);
                }
            return;
        }
        fillOrQuad(img, x0, y0, x1, y1, u0, v0, u1, v1, c);
    }

    // Draws the whole rectangle, or the part given by the fill amount. Position and texture
    // coordinates are cut by the same share, so the picture is uncovered rather than squeezed.
    void fillOrQuad(const Image& img, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, const Color& c) {
        if (img.type() != Image::Type::Filled || img.fillAmount() >= 1.0f) {
            quad(x0, y0, x1, y1, u0, v0, u1, v1, c);
            return;
        }
        const float f = img.fillAmount();
        if (f <= 0) return;
        if (img.fillMethod() == Image::FillMethod::Horizontal) {
            // Origin 0 grows from the left edge, other values from the right: at 0.25 a box from
            // 100 to 300 covers 100 to 150, or 250 to 300.
            if (img.fillOrigin() == 0)
                quad(x0, y0, x0 + (x1 - x0) * f, y1, u0, v0, u0 + (u1 - u0) * f, v1, c);
            else
                quad(x1 - (x1 - x0) * f, y0, x1, y1, u1 - (u1 - u0) * f, v0, u1, v1, c);
            return;
        }
        if (img.fillMethod() == Image::FillMethod::Vertical) {
            // Origin 0 grows from the bottom edge, as y counts upwards here.
            if (img.fillOrigin() == 0)
                quad(x0, y0, x1, y0 + (y1 - y0) * f, u0, v0, u1, v0 + (v1 - v0) * f, c);
            else
                quad(x0, y1 - (y1 - y0) * f, x1, y1, u0, v1 - (v1 - v0) * f, u1, v1, c);
            return;
        }
        // Radial fills: a fan from the centre, starting at the top and turning clockwise.
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        const float total = img.fillMethod() == Image::FillMethod::Radial90    ? 0.5f
                            : img.fillMethod() == Image::FillMethod::Radial180 ? 1.0f
                                                                               : 2.0f;
        // About 48 steps for a full turn and at least 2, so half a turn takes 24 triangles of 7.5
        // degrees.
        const int steps = std::max(2, static_cast<int>(48 * f * total / 2));
        // total counts in units of pi. Positive angles turn counter-clockwise in point(), so a
        // clockwise fill needs the minus sign.
        const float sweep = f * total * 3.14159265f * (img.fillClockwise() ? -1.0f : 1.0f);
        // Finds where a ray at angle a from the centre meets the rectangle's edge. Angle 0 is
        // straight up; at -45 degrees dx and dy are both 0.707, k is 1.414 and the point is the
        // top right corner. u and v follow from the position, so the picture keeps its shape.
        auto point = [&](float a, float& x, float& y, float& u, float& v) {
            const float dx = std::sin(-a), dy = std::cos(a);
            const float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));  // out to the rectangle's edge
            x = cx + dx * k * rx;
            y = cy + dy * k * ry;
            u = u0 + (u1 - u0) * ((x - x0) / std::max(1e-3f, x1 - x0));
            v = v0 + (v1 - v0) * ((y - y0) / std::max(1e-3f, y1 - y0));
        };
        const float uc = (u0 + u1) / 2, vc = (v0 + v1) / 2;
        for (int i = 0; i < steps; ++i) {
            float ax, ay, au, av, bx, by, bu, bv;
            point(sweep * static_cast<float>(i) / static_cast<float>(steps), ax, ay, au, av);
            point(sweep * static_cast<float>(i + 1) / static_cast<float>(steps), bx, by, bu, bv);
            // Each step adds one triangle: the centre and two neighbouring points on the edge.
            uiVerts_.push_back({cx, cy, uc, vc, c.r, c.g, c.b, c.a});
            uiVerts_.push_back({ax, ay, au, av, c.r, c.g, c.b, c.a});
            uiVerts_.push_back({bx, by, bu, bv, c.r, c.g, c.b, c.a});
        }
    }

    // Places each line of the text as one quad from the atlas. The layout is made for the screen
    // scale sx, and each bitmap is drawn at its own size, one texel to a pixel.
    void drawText(const Text& t, const UIDrawItem& item, float x0, float y1, float sx) {
        if (t.text().empty() || item.color.a <= 0) return;
        const TextLayout layout = t.Layout(sx);
        use(atlas_.texture(), item);
        const FontKey base{t.font(), t.fontStyle(), layout.pixelSize};
        const float inv = 1.0f / TextAtlas::kSize;
        for (const TextLine& line : layout.lines) {
            if (line.text.empty()) continue;
            const TextAtlas::Entry* e = atlas_.line(base, line.text, frame_);
            if (!e) continue;
            // The bitmap's top sits one ascent above the baseline.
            const float left = std::round(x0 + line.x);
            // The baseline counts down from the top edge y1: 30 with an ascent of 24 puts the
            // bitmap's top at y1 - 6. Positions are rounded to whole pixels, since linear
            // filtering would blur texels that fall between them.
            const float top = std::round(y1 - (line.baseline - layout.ascent));
            // Atlas rows are stored top first, so the bottom edge of the quad takes the larger v,
            // e->y + e->h.
            quad(left, top - static_cast<float>(e->h), left + static_cast<float>(e->w), top,
                 static_cast<float>(e->x) * inv, static_cast<float>(e->y + e->h) * inv,
                 static_cast<float>(e->x + e->w) * inv, static_cast<float>(e->y) * inv, item.color);
        }
    }

    // Turns the interface's draw list into one vertex list and a list of batches, uploads the
    // vertices once and draws the batches in order. Building comes first, because it may still
    // upload text and pictures that the batches then sample.
    void drawInterface() {
        uiVerts_.clear();
        batches_.clear();
        const std::vector<UIDrawItem> items = UI::DrawList();
        for (const UIDrawItem& item : items) {
            if (item.color.a <= 0.001f) continue;
            if (item.clipped && (item.clipRect.width <= 0 || item.clipRect.height <= 0)) continue;
            float x0 = item.corners[0].x, y0 = item.corners[0].y, x1 = x0, y1 = y0;
            // What gets drawn is the smallest upright box around the four corners.
            for (const Vector3& p : item.corners) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            // Pixels per local unit, needed for borders, tile sizes and text; an element without
            // size uses 1 to avoid a division by zero.
            const Rect local = item.graphic->rectTransform()->rect();
            const float sx = local.width > 0 ? (x1 - x0) / local.width : 1.0f;
            const float sy = local.height > 0 ? (y1 - y0) / local.height : 1.0f;
            if (const auto* img = dynamic_cast<const Image*>(item.graphic)) {
                drawImage(*img, item, x0, y0, x1, y1, sx, sy);
            } else if (const auto* txt = dynamic_cast<const Text*>(item.graphic)) {
                drawText(*txt, item, x0, y1, sx);
            } else {
                // Graphics that are neither image nor text become plain rectangles in their
                // colour.
                use(atlas_.texture(), item);
                const Vector2 w = atlas_.whiteUv();
                quad(x0, y0, x1, y1, w.x, w.y, w.x, w.y, item.color);
            }
        }
        if (batches_.empty() || uiVerts_.empty()) return;
        // The last batch has no follower to close it, so its count is set here.
        batches_.back().count = uiVerts_.size() - batches_.back().first;
        glViewport(0, 0, frameW_, frameH_);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Colour is weighted by the source alpha, while alpha itself adds up as coverage;
        // weighting it by itself would make it too small.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui_.id);
        glUniform2f(ui_["uScreen"], static_cast<float>(frameW_), static_cast<float>(frameH_));
        glUniform1i(ui_["uTex"], 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UiVertex)),
                     uiVerts_.data(), GL_STREAM_DRAW);
        for (const UiBatch& b : batches_) {
            if (b.count == 0) continue;
            // The scissor state left by the previous batch has to be changed either way, or an
            // unclipped batch would inherit its box.
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(std::floor(b.clip.x)), static_cast<GLint>(std::floor(b.clip.y)),
                          static_cast<GLsizei>(std::ceil(b.clip.width)),
                          static_cast<GLsizei>(std::ceil(b.clip.height)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++stats_.drawCalls;
            stats_.triangles += static_cast<long>(b.count / 3);
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }

    // True between a successful init() and shutdown().
    bool ready_ = false;
    // Counts draw() calls and serves as the clock for the ages in the caches.
    long frame_ = 0;
    int errors_ = 0;
    RenderQuality quality_;
    RenderStats stats_;
    // Window size from resize(), 0 until then. On the next line, frameW_ and frameH_ are the size
    // being rendered, fboW_ and fboH_ the size the buffer was built with.
    int drawableW_ = 0, drawableH_ = 0;
    int frameW_ = 0, frameH_ = 0, fboW_ = 0, fboH_ = 0;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    Program lit_, depth_, sky_, particle_, ui_;
    // The vertex array of each cached mesh refers to instanceVbo_, so that buffer must exist
    // before the first gpuMesh() call and keep its id.
    GLuint emptyVao_ = 0, instanceVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, particleVao_ = 0, quadVbo_ = 0,
           particleVbo_ = 0;
    // Keyed by address, so an entry counts only after gpuMesh() has checked its weak source.
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, GpuTexture> textures_;
    TextAtlas atlas_;
    std::vector<SceneItem> items_;
    // Kept between frames, so clear() lets the next frame reuse the memory.
    std::vector<UiVertex> uiVerts_;
    std::vector<UiBatch> batches_;
};

}  // namespace

// Makes no GL calls itself; init() has to succeed under a current context before anything is
// drawn.
std::unique_ptr<IRenderer> CreateGlRenderer() {
    return std::make_unique<GlRenderer>();
}

}  // namespace engine::render
