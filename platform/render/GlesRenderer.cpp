/*
 * Draws a scene with OpenGL ES 3.0 shaders so that its pictures match the desktop renderer's. The
 * constructor links four programs, looks up their uniforms and uploads unit meshes; Render then
 * sets the projection and lights and walks the scene tree. Each shape scales a shared unit mesh
 * through its model-view matrix, while frustum meshes and font textures are built on first use and
 * cached by object address. A mirror draws its object a second time, reflected and clipped to the
 * pyramid from the eye through the floor, with TContext carrying that state down the recursion.
 * Outlines and text are rebuilt on every call in FScratch and streamed into their own buffers.
 */
#include "platform/render/GlesRenderer.h"

#include "platform/render/GlesShaders.h"
#include "platform/scene/BitmapFont.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zorvik {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The light model's ambient colour: OpenGL's default, which the desktop renderer keeps.
constexpr float kSceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1};

} // namespace

// Looked up once in the constructor; a name a program lacks gives -1, which OpenGL's glUniform
// calls ignore.
struct TGlesRenderer::TUniforms {
    struct TShape {
        int ModelView, Projection, NormalMatrix, Lighting, Colour, Ambient, Diffuse, Emission, Specular, SceneAmbient,
            LightCount, LightPosition, LightAmbient, LightDiffuse, LightSpecular, LightAttenuation, ClipPlane;
    };
    // DrawMesh picks index 1 while a mirror's clip planes are set and index 0 otherwise.
    std::array<TShape, 2> Shape; // the plain program's, the clipped one's
    struct {
        int ModelView, Projection, Viewport, HalfWidth, Near, Colour, Smooth;
    } Line;
    struct {
        int Transform, Font;
    } Text;
};

namespace {

// The object's frame in its parent's (TRenderer's LocalMatrix).
TMatrix4 LocalMatrix(const TSceneObject& o)
{
    // Each group of four holds one axis of the object's frame, Left, Up and Direction, each
    // multiplied by the scale along it, and the last group holds the position with a final 1.
    const TVector3 x = o.Left() * o.Scale.X, y = o.Up() * o.Scale.Y, z = o.Direction() * o.Scale.Z, p = o.Position;
    TMatrix4 m;
    m.M = {x.X, x.Y, x.Z, 0, y.X, y.Y, y.Z, 0, z.X, z.Y, z.Z, 0, p.X, p.Y, p.Z, 1};
    return m;
}

TMatrix4 WorldMatrix(const TSceneObject* o)
{
    // Recurses up to the root: a null parent ends it with a default-constructed TMatrix4, and each
    // level multiplies its parent's world matrix on the left.
    return o ? WorldMatrix(o->Parent()) * LocalMatrix(*o) : TMatrix4{};
}

// A failed compile still answers the shader; its log is appended to Error, which callers check
// instead of the returned name.
unsigned Compile(GLenum Kind, const char* Source, std::string& Error)
{
    const unsigned shader = glCreateShader(Kind);
    glShaderSource(shader, 1, &Source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Error += log;
    }
    return shader;
}

// Both shaders are compiled even if the first fails, so Error gathers every log; deleting them
// after linking only marks them, since they stay attached to the program.
unsigned Link(const char* Vertex, const char* Fragment, std::string& Error)
{
    const unsigned v = Compile(GL_VERTEX_SHADER, Vertex, Error), f = Compile(GL_FRAGMENT_SHADER, Fragment, Error);
    const unsigned program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Error += log;
    }
    return program;
}

// Triangles as position and normal, six floats a vertex.
using TVertices = std::vector<float>;
// Appends six floats, position then normal, the layout that Upload's attributes 0 and 1 expect.
void Vertex(TVertices& v, TVector3 p, TVector3 n)
{
    for (double x : {p.X, p.Y, p.Z, n.X, n.Y, n.Z})
        v.push_back(static_cast<float>(x));
}
// A quad a b c d (counter-clockwise seen from its front) as two triangles, one normal.
void Quad(TVertices& v, TVector3 a, TVector3 b, TVector3 c, TVector3 d, TVector3 n)
{
    // Triangles a b c and a c d keep the quad's winding, so both face the same way as the quad.
    for (TVector3 p : {a, b, c, a, c, d})
        Vertex(v, p, n);
}

// Six faces of a cube spanning -0.5 to 0.5 on each axis, 36 vertices in all.
TVertices UnitCube()
{
    TVertices v;
    const TVector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (TVector3 f : normals) {
        // The same corners, in the same order, as the desktop renderer's cube.
        const TVector3 u{f.Y, f.Z, f.X}, w = Cross(f, u);
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        TVector3 p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = (f + u * corners[i][0] + w * corners[i][1]) * 0.5;
        Quad(v, p[0], p[1], p[2], p[3], f);
    }
    return v;
}

