// The show's logic on the data module, without a window: city, car, camera, messages,
// scroller, input, light bars and beats.
#include "demo/DataModule1.h"
#include "platform/app/Cadencer.h"
#include "platform/app/DisplayMode.h"
#include "platform/app/DisplayRateCadencer.h"
#include "platform/app/HeardStamps.h"
#include "platform/app/VirtualClock.h"
#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zorvik;
using demo::TDataModule1;

namespace {

const TResourceTable kNoResources;

// A data module after start-up steps 1 to 8, with no city (cleared) unless asked.
std::unique_ptr<TDataModule1> Show(bool City = false, std::uint32_t Seed = 1)
{
    auto show = std::make_unique<TDataModule1>(kNoResources);
    show->Prepare(Seed);
    if (!City) {
        for (TCube* block : show->Blocks)
            block->Parent()->Visible = false;
    }
    return show;
}

// A block of the given size at a world position (its dummy at the centre of its base).
TCube& Block(TDataModule1& s, double x, double y, double h = 20, double w = 15)
{
    TDummyCube& cell = s.Reflect->AddChild<TDummyCube>();
    cell.Position = {x, y, h / 2 - 0.01};
    cell.SetFrame({0, -1, 0}, {0, 0, 1});
    TCube& cube = cell.AddChild<TCube>();
    cube.CubeWidth = w;
    cube.CubeDepth = 15;
    cube.CubeHeight = h;
    cube.Material.Library = &s.GLMaterialLibrary1;
    cube.Material.LibMaterialName = "Blocks";
    return cube;
}

// The car somewhere open, facing +Y.
void PlaceCar(TDataModule1& s, double x, double y)
{
    s.DummyCar->Position = {x, y, 0.5};
    s.DummyCar->SetFrame({0, 1, 0}, {0, 0, 1});
}

struct FakeTimer : IAsyncTimer {
    bool On = true;
    std::vector<std::string>* Log = nullptr;
    void SetEnabled(bool e) override
    {
        On = e;
        if (Log)
            Log->push_back("timer");
    }
    bool Enabled() const override { return On; }
};
struct FakeViewer : IFullScreenViewer {
    bool On = true;
    std::vector<std::string>* Log = nullptr;
    bool Activate() override { return On = true; }
    void Deactivate() override
    {
        On = false;
        if (Log)
            Log->push_back("viewer");
    }
    bool Active() const override { return On; }
};

} // namespace

TEST(City, CellsHeightsAndPositions)
{
    auto s = Show(true, 42);
    ASSERT_FALSE(s->Blocks.empty());
    for (TCube* b : s->Blocks) {
        const TSceneObject& cell = *b->Parent();
        EXPECT_EQ(std::fmod(cell.Position.X, 15.0), 0);
        EXPECT_EQ(std::fmod(cell.Position.Y, 15.0), 0);
        EXPECT_LE(std::fabs(cell.Position.X), 150);
        EXPECT_GE(b->CubeHeight, 1);
        EXPECT_LE(b->CubeHeight, 80);
        EXPECT_EQ(b->CubeHeight, std::floor(b->CubeHeight));
        EXPECT_DOUBLE_EQ(cell.Position.Z, b->CubeHeight / 2 - 0.01);
        EXPECT_EQ(b->CubeWidth, 15);
        EXPECT_EQ(b->CubeDepth, 15);
        const TVector3 top = b->LocalToWorld({0, b->CubeHeight / 2, 0});
        EXPECT_NEAR(top.Z, b->CubeHeight - 0.01, 1e-9); // up is world +Z
    }
}

TEST(City, OneCellInFiveOverManySeeds)
{
    double total = 0;
    const int runs = 200;
    std::size_t first = 0;
    bool different = false;
    for (int seed = 0; seed < runs; ++seed) {
        auto s = Show(true, static_cast<std::uint32_t>(seed));
        total += static_cast<double>(s->Blocks.size());
        if (seed == 0)
            first = s->Blocks.size();
        different |= s->Blocks.size() != first;
    }
    EXPECT_NEAR(total / runs, 441.0 / 5, 3.0);
    EXPECT_TRUE(different);
}

TEST(StartUp, State)
{
    auto s = Show();
    EXPECT_EQ(s->GLHUDText1->Text, "-JULY 2007-");
    EXPECT_EQ(s->FCarSpeed, 50.0f);
    EXPECT_EQ(s->FSteer, -10.0f);
    EXPECT_TRUE(s->FAutoSteer);
    EXPECT_EQ(s->GLCamera1d->Position.Y, 400);
    EXPECT_NEAR(s->channel3->PitchAngle(), 50, 1e-9);
    EXPECT_EQ(s->GLMaterialLibrary1[3].Name, "Blocks");
}

