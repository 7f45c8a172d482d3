// TDataModule1: the show. It owns the scene and the show's state; its handlers are plain
// functions of it, so tests drive them without a window (a seed can be injected).
//
// Threads: everything here runs on the main thread (start-up, frames, timer events,
// keystrokes, mouse). The only other thread that matters is the music engine's audio
// thread; the show writes the master volume and reads FNote, FVolume and
// FInstrumentNumber of channels 0..3 without the engine's lock (they are atomic).
#pragma once

#include "demo/Random.h"
#include "platform/app/PlatformInterfaces.h"
#include "platform/resources/Resources.h"
#include "platform/scene/BitmapFont.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace mivoxm {
class TMivoXM;
class IWaveOut;
}

namespace zorvik::demo {

// The one music engine of the show, owned at unit level.
extern std::unique_ptr<mivoxm::TMivoXM> MusicEngine;

extern const char* const MessageTexts[36];
extern const std::string CreditsText;

class TDataModule1 {
public:
    // Loads the components (the scene of the show, its materials and fonts) as the form
    // resource would; the fonts come from Resources.
    explicit TDataModule1(const TResourceTable& Resources);
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // The whole life of the show: start-up, frame loop, shutdown. Answers whether the
    // viewer could be activated (false: the error box has been shown). Without a seed the
    // city comes from the clock.
    bool DataModuleCreate(IApplication& Application, IFullScreenViewer& Viewer, IAsyncTimer& Timer,
                          std::optional<std::uint32_t> Seed = std::nullopt);

    // Start-up steps 1 to 8 with a given seed (DataModuleCreate seeds from the clock).
    void Prepare(std::uint32_t Seed);
    void BuildCity();
    // Start-up steps 10 to 13 and step 17: the soundtrack, played by the engine's audio
    // thread on the sound device, or (Driven) rendered by whoever records or hosts the show.
    void StartSoundtrack(bool Driven = false);
    void StartSoundtrack(std::unique_ptr<mivoxm::IWaveOut> Output); // null: driven
    void StopSoundtrack();

    // What the light bars and the beat read of channels 0..3: by default the engine's
    // channels as they are now; a host that renders the music ahead of what is heard (the
    // browser) answers the state stamped on the block being heard. nullopt: nothing yet.
    struct TChannelView {
        int Instrument = 0, Note = 0, Volume = 0;
    };
    std::function<std::optional<TChannelView>(int Channel)> HeardChannel;
    // The engine's channel as it is now (what the desktop's light bars read), if any.
    static std::optional<TChannelView> EngineChannel(int Channel);

    // Handlers.
    void GLCadencer1Progress(double deltaTime, double newTime);
    void AsyncTimer1Timer();
    void UpdateScroller();
    std::intptr_t KeyboardHookProc(int Code, std::uintptr_t WParam, std::intptr_t LParam);
    void GLFullScreenViewer1MouseDown();
    void GLFullScreenViewer1MouseUp();
    void GLFullScreenViewer1Click() {}

    // State.
    float FSteer = 0;
    float FCarSpeed = 0;
    float FRayDistance = 0;
    float FLeftDistance = 0, FCenterDistance = 0, FRightDistance = 0;
    float FEscapeTimer = 0;
    bool FBeat = false;
    bool FMarking = false;
    std::vector<TCube*> FMarkedBlocks; // not owned
    int FMessageIndex = 0;
    int FKeyboardHook = 0;
    bool FAutoSteer = false;
    int FScrollCount = 0;
    std::string FScrollText;

    // Components.
    TScene GLScene1;
    TMaterialLibrary GLMaterialLibrary1;
    TOutlineShader GLOutlineShader1;
    TBitmapFont GLBitmapFont1, GLBitmapFont2;
    TSphere *GLSphere1, *GLSphere2, *GLSphere3;
    TDummyCube *Reflect, *DummyCar, *BumperDummy, *RenderDummy;
    TCylinder *GLCylinder1, *GLCylinder2, *GLCylinder3, *GLCylinder4;
    TFrustum* GLFrustrum1;
    TCube* GLCube1;
    TLightSource* GLLightSource1;
    TMirror* GLMirror1;
    TDummyCube* GLCamera1d;
    TCamera* GLCamera1;
    TCylinder *channel1, *channel2, *channel3, *channel4;
    THUDText *GLHUDText1, *GLHUDText3;
    std::vector<TCube*> Blocks; // the city's cubes, in building order

    // The viewer's settings that the show reads and writes.
    TColor BackgroundColor{1, 1, 1, 1}; // Buffer.BackgroundColor, clWhite
    int ViewerWidth = 1024, ViewerHeight = 768;

    // The message timer and viewer the hook reaches (set by DataModuleCreate, or by tests).
    IAsyncTimer* AsyncTimer1 = nullptr;
    IFullScreenViewer* GLFullScreenViewer1 = nullptr;

    std::mt19937 Random; // the show's uniform generator
    int RandomBelow(int n) { return UniformBelow(Random, n); } // 0..n-1

private:
    const TResourceTable& FResources; // the program's own resources
    void LoadComponents(const TResourceTable& Resources);
    void CastRays();
    void SteerAndMove(double dt);
    void ChaseCamera(double dt, double t);
    void BeatAndBars(double dt, double t);
};

} // namespace zorvik::demo