// GLU's sphere of radius 1 about +Z, 16 slices and 12 stacks, smooth normals.
TVertices UnitSphere()
{
    // 12 stacks × 16 slices × 6 = 1152 vertices; each point of the unit sphere is also its own
    // normal.
    constexpr int slices = 16, stacks = 12;
    auto at = [](int i, int j) {
        const double rho = kPi * i / stacks, theta = 2 * kPi * j / slices;
        // rho runs from the +Z pole (i = 0) to the -Z pole (i = stacks), so the first and last
        // rows each give a triangle with two equal corners, which draws nothing and which
        // BackFaceEdges skips.
        return TVector3{-std::sin(theta) * std::sin(rho), std::cos(theta) * std::sin(rho), std::cos(rho)};
    };
    TVertices v;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const TVector3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (TVector3 p : {a, b, c, a, c, d})
                Vertex(v, p, p);
        }
    return v;
}

// A unit cylinder along +Y from 0 to 1 with both caps: GLU's cylinder and disks of 16 slices
// about +Z, turned by -90 degrees about X as the desktop renderer turns them.
TVertices UnitCylinder()
{
    constexpr int slices = 16;
    auto rim = [](int j, double y) {
        const double a = 2 * kPi * j / slices;
        // j = 0 gives (0, y, -1), and j = slices comes back to the same point, closing the ring.
        return TVector3{std::sin(a), y, -std::cos(a)};
    };
    TVertices v;
    for (int j = 0; j < slices; ++j) {
        const TVector3 a0 = rim(j, 0), a1 = rim(j + 1, 0), b0 = rim(j, 1), b1 = rim(j + 1, 1);
        // The side normals are the rim points with y dropped, so the side shades smoothly round
        // the cylinder and evenly along it.
        const TVector3 n0{a0.X, 0, a0.Z}, n1{a1.X, 0, a1.Z};
        // Outward faces, counter-clockwise seen from outside.
        for (auto [p, n] : {std::pair{a0, n0}, {b0, n0}, {b1, n1}, {a0, n0}, {b1, n1}, {a1, n1}})
            Vertex(v, p, n);
        // The bottom wedge lists centre, a0, a1 and the top one centre, b1, b0: the opposite
        // orders make each counter-clockwise from its own outside, e.g. a0 = (0, 0, -1) gives a
        // cross product pointing down -Y.
        for (TVector3 p : {TVector3{0, 0, 0}, a0, a1})
            Vertex(v, p, {0, -1, 0});
        for (TVector3 p : {TVector3{0, 1, 0}, b1, b0})
            Vertex(v, p, {0, 1, 0});
    }
    return v;
}

TVertices UnitQuad() // the floor's rectangle, -0.5..0.5 in X and Y, facing +Z
{
    TVertices v;
    Quad(v, {-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1});
    return v;
}

// The outline of a unit cube seen from Eye (in the cube's coordinates), as TRenderer draws
// it: the edges between a face turned toward the eye and one turned away; all twelve from
// inside. Appends each edge's two ends.
void SilhouetteEdges(TVector3 Eye, std::vector<TVector3>& Ends)
{
    const double e[3] = {Eye.X, Eye.Y, Eye.Z};
    // From inside the cube every face is seen from behind, so all twelve edges are kept.
    const bool inside = std::abs(e[0]) < 0.5 && std::abs(e[1]) < 0.5 && std::abs(e[2]) < 0.5;
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int sa = 0; sa < 2; ++sa)
            for (int sb = 0; sb < 2; ++sb) {
                // An edge joins the face at ±0.5 on axis a and the one on axis b; a face is turned
                // away when the eye is not beyond its plane. Eye (2, 0, 0): only the +X face is
                // turned toward it, so only its four edges pass, two along Y and two along Z.
                const bool awayA = sa ? e[a] < 0.5 : e[a] > -0.5;
                const bool awayB = sb ? e[b] < 0.5 : e[b] > -0.5;
                if (awayA == awayB && !inside)
                    continue;
                double p[3], q[3];
                p[axis] = -0.5, q[axis] = 0.5;
                p[a] = q[a] = sa ? 0.5 : -0.5;
                p[b] = q[b] = sb ? 0.5 : -0.5;
                Ends.push_back({p[0], p[1], p[2]});
                Ends.push_back({q[0], q[1], q[2]});
            }
    }
}