TEST(FrameClock, OneFixedStepPerHundredthSurplusDiscarded)
{
    TCadencer c;
    std::vector<double> times;
    c.OnProgress = [&](double dt, double t) {
        EXPECT_EQ(dt, 0.01);
        times.push_back(t);
    };
    EXPECT_FALSE(c.Progress(5.0));   // the start
    EXPECT_FALSE(c.Progress(5.005)); // too soon
    EXPECT_TRUE(c.Progress(5.0101));
    EXPECT_TRUE(c.Progress(5.5));    // half a second late: still one step
    EXPECT_FALSE(c.Progress(5.505));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.01, 1e-12);
    EXPECT_NEAR(times[1], 0.02, 1e-12);
}

TEST(VirtualClock, SoundThenTimerThenFrameEveryStep)
{
    TVirtualClock clock(44100);
    std::vector<std::string> log;
    std::int64_t frames = 0;
    clock.OnSound = [&](std::int32_t n) {
        frames += n;
        log.push_back("sound");
    };
    clock.OnTimer = [&] { log.push_back("timer"); };
    clock.OnProgress = [&](double dt, double t) {
        EXPECT_EQ(dt, 0.01);
        EXPECT_NEAR(t, double(clock.Steps()) / 100, 1e-9);
        // The frame handler sees the music exactly as far as its own time: 441 frames a step.
        EXPECT_EQ(frames, clock.Steps() * 441);
        log.push_back("frame");
    };
    std::vector<std::int64_t> timerSteps;
    for (int k = 0; k < 900; ++k) {
        const std::size_t before = log.size();
        clock.Step();
        if (log.size() == before + 3) {
            timerSteps.push_back(clock.Steps());
            EXPECT_EQ(log[before + 1], "timer");
        }
        EXPECT_EQ(log[before], "sound");
        EXPECT_EQ(log.back(), "frame");
    }
    EXPECT_EQ(timerSteps, (std::vector<std::int64_t>{300, 600, 900})); // every 3 s of show time
    clock.SetEnabled(false); // as Escape disables the message timer
    for (int k = 0; k < 300; ++k)
        clock.Step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "timer"), 3);
}

TEST(Car, OpenRoadDriftsLeft)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    const double turn = s->DummyCar->TurnAngle();
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_EQ(s->FLeftDistance, 35);
    EXPECT_EQ(s->FCenterDistance, 35);
    EXPECT_EQ(s->FRightDistance, 35);
    EXPECT_EQ(s->FSteer, 0.01f);
    EXPECT_NEAR(std::remainder(s->DummyCar->TurnAngle() - turn, 360.0), 0.04, 1e-6); // 0.04 degrees to the left
}

TEST(Car, SharedRayDistance)
{
    // Only the left ray meets a block, 10 units ahead: all three repeat 10.
    auto s = Show();
    PlaceCar(*s, 0, 0);
    // Facing +Y with up +Z the car's left is world -X: the left ray runs along x = -1.5 from
    // the bumper at y = 2. This block covers x from -15.5 to -0.5, its face 10 ahead.
    ASSERT_NEAR(s->BumperDummy->LocalToWorld({1.5, 0, 0}).X, -1.5, 1e-12);
    ASSERT_NEAR(s->BumperDummy->LocalToWorld({1.5, 0, 0}).Y, 2, 1e-12);
    Block(*s, -8, 2 + 10 + 7.5);
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_NEAR(s->FLeftDistance, 10, 1e-4);
    EXPECT_NEAR(s->FCenterDistance, 10, 1e-4);
    EXPECT_NEAR(s->FRightDistance, 10, 1e-4);
    EXPECT_EQ(s->FSteer, 0.01f);
}

TEST(Car, FarHitsRecordThirtyFiveAndBlocksAroundTheStartAreNotMet)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    Block(*s, 0, 2.5 + 60 + 7.5); // 60 ahead of the bumper
    Block(*s, 0, 0);              // the car stands inside this one
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_EQ(s->FCenterDistance, 35);
}

