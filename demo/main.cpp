// Zorvik: the program entry. Reads the options; then either records the show to a video
// file, or initialises the application object, sets the title and creates the data module
// (whose creation runs the whole show) and ends.
#include "demo/Capture.h"
#include "demo/DataModule1.h"
#include "platform/app/Application.h"
#include "xm/mixer/MivoXM.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <unistd.h>

// The embedded resources that hold the fonts and the music.
const zorvik::TResourceTable& ProgramResources();

// Returns CLI11's code for bad options or help, Capture's result when recording, 1 when the view
// fails, otherwise 0.
int main(int argc, char** argv)
{
    using namespace zorvik;
    CLI::App options{"Zorvik: a red car in a random city of translucent blocks, with its own music"};
    bool windowed = false;
    std::optional<std::uint32_t> seed;
    demo::TCaptureOptions capture;
    options.add_flag("--window", windowed, "run in a 1024 x 768 window, the display mode untouched");
    options.add_option("--seed", seed, "the city, the car's start and every random colour from this number")
        ->type_name("N");
    auto* file = options.add_option("--capture", capture.Path, "record to FILE (.mp4: H.264 + AAC, .mkv: H.264 + FLAC; "
                                                               ".ppm: the one frame at --seconds) instead of showing")
                     ->type_name("FILE");
    // With needs(file), CLI11 rejects --seconds, --fps or --shaders given without --capture.
    options.add_option("--seconds", capture.Seconds, "the length of the recording")
        ->default_val(30.0)->check(CLI::Range(0.01, 86400.0))->needs(file);
    options.add_option("--fps", capture.Fps, "frames a second of the recording")
        ->default_val(50)->check(CLI::IsMember({25, 50, 100}))->needs(file);
    options.add_flag("--shaders", capture.Shaders, "record with the browser's shader renderer (OpenGL ES 3.0)")
        ->needs(file);
    CLI11_PARSE(options, argc, argv);

    // A capture path means record only: no application object and no window is created.
    if (!capture.Path.empty()) {
        demo::TDataModule1 show(ProgramResources());
        // Without --seed a recording uses seed 1, so the same options give the same video.
        capture.Seed = seed.value_or(1);
        // Progress is shown only when stderr is a terminal, which keeps redirected logs free of
        // progress output.
        capture.Progress = isatty(STDERR_FILENO) != 0;
        return demo::Capture(show, capture, std::cerr);
    }

    TApplication application;
    application.SetTitle("-=Zorvik=-");

    demo::TDataModule1 DataModule1(ProgramResources());
    TFullScreenViewer viewer(application.Title(), DataModule1.ViewerWidth, DataModule1.ViewerHeight, windowed);
    // Fires every 3 s, and each tick shows the next message.
    TAsyncTimer timer(std::chrono::milliseconds(3000));
    TCadencer cadencer;
    // Every handler must be wired before DataModuleCreate, because that call runs the whole show
    // and returns only when it ends.
    cadencer.OnProgress = [&](double dt, double t) { DataModule1.GLCadencer1Progress(dt, t); };
    application.Viewer = &viewer;
    application.Timer = &timer;
    application.Cadencer = &cadencer;
    application.OnTimer = [&] { DataModule1.AsyncTimer1Timer(); };
    application.OnMouseDown = [&] { DataModule1.GLFullScreenViewer1MouseDown(); };
    application.OnMouseUp = [&] { DataModule1.GLFullScreenViewer1MouseUp(); };
    application.OnClick = [&] { DataModule1.GLFullScreenViewer1Click(); };
    application.OnFrameDrawn = [&] { viewer.Render(DataModule1.GLScene1, *DataModule1.GLCamera1, DataModule1.BackgroundColor); };

    const bool shown = DataModule1.DataModuleCreate(application, viewer, timer, seed);
    demo::MusicEngine.reset(); // when activation failed, the music played until the error box closed
    if (!shown) {
        std::fprintf(stderr, "zorvik: the full-screen view could not be activated: %s\n", viewer.Failure().c_str());
        return 1;
    }
    return 0;
}