// The edges of the back faces of a triangle mesh (glPolygonMode(GL_BACK, GL_LINE) in the
// desktop renderer), seen from Eye in the mesh's coordinates.
void BackFaceEdges(const TVertices& v, TVector3 Eye, std::vector<TVector3>& Ends)
{
    // Eighteen floats are one triangle, three vertices of six floats each; a trailing partial
    // triangle is ignored.
    for (std::size_t i = 0; i + 18 <= v.size(); i += 18) {
        TVector3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = {v[i + 6 * k], v[i + 6 * k + 1], v[i + 6 * k + 2]};
        // A triangle whose counter-clockwise normal points toward the eye, or is zero for a
        // degenerate one, is treated as front-facing and skipped.
        if (Dot(Cross(p[1] - p[0], p[2] - p[0]), Eye - p[0]) >= 0)
            continue;
        for (int k = 0; k < 3; ++k)
            Ends.push_back(p[k]), Ends.push_back(p[(k + 1) % 3]);
    }
}


} // namespace

// The state of one Render, passed down the recursion; DrawMirror sets Mirrored and the four clip
// planes while it draws the reflection and clears them afterwards.
struct TGlesRenderer::TContext {
    const TScene* Scene;
    const TCamera* Camera;
    TMatrix4 Projection, View;
    // The viewport sizes are pixels for the projection and the line shader; the logical sizes are
    // the space that HUD text positions use.
    int ViewportW, ViewportH, LogicalW, LogicalH;
    double Near;
    bool Mirrored = false;
    int ClipPlanes = 0;
    std::array<float, 16> ClipPlane{};
};

// Attribute 0 is the position and 1 the normal, both read from six-float vertices; the floats are
// also kept in Data for BackFaceEdges, which works on the CPU.
TGlesRenderer::TMesh TGlesRenderer::Upload(const std::vector<float>& v)
{
    TMesh mesh;
    glGenVertexArrays(1, &mesh.Array);
    glBindVertexArray(mesh.Array);
    glGenBuffers(1, &mesh.Buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.Buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    // Unbinding the array keeps later attribute calls from changing this mesh's setup.
    glBindVertexArray(0);
    mesh.Vertices = static_cast<int>(v.size() / 6);
    mesh.Data = v;
    return mesh;
}

// Link errors collect in FError, after which Render only clears the screen; the uniform lookups
// and uploads still run.
TGlesRenderer::TGlesRenderer()
{
    FShapePrograms = {Link(gles::kShapeVertex, gles::kShapeFragment, FError),
                      Link(gles::kShapeVertex, gles::kClippedShapeFragment, FError)};
    FLineProgram = Link(gles::kLineVertex, gles::kLineFragment, FError);
    FTextProgram = Link(gles::kTextVertex, gles::kTextFragment, FError);
    FUniforms = std::make_unique<TUniforms>();
    auto& GLine = FUniforms->Line;
    auto& GText = FUniforms->Text;
    auto at = [](unsigned program, const char* name) { return glGetUniformLocation(program, name); };
    const unsigned l = FLineProgram, t = FTextProgram;
    // Both shape programs share one vertex shader, so the same names are looked up in each.
    for (std::size_t k = 0; k < 2; ++k) {
        const unsigned s = FShapePrograms[k];
        FUniforms->Shape[k] = {at(s, "uModelView"), at(s, "uProjection"), at(s, "uNormalMatrix"), at(s, "uLighting"),
                               at(s, "uColour"), at(s, "uAmbient"), at(s, "uDiffuse"), at(s, "uEmission"),
                               at(s, "uSpecular"), at(s, "uSceneAmbient"), at(s, "uLightCount"),
                               at(s, "uLightPosition"), at(s, "uLightAmbient"), at(s, "uLightDiffuse"),
                               at(s, "uLightSpecular"), at(s, "uLightAttenuation"), at(s, "uClipPlane")};
    }
    GLine = {at(l, "uModelView"), at(l, "uProjection"), at(l, "uViewport"), at(l, "uHalfWidth"), at(l, "uNear"),
             at(l, "uColour"), at(l, "uSmooth")};
    GText = {at(t, "uTransform"), at(t, "uFont")};

    FCube = Upload(UnitCube());
    FSphere = Upload(UnitSphere());
    FCylinder = Upload(UnitCylinder());
    FQuad = Upload(UnitQuad());

    // Line vertices are seven floats: this end (attribute 0), the other end (1) and the signed
    // side (2), in the order DrawOutline writes them.
    glGenVertexArrays(1, &FLineArray);
    glBindVertexArray(FLineArray);
    glGenBuffers(1, &FLineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, FLineBuffer);
    for (unsigned k = 0; k < 3; ++k)
        glEnableVertexAttribArray(k);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<const void*>(6 * sizeof(float)));
    // Text vertices are four floats: screen position (attribute 0) and texture coordinates (1).
    glGenVertexArrays(1, &FTextArray);
    glBindVertexArray(FTextArray);
    glGenBuffers(1, &FTextBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, FTextBuffer);
    for (unsigned k = 0; k < 2; ++k)
        glEnableVertexAttribArray(k);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

// Frees every GL object the renderer made, including the cached frustum meshes and font textures.
TGlesRenderer::~TGlesRenderer()
{
    auto drop = [](TMesh& m) {
        glDeleteBuffers(1, &m.Buffer);
        glDeleteVertexArrays(1, &m.Array);
    };
    for (TMesh* m : {&FCube, &FSphere, &FCylinder, &FQuad})
        drop(*m);
    for (auto& [f, m] : FFrustums)
        drop(m);
    glDeleteBuffers(1, &FLineBuffer);
    glDeleteVertexArrays(1, &FLineArray);
    glDeleteBuffers(1, &FTextBuffer);
    glDeleteVertexArrays(1, &FTextArray);
    for (auto& [f, texture] : FFontTextures)
        glDeleteTextures(1, &texture);
    for (unsigned program : FShapePrograms)
        glDeleteProgram(program);
    glDeleteProgram(FLineProgram);
    glDeleteProgram(FTextProgram);
}

const TGlesRenderer::TMesh& TGlesRenderer::FrustumMesh(const TFrustum& f)
{
    if (auto it = FFrustums.find(&f); it != FFrustums.end())
        return it->second;
    // The top is the base shrunk toward the apex: ApexHeight 4 and Height 3 give k = 0.25, so a
    // base 2 wide has a top 0.5 wide.
    const double k = (f.ApexHeight - f.Height) / f.ApexHeight;
    const double bw = f.BaseWidth / 2, bd = f.BaseDepth / 2, tw = bw * k, td = bd * k, h = f.Height;
    const TVector3 base[4] = {{-bw, 0, -bd}, {bw, 0, -bd}, {bw, 0, bd}, {-bw, 0, bd}};
    const TVector3 top[4] = {{-tw, h, -td}, {tw, h, -td}, {tw, h, td}, {-tw, h, td}};
    TVertices v;
    // Each face's normal comes from its first three corners, so every face is listed
    // counter-clockwise from outside; the top as 0, 3, 2, 1 faces +Y and the base as 0, 1, 2, 3
    // faces -Y.
    auto face = [&](TVector3 a, TVector3 b, TVector3 c, TVector3 d) { Quad(v, a, b, c, d, Normalised(Cross(b - a, c - a))); };
    face(top[0], top[3], top[2], top[1]);
    face(base[0], base[1], base[2], base[3]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        face(base[i], top[i], top[j], base[j]);
    }
    // Built once per frustum and keyed by its address; later calls answer the cached mesh.
    return FFrustums[&f] = Upload(v);
}

// Uploaded once per font; nearest filtering keeps the glyph pixels from blending into one another.
unsigned TGlesRenderer::FontTexture(const TBitmapFont& f)
{
    if (auto it = FFontTextures.find(&f); it != FFontTextures.end())
        return it->second;
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Alignment 4 suits RGBA rows, whose length is always a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, f.Width(), f.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, f.Rgba().data());
    FFontTextures[&f] = texture;
    return texture;
}