TEST(Car, BoxedInTurnsForTenFrames)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    // A narrow wall 4 ahead in the middle, nearer ones in both side rays: the centre is
    // farther than either side, and below 5.
    Block(*s, 0, 2.5 + 4 + 7.5, 20, 2);
    Block(*s, 1.5, 2.5 + 3 + 7.5, 20, 1);
    Block(*s, -1.5, 2.5 + 3 + 7.5, 20, 1);
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_GT(s->FCenterDistance, s->FLeftDistance);
    EXPECT_GT(s->FCenterDistance, s->FRightDistance);
    EXPECT_EQ(s->FSteer, 5.0f);
    EXPECT_NEAR(s->FEscapeTimer, 0.9f, 1e-6);
    // Away from the walls the turn runs out after ten frames in all.
    for (auto& child : s->Reflect->Children())
        if (child->Class() == TSceneClass::DummyCube && !child->Children().empty() &&
            child->Children()[0]->Class() == TSceneClass::Cube)
            child->Visible = false;
    int frames = 1;
    while (s->FEscapeTimer > 0 && frames < 20) {
        s->GLCadencer1Progress(0.01, 0.01 * (frames + 1));
        ++frames;
    }
    EXPECT_EQ(frames, 10);
}

TEST(Car, SpeedStopsGrowingAfter251Frames)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    float previous = s->FCarSpeed;
    int grew = 0;
    for (int f = 0; f < 400; ++f) {
        s->GLCadencer1Progress(0.01, 0.01 * (f + 1));
        grew += s->FCarSpeed != previous;
        previous = s->FCarSpeed;
        PlaceCar(*s, 0, 0); // stay on open road
    }
    EXPECT_EQ(grew, 251);
    EXPECT_NEAR(s->FCarSpeed, 100.2f, 0.01f);
}

TEST(Car, WrapsAroundWithTheRig)
{
    auto s = Show();
    PlaceCar(*s, 149.9, 0);
    s->DummyCar->SetFrame({1, 0, 0}, {0, 0, 1});
    s->GLCamera1d->Position = {120, 0, 10};
    s->FAutoSteer = false;
    s->FSteer = 0;
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_EQ(s->DummyCar->Position.X, -150);
    EXPECT_NEAR(s->GLCamera1d->Position.X, -150, 1.0); // set to -150 too; the chase then moves it a little
}

TEST(Camera, ClosesInAndSwingsUp)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    s->FAutoSteer = false;
    s->FSteer = 0;
    s->FCarSpeed = 0;
    const double before = TScene::WorldDistance(*s->GLCamera1d, *s->DummyCar);
    const TVector3 o0 = s->GLCamera1d->Position - s->DummyCar->Position;
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_NEAR(TScene::WorldDistance(*s->GLCamera1d, *s->DummyCar), before * 0.9, 1e-6);
    const TVector3 offset = s->GLCamera1d->Position - s->DummyCar->Position;
    EXPECT_NEAR(std::acos(Dot(Normalised(o0), Normalised(offset))) / kDegrees, 2.5, 1e-6);
    EXPECT_GT(offset.Z, o0.Z); // toward the rig's up: it rises
    // On a beat: 20 % and no swing.
    s->FBeat = true;
    const double d = TScene::WorldDistance(*s->GLCamera1d, *s->DummyCar);
    const TVector3 o1 = s->GLCamera1d->Position - s->DummyCar->Position;
    // Step 16 clears FBeat without music; step 12 ran with it first.
    s->GLCadencer1Progress(0.01, 0.02);
    EXPECT_NEAR(TScene::WorldDistance(*s->GLCamera1d, *s->DummyCar), d * 0.8, 1e-6);
    const TVector3 o2 = s->GLCamera1d->Position - s->DummyCar->Position;
    EXPECT_NEAR(std::atan2(o2.Z, o2.Y), std::atan2(o1.Z, o1.Y), 1e-9);
}

TEST(Messages, SequenceAndMarking)
{
    auto s = Show();
    for (int i = 0; i < 28; ++i)
        s->AsyncTimer1Timer();
    EXPECT_FALSE(s->FMarking);
    s->AsyncTimer1Timer(); // the 29th event shows message 28
    EXPECT_TRUE(s->FMarking);
    EXPECT_EQ(s->GLHUDText1->Text, "WAIT?? YOU SEE IT?");
    for (int i = 29; i < 35; ++i)
        s->AsyncTimer1Timer();
    EXPECT_EQ(s->GLHUDText1->Text, "");
    EXPECT_TRUE(s->FMarking);
    s->AsyncTimer1Timer();
    EXPECT_EQ(s->GLHUDText1->Text, "SIGNING OFF!");
    EXPECT_FALSE(s->FMarking);
    s->AsyncTimer1Timer();
    EXPECT_EQ(s->GLHUDText1->Text, "HELLO!!?");
}

