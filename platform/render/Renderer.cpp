#include "platform/render/Renderer.h"

#include "platform/scene/BitmapFont.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zorvik {

struct TRenderer::TContext {
    const TScene* Scene;
    const TCamera* Camera;
    TColor Background;
    int ViewportW, ViewportH, LogicalW, LogicalH;
    bool Mirrored = false;
};

namespace {

void Colour(GLenum face, GLenum what, TColor c)
{
    const GLfloat v[4] = {c.R, c.G, c.B, c.A};
    glMaterialfv(face, what, v);
}

// The object's frame in its parent's, as a column-major matrix.
void LocalMatrix(const TSceneObject& o, double m[16])
{
    const TVector3 x = o.Left() * o.Scale.X, y = o.Up() * o.Scale.Y, z = o.Direction() * o.Scale.Z, p = o.Position;
    const double v[16] = {x.X, x.Y, x.Z, 0, y.X, y.Y, y.Z, 0, z.X, z.Y, z.Z, 0, p.X, p.Y, p.Z, 1};
    std::copy(v, v + 16, m);
}

unsigned UnitCube()
{
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        glNormal3fv(f);
        // Two axes perpendicular to the normal, ordered so the face winds counter-clockwise.
        float u[3] = {f[1], f[2], f[0]}, v[3];
        v[0] = f[1] * u[2] - f[2] * u[1];
        v[1] = f[2] * u[0] - f[0] * u[2];
        v[2] = f[0] * u[1] - f[1] * u[0];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            glVertex3f(0.5f * (f[0] + c[0] * u[0] + c[1] * v[0]), 0.5f * (f[1] + c[0] * u[1] + c[1] * v[1]),
                       0.5f * (f[2] + c[0] * u[2] + c[1] * v[2]));
    }
    glEnd();
    glEndList();
    return list;
}

unsigned QuadricList(const std::function<void(GLUquadric*)>& Draw)
{
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    Draw(q);
    glEndList();
    gluDeleteQuadric(q);
    return list;
}

// Multiplies the current matrix by the world frame of o (the chain from the root).
void MultiplyWorldMatrix(const TSceneObject* o)
{
    if (!o)
        return;
    MultiplyWorldMatrix(o->Parent());
    double local[16];
    LocalMatrix(*o, local);
    glMultMatrixd(local);
}

// The outline of a unit cube seen from Eye (in the cube's coordinates): the edges between
// a face turned toward the eye and one turned away. Drawing the back faces in line mode
// with a depth test that passes on equal depth shows exactly these; the others lie behind
// the box's own front faces.
void SilhouetteEdges(TVector3 Eye)
{
    const double e[3] = {Eye.X, Eye.Y, Eye.Z};
    // From inside the box every face is turned away and there is no silhouette: all twelve
    // edges show, as the back faces drawn as lines would show them.
    const bool inside = std::abs(e[0]) < 0.5 && std::abs(e[1]) < 0.5 && std::abs(e[2]) < 0.5;
    glBegin(GL_LINES);
    // An edge runs along one axis at fixed signs of the other two: it joins the face of
    // axis a on side sa and the face of axis b on side sb.
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int sa = 0; sa < 2; ++sa)
            for (int sb = 0; sb < 2; ++sb) {
                const bool awayA = sa ? e[a] < 0.5 : e[a] > -0.5;
                const bool awayB = sb ? e[b] < 0.5 : e[b] > -0.5;
                if (awayA == awayB && !inside)
                    continue;
                double p[3], q[3];
                p[axis] = -0.5, q[axis] = 0.5;
                p[a] = q[a] = sa ? 0.5 : -0.5;
                p[b] = q[b] = sb ? 0.5 : -0.5;
                glVertex3dv(p);
                glVertex3dv(q);
            }
    }
    glEnd();
}

} // namespace

TRenderer::TRenderer()
{
    FCubeList = UnitCube();
    FSphereList = QuadricList([](GLUquadric* q) { gluSphere(q, 1.0, 16, 12); });
    // A unit cylinder along +Y from 0 to 1, with caps.
    FCylinderList = QuadricList([](GLUquadric* q) {
        glPushMatrix();
        glRotated(-90, 1, 0, 0); // GLU's +Z onto +Y
        gluCylinder(q, 1.0, 1.0, 1.0, 16, 1);
        gluQuadricOrientation(q, GLU_INSIDE);
        gluDisk(q, 0, 1.0, 16, 1);
        gluQuadricOrientation(q, GLU_OUTSIDE);
        glTranslated(0, 0, 1);
        gluDisk(q, 0, 1.0, 16, 1);
        glPopMatrix();
    });
}