namespace {

// Depth-first over the tree, taking at most eight lights in visiting order; each position goes
// through View with w = 1, and only the constant attenuation is passed on.
void LightsUnder(const TSceneObject& o, const TMatrix4& View, int& Index, std::array<float, 32>& Position,
                 std::array<float, 32>& Ambient, std::array<float, 32>& Diffuse, std::array<float, 32>& Specular,
                 std::array<float, 8>& Attenuation)
{
    if (o.Class() == TSceneClass::Light && Index < 8) {
        const auto& l = static_cast<const TLightSource&>(o);
        const auto i = static_cast<std::size_t>(Index++);
        const TVector3 p = View.TransformPoint(TScene::WorldPosition(l));
        auto put = [i](std::array<float, 32>& to, float a, float b, float c, float d) {
            to[4 * i] = a, to[4 * i + 1] = b, to[4 * i + 2] = c, to[4 * i + 3] = d;
        };
        put(Position, float(p.X), float(p.Y), float(p.Z), 1);
        put(Ambient, l.Ambient.R, l.Ambient.G, l.Ambient.B, l.Ambient.A);
        put(Diffuse, l.Diffuse.R, l.Diffuse.G, l.Diffuse.B, l.Diffuse.A);
        put(Specular, l.Specular.R, l.Specular.G, l.Specular.B, l.Specular.A);
        Attenuation[i] = float(l.ConstAttenuation);
    }
    for (const auto& child : o.Children())
        LightsUnder(*child, View, Index, Position, Ambient, Diffuse, Specular, Attenuation);
}

} // namespace