TEST(Messages, MarkingTurnsHitBlocksRedForOneFrame)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    TCube& wall = Block(*s, 0, 2.5 + 20 + 7.5);
    s->FMarking = true;
    s->GLCadencer1Progress(0.01, 0.01);
    ASSERT_EQ(s->FMarkedBlocks.size(), 3u); // met by all three rays
    EXPECT_EQ(wall.Material.Library, nullptr);
    EXPECT_EQ(wall.Material.Effective().FrontEmission, (TColor{1, 0, 0, 1}));
    EXPECT_TRUE(s->GLSphere2->Visible);
    EXPECT_NEAR(TScene::WorldPosition(*s->GLSphere2).Y, 2.5 + 20, 1e-6);
    s->FMarking = false;
    wall.Parent()->Visible = false;
    s->GLCadencer1Progress(0.01, 0.02);
    EXPECT_EQ(wall.Material.Library, &s->GLMaterialLibrary1);
    EXPECT_FALSE(s->GLSphere2->Visible);
}

TEST(Scroller, WindowsOfTheCredits)
{
    ASSERT_EQ(demo::CreditsText.size(), 611u);
    EXPECT_EQ(demo::CreditsText.find_first_not_of(' '), 37u);
    EXPECT_EQ(demo::CreditsText.find_last_not_of(' '), 611u - 33 - 1);
    for (char c : demo::CreditsText)
        EXPECT_TRUE(c >= ' ' && c <= 'Z') << c;
    auto s = Show();
    struct Case {
        int Count;
        std::string Shown;
        int After;
    } cases[] = {{0, demo::CreditsText.substr(0, 34), 0},
                 {32, demo::CreditsText.substr(0, 34), 32},
                 {32 * 5, demo::CreditsText.substr(4, 34), 160},
                 {611 * 32, demo::CreditsText.substr(610, 1), 611 * 32},
                 {612 * 32, "", 0}};
    for (const Case& c : cases) {
        s->FScrollCount = c.Count;
        s->UpdateScroller();
        EXPECT_EQ(s->FScrollText, c.Shown) << c.Count;
        EXPECT_EQ(s->GLHUDText3->Text, c.Shown);
        EXPECT_EQ(s->FScrollCount, c.After) << c.Count;
    }
    // The first character that is not a space enters at the window's end at position 5.
    s->FScrollCount = 32 * 4;
    s->UpdateScroller();
    EXPECT_EQ(s->FScrollText, std::string(34, ' '));
    s->FScrollCount = 32 * 5;
    s->UpdateScroller();
    EXPECT_NE(s->FScrollText.back(), ' ');
    s->FScrollCount = 64;
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_EQ(s->GLHUDText3->Position.X, 340);
    EXPECT_EQ(s->GLHUDText3->Position.Y, 320);
}

TEST(Input, EscapeSilencesStopsTheTimerAndClosesInOrder)
{
    auto s = Show();
    std::vector<std::string> log;
    FakeTimer timer;
    FakeViewer viewer;
    timer.Log = viewer.Log = &log;
    s->AsyncTimer1 = &timer;
    s->GLFullScreenViewer1 = &viewer;
    demo::MusicEngine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true);
    demo::MusicEngine->FModule->FMasterVolume = 128;
    EXPECT_EQ(s->KeyboardHookProc(0, 'A', 0), -1); // swallowed, nothing happens
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(s->KeyboardHookProc(0, 0x1B, 0), -1);
    EXPECT_EQ(demo::MusicEngine->FModule->FMasterVolume, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "viewer"}));
    EXPECT_FALSE(timer.On);
    EXPECT_FALSE(viewer.On);
    EXPECT_EQ(s->KeyboardHookProc(0, 0x1B, 1 << 30), -1); // the key-up: harmless
    demo::MusicEngine.reset();
}

