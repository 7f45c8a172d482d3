// mivoxm without CLI11 (the library-only build where CLI11 is not installed): the same commands
// and options as main.cpp, read by a plain parser, with shorter help texts.
#include "tools/mivoxm/Commands.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace mivoxm::tool;

// Printed after every usage error, and for --help or -h, which may stand as the command or among
// the arguments.
constexpr const char* kUsage =
    "mivoxm: reads, traces, renders and plays MOD, XM, S3M and IT modules with the MivoXM engine\n"
    "Usage:\n"
    "  mivoxm info FILE\n"
    "  mivoxm trace FILE [--ticks N] [--from-order K]\n"
    "  mivoxm render FILE -o OUT.wav [--seconds S] [--interpolation none|linear|cubic|sinc]\n"
    "                [--rate HZ] [--mono] [--no-clip] [--buffer FRAMES]\n"
    "  mivoxm play FILE [--interpolation none|linear|cubic|sinc]\n"
    "FILE: a MOD, XM, S3M or IT file. man mivoxm says more.\n";

// Usage errors exit with 2, apart from the 1 the commands return when a file cannot be read,
// loaded or written.
int Usage(const std::string& Problem)
{
    std::cerr << "mivoxm: " << Problem << "\n" << kUsage;
    return 2;
}

// Accepts Text only if from_chars consumes all of it and the value lies in [Low, High]; otherwise
// Out is left untouched and the option keeps its default, so "12x", or "-5" against a range from
// 0, fails.
template <typename T>
bool Number(std::string_view Text, T Low, T High, T& Out)
{
    T value{};
    const auto* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
    if (ec != std::errc() || ptr != end || !(value >= Low && value <= High)) // NaN fails too
        return false;
    Out = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("a command is needed: info, trace, render or play");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    const std::string& command = args[0];
    if (command != "info" && command != "trace" && command != "render" && command != "play")
        return Usage("unknown command " + command);

    std::string file;
    std::string interpolation = "sinc";
    TTraceOptions trace;
    TRenderOptions render;
    bool noClip = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Takes the argument after an option and advances i past it, so the loop does not read it
        // again; false when the option is the last argument.
        const auto value = [&](std::string& Out) {
            if (i + 1 >= args.size())
                return false;
            Out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        // Any argument not starting with '-' is the FILE, wherever it stands among the options.
        if (a.empty() || a[0] != '-') {
            if (!file.empty())
                return Usage("one FILE only: " + a);
            file = a;
        } else if (command == "trace" && a == "--ticks") {
            ok = value(v) && Number<std::int64_t>(v, 0, 100000000, trace.Ticks);
        } else if (command == "trace" && a == "--from-order") {
            ok = value(v) && Number<std::int32_t>(v, 0, 255, trace.FromOrder);
        } else if (command == "render" && (a == "-o" || a == "--output")) {
            ok = value(render.Output);
        } else if (command == "render" && a == "--seconds") {
            // Number is called with double bounds here, so seconds may be fractional, such as 2.5.
            ok = value(v) && Number(v, 0.0, 86400.0, render.Seconds);
        } else if (command == "render" && a == "--rate") {
            ok = value(v) && Number<std::int32_t>(v, 8000, 192000, render.Rate);
        } else if (command == "render" && a == "--buffer") {
            ok = value(v) && Number<std::int32_t>(v, 1, 65536, render.Buffer);
        } else if (command == "render" && a == "--mono") {
            render.Mono = true;
        } else if (command == "render" && a == "--no-clip") {
            noClip = true;
        } else if ((command == "render" || command == "play") && a == "--interpolation") {
            // The name is only checked here; it is turned into the engine's number after the loop.
            ok = value(interpolation) && ParseInterpolation(interpolation).has_value();
        } else {
            return Usage("unknown option " + a + " for " + command);
        }
        if (!ok)
            return Usage("option " + a + " needs a valid value");
    }
    if (file.empty())
        return Usage(command + " needs a FILE");

    if (command == "info")
        return Info(file, std::cout, std::cerr);
    if (command == "trace")
        return Trace(file, trace, std::cout, std::cerr);
    if (command == "render") {
        if (render.Output.empty())
            return Usage("render needs -o OUT.wav");
        // The dereference holds because the default "sinc" and any name given to --interpolation
        // were both checked to parse.
        render.Interpolation = *ParseInterpolation(interpolation);
        render.Clip = !noClip;
        // The progress bar is drawn only when standard error is a terminal, so redirected output
        // carries none.
        render.Progress = isatty(STDERR_FILENO) != 0;
        return Render(file, render, std::cout, std::cerr);
    }
    // The command was checked to be one of four, so anything reaching here is play.
    TPlayOptions play;
    play.Interpolation = *ParseInterpolation(interpolation);
    return Play(file, play);
}