void TGlesRenderer::SetLights(const TScene& Scene, const TMatrix4& View)
{
    // Zeroed first so that slots past Count hold nothing from an earlier call.
    FLights = {};
    LightsUnder(Scene.Root, View, FLights.Count, FLights.Position, FLights.Ambient, FLights.Diffuse, FLights.Specular,
                FLights.Attenuation);
    // Both shape programs get the same lights, since either may draw the next mesh.
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& u = FUniforms->Shape[k];
        glUseProgram(FShapePrograms[k]);
        glUniform1i(u.LightCount, FLights.Count);
        glUniform4fv(u.LightPosition, kMaxLights, FLights.Position.data());
        glUniform4fv(u.LightAmbient, kMaxLights, FLights.Ambient.data());
        glUniform4fv(u.LightDiffuse, kMaxLights, FLights.Diffuse.data());
        glUniform4fv(u.LightSpecular, kMaxLights, FLights.Specular.data());
        glUniform1fv(u.LightAttenuation, kMaxLights, FLights.Attenuation.data());
    }
}

void TGlesRenderer::Render(const TScene& Scene, const TCamera& Camera, TColor Background, int ViewportW,
                           int ViewportH, int LogicalW, int LogicalH)
{
    glViewport(0, 0, ViewportW, ViewportH);
    glClearColor(Background.R, Background.G, Background.B, 1);
    // glClear obeys the write masks, so both are turned on first in case an earlier draw left them
    // off; the clear also runs when the programs failed to link.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!FError.empty())
        return;

    // The camera's perspective, as the desktop renderer sets it.
    const double m = std::max(ViewportW, ViewportH), dpi = 96, bias = Camera.NearPlaneBias;
    // Example: FocalLength 50, bias 1 and a 640 × 480 viewport give m = 640 and a near plane of
    // 9600 / 16256 ≈ 0.59, with the frustum spanning -0.5..0.5 across and -0.375..0.375 up.
    const double nearPlane = Camera.FocalLength * 2 * dpi * bias / (25.4 * m);
    const TVector3 eye = TScene::WorldPosition(Camera), ahead = eye + TScene::WorldDirection(Camera),
                   up = TScene::WorldUp(Camera);
    TContext c{&Scene,
               &Camera,
               TMatrix4::Frustum(-ViewportW * bias / (2 * m), ViewportW * bias / (2 * m), -ViewportH * bias / (2 * m),
                                 ViewportH * bias / (2 * m), nearPlane, nearPlane + Camera.DepthOfView),
               TMatrix4::LookAt(eye, ahead, up),
               ViewportW,
               ViewportH,
               LogicalW,
               LogicalH,
               nearPlane};

    // Set on every frame, since text, outlines and mirrors change depth, culling and winding as
    // they draw.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);

    const auto projection = c.Projection.Floats();
    // The projection and scene ambient are the same for both shape programs and the line program,
    // so they are set once per frame.
    for (std::size_t k = 0; k < 2; ++k) {
        glUseProgram(FShapePrograms[k]);
        glUniformMatrix4fv(FUniforms->Shape[k].Projection, 1, GL_FALSE, projection.data());
        glUniform4fv(FUniforms->Shape[k].SceneAmbient, 1, kSceneAmbient);
    }
    glUseProgram(FLineProgram);
    glUniformMatrix4fv(FUniforms->Line.Projection, 1, GL_FALSE, projection.data());
    glUniform2f(FUniforms->Line.Viewport, float(ViewportW), float(ViewportH));
    glUniform1f(FUniforms->Line.Near, float(nearPlane));
    // Lights go after the view so that their positions are in the same eye space as the meshes.
    SetLights(Scene, c.View);
    // The root's own frame is never applied: drawing starts at its children under the view matrix.
    DrawChildren(Scene.Root, c.View, c);
    glBindVertexArray(0);
}

void TGlesRenderer::DrawChildren(const TSceneObject& o, const TMatrix4& Matrix, TContext& c)
{
    for (const auto& child : o.Children())
        DrawObject(*child, Matrix, c);
}

void TGlesRenderer::DrawObject(const TSceneObject& o, const TMatrix4& Parent, TContext& c)
{
    // An invisible object hides its whole subtree.
    if (!o.Visible)
        return;
    // HUD text and mirrors return without drawing their children; inside a reflection neither is
    // drawn, so a mirror never reflects itself or the text.
    if (o.Class() == TSceneClass::HUDText) {
        if (!c.Mirrored)
            DrawText(static_cast<const THUDText&>(o), c);
        return;
    }
    if (o.Class() == TSceneClass::Mirror) {
        if (!c.Mirrored)
            DrawMirror(static_cast<const TMirror&>(o), Parent, c);
        return;
    }
    // The product is passed down, so each child is placed in its parent's frame.
    const TMatrix4 matrix = Parent * LocalMatrix(o);
    DrawShape(o, matrix, c);
    DrawChildren(o, matrix, c);
}