TEST(Input, MouseButtonsSwitchSteering)
{
    auto s = Show();
    s->GLFullScreenViewer1MouseDown();
    s->GLFullScreenViewer1MouseDown(); // a second button
    EXPECT_FALSE(s->FAutoSteer);
    s->GLFullScreenViewer1MouseUp(); // releasing either one: on again
    EXPECT_TRUE(s->FAutoSteer);
    // While off, steering and speed stay; an escape turn still sets 5 and keeps it.
    s->GLFullScreenViewer1MouseDown();
    PlaceCar(*s, 0, 0);
    s->FEscapeTimer = 0.05f;
    s->GLCadencer1Progress(0.01, 0.01);
    s->GLCadencer1Progress(0.01, 0.02);
    EXPECT_EQ(s->FSteer, 5.0f);
    EXPECT_EQ(s->FCarSpeed, 50.0f);
}

TEST(MusicEffects, BarsFollowTheChannelsAndBeatsRecolour)
{
    auto s = Show();
    PlaceCar(*s, 0, 0);
    demo::MusicEngine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true);
    auto& channels = demo::MusicEngine->FModule->FChannels;
    channels[1]->FNote = 49;
    channels[1]->FVolume = 64;
    s->GLCadencer1Progress(0.01, 0.01);
    EXPECT_NEAR(s->channel2->Height, 1.56, 1e-9);
    EXPECT_NEAR(s->channel1->Height, 0.96, 1e-9); // no note: it only decays from 1
    channels[1]->FNote = 0;
    s->GLCadencer1Progress(0.01, 0.02);
    EXPECT_NEAR(s->channel2->Height, 1.52, 1e-9);
    for (int k = 0; k < 4; ++k) {
        const TCylinder* bar = std::array{s->channel1, s->channel2, s->channel3, s->channel4}[static_cast<std::size_t>(k)];
        EXPECT_NEAR(bar->PitchAngle(), std::sin(4 * 0.02 + 0.4 * k) * 30 + 40, 1e-9);
    }
    // No beat: the colours stay.
    const TColor blocks = s->GLMaterialLibrary1[3].FrontDiffuse;
    channels[3]->FInstrumentNumber = 5;
    s->GLCadencer1Progress(0.01, 0.03);
    EXPECT_FALSE(s->FBeat);
    EXPECT_EQ(s->GLMaterialLibrary1[3].FrontDiffuse, blocks);
    EXPECT_EQ(s->BackgroundColor, (TColor{1, 1, 1, 1}));
    // Instrument 11 on channel 4, even without a note: a beat with random colours.
    channels[3]->FInstrumentNumber = 11;
    s->GLCadencer1Progress(0.01, 0.04);
    EXPECT_TRUE(s->FBeat);
    EXPECT_EQ(s->GLMaterialLibrary1[3].FrontDiffuse.R, 0.5f);
    EXPECT_EQ(s->GLOutlineShader1.LineColor.A, 0.4f);
    EXPECT_NE(s->BackgroundColor, (TColor{1, 1, 1, 1}));
    demo::MusicEngine.reset();
}

TEST(DisplayMode, SwitchOnlyWhenNeededAndRestoreWhatWasSwitched)
{
    struct FakeDisplay : IDisplay {
        TDisplayMode Now;
        std::vector<TDisplayMode> Offered;
        std::vector<std::string> Log;
        TDisplayMode Current() const override { return Now; }
        std::vector<TDisplayMode> Modes() const override { return Offered; }
        bool Switch(const TDisplayMode& m) override
        {
            Log.push_back("switch " + std::to_string(m.Width) + "@" + std::to_string(m.RefreshRate));
            Now = m;
            return true;
        }
        void Restore(const TDisplayMode& m) override
        {
            Log.push_back("restore " + std::to_string(m.Width));
            Now = m;
        }
    };
    {
        FakeDisplay d;
        d.Now = {1024, 768, 4, 60};
        TDisplayModeSwitch s;
        EXPECT_TRUE(s.Enter(d, 1024, 768, 4));
        s.Leave(d);
        EXPECT_TRUE(d.Log.empty()); // already in that mode: nothing switched or restored
    }
    {
        FakeDisplay d;
        d.Now = {1920, 1080, 4, 60};
        d.Offered = {{1024, 768, 2, 60}, {1024, 768, 4, 75}};
        TDisplayModeSwitch s;
        EXPECT_TRUE(s.Enter(d, 1024, 768, 4));
        s.Leave(d);
        EXPECT_EQ(d.Log, (std::vector<std::string>{"switch 1024@75", "restore 1920"}));
        EXPECT_EQ(d.Now, (TDisplayMode{1920, 1080, 4, 60}));
    }
    // The refresh rate: the desktop's where the display has it at 1024 x 768, else the
    // nearest (SDL lists the highest first).
    struct Rates {
        int Desktop;
        std::vector<int> Offered;
        int Chosen;
    } rates[] = {{60, {120, 75, 60}, 60}, {60, {120, 75, 70}, 70}, {50, {120, 75, 60}, 60}, {0, {85, 60}, 60},
                 {144, {120, 75, 60}, 120}, {65, {70, 60}, 60}};
    for (const Rates& r : rates) {
        FakeDisplay d;
        d.Now = {1920, 1080, 4, r.Desktop};
        for (int rate : r.Offered)
            d.Offered.push_back({1024, 768, 4, rate});
        TDisplayModeSwitch s;
        ASSERT_TRUE(s.Enter(d, 1024, 768, 4));
        EXPECT_EQ(d.Log.front(), "switch 1024@" + std::to_string(r.Chosen)) << "desktop at " << r.Desktop;
    }
    {
        FakeDisplay d;
        d.Now = {800, 600, 4, 60};
        TDisplayModeSwitch s;
        EXPECT_FALSE(s.Enter(d, 1024, 768, 4)); // "Unsupported video mode"
        s.Leave(d);
        EXPECT_TRUE(d.Log.empty());
    }
}

