// What the show's viewers call to draw a scene graph, whatever draws it: the OpenGL 1.x
// renderer of the desktop (TRenderer) or the OpenGL ES 3.0 / WebGL 2 renderer of the
// browser (TGlesRenderer). Both need their kind of GL context current on the calling thread.
#pragma once

#include "platform/scene/SceneObject.h"

namespace zorvik {

class IRenderer {
public:
    virtual ~IRenderer() = default;
    // Draws Scene from Camera into a viewport of ViewportW x ViewportH pixels; screen texts
    // use the logical size (the viewer's 1024 x 768) stretched over it.
    virtual void Render(const TScene& Scene, const TCamera& Camera, TColor Background, int ViewportW, int ViewportH,
                        int LogicalW, int LogicalH) = 0;
};

} // namespace zorvik
