// The show's components as its form resource lays them out, and the random city.
#include "demo/DataModule1.h"

namespace zorvik::demo {

// Keeps the resource table in FResources, which StartSoundtrack later reads for the music, then
// builds every component.
TDataModule1::TDataModule1(const TResourceTable& Resources) : FResources(Resources)
{
    LoadComponents(Resources);
}

void TDataModule1::LoadComponents(const TResourceTable& Resources)
{
    // Materials, in library order: "Blocks" must be index 3.
    TMaterial& car = GLMaterialLibrary1.Add("Car");
    car.FrontAmbient = {0, 0, 0, 1};
    car.FrontDiffuse = {1, 0, 0, 1};
    car.Blending = TBlendingMode::Transparency;
    GLMaterialLibrary1.Add("Wheels").FrontDiffuse = {0, 0, 0, 1};
    TMaterial& road = GLMaterialLibrary1.Add("Road");
    road.FrontDiffuse = {0.2f, 0.2f, 0.2f, 0.9f};
    road.BackDiffuse = {0, 0, 0, 1};
    TMaterial& blocks = GLMaterialLibrary1.Add("Blocks");
    blocks.FrontAmbient = {0, 0, 0, 1};
    blocks.FrontDiffuse = {1, 0.5f, 0, 0.5f};
    blocks.Blending = TBlendingMode::Transparency;
    blocks.Shader = &GLOutlineShader1;
    TMaterial& balls = GLMaterialLibrary1.Add("balls");
    balls.FrontDiffuse = {0, 0, 1, 1};
    balls.NoLighting = true;
    TMaterial& bar = GLMaterialLibrary1.Add("channel1");
    bar.FrontDiffuse = {0, 0, 0, 0.2f};
    bar.FrontEmission = {1, 0.5f, 0, 1};
    bar.Blending = TBlendingMode::Additive;

    GLOutlineShader1 = TOutlineShader{{0, 0.7f, 1, 0.4f}, true, 2};

    // Fonts: the glyph pictures embedded in the program.
    auto font = [&](TBitmapFont& f, const char* name, int cell, char first) {
        // A missing picture leaves the font unloaded, but its cell size and range are still set.
        if (const auto bytes = Resources.Find(name, RT_BITMAP))
            f.Load(*bytes);
        f.CharWidth = f.CharHeight = cell;
        f.StartASCII = first;
        // Each font covers its start character through 'Z'. Lower-case letters fall outside both
        // fonts, which is why every message and the credits are upper case.
        f.StopASCII = 'Z';
        f.StartGlyphIdx = 0;
    };
    font(GLBitmapFont1, "font_messages", 16, '!');
    font(GLBitmapFont2, "font_scroller", 32, ' ');

    // Materials are attached by name through the library, so these names must match the ones added
    // above.
    auto link = [&](TSceneObject& o, const char* material) {
        o.Material.Library = &GLMaterialLibrary1;
        o.Material.LibMaterialName = material;
    };
    TDummyCube& root = GLScene1.Root;

    // All three spheres start at the same spot with the same size and material.
    GLSphere3 = &root.AddChild<TSphere>("GLSphere3");
    GLSphere2 = &root.AddChild<TSphere>("GLSphere2");
    GLSphere1 = &root.AddChild<TSphere>("GLSphere1");
    for (TSphere* s : {GLSphere3, GLSphere2, GLSphere1}) {
        s->Radius = 0.25;
        s->Position = {0, 2, 3};
        link(*s, "balls");
    }

    // Reflect is the parent of the car, its light and, through BuildCity, every city block. The
    // mirror reflects this whole subtree.
    Reflect = &root.AddChild<TDummyCube>("Reflect");
    DummyCar = &Reflect->AddChild<TDummyCube>("DummyCar");
    DummyCar->Position = {0, 0, 0.5};
    DummyCar->SetFrame({0, 1, 0}, {0, 0, 1});
    DummyCar->RememberAngles(180, 0, 0);
    BumperDummy = &DummyCar->AddChild<TDummyCube>("BumperDummy");
    // Two units along the car's local Z, beyond the body's half depth of 1.5 (GLCube1 is 3 deep).
    BumperDummy->Position = {0, 0, 2};
    RenderDummy = &DummyCar->AddChild<TDummyCube>("RenderDummy");
    GLCylinder4 = &RenderDummy->AddChild<TCylinder>("GLCylinder4");
    GLCylinder3 = &RenderDummy->AddChild<TCylinder>("GLCylinder3");
    GLCylinder2 = &RenderDummy->AddChild<TCylinder>("GLCylinder2");
    GLCylinder1 = &RenderDummy->AddChild<TCylinder>("GLCylinder1");
    // The loop pairs these positions in order with GLCylinder4 through GLCylinder1: wheels at x =
    // ±0.7 and z = ±1, all 0.2 below the car's origin.
    const TVector3 wheelAt[4] = {{0.7, -0.2, 1}, {-0.7, -0.2, 1}, {-0.7, -0.2, -1}, {0.7, -0.2, -1}};
    int w = 0;
    for (TCylinder* wheel : {GLCylinder4, GLCylinder3, GLCylinder2, GLCylinder1}) {
        wheel->Position = wheelAt[w++];
        wheel->SetFrame({0, -1, 0}, {-1, 0, 0});
        wheel->RememberAngles(0, 0, 90);
        wheel->BottomRadius = wheel->TopRadius = 0.3;
        wheel->Height = 0.25;
        link(*wheel, "Wheels");
    }
    GLFrustrum1 = &RenderDummy->AddChild<TFrustum>("GLFrustrum1");
    GLFrustrum1->Position = {0, 0.25, 0};
    GLFrustrum1->ApexHeight = 2;
    GLFrustrum1->BaseDepth = 1.5;
    GLFrustrum1->BaseWidth = 1.5;
    GLFrustrum1->Height = 0.5;
    link(*GLFrustrum1, "Car");
    GLCube1 = &RenderDummy->AddChild<TCube>("GLCube1");
    GLCube1->CubeWidth = 1.5;
    GLCube1->CubeHeight = 0.5;
    GLCube1->CubeDepth = 3;
    link(*GLCube1, "Car");
    // As a child of Reflect, the light is part of the mirrored subtree.
    GLLightSource1 = &Reflect->AddChild<TLightSource>("GLLightSource1");
    GLLightSource1->Position = {0, 0, 150};

    GLMirror1 = &root.AddChild<TMirror>("GLMirror1");
    // The city grid spans 15 × 20 = 300 units plus one block of 15, about 315 units a side, so a
    // 640-unit mirror covers it.
    GLMirror1->Width = GLMirror1->Height = 640;
    GLMirror1->MirrorObject = Reflect;
    GLMirror1->Material.Own.FrontDiffuse = {0, 0.175f, 0.25f, 0.9f};
    GLMirror1->Material.Own.Blending = TBlendingMode::Transparency;
    GLMirror1->Material.Own.NoLighting = true;

    // The camera and the four bars share this parent, so the bars move with the view.
    GLCamera1d = &root.AddChild<TDummyCube>("GLCamera1d");
    GLCamera1d->SetFrame({0, -1, 0}, {0, 0, 1});
    GLCamera1 = &GLCamera1d->AddChild<TCamera>("GLCamera1");
    GLCamera1->DepthOfView = 500;
    GLCamera1->FocalLength = 25;
    GLCamera1->NearPlaneBias = 0.1;
    channel1 = &GLCamera1d->AddChild<TCylinder>("channel1");
    channel2 = &GLCamera1d->AddChild<TCylinder>("channel2");
    channel3 = &GLCamera1d->AddChild<TCylinder>("channel3");
    channel4 = &GLCamera1d->AddChild<TCylinder>("channel4");
    const double barX[4] = {2, 1, -1, -2};
    int b = 0;
    for (TCylinder* bar : {channel1, channel2, channel3, channel4}) {
        bar->Position = {barX[b++], 0, 2};
        bar->BottomRadius = bar->TopRadius = 0.2;
        bar->Alignment = TCylinderAlignment::Bottom;
        bar->Height = 1;
        link(*bar, "channel1");
    }

    GLHUDText1 = &root.AddChild<THUDText>("GLHUDText1");
    GLHUDText1->BitmapFont = &GLBitmapFont1;
    GLHUDText1->Alignment = THAlignment::Center;
    GLHUDText1->Layout = TVLayout::Center;
    GLHUDText3 = &root.AddChild<THUDText>("GLHUDText3");
    GLHUDText3->BitmapFont = &GLBitmapFont2;
    GLHUDText3->Rotation = 45;
    GLHUDText3->Alignment = THAlignment::Center;
    GLHUDText3->Layout = TVLayout::Top;
}

// The grid is 21 × 21 = 441 cells, and each cell gets a block with chance 1 in 5, about 88 blocks.
// The order of the random draws decides the city, so reordering them changes the city a seed
// builds.
void TDataModule1::BuildCity()
{
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j) {
            if (RandomBelow(5) != 0)
                continue;
            TDummyCube& cell = Reflect->AddChild<TDummyCube>();
            cell.Position.X = 15.0 * i;
            cell.Position.Y = 15.0 * j;
            cell.Position.Z = 0;
            for (int axis = 0; axis < 3; ++axis) { // z := 1, then x := 0, then y := 0
                TVector3 up = cell.Up();
                (axis == 0 ? up.Z : axis == 1 ? up.X : up.Y) = axis == 0 ? 1 : 0;
                cell.SetUp(up);
            }
            TCube& cube = cell.AddChild<TCube>();
            // Heights run from 1 to 80.
            const int h = RandomBelow(80) + 1;
            cube.CubeHeight = h;
            cube.CubeWidth = 15;
            cube.CubeDepth = 15;
            // Sets the cell's Z to half the height, less 0.01, so the cube sits just below ground
            // level. For example, h = 40 gives Z = 19.99 and a base at -0.01.
            cell.Position.Z = h / 2.0 - 0.01;
            cube.Material.Library = &GLMaterialLibrary1;
            cube.Material.LibMaterialName = "Blocks";
            // Blocks keeps a pointer to every cube, in the order they were built.
            Blocks.push_back(&cube);
        }
}

} // namespace zorvik::demo