// The show's draws are those of the desktop's library (the same cities for a seed as before),
// computed without it so that the browser build draws them too.
TEST(Random, UniformBelowDrawsAsTheDesktopLibraryDoes)
{
#if defined(__GLIBCXX__)
    for (const int n : {1, 2, 5, 80, 255, 0xFFFFFF, 0x7FFFFFFF}) {
        std::mt19937 ours(12345u + static_cast<unsigned>(n)), library(12345u + static_cast<unsigned>(n));
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(demo::UniformBelow(ours, n), std::uniform_int_distribution<int>(0, n - 1)(library)) << n << " #" << i;
    }
#else
    GTEST_SKIP() << "the desktop's library is libstdc++";
#endif
}

TEST(Random, UniformBelowStaysInRangeAndCoversIt)
{
    std::mt19937 g(7);
    std::vector<int> seen(5);
    for (int i = 0; i < 5000; ++i) {
        const int v = demo::UniformBelow(g, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[static_cast<std::size_t>(v)];
    }
    for (int count : seen)
        EXPECT_GT(count, 800);
}

// The browser's frame clock: frames come at the display's rate and each takes the steps the
// real time has brought, at most 25; the time lost after that is let go.
TEST(FrameClock, DisplayRateTakesTheStepsRealTimeBrought)
{
    TDisplayRateCadencer clock;
    std::vector<double> times;
    clock.OnProgress = [&](double dt, double t) {
        EXPECT_DOUBLE_EQ(dt, 0.01);
        times.push_back(t);
    };
    struct TCase {
        double Now;
        int Steps;
    };
    const TCase cases[] = {{10.0, 0},      // the first frame starts the clock
                           {10.0167, 1},   // a 60 Hz frame: one step, 0.0067 s carried over
                           {10.0334, 2},   // the carry makes two
                           {10.04, 0},     // 0.0066 s since the last step: none
                           {10.5, 25},     // a long gap: 25 steps, the rest let go
                           {10.505, 0},
                           {10.5101, 1}};
    for (const TCase& c : cases)
        EXPECT_EQ(clock.Progress(c.Now), c.Steps) << c.Now;
    ASSERT_EQ(times.size(), 29u);
    EXPECT_NEAR(times.back(), 0.29, 1e-9);
    EXPECT_NEAR(clock.CurrentTime(), 0.29, 1e-9);
}

// The light bars follow the block being heard, not the one rendered ahead.
TEST(HeardStamps, TheStampOfTheLastBlockHeard)
{
    THeardStamps<int> stamps;
    EXPECT_FALSE(stamps.Heard(0));
    for (int block = 1; block <= 5; ++block)
        stamps.Stamp(441 * block, block);
    EXPECT_FALSE(stamps.Heard(440)) << "nothing wholly heard yet";
    EXPECT_EQ(stamps.Heard(441), 1);
    EXPECT_EQ(stamps.Heard(900), 2);
    EXPECT_EQ(stamps.Heard(441 * 4), 4);
    EXPECT_EQ(stamps.Size(), 2u) << "older stamps dropped";
    EXPECT_EQ(stamps.Heard(100000), 5) << "the last one stays when the rendering falls behind";
    stamps.Clear();
    EXPECT_FALSE(stamps.Heard(100000));
}