TRenderer::~TRenderer()
{
    glDeleteLists(FCubeList, 1);
    glDeleteLists(FSphereList, 1);
    glDeleteLists(FCylinderList, 1);
    for (auto& [f, list] : FFrustumLists)
        glDeleteLists(list, 1);
    for (auto& [f, texture] : FFontTextures)
        glDeleteTextures(1, &texture);
}

unsigned TRenderer::FrustumList(const TFrustum& f)
{
    if (auto it = FFrustumLists.find(&f); it != FFrustumLists.end())
        return it->second;
    const double k = (f.ApexHeight - f.Height) / f.ApexHeight; // the top face's share of the base
    const double bw = f.BaseWidth / 2, bd = f.BaseDepth / 2, tw = bw * k, td = bd * k, h = f.Height;
    const TVector3 base[4] = {{-bw, 0, -bd}, {bw, 0, -bd}, {bw, 0, bd}, {-bw, 0, bd}};
    const TVector3 top[4] = {{-tw, h, -td}, {tw, h, -td}, {tw, h, td}, {-tw, h, td}};
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    auto face = [](TVector3 a, TVector3 b, TVector3 c, TVector3 d) {
        const TVector3 n = Normalised(Cross(b - a, c - a));
        glNormal3d(n.X, n.Y, n.Z);
        for (TVector3 p : {a, b, c, d})
            glVertex3d(p.X, p.Y, p.Z);
    };
    face(top[0], top[3], top[2], top[1]);
    face(base[0], base[1], base[2], base[3]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        face(base[i], top[i], top[j], base[j]);
    }
    glEnd();
    glEndList();
    FFrustumLists[&f] = list;
    return list;
}

unsigned TRenderer::FontTexture(const TBitmapFont& f)
{
    if (auto it = FFontTextures.find(&f); it != FFontTextures.end())
        return it->second;
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, f.Width(), f.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, f.Rgba().data());
    FFontTextures[&f] = texture;
    return texture;
}

namespace {

// Sets up GL lights for the light sources under o, in tree order, from light number Index on.
void SetLightsUnder(const TSceneObject& o, int& Index)
{
    if (o.Class() == TSceneClass::Light && Index < 8) {
        const auto& l = static_cast<const TLightSource&>(o);
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(Index++);
        const TVector3 p = TScene::WorldPosition(l);
        const GLfloat position[4] = {float(p.X), float(p.Y), float(p.Z), 1};
        const GLfloat ambient[4] = {l.Ambient.R, l.Ambient.G, l.Ambient.B, l.Ambient.A};
        const GLfloat diffuse[4] = {l.Diffuse.R, l.Diffuse.G, l.Diffuse.B, l.Diffuse.A};
        const GLfloat specular[4] = {l.Specular.R, l.Specular.G, l.Specular.B, l.Specular.A};
        glLightfv(light, GL_POSITION, position);
        glLightfv(light, GL_AMBIENT, ambient);
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_SPECULAR, specular);
        glLightf(light, GL_CONSTANT_ATTENUATION, float(l.ConstAttenuation));
        glLightf(light, GL_LINEAR_ATTENUATION, 0);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
        glEnable(light);
    }
    for (const auto& child : o.Children())
        SetLightsUnder(*child, Index);
}

} // namespace

void TRenderer::SetLights(const TScene& Scene)
{
    int index = 0;
    SetLightsUnder(Scene.Root, index);
}

void TRenderer::Render(const TScene& Scene, const TCamera& Camera, TColor Background, int ViewportW, int ViewportH,
                       int LogicalW, int LogicalH)
{
    TContext c{&Scene, &Camera, Background, ViewportW, ViewportH, LogicalW, LogicalH};
    FLitColours.reset();
    glViewport(0, 0, ViewportW, ViewportH);
    glClearColor(Background.R, Background.G, Background.B, 1);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); // depth and stencil: one plain fill

    // The camera's perspective, from its focal length and the viewport (96 dots per inch).
    const double m = std::max(ViewportW, ViewportH), dpi = 96, bias = Camera.NearPlaneBias;
    const double nearPlane = Camera.FocalLength * 2 * dpi * bias / (25.4 * m);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-ViewportW * bias / (2 * m), ViewportW * bias / (2 * m), -ViewportH * bias / (2 * m),
              ViewportH * bias / (2 * m), nearPlane, nearPlane + Camera.DepthOfView);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const TVector3 eye = TScene::WorldPosition(Camera), ahead = eye + TScene::WorldDirection(Camera),
                   up = TScene::WorldUp(Camera);
    gluLookAt(eye.X, eye.Y, eye.Z, ahead.X, ahead.Y, ahead.Z, up.X, up.Y, up.Z);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_TEXTURE_2D);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    for (int i = 0; i < 8; ++i)
        glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    SetLights(Scene);
    DrawChildren(Scene.Root, c);
}

