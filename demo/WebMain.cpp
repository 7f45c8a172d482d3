// Zorvik in a web page: the program entry of the browser build. The page (web/show/show.js)
// calls these functions; the show runs on the page's thread: the frame loop on
// requestAnimationFrame (TWebView), the music rendered by the page a little ahead of what is
// heard and handed to an AudioWorklet, the light bars and beats reading the channels stamped
// on the block being heard.
//
//   zorvik_start(seed, has_seed)  a new show (a new city unless a seed is given); 0: no WebGL 2
//   zorvik_stop()                 ends it as Escape does (the page then shows "stopped")
//   zorvik_render_audio(frames)   the next frames of music (a multiple of 441), 16-bit stereo
//   zorvik_set_played(frames)     how many frames have been heard so far
//   zorvik_still(seed, seconds)   the one frame `zorvik --capture` draws at that time
//   zorvik_probe()                the show's state as JSON, for the tests
//   zorvik_failure()              why zorvik_start or zorvik_still answered 0
#include "demo/DataModule1.h"
#include "platform/app/DisplayRateCadencer.h"
#include "platform/app/HeardStamps.h"
#include "platform/app/VirtualClock.h"
#include "platform/web/WebTimer.h"
#include "platform/web/WebView.h"
#include "xm/mixer/MivoXM.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

const zorvik::TResourceTable& ProgramResources();

