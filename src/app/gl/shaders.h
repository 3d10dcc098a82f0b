// The renderer's GLSL, written in the common subset of GLSL 3.30 core and GLSL ES 3.00 (no
// version line: Shader::Build adds it).
#pragma once

namespace pourpaw::gl::shaders {

// Lit meshes: colour × texture, wrap-around diffuse, a highlight, a faint rim.
inline constexpr const char* kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uDirectionalCount; // the first lights are directional, the rest points
uniform int uLightCount;
uniform vec4 uLightPos[4];    // xyz: towards a directional light (unit length) or a point light's position
uniform vec4 uLightColor[4];  // rgb × intensity, w: range
uniform float uSmoothness;
uniform vec3 uEmission;
out vec4 fragColor;
vec3 gLight;
vec3 gSpecular;
void AddLight(vec3 n, vec3 v, vec3 l, vec3 color) {
    float ndl = dot(n, l);
    gLight += color * clamp(ndl * 0.7 + 0.3, 0.0, 1.0);
    vec3 h = normalize(l + v);
    float s = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uSmoothness)) * uSmoothness;
    gSpecular += color * s * step(0.0, ndl);
}
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    gLight = uAmbient;
    gSpecular = vec3(0.0);
    // Two loops, so that a pixel never works out a kind of light the scene does not have.
    for (int i = 0; i < uDirectionalCount; ++i) AddLight(n, v, uLightPos[i].xyz, uLightColor[i].rgb);
    for (int i = uDirectionalCount; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / max(uLightColor[i].w, 1e-4), 0.0, 1.0);
        AddLight(n, v, d / max(dist, 1e-4), uLightColor[i].rgb * (att * att));
    }
    // Colours stay themselves in full light; only the highlight goes to white.
    vec3 light = min(gLight, vec3(1.05));
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.2;
    fragColor = vec4(base.rgb * light + gSpecular + base.rgb * rim + uEmission, base.a);
}
)";

// Unlit meshes (pictures, the wall behind the stage): colour × texture and nothing else, so
// the pixels that need no light do not pay for it.
inline constexpr const char* kUnlitFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = uColor * texture(uTexture, vUv);
}
)";

// Fluid particles as sphere splats: each adds its weight, weighted depth and weighted
// sphere normal, so overlapping splats blend into one smooth field.
inline constexpr const char* kSplatVertex = R"(
in vec3 aPosition;  // quad corner, -1 … 1
in vec4 aColor;     // per particle: world centre, radius
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec3 vCenter;
out float vRadius;
void main() {
    vec3 c = (uView * vec4(aColor.xyz, 1.0)).xyz;
    vCorner = aPosition.xy;
    vCenter = c;
    vRadius = aColor.w;
    gl_Position = uProj * vec4(c + vec3(aPosition.xy * aColor.w, 0.0), 1.0);
}
)";

inline constexpr const char* kSplatFragment = R"(
in vec2 vCorner;
in vec3 vCenter;
in float vRadius;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    float nz = sqrt(1.0 - r2);
    vec3 p = vCenter + vec3(vCorner * vRadius, -nz * vRadius);
    float w = exp(-2.0 * r2);
    fragColor = vec4(w, w * p.z, w * vCorner.x, w * vCorner.y);
}
)";

inline constexpr const char* kFullscreenVertex = R"(
in vec3 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition.xy * 0.5 + 0.5;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
)";