void TGlesRenderer::ApplyBlending(TBlendingMode Mode)
{
    switch (Mode) {
    case TBlendingMode::Opaque: glDisable(GL_BLEND); break;
    // Transparency mixes by source alpha; Additive adds the source, weighted by its alpha, to what
    // is already there.
    case TBlendingMode::Transparency:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case TBlendingMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
}

void TGlesRenderer::DrawMesh(const TMesh& Mesh, const TMatrix4& ModelView, const TMaterial& m, TContext& c)
{
    const std::size_t k = c.ClipPlanes ? 1 : 0;
    const auto& u = FUniforms->Shape[k];
    glUseProgram(FShapePrograms[k]);
    const auto mv = ModelView.Floats();
    const auto normals = ModelView.NormalMatrix();
    glUniformMatrix4fv(u.ModelView, 1, GL_FALSE, mv.data());
    glUniformMatrix3fv(u.NormalMatrix, 1, GL_FALSE, normals.data());
    // Unlit meshes take FrontDiffuse as a flat colour; lit ones get the four front colours for the
    // shader's light model.
    glUniform1i(u.Lighting, m.NoLighting ? 0 : 1);
    auto colour = [](int at, TColor v) { glUniform4f(at, v.R, v.G, v.B, v.A); };
    if (m.NoLighting) {
        colour(u.Colour, m.FrontDiffuse);
    } else {
        colour(u.Ambient, m.FrontAmbient);
        colour(u.Diffuse, m.FrontDiffuse);
        colour(u.Emission, m.FrontEmission);
        colour(u.Specular, m.FrontSpecular);
    }
    if (k)
        glUniform4fv(u.ClipPlane, 4, c.ClipPlane.data());
    ApplyBlending(m.Blending);
    // The reflection's scale (1, 1, -1) reverses every triangle's winding, so culling is turned
    // off while mirrored instead of culling the wrong side.
    if (c.Mirrored)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(Mesh.Array);
    glDrawArrays(GL_TRIANGLES, 0, Mesh.Vertices);
}

void TGlesRenderer::DrawShape(const TSceneObject& o, const TMatrix4& Matrix, TContext& c)
{
    const TMesh* mesh = nullptr;
    double sx = 1, sy = 1, sz = 1, ty = 0;
    switch (o.Class()) {
    case TSceneClass::Cube: {
        const auto& b = static_cast<const TCube&>(o);
        mesh = &FCube, sx = b.CubeWidth, sy = b.CubeHeight, sz = b.CubeDepth;
        break;
    }
    case TSceneClass::Sphere: {
        const double r = static_cast<const TSphere&>(o).Radius;
        mesh = &FSphere, sx = sy = sz = r;
        break;
    }
    case TSceneClass::Cylinder: {
        const auto& y = static_cast<const TCylinder&>(o);
        mesh = &FCylinder, sx = sz = y.BottomRadius, sy = y.Height;
        // A centred cylinder is shifted down by half its height: Height 2 then spans -1 to 1
        // instead of 0 to 2.
        ty = y.Alignment == TCylinderAlignment::Center ? -y.Height / 2 : 0;
        break;
    }
    // A frustum's mesh is built at its true size, so its scale stays 1; any other class draws
    // nothing here, though DrawObject still draws its children.
    case TSceneClass::Frustum: mesh = &FrustumMesh(static_cast<const TFrustum&>(o)); break;
    default: return;
    }
    // A zero height, cube height or sphere radius draws nothing, not even an outline.
    if (sy == 0)
        return;
    const TMaterial& m = o.Material.Effective();
    const TMatrix4 modelView = Matrix * TMatrix4::Translation(0, ty, 0) * TMatrix4::Scaling(sx, sy, sz);
    // Scale (-1, 2, 3) has one negative and flips, so clockwise becomes the front; two negatives,
    // as in (-1, -2, 3), cancel out.
    const bool flipped = ((sx < 0) != (sy < 0)) != (sz < 0); // a negative scale turns the faces inside out
    // Skipped while mirrored because culling is off then and the winding does not matter.
    if (flipped && !c.Mirrored)
        glFrontFace(GL_CW);
    DrawMesh(*mesh, modelView, m, c);
    if (m.Shader && !c.Mirrored)
        DrawOutline(o, *mesh, modelView, {sx, sy, sz}, c);
    // Restored so the following draws see counter-clockwise fronts again.
    if (flipped && !c.Mirrored)
        glFrontFace(GL_CCW);
}

void TGlesRenderer::DrawOutline(const TSceneObject& o, const TMesh& Mesh, const TMatrix4& ModelView, TVector3 Scale,
                                TContext& c)
{
    // The outline in the line colour, passing where its depth is that of what is drawn.
    const TOutlineShader& s = *o.Material.Effective().Shader;
    std::vector<TVector3> ends;
    const TVector3 eye = o.WorldToLocal(TScene::WorldPosition(*c.Camera));
    // Dividing by the cube's sizes takes the eye into the unit cube's coordinates, where faces sit
    // at ±0.5; e.g. width 4 and eye x 6 give 1.5, beyond the +X face.
    if (o.Class() == TSceneClass::Cube)
        SilhouetteEdges({eye.X / Scale.X, eye.Y / Scale.Y, eye.Z / Scale.Z}, ends);
    else {
        // The eye in the mesh's own coordinates: undo the shape's scale (and a centred
        // cylinder's shift) that ModelView adds to the object's frame.
        const TMatrix4 toMesh = ModelView.AffineInverse() * c.View.AffineInverse();
        BackFaceEdges(Mesh.Data, toMesh.TransformPoint(TScene::WorldPosition(*c.Camera)), ends);
    }
    if (ends.empty())
        return;
    // FScratch is shared with DrawText and cleared on every use.
    FScratch.clear();
    // Each edge becomes six vertices of seven floats, 42 floats, in FLineArray's layout: own end,
    // other end, signed side.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        const TVector3 p = ends[i], q = ends[i + 1];
        // Two triangles: p-, q+, p+ and p-, q-, q+ (side across the line from p toward q).
        const std::pair<bool, float> corners[6] = {{false, -1}, {true, 1}, {false, 1},
                                                   {false, -1}, {true, -1}, {true, 1}};
        for (auto [atQ, side] : corners) {
            const TVector3 a = atQ ? q : p, b = atQ ? p : q;
            // The side is measured from p toward q; seen from q the direction turns round.
            const float across = atQ ? -side : side;
            for (double x : {a.X, a.Y, a.Z, b.X, b.Y, b.Z})
                FScratch.push_back(static_cast<float>(x));
            FScratch.push_back(across);
        }
    }
    glUseProgram(FLineProgram);
    const auto mv = ModelView.Floats();
    glUniformMatrix4fv(FUniforms->Line.ModelView, 1, GL_FALSE, mv.data());
    glUniform4f(FUniforms->Line.Colour, s.LineColor.R, s.LineColor.G, s.LineColor.B, s.LineColor.A);
    glUniform1f(FUniforms->Line.HalfWidth, s.LineWidth / 2);
    glUniform1i(FUniforms->Line.Smooth, s.LineSmooth ? 1 : 0);
    // Culling is off because the line triangles may face either way; LEQUAL lets a line pass at
    // the same depth as the surface under it, and LESS is put back afterwards.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(FLineArray);
    glBindBuffer(GL_ARRAY_BUFFER, FLineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(FScratch.size() * sizeof(float)), FScratch.data(),
                 GL_STREAM_DRAW);
    // Seven floats per vertex, so an outline of four edges draws 24 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(FScratch.size() / 7));
    glDepthFunc(GL_LESS);
}

