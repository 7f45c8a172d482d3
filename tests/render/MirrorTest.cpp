// The mirror floor drawn for real by Mesa's software renderer (SDL's offscreen driver, no
// display needed): the reflection shows on the floor and nowhere else, only the mirrored
// subtree is reflected, and nothing is drawn while the camera is below the floor.
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace zorvik {
namespace {

constexpr int W = 320, H = 240;
constexpr TColor White{1, 1, 1, 1};

// An offscreen GL context for the lifetime of the object.
class TOffscreenGL {
public:
    TOffscreenGL()
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        FWindow = SDL_CreateWindow("render test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (FWindow)
            FContext = SDL_GL_CreateContext(FWindow);
    }
    ~TOffscreenGL()
    {
        if (FContext)
            SDL_GL_DeleteContext(FContext);
        if (FWindow)
            SDL_DestroyWindow(FWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    TOffscreenGL(const TOffscreenGL&) = delete;
    TOffscreenGL& operator=(const TOffscreenGL&) = delete;
    bool Ready() const { return FContext != nullptr; }

private:
    SDL_Window* FWindow = nullptr;
    SDL_GLContext FContext = nullptr;
};

using TPicture = std::vector<std::uint8_t>; // W x H RGB

// A floor of the given size at the origin reflecting `Reflect`, a red box hovering beyond
// its +X edge (under `Reflect` or beside it), and a camera looking down at the floor over
// the box's side.
struct TMirrorScene {
    TScene Scene;
    TDummyCube& Reflect;
    TDummyCube& Beside;
    TMirror& Floor;
    TCamera& Camera;

    explicit TMirrorScene(double FloorSize)
        : Reflect(Scene.Root.AddChild<TDummyCube>("Reflect")), Beside(Scene.Root.AddChild<TDummyCube>("Beside")),
          Floor(Scene.Root.AddChild<TMirror>("Floor")), Camera(Scene.Root.AddChild<TCamera>("Camera"))
    {
        Floor.Width = Floor.Height = FloorSize;
        Floor.MirrorObject = &Reflect;
        Floor.Material.Own.FrontDiffuse = {0, 0.175f, 0.25f, 0.9f};
        Floor.Material.Own.Blending = TBlendingMode::Transparency;
        Floor.Material.Own.NoLighting = true;
        SetCamera({-12, 0, 10});
    }
    void AddBox(TSceneObject& Parent)
    {
        auto& box = Parent.AddChild<TCube>("Box");
        box.Position = {11, 0, 2};
        box.CubeWidth = box.CubeHeight = box.CubeDepth = 4;
        box.Material.Own.FrontDiffuse = {1, 0, 0, 1};
        box.Material.Own.NoLighting = true;
    }
    void SetCamera(TVector3 Eye)
    {
        Camera.Position = Eye;
        const TVector3 d = Normalised(TVector3{4, 0, 0} - Eye);
        Camera.SetFrame(d, Normalised(Cross(Cross(d, {0, 0, 1}), d)));
    }
    TPicture Draw()
    {
        TRenderer renderer;
        renderer.Render(Scene, Camera, White, W, H, W, H);
        glFinish();
        TPicture rgb(std::size_t{W} * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
};

bool Differs(const TPicture& a, const TPicture& b, std::size_t Pixel)
{
    return a[3 * Pixel] != b[3 * Pixel] || a[3 * Pixel + 1] != b[3 * Pixel + 1] || a[3 * Pixel + 2] != b[3 * Pixel + 2];
}

bool IsWhite(const TPicture& p, std::size_t Pixel)
{
    return p[3 * Pixel] == 255 && p[3 * Pixel + 1] == 255 && p[3 * Pixel + 2] == 255;
}

class MirrorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FGL.Ready()) << "no offscreen GL context: " << SDL_GetError(); }
    TOffscreenGL FGL;
};

TEST_F(MirrorTest, ReflectionShowsOnTheFloorOnly)
{
    auto picture = [](double FloorSize, bool Reflected) {
        TMirrorScene s(FloorSize);
        s.AddBox(Reflected ? static_cast<TSceneObject&>(s.Reflect) : s.Beside);
        return s.Draw();
    };
    const TPicture floorOnly = TMirrorScene(10).Draw();
    const TPicture reflected = picture(10, true), beside = picture(10, false);
    // On a floor large enough to hold it, part of the box's reflection lies where the small
    // floor is not: the small floor must cut it there.
    const TPicture largeReflected = picture(1000, true), largeBeside = picture(1000, false);

    std::size_t onFloor = 0, cutAway = 0, leaks = 0;
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
        const bool floor = !IsWhite(floorOnly, i);
        if (Differs(reflected, beside, i))
            (floor ? onFloor : leaks)++;
        if (!floor && Differs(largeReflected, largeBeside, i))
            cutAway++;
    }
    EXPECT_GT(onFloor, 50u) << "the reflection shows on the floor";
    EXPECT_GT(cutAway, 50u) << "the scene puts part of the reflection beyond the floor";
    EXPECT_EQ(leaks, 0u) << "pixels of the reflection outside the floor";
}

TEST_F(MirrorTest, NothingOfTheFloorShowsFromBelowIt)
{
    TMirrorScene s(10);
    s.AddBox(s.Reflect);
    s.SetCamera({-12, 0, -10});
    const TPicture below = s.Draw();
    TMirrorScene empty(10);
    empty.SetCamera({-12, 0, -10});
    const TPicture nothing = empty.Draw();
    std::size_t box = 0, other = 0;
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
        if (IsWhite(below, i))
            continue;
        const bool red = below[3 * i] == 255 && below[3 * i + 1] == 0 && below[3 * i + 2] == 0;
        (red ? box : other)++;
    }
    EXPECT_GT(box, 50u) << "the box itself is seen";
    EXPECT_EQ(other, 0u) << "no floor colour, no reflection";
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i)
        ASSERT_TRUE(IsWhite(nothing, i));
}

