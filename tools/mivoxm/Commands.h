// The subcommands of the mivoxm tool. Each writes its results to the given streams and
// answers the process exit status, so tests can run them without a process.
#pragma once

#include "xm/mixer/Interpolation.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace mivoxm {
class TMivoXMModule;
}

namespace mivoxm::tool {

// Reads a whole file; nothing (and a message on Err) when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadModuleFile(const std::string& Path, std::ostream& Err);

// The line that says why a module failed to load: the reader's reason when it gave one.
std::string RefusalMessage(const std::string& Path, const TMivoXMModule& Module);

int Info(const std::string& Path, std::ostream& Out, std::ostream& Err);

struct TTraceOptions {
    std::int64_t Ticks = 2000;
    std::int32_t FromOrder = 0;
};
int Trace(const std::string& Path, const TTraceOptions& Options, std::ostream& Out, std::ostream& Err);

struct TRenderOptions {
    std::string Output;
    double Seconds = 180.0;
    std::uint8_t Interpolation = kWindowedFIR;
    std::int32_t Rate = 44100;
    bool Mono = false;
    bool Clip = true;
    std::int32_t Buffer = 2048; // the engine's buffer length in frames (the output is the same for any)
    bool Progress = false; // draw a progress bar on Err
};
int Render(const std::string& Path, const TRenderOptions& Options, std::ostream& Out, std::ostream& Err);

struct TPlayOptions {
    std::uint8_t Interpolation = kWindowedFIR;
};
int Play(const std::string& Path, const TPlayOptions& Options);

// "none", "linear", "cubic", "sinc" to the engine's interpolation numbers, and the names.
std::optional<std::uint8_t> ParseInterpolation(const std::string& Name);
std::vector<std::string> InterpolationNames();

} // namespace mivoxm::tool