void TRenderer::DrawChildren(const TSceneObject& o, TContext& c)
{
    for (const auto& child : o.Children())
        DrawObject(*child, c);
}

void TRenderer::DrawObject(const TSceneObject& o, TContext& c)
{
    if (!o.Visible)
        return;
    if (o.Class() == TSceneClass::HUDText) {
        if (!c.Mirrored)
            DrawText(static_cast<const THUDText&>(o), c);
        return;
    }
    if (o.Class() == TSceneClass::Mirror) {
        if (!c.Mirrored)
            DrawMirror(static_cast<const TMirror&>(o), c);
        return;
    }
    double local[16];
    LocalMatrix(o, local);
    glPushMatrix();
    glMultMatrixd(local);
    DrawShape(o, c);
    DrawChildren(o, c);
    glPopMatrix();
}

void TRenderer::ApplyMaterial(const TMaterial& m, bool Mirrored)
{
    if (m.NoLighting) {
        glDisable(GL_LIGHTING);
        glColor4f(m.FrontDiffuse.R, m.FrontDiffuse.G, m.FrontDiffuse.B, m.FrontDiffuse.A);
    } else {
        glEnable(GL_LIGHTING);
        // Most shapes share their material with the one drawn before: setting the same
        // colours again would only make the driver work out the lighting again.
        const TLitColours colours{m.FrontAmbient, m.FrontDiffuse, m.FrontEmission,
                                  m.FrontSpecular, m.BackAmbient, m.BackDiffuse};
        if (!FLitColours || *FLitColours != colours) {
            Colour(GL_FRONT, GL_AMBIENT, m.FrontAmbient);
            Colour(GL_FRONT, GL_DIFFUSE, m.FrontDiffuse);
            Colour(GL_FRONT, GL_EMISSION, m.FrontEmission);
            Colour(GL_FRONT, GL_SPECULAR, m.FrontSpecular);
            Colour(GL_BACK, GL_AMBIENT, m.BackAmbient);
            Colour(GL_BACK, GL_DIFFUSE, m.BackDiffuse);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
            FLitColours = colours;
        }
    }
    switch (m.Blending) {
    case TBlendingMode::Opaque: glDisable(GL_BLEND); break;
    case TBlendingMode::Transparency:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case TBlendingMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
    if (Mirrored)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void TRenderer::DrawShape(const TSceneObject& o, TContext& c)
{
    unsigned list = 0;
    double sx = 1, sy = 1, sz = 1, ty = 0;
    switch (o.Class()) {
    case TSceneClass::Cube: {
        const auto& b = static_cast<const TCube&>(o);
        list = FCubeList, sx = b.CubeWidth, sy = b.CubeHeight, sz = b.CubeDepth;
        break;
    }
    case TSceneClass::Sphere: {
        const double r = static_cast<const TSphere&>(o).Radius;
        list = FSphereList, sx = sy = sz = r;
        break;
    }
    case TSceneClass::Cylinder: {
        const auto& y = static_cast<const TCylinder&>(o);
        list = FCylinderList, sx = sz = y.BottomRadius, sy = y.Height;
        ty = y.Alignment == TCylinderAlignment::Center ? -y.Height / 2 : 0;
        break;
    }
    case TSceneClass::Frustum: list = FrustumList(static_cast<const TFrustum&>(o)); break;
    default: return;
    }
    if (sy == 0)
        return;
    const TMaterial& m = o.Material.Effective();
    ApplyMaterial(m, c.Mirrored);
    glPushMatrix();
    glTranslated(0, ty, 0);
    glScaled(sx, sy, sz);
    const bool flipped = ((sx < 0) != (sy < 0)) != (sz < 0); // a negative scale turns the faces inside out
    if (flipped && !c.Mirrored)
        glFrontFace(GL_CW);
    glCallList(list);
    if (m.Shader && !c.Mirrored) {
        // The outline: the back faces' edges as smooth lines in the line colour, passing
        // where their depth equals what is drawn (so, in the end, the silhouette).
        const TOutlineShader& s = *m.Shader;
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glLineWidth(s.LineWidth);
        if (s.LineSmooth)
            glEnable(GL_LINE_SMOOTH);
        glDepthFunc(GL_LEQUAL);
        glColor4f(s.LineColor.R, s.LineColor.G, s.LineColor.B, s.LineColor.A);
        if (o.Class() == TSceneClass::Cube) {
            // For a box the silhouette is known from where the camera stands: only those
            // lines are drawn.
            const TVector3 eye = o.WorldToLocal(TScene::WorldPosition(*c.Camera));
            SilhouetteEdges(TVector3{eye.X / sx, eye.Y / sy, eye.Z / sz});
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glPolygonMode(GL_BACK, GL_LINE);
            glCallList(list);
            glPolygonMode(GL_BACK, GL_FILL);
            glCullFace(GL_BACK);
        }
        glDepthFunc(GL_LESS);
        glDisable(GL_LINE_SMOOTH);
    }
    if (flipped && !c.Mirrored)
        glFrontFace(GL_CCW);
    glPopMatrix();
}

void TRenderer::DrawMirror(const TMirror& m, TContext& c)
{
    // Drawn only while the camera is above the floor's plane.
    if (TScene::WorldPosition(*c.Camera).Z <= 0)
        return;
    double local[16];
    LocalMatrix(m, local);
    const double w = m.Width / 2, h = m.Height / 2;
    const TVector3 corners[4] = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    // The floor covers its rectangle with the background colour, shows the reflection on
    // the rectangle only, and blends its own colour over that. Everything drawn before it
    // stands on or above the floor (the show's blocks sink a hundredth of a unit into it),
    // and seen from above, such a point lies in front of the floor. So where the rectangle
    // shows, the screen still holds the background colour; where something hides it, the
    // depth test keeps the reflection, which lies below the floor, from showing. What is
    // left is to keep the reflection inside the rectangle's outline on the screen: it is
    // clipped to the pyramid from the eye through the rectangle. (Filling the rectangle to
    // mark it in a stencil does the same, but for the blocks' sunken hundredth, at the cost
    // of a full-screen pass: a fifth of a frame for a software renderer.)
    if (m.MirrorObject) {
        glPushMatrix();
        glMultMatrixd(local);
        const TVector3 eye = m.WorldToLocal(TScene::WorldPosition(*c.Camera));
        for (int i = 0; i < 4; ++i) {
            // The plane through the eye and one edge, with the rectangle on its inner side.
            TVector3 n = Cross(corners[i] - eye, corners[(i + 1) % 4] - eye);
            if (Dot(n, eye) > 0)
                n = -n;
            const GLdouble plane[4] = {n.X, n.Y, n.Z, -Dot(n, eye)};
            glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), plane);
            glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
        }
        glPopMatrix();
        // The reflected subtree, mirrored through the floor's plane.
        glPushMatrix();
        glScaled(1, 1, -1);
        SetLights(*c.Scene);
        c.Mirrored = true;
        MultiplyWorldMatrix(m.MirrorObject->Parent());
        DrawObject(*m.MirrorObject, c);
        c.Mirrored = false;
        glPopMatrix();
        SetLights(*c.Scene);
        for (int i = 0; i < 4; ++i)
            glDisable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
    }
    // The floor's own material blended over the reflection.
    ApplyMaterial(m.Material.Effective(), false);
    glDisable(GL_CULL_FACE);
    const TColor d = m.Material.Effective().FrontDiffuse;
    glColor4f(d.R, d.G, d.B, d.A);
    glPushMatrix();
    glMultMatrixd(local);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    for (const TVector3& p : corners)
        glVertex3d(p.X, p.Y, p.Z);
    glEnd();
    glPopMatrix();
}

