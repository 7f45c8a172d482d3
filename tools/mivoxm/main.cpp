// mivoxm: the MivoXM engine's command-line tool.
#include "tools/mivoxm/Commands.h"
#include "xm/module/ModuleFormats.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <unistd.h>

// One file variable serves all four subcommands; only the parsed subcommand's FILE option fills
// it.
int main(int argc, char** argv)
{
    using namespace mivoxm::tool;
    // The format names are built once and reused in the app description and in every FILE option's
    // help text.
    const std::string formats = mivoxm::FormatNamesInWords();
    CLI::App app{"mivoxm: reads, traces, renders and plays " + formats + " modules with the MivoXM engine"};
    // Exactly one subcommand must be given, so after parsing only one of the four is parsed; the
    // dispatch at the end relies on this to treat "none of the first three" as play.
    app.require_subcommand(1);

    std::string file;
    auto* info = app.add_subcommand("info", "Print the facts of a module, one key: value a line");
    info->add_option("FILE", file, formats + " file")->required();

    TTraceOptions trace;
    auto* traceCmd = app.add_subcommand("trace", "Run the sequencer alone and print every channel of every tick");
    traceCmd->add_option("FILE", file, formats + " file")->required();
    traceCmd->add_option("--ticks", trace.Ticks, "ticks to play")->default_val(2000)->check(CLI::Range(0, 100000000));
    traceCmd->add_option("--from-order", trace.FromOrder, "order position to start at")->default_val(0)->check(CLI::Range(0, 255));

    TRenderOptions render;
    // Shared by render and play, and left at sinc when the option is absent; the IsMember checks
    // keep any given value among InterpolationNames(), which the dereferences of
    // ParseInterpolation's result further down rely on.
    std::string interpolation = "sinc";
    auto* renderCmd = app.add_subcommand("render", "Render a module offline to a 16-bit PCM WAV file");
    renderCmd->add_option("FILE", file, formats + " file")->required();
    renderCmd->add_option("-o,--output", render.Output, "WAV file to write")->required();
    renderCmd->add_option("--seconds", render.Seconds, "longest time to render (the song's end stops it earlier)")
        ->default_val(180.0)->check(CLI::Range(0.0, 86400.0));
    renderCmd->add_option("--interpolation", interpolation, "none, linear, cubic or sinc")
        ->check(CLI::IsMember(InterpolationNames()));
    renderCmd->add_option("--rate", render.Rate, "output rate in Hz")->default_val(44100)->check(CLI::Range(8000, 192000));
    renderCmd->add_flag("--mono", render.Mono, "one output channel");
    renderCmd->add_option("--buffer", render.Buffer, "the engine's buffer length in frames (the output is the same for any)")
        ->default_val(2048)
        ->check(CLI::Range(1, 65536));
    // The flag is a negation; it becomes render.Clip only after parsing.
    bool noClip = false;
    renderCmd->add_flag("--no-clip", noClip, "keep the low 16 bits instead of saturating");

    TPlayOptions play;
    auto* playCmd = app.add_subcommand("play", "Play a module through the sound device (q, Escape or Ctrl-C stop)");
    playCmd->add_option("FILE", file, formats + " file")->required();
    playCmd->add_option("--interpolation", interpolation, "none, linear, cubic or sinc")
        ->check(CLI::IsMember(InterpolationNames()));

    // On a parse error or a help request this macro returns from main with CLI11's exit code, so
    // nothing below runs.
    CLI11_PARSE(app, argc, argv);

    if (info->parsed())
        return Info(file, std::cout, std::cerr);
    if (traceCmd->parsed())
        return Trace(file, trace, std::cout, std::cerr);
    if (renderCmd->parsed()) {
        render.Interpolation = *ParseInterpolation(interpolation);
        render.Clip = !noClip;
        // Progress goes out only when stderr is a terminal, so stderr redirected to a file is not
        // filled with it.
        render.Progress = isatty(STDERR_FILENO) != 0;
        return Render(file, render, std::cout, std::cerr);
    }
    // Reached only when play was the subcommand, since exactly one subcommand is required.
    play.Interpolation = *ParseInterpolation(interpolation);
    return Play(file, play);
}
