// Draws a scene graph with OpenGL 1.x and GLU, in tree order: lighting, materials and
// blending, the outline shader's second pass, the mirror floor with its reflected
// subtree, and screen texts in bitmap fonts. The only code of the project that calls GL.
//
// Static geometry (boxes, spheres, cylinders, frustums) comes from display lists built
// once; every state the renderer relies on is set where it is used.
#pragma once

#include "platform/render/IRenderer.h"

#include <array>
#include <map>
#include <optional>

namespace zorvik {

class TRenderer final : public IRenderer {
public:
    TRenderer(); // a GL context must be current
    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;
    ~TRenderer() override;

    void Render(const TScene& Scene, const TCamera& Camera, TColor Background, int ViewportW, int ViewportH,
                int LogicalW, int LogicalH) override;

private:
    struct TContext;
    void DrawObject(const TSceneObject& o, TContext& c);
    void DrawChildren(const TSceneObject& o, TContext& c);
    void DrawShape(const TSceneObject& o, TContext& c);
    void DrawMirror(const TMirror& m, TContext& c);
    void DrawText(const THUDText& t, TContext& c);
    void ApplyMaterial(const TMaterial& m, bool Mirrored);
    void SetLights(const TScene& Scene);
    unsigned FrustumList(const TFrustum& f);
    unsigned FontTexture(const TBitmapFont& f);

    unsigned FCubeList = 0, FSphereList = 0, FCylinderList = 0;
    using TLitColours = std::array<TColor, 6>; // front ambient, diffuse, emission, specular; back ambient, diffuse
    std::optional<TLitColours> FLitColours;  // the material colours last set, this frame
    std::map<const TFrustum*, unsigned> FFrustumLists;
    std::map<const TBitmapFont*, unsigned> FFontTextures;
};

} // namespace zorvik