void TGlesRenderer::DrawMirror(const TMirror& m, const TMatrix4& Parent, TContext& c)
{
    // As the desktop renderer: drawn only while the camera is above the floor; the reflection
    // clipped to the pyramid from the eye through the rectangle, then the floor's own colour
    // blended over it.
    if (TScene::WorldPosition(*c.Camera).Z <= 0)
        return;
    const TMatrix4 local = Parent * LocalMatrix(m);
    const double w = m.Width / 2, h = m.Height / 2;
    // The rectangle is centred on its own origin, Width by Height, in the plane z = 0 of the
    // floor's frame.
    const TVector3 corners[4] = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    if (m.MirrorObject) {
        const TVector3 eye = m.WorldToLocal(TScene::WorldPosition(*c.Camera));
        // A plane (a, b, c, d) of the floor's frame in eye coordinates: (a, b, c, d) times
        // the inverse of the matrix that takes the floor's frame to the eye's.
        const TMatrix4 inverse = local.AffineInverse();
        for (int i = 0; i < 4; ++i) {
            // The plane through the eye and edge i of the rectangle, with d = -Dot(n, eye);
            // flipping n makes its value at the rectangle's centre, -Dot(n, eye), non-negative, so
            // the inside of the pyramid lies on the positive side.
            TVector3 n = Cross(corners[i] - eye, corners[(i + 1) % 4] - eye);
            if (Dot(n, eye) > 0)
                n = -n;
            const double plane[4] = {n.X, n.Y, n.Z, -Dot(n, eye)};
            for (int col = 0; col < 4; ++col) {
                double v = 0;
                for (int row = 0; row < 4; ++row)
                    v += plane[row] * inverse.At(row, col);
                // Four floats per plane, in the order the clipped program's four clip planes are
                // sent by DrawMesh.
                c.ClipPlane[static_cast<std::size_t>(4 * i + col)] = static_cast<float>(v);
            }
        }
        c.ClipPlanes = 4;
        // Scaling z by -1 in the parent's frame reflects in the floor's plane; the lights are
        // recomputed through the same matrix so the reflected object is lit as the reflected scene
        // would be.
        const TMatrix4 mirrored = Parent * TMatrix4::Scaling(1, 1, -1);
        SetLights(*c.Scene, mirrored);
        c.Mirrored = true;
        // The mirrored object is drawn at its own place in the tree, by way of its parent's world
        // matrix, so it need not be the mirror's child.
        DrawObject(*m.MirrorObject, mirrored * WorldMatrix(m.MirrorObject->Parent()), c);
        c.Mirrored = false;
        c.ClipPlanes = 0;
        // Lights are put back for the rest of the scene before the floor itself is drawn.
        SetLights(*c.Scene, Parent);
    }
    // The unit quad scaled to Width × Height, drawn with the floor's own material after the
    // reflection, whether or not there is a mirrored object.
    DrawMesh(FQuad, local * TMatrix4::Scaling(m.Width, m.Height, 1), m.Material.Effective(), c);
}

