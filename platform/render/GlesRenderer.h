// Draws a scene graph with OpenGL ES 3.0 (WebGL 2 in a browser, or Mesa's GLES natively)
// and shaders, picture for picture as TRenderer does with the fixed-function pipeline:
// per-vertex lighting with the same formula (light model ambient, emission, ambient and
// diffuse of each positional light, constant attenuation), materials and blending, the
// blocks' outlines as lines two pixels wide with smoothed edges (quads built in the vertex
// shader, since ES has only one-pixel lines), the mirror floor with its reflected subtree
// clipped to the floor by a plane test in the fragment shader (ES has no clip planes), and
// screen texts in bitmap fonts. Meshes live in vertex buffers built once; the matrix stack
// is the renderer's own (TMatrix4). Every state it relies on is set where it is used.
#pragma once

#include "platform/render/IRenderer.h"
#include "platform/render/Matrix4.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorvik {

class TGlesRenderer final : public IRenderer {
public:
    TGlesRenderer(); // an OpenGL ES 3.0 context must be current
    TGlesRenderer(const TGlesRenderer&) = delete;
    TGlesRenderer& operator=(const TGlesRenderer&) = delete;
    ~TGlesRenderer() override;

    void Render(const TScene& Scene, const TCamera& Camera, TColor Background, int ViewportW, int ViewportH,
                int LogicalW, int LogicalH) override;

    // Empty, or why the shaders did not build (the renderer then draws only the background).
    const std::string& Error() const { return FError; }

private:
    struct TMesh {
        unsigned Array = 0, Buffer = 0;
        int Vertices = 0;
        std::vector<float> Data; // positions and normals, for the outlines of shapes other than boxes
    };
    struct TUniforms;
    struct TContext;
    static constexpr int kMaxLights = 8;
    struct TLights {
        int Count = 0;
        std::array<float, 4 * kMaxLights> Position{}, Ambient{}, Diffuse{}, Specular{};
        std::array<float, kMaxLights> Attenuation{};
    };

    void DrawObject(const TSceneObject& o, const TMatrix4& Parent, TContext& c);
    void DrawChildren(const TSceneObject& o, const TMatrix4& Matrix, TContext& c);
    void DrawShape(const TSceneObject& o, const TMatrix4& Matrix, TContext& c);
    void DrawMirror(const TMirror& m, const TMatrix4& Parent, TContext& c);
    void DrawText(const THUDText& t, TContext& c);
    void DrawOutline(const TSceneObject& o, const TMesh& Mesh, const TMatrix4& ModelView, TVector3 Scale,
                     TContext& c);
    void DrawMesh(const TMesh& Mesh, const TMatrix4& ModelView, const TMaterial& m, TContext& c);
    void ApplyBlending(TBlendingMode Mode);
    void SetLights(const TScene& Scene, const TMatrix4& View);
    const TMesh& FrustumMesh(const TFrustum& f);
    unsigned FontTexture(const TBitmapFont& f);
    static TMesh Upload(const std::vector<float>& PositionsAndNormals);

    std::string FError;
    std::unique_ptr<TUniforms> FUniforms;
    std::array<unsigned, 2> FShapePrograms{}; // plain, and with the floor's clip planes
    unsigned FLineProgram = 0, FTextProgram = 0;
    TMesh FCube, FSphere, FCylinder, FQuad;
    unsigned FLineArray = 0, FLineBuffer = 0, FTextArray = 0, FTextBuffer = 0;
    TLights FLights;
    std::map<const TFrustum*, TMesh> FFrustums;
    std::map<const TBitmapFont*, unsigned> FFontTextures;
    std::vector<float> FScratch; // vertices of lines and texts, rebuilt for each draw
};

} // namespace zorvik