namespace {

using namespace zorvik;
using demo::TDataModule1;

constexpr int kFramesPerStep = 441; // 0.01 s at 44100 Hz: the stamps' grain

// One run of the show, from the start to the stop.
struct TLiveShow {
    std::unique_ptr<TDataModule1> Show;
    TWebTimer Timer{3.0};
    TDisplayRateCadencer Cadencer;
    THeardStamps<std::array<std::optional<TDataModule1::TChannelView>, 4>> Stamps;
    std::int64_t Rendered = 0, Played = 0;
    std::array<std::optional<TDataModule1::TChannelView>, 4> LastHeard; // what the last step read
};

struct TPage {
    std::unique_ptr<TWebView> View; // one canvas and context for the page's life
    std::unique_ptr<TLiveShow> Live;
    std::unique_ptr<TDataModule1> Still;
    std::vector<std::int16_t> Sound;
    std::string Failure, Probe;
};
TPage Page;

TWebView& View(bool Preserve)
{
    if (!Page.View)
        Page.View = std::make_unique<TWebView>("#canvas", 1024, 768, Preserve);
    return *Page.View;
}

void EndLive()
{
    if (!Page.Live)
        return;
    Page.Live->Show->StopSoundtrack();
    Page.Live.reset();
}

void Frame(double Seconds)
{
    if (!Page.Live)
        return;
    TLiveShow& live = *Page.Live;
    TDataModule1& show = *live.Show;
    if (live.Timer.Due(Seconds))
        show.AsyncTimer1Timer();
    live.Cadencer.Progress(Seconds);
    if (Page.View->Active())
        Page.View->Render(show.GLScene1, *show.GLCamera1, show.BackgroundColor);
}

// The channels the last step read, as JSON: [instrument, note, volume] or null each.
std::string Heard(const TLiveShow& Live)
{
    std::string json;
    for (const auto& c : Live.LastHeard) {
        if (!json.empty())
            json += ',';
        json += c ? "[" + std::to_string(c->Instrument) + "," + std::to_string(c->Note) + "," +
                        std::to_string(c->Volume) + "]"
                  : std::string("null");
    }
    return json;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zorvik_start(std::uint32_t Seed, int HasSeed)
{
    if (Page.View && Page.View->Active()) {
        Page.View->OnDeactivated = nullptr; // a restart, not a stop
        Page.View->Deactivate();
    }
    EndLive();
    TWebView& view = View(false);
    Page.Live = std::make_unique<TLiveShow>();
    TLiveShow& live = *Page.Live;
    live.Show = std::make_unique<TDataModule1>(ProgramResources());
    TDataModule1& show = *live.Show;
    show.AsyncTimer1 = &live.Timer;
    show.GLFullScreenViewer1 = &view;
    const auto clockSeed = static_cast<std::uint32_t>(emscripten_get_now() * 1000) ^
                           static_cast<std::uint32_t>(std::time(nullptr));
    show.Prepare(HasSeed ? Seed : clockSeed);
    show.StartSoundtrack(std::unique_ptr<mivoxm::IWaveOut>{}); // rendered by the page
    show.HeardChannel = [&live](int Channel) -> std::optional<TDataModule1::TChannelView> {
        const auto heard = live.Stamps.Heard(live.Played);
        const auto k = static_cast<std::size_t>(Channel);
        return live.LastHeard[k] = heard ? (*heard)[k] : std::nullopt;
    };
    live.Cadencer.OnProgress = [&show](double dt, double t) { show.GLCadencer1Progress(dt, t); };
    view.OnFrame = Frame;
    view.OnMouseDown = [&show] { show.GLFullScreenViewer1MouseDown(); };
    view.OnMouseUp = [&show] { show.GLFullScreenViewer1MouseUp(); };
    view.OnKey = [&show](int Key) {
        if (Key == 'F') {
            // The page's own full screen, as its button asks for it (within the key's event,
            // so the browser grants it).
            EM_ASM({ if (Module.onFullscreen) Module.onFullscreen(); });
            return true;
        }
        show.KeyboardHookProc(0, static_cast<std::uintptr_t>(Key), 0); // Escape ends the show
        return Key == 27;
    };
    view.OnDeactivated = [] {
        // After the frame handler's or the hook's work: the show stays drawn behind the
        // page's "stopped" screen; its music ends here.
        if (Page.Live)
            Page.Live->Show->StopSoundtrack();
        EM_ASM({ if (Module.onStopped) Module.onStopped(); });
    };
    if (!view.Activate()) {
        Page.Failure = view.Failure();
        EndLive();
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE void zorvik_stop()
{
    if (Page.Live && Page.View && Page.View->Active())
        Page.Live->Show->KeyboardHookProc(0, 27, 0);
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* zorvik_render_audio(int Frames)
{
    if (!Page.Live || !demo::MusicEngine || Frames <= 0 || Frames % kFramesPerStep != 0)
        return nullptr;
    TLiveShow& live = *Page.Live;
    Page.Sound.resize(static_cast<std::size_t>(Frames) * 2);
    for (int done = 0; done < Frames; done += kFramesPerStep) {
        demo::MusicEngine->Render(Page.Sound.data() + static_cast<std::size_t>(done) * 2, kFramesPerStep);
        live.Rendered += kFramesPerStep;
        std::array<std::optional<TDataModule1::TChannelView>, 4> channels;
        for (int k = 0; k < 4; ++k)
            channels[static_cast<std::size_t>(k)] = TDataModule1::EngineChannel(k);
        live.Stamps.Stamp(live.Rendered, channels);
    }
    return Page.Sound.data();
}

EMSCRIPTEN_KEEPALIVE void zorvik_set_played(double Frames)
{
    if (Page.Live)
        Page.Live->Played = static_cast<std::int64_t>(Frames);
}

EMSCRIPTEN_KEEPALIVE int zorvik_still(std::uint32_t Seed, double Seconds)
{
    // As `zorvik --capture FILE.ppm --seconds S --seed N`: the virtual clock stepped to the
    // time, the music rendered in step, then the one frame.
    TWebView& view = View(true);
    Page.Still = std::make_unique<TDataModule1>(ProgramResources());
    TDataModule1& show = *Page.Still;
    TVirtualClock clock(44100);
    show.Prepare(Seed);
    show.AsyncTimer1 = &clock;
    show.StartSoundtrack(std::unique_ptr<mivoxm::IWaveOut>{});
    std::vector<std::int16_t> sound(static_cast<std::size_t>(clock.FramesPerStep()) * 2);
    clock.OnSound = [&](std::int32_t Frames) {
        if (demo::MusicEngine)
            demo::MusicEngine->Render(sound.data(), Frames);
    };
    clock.OnTimer = [&] { show.AsyncTimer1Timer(); };
    clock.OnProgress = [&](double DeltaTime, double NewTime) { show.GLCadencer1Progress(DeltaTime, NewTime); };
    const auto steps = static_cast<std::int64_t>(std::llround(std::max(Seconds, 0.0) * 100));
    while (clock.Steps() < steps)
        clock.Step();
    show.StopSoundtrack();
    show.AsyncTimer1 = nullptr;
    if (!view.Activate()) { // no OnFrame: no frame loop, one picture
        Page.Failure = view.Failure();
        return 0;
    }
    view.Render(show.GLScene1, *show.GLCamera1, show.BackgroundColor);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* zorvik_probe()
{
    char text[900];
    if (!Page.Live) {
        std::snprintf(text, sizeof text, "{\"running\":false,\"frames\":%ld}", Page.View ? Page.View->Frames() : 0L);
    } else {
        const TLiveShow& live = *Page.Live;
        const TDataModule1& s = *live.Show;
        std::snprintf(text, sizeof text,
                      "{\"running\":%s,\"frames\":%ld,\"time\":%.2f,\"heading\":%.4f,\"autoSteer\":%s,"
                      "\"steer\":%.3f,\"bars\":[%.4f,%.4f,%.4f,%.4f],\"beat\":%s,\"background\":[%.3f,%.3f,%.3f],"
                      "\"rendered\":%lld,\"played\":%lld,\"message\":\"%s\",\"heard\":[%s]}",
                      Page.View->Active() ? "true" : "false", Page.View->Frames(), live.Cadencer.CurrentTime(),
                      s.DummyCar->TurnAngle(), s.FAutoSteer ? "true" : "false", double(s.FSteer),
                      s.channel1->Height, s.channel2->Height, s.channel3->Height, s.channel4->Height,
                      s.FBeat ? "true" : "false", double(s.BackgroundColor.R), double(s.BackgroundColor.G),
                      double(s.BackgroundColor.B), static_cast<long long>(live.Rendered),
                      static_cast<long long>(live.Played), s.GLHUDText1->Text.c_str(), Heard(live).c_str());
    }
    Page.Probe = text;
    return Page.Probe.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zorvik_failure()
{
    return Page.Failure.c_str();
}

} // extern "C"