void TGlesRenderer::DrawText(const THUDText& t, TContext& c)
{
    if (!t.BitmapFont || t.Text.empty() || t.BitmapFont->Width() == 0)
        return;
    const TBitmapFont& f = *t.BitmapFont;
    // Ortho with top and bottom swapped puts the origin at the top left with y growing downward,
    // in logical units whatever the viewport's pixel size; the rotation is negated to match that
    // flipped y.
    const TMatrix4 transform = TMatrix4::Ortho(0, c.LogicalW, c.LogicalH, 0, -1, 1) *
                               TMatrix4::Translation(t.Position.X, t.Position.Y, 0) *
                               TMatrix4::RotationZ(-t.Rotation) * TMatrix4::Scaling(t.Scale.X, t.Scale.Y, 1);
    const double width = double(t.Text.size()) * f.CharWidth, height = f.CharHeight;
    // Example: five characters 8 wide give width 40, so centred text starts at x0 = -20 and
    // right-aligned text at -40.
    const double x0 = t.Alignment == THAlignment::Center ? -width / 2 : t.Alignment == THAlignment::Right ? -width : 0;
    const double y0 = t.Layout == TVLayout::Center ? -height / 2 : t.Layout == TVLayout::Bottom ? -height : 0;
    FScratch.clear();
    for (std::size_t i = 0; i < t.Text.size(); ++i) {
        // Spaces and characters without a cell get no quad, but the pen still moves on, since x
        // follows the character's index.
        const int cell = t.Text[i] == ' ' ? -1 : f.CellOf(t.Text[i]);
        if (cell < 0)
            continue;
        const auto r = f.CellRect(cell);
        // Texture coordinates are the cell's pixel rectangle divided by the texture's size; the
        // bitmap's first row went in at t = 0, and with y growing downward each glyph stands
        // upright.
        const double u0 = double(r.X) / f.Width(), u1 = double(r.X + r.W) / f.Width();
        const double v0 = double(r.Y) / f.Height(), v1 = double(r.Y + r.H) / f.Height();
        const double x = x0 + double(i) * f.CharWidth;
        const double quad[4][4] = {{x, y0, u0, v0},
                                   {x + f.CharWidth, y0, u1, v0},
                                   {x + f.CharWidth, y0 + height, u1, v1},
                                   {x, y0 + height, u0, v1}};
        // Two triangles per glyph, 24 floats.
        for (int k : {0, 1, 2, 0, 2, 3})
            for (double v : quad[k])
                FScratch.push_back(static_cast<float>(v));
    }
    if (FScratch.empty())
        return;
    glUseProgram(FTextProgram);
    const auto m = transform.Floats();
    glUniformMatrix4fv(FUniforms->Text.Transform, 1, GL_FALSE, m.data());
    glUniform1i(FUniforms->Text.Font, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, FontTexture(f));
    // Depth testing is off so text lies over everything drawn before it, and it is turned back on
    // for later draws; blending is left on, because DrawMesh sets its own through ApplyBlending.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(FTextArray);
    glBindBuffer(GL_ARRAY_BUFFER, FTextBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(FScratch.size() * sizeof(float)), FScratch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(FScratch.size() / 4));
    glEnable(GL_DEPTH_TEST);
}

} // namespace zorvik