TEST_F(MirrorTest, ReflectionShowsTheBoxesNearFacesLit)
{
    // A lit red box reflected, the light beside the camera: the reflection must show the
    // faces turned toward the viewer, lit, as the box itself does. With back faces culled in
    // the mirrored pass (where the mirror turns every face's winding) the far faces would
    // show instead, turned away from the light: dark.
    TMirrorScene s(10);
    auto& light = s.Scene.Root.AddChild<TLightSource>("Light");
    light.Position = {-12, 0, 10};
    s.AddBox(s.Reflect);
    auto& box = static_cast<TCube&>(*s.Reflect.Children().back());
    box.Material.Own.NoLighting = false;
    box.Material.Own.FrontAmbient = {0, 0, 0, 1};
    const TPicture withBox = s.Draw();
    const TPicture floorOnly = TMirrorScene(10).Draw();
    std::size_t reflected = 0, reddest = 0;
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
        if (IsWhite(floorOnly, i) || !Differs(withBox, floorOnly, i))
            continue; // not the floor, or nothing reflected there
        ++reflected;
        reddest = std::max<std::size_t>(reddest, withBox[3 * i]);
    }
    ASSERT_GT(reflected, 50u);
    // The floor lets a tenth of the reflection through: about 24 of 255 where the reflected
    // face is lit (red near 240), about 7 where a face turned away shows.
    EXPECT_GE(reddest, 16u) << "the reflection shows faces turned away from the light";
}

// A box with a green outline, seen over one of its corners: the lines lie on the box's
// outer contour, none across its faces. Inside the box, all twelve edges show.
TEST_F(MirrorTest, OutlineDrawsTheSilhouetteOnly)
{
    TOutlineShader outline;
    outline.LineColor = {0, 1, 0, 1};
    outline.LineSmooth = false;
    outline.LineWidth = 1;
    auto draw = [&](TVector3 Eye, bool Outlined) {
        TMirrorScene s(0.001); // a floor too small to see
        s.AddBox(s.Beside);
        auto& box = static_cast<TCube&>(*s.Beside.Children().back());
        box.Material.Own.FrontDiffuse = {1, 0, 0, 1};
        box.Material.Own.Shader = Outlined ? &outline : nullptr;
        s.Camera.Position = Eye;
        const TVector3 d = Normalised(box.Position - Eye);
        s.Camera.SetFrame(d, Normalised(Cross(Cross(d, {0, 0, 1}), d)));
        return s.Draw();
    };
    auto green = [](const TPicture& p, std::size_t i) { return p[3 * i] < 80 && p[3 * i + 1] > 200 && p[3 * i + 2] < 80; };

    const TVector3 corner{2, -8, 9}; // above and in front of the box at (11, 0, 2)
    const TPicture plain = draw(corner, false), lined = draw(corner, true);
    std::size_t lines = 0, inside = 0;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const auto i = static_cast<std::size_t>(y * W + x);
            if (!green(lined, i))
                continue;
            ++lines;
            // On the contour: some pixel two steps away is not the box.
            bool nearOutside = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    nearOutside |= IsWhite(plain, static_cast<std::size_t>((y + dy) * W + x + dx));
            inside += !nearOutside;
        }
    EXPECT_GT(lines, 100u) << "the outline is drawn";
    EXPECT_EQ(inside, 0u) << "outline pixels across the box's faces";

    // From inside the box every face is turned away: its twelve edges are the outline.
    const TPicture within = draw({11.5, 0.5, 2.5}, true);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i)
        seen += green(within, i);
    EXPECT_GT(seen, 100u) << "no outline seen from inside the box";
}

} // namespace
} // namespace zorvik