void TRenderer::DrawText(const THUDText& t, TContext& c)
{
    if (!t.BitmapFont || t.Text.empty() || t.BitmapFont->Width() == 0)
        return;
    const TBitmapFont& f = *t.BitmapFont;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, c.LogicalW, c.LogicalH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, FontTexture(f));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);

    glTranslated(t.Position.X, t.Position.Y, 0);
    glRotated(-t.Rotation, 0, 0, 1); // counter-clockwise on a screen whose y grows downward
    glScaled(t.Scale.X, t.Scale.Y, 1);
    const double width = double(t.Text.size()) * f.CharWidth, height = f.CharHeight;
    const double x0 = t.Alignment == THAlignment::Center ? -width / 2 : t.Alignment == THAlignment::Right ? -width : 0;
    const double y0 = t.Layout == TVLayout::Center ? -height / 2 : t.Layout == TVLayout::Bottom ? -height : 0;
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < t.Text.size(); ++i) {
        const int cell = t.Text[i] == ' ' ? -1 : f.CellOf(t.Text[i]);
        if (cell < 0)
            continue;
        const auto r = f.CellRect(cell);
        const double u0 = double(r.X) / f.Width(), u1 = double(r.X + r.W) / f.Width();
        const double v0 = double(r.Y) / f.Height(), v1 = double(r.Y + r.H) / f.Height();
        const double x = x0 + double(i) * f.CharWidth;
        glTexCoord2d(u0, v0), glVertex2d(x, y0);
        glTexCoord2d(u1, v0), glVertex2d(x + f.CharWidth, y0);
        glTexCoord2d(u1, v1), glVertex2d(x + f.CharWidth, y0 + height);
        glTexCoord2d(u0, v1), glVertex2d(x, y0 + height);
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace zorvik