// The liquid surface from the splat field: where enough weight has gathered, a shaded body
// with a rim and a soft highlight.
inline constexpr const char* kFluidFragment = R"(
in vec2 vUv;
uniform sampler2D uField;
uniform vec4 uColor;
uniform vec4 uRim;
uniform float uHighlight;
uniform float uOpacity;
uniform vec3 uLightView;  // direction towards the light, view space
uniform float uThreshold;
uniform vec2 uDepthAB;    // clip z = A × view z + B, clip w = view z
uniform float uDepthBias; // view units the surface is pushed back, so parts riding on it show
uniform vec2 uBlur;       // smoothing radius for the normals, in texture units
uniform vec2 uShadowOffset; // where the body's soft shadow falls, in texture units
out vec4 fragColor;
void main() {
    vec4 f = texture(uField, vUv);
    float d = f.r;
    float cover = smoothstep(uThreshold * 0.6, uThreshold, d);
    if (cover <= 0.0) {
        // Outside the body: its soft shadow on what lies behind it.
        vec4 s = texture(uField, vUv - uShadowOffset);
        float shade = smoothstep(uThreshold * 0.15, uThreshold * 1.2, s.r);
        if (shade <= 0.0) discard;
        fragColor = vec4(0.16, 0.1, 0.06, shade * 0.3);
        float sz = s.g / max(s.r, 1e-4) + uDepthBias * 3.0;
        gl_FragDepth = clamp((uDepthAB.x * sz + uDepthAB.y) / sz * 0.5 + 0.5, 0.0, 1.0);
        return;
    }
    // Normals from the field averaged over about a particle's width: one smooth surface
    // instead of a bump per particle.
    vec4 acc = f * 2.0;
    float wsum = 2.0;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.7853982 + 0.3926991;
        vec2 o = vec2(cos(a), sin(a));
        acc += texture(uField, vUv + o * uBlur);
        acc += 0.6 * texture(uField, vUv + o * uBlur * 0.5);
        wsum += 1.6;
    }
    acc /= wsum;
    // The field's slope adds the body's overall roundness to the splats' own normals.
    float dx = texture(uField, vUv + vec2(uBlur.x, 0.0)).r - texture(uField, vUv - vec2(uBlur.x, 0.0)).r;
    float dy = texture(uField, vUv + vec2(0.0, uBlur.y)).r - texture(uField, vUv - vec2(0.0, uBlur.y)).r;
    vec2 nxy = acc.ba / max(acc.r, 1e-4) - vec2(dx, dy) / max(acc.r, 1e-4) * 0.35;
    float len = length(nxy);
    if (len > 0.97) nxy *= 0.97 / len;
    vec3 n = vec3(nxy, -sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    vec3 v = vec3(0.0, 0.0, -1.0);
    vec3 l = normalize(uLightView);
    float diff = clamp(dot(n, l) * 0.5 + 0.5, 0.0, 1.0);
    float rim = pow(1.0 - clamp(-n.z, 0.0, 1.0), 2.0);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float specular = (pow(nh, 90.0) * 0.9 + pow(nh, 10.0) * 0.06) * uHighlight;
    vec3 col = uColor.rgb * (0.55 + 0.45 * diff) + uRim.rgb * rim * 0.35 + vec3(specular);
    // A darker edge outlines the body against a floor of any colour, even when it is small.
    float edge = 1.0 - smoothstep(uThreshold, uThreshold * 1.9, d);
    col *= 1.0 - 0.42 * edge;
    fragColor = vec4(min(col, vec3(1.0)), cover * uOpacity);
    float z = f.g / max(d, 1e-4) + uDepthBias;
    gl_FragDepth = clamp((uDepthAB.x * z + uDepthAB.y) / z * 0.5 + 0.5, 0.0, 1.0);
}
)";

// Flat quads: interface pictures, text and particles. One program for each kind of quad
// (the fragment shaders below), so that no pixel pays for another kind's work.
inline constexpr const char* kSpriteVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// A picture tinted by the vertex colour.
inline constexpr const char* kPictureFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
    if (fragColor.a <= 0.002) discard;
}
)";

// Text: the glyph coverage atlas (one channel) as the alpha of the vertex colour.
inline constexpr const char* kTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    float a = vColor.a * clamp(texture(uTexture, vUv).r, 0.0, 1.0);
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// A soft round dot (particles without a picture).
inline constexpr const char* kSoftDotFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 c = vUv * 2.0 - 1.0;
    float a = clamp(1.0 - dot(c, c), 0.0, 1.0);
    a *= vColor.a * a;
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

}  // namespace pourpaw::gl::shaders
