// The shader renderer's GLSL ES 3.00 programs: shapes (per-vertex lighting as the
// fixed-function pipeline computes it, and the floor's clip planes), outline lines, texts.
#pragma once

namespace zorvik::gles {

// Lighting per vertex as OpenGL 1.x does it with a non-local viewer, one-sided lighting and
// shininess 0: emission + scene ambient x material ambient + for each light, divided by its
// constant attenuation: light ambient x material ambient + max(N.L, 0) x light diffuse x
// material diffuse + (where N.L > 0) light specular x material specular. Alpha: the
// material's diffuse alpha. Unlit shapes take uColour.
inline constexpr const char* kShapeVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform vec4 uColour;
uniform vec4 uAmbient, uDiffuse, uEmission, uSpecular;
uniform vec4 uSceneAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform float uLightAttenuation[8];
out vec4 vColour;
out vec3 vEye;
void main() {
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vEye = eye.xyz;
    gl_Position = uProjection * eye;
    if (!uLighting) {
        vColour = uColour;
        return;
    }
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 c = uEmission.rgb + uSceneAmbient.rgb * uAmbient.rgb;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 l = normalize(uLightPosition[i].xyz - eye.xyz);
        float d = dot(n, l);
        vec3 term = uLightAmbient[i].rgb * uAmbient.rgb + max(d, 0.0) * uLightDiffuse[i].rgb * uDiffuse.rgb;
        if (d > 0.0) term += uLightSpecular[i].rgb * uSpecular.rgb;
        c += term / uLightAttenuation[i];
    }
    vColour = vec4(clamp(c, 0.0, 1.0), uDiffuse.a);
}
)";

inline constexpr const char* kShapeFragment = R"(#version 300 es
precision highp float;
in vec4 vColour;
in vec3 vEye;
out vec4 oColour;
void main() {
    oColour = vColour;
}
)";

// The reflected city keeps to the floor: a fragment on the outer side of one of the planes
// (eye coordinates) through the eye and the floor's edges is dropped. A program of its own:
// a shader that may discard makes a software renderer give up testing depth before shading.
inline constexpr const char* kClippedShapeFragment = R"(#version 300 es
precision highp float;
in vec4 vColour;
in vec3 vEye;
uniform vec4 uClipPlane[4];
out vec4 oColour;
void main() {
    for (int i = 0; i < 4; ++i)
        if (dot(uClipPlane[i], vec4(vEye, 1.0)) < 0.0) discard;
    oColour = vColour;
}
)";

// A line as a quad: each vertex holds its end, the other end and the side (-1 or +1); both
// ends are cut to the near plane, projected, and the vertex moves across the line by half
// the width plus half a pixel, in pixels. vAcross says how far from the middle, for the
// smoothed edge.
inline constexpr const char* kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aOther;
layout(location = 2) in float aSide;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform vec2 uViewport;
uniform float uHalfWidth;
uniform float uNear;
out float vAcross;
void main() {
    vec4 p = uModelView * vec4(aPosition, 1.0), q = uModelView * vec4(aOther, 1.0);
    if (p.z > -uNear && q.z > -uNear) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // wholly behind the near plane: outside the view
        vAcross = 0.0;
        return;
    }
    if (p.z > -uNear) p = mix(q, p, (q.z + uNear) / (q.z - p.z));
    if (q.z > -uNear) q = mix(p, q, (p.z + uNear) / (p.z - q.z));
    vec4 a = uProjection * p, b = uProjection * q;
    vec2 pixels = 0.5 * uViewport;
    vec2 d = (b.xy / b.w - a.xy / a.w) * pixels;
    vec2 across = length(d) > 0.0 ? normalize(vec2(-d.y, d.x)) : vec2(0.0, 1.0);
    float reach = uHalfWidth + 0.5;
    a.xy += across * aSide * reach / pixels * a.w;
    a.z -= 1.0e-5 * a.w; // on the faces it outlines, not behind them
    gl_Position = a;
    vAcross = aSide * reach;
}
)";

inline constexpr const char* kLineFragment = R"(#version 300 es
precision highp float;
in float vAcross;
uniform vec4 uColour;
uniform float uHalfWidth;
uniform bool uSmooth;
out vec4 oColour;
void main() {
    float coverage = uSmooth ? clamp(uHalfWidth + 0.5 - abs(vAcross), 0.0, 1.0) : step(abs(vAcross), uHalfWidth);
    oColour = vec4(uColour.rgb, uColour.a * coverage);
}
)";

inline constexpr const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 uTransform;
out vec2 vTexCoord;
void main() {
    vTexCoord = aTexCoord;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

inline constexpr const char* kTextFragment = R"(#version 300 es
precision highp float;
in vec2 vTexCoord;
uniform sampler2D uFont;
out vec4 oColour;
void main() {
    oColour = texture(uFont, vTexCoord);
}
)";

} // namespace zorvik::gles
