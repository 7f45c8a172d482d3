#include "tools/compose/Samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace compose {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = 8363.0; // bytes a second at note C-4

// A small deterministic noise source, the same on every build.
class TNoise {
public:
    double Next()
    {
        FState = FState * 1103515245u + 12345u;
        return static_cast<double>((FState >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }

private:
    std::uint32_t FState = 20071u;
};

// Removes the mean, scales the largest magnitude to Peak, rounds to signed bytes.
std::vector<std::int8_t> ToBytes(std::vector<double> v, double Peak, bool RemoveMean = true)
{
    if (RemoveMean && !v.empty()) {
        double mean = 0;
        for (double x : v)
            mean += x;
        mean /= static_cast<double>(v.size());
        for (double& x : v)
            x -= mean;
    }
    double largest = 1e-9;
    for (double x : v)
        largest = std::max(largest, std::fabs(x));
    std::vector<std::int8_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<std::int8_t>(std::clamp(std::lround(v[i] / largest * Peak), -127L, 127L));
    return out;
}

// One-shot sounds start and end at silence, so they neither click in nor out.
void FadeEdges(std::vector<double>& v, std::size_t In, std::size_t Out)
{
    for (std::size_t i = 0; i < In && i < v.size(); ++i)
        v[i] *= double(i) / double(In);
    for (std::size_t i = 0; i < Out && i < v.size(); ++i)
        v[v.size() - 1 - i] *= double(i) / double(Out);
}

} // namespace

TSample Bass()
{
    // A warm saw: the first eight harmonics with falling weights, one 64-byte period.
    std::vector<double> v(64);
    for (std::size_t i = 0; i < v.size(); ++i)
        for (int h = 1; h <= 8; ++h)
            v[i] += std::sin(kTwoPi * h * double(i) / 64.0) / (h * (1.0 + 0.15 * h));
    return {"bass", ToBytes(v, 112), 48, 0, 64};
}

TSample Lead()
{
    // A soft pulse (a third of the period high): odd-and-even harmonics up to the 7th,
    // repeated four times so the loop holds a whole number of periods.
    std::vector<double> v(128);
    for (std::size_t i = 0; i < v.size(); ++i)
        for (int h = 1; h <= 7; ++h)
            v[i] += std::sin(std::numbers::pi * h / 3.0) / h * std::cos(kTwoPi * h * double(i) / 32.0) / (1.0 + 0.1 * h);
    return {"lead", ToBytes(v, 100), 44, 0, 128};
}

TSample Pluck()
{
    // A plucked string: bright at the start, darker and quieter as it rings out.
    std::vector<double> v(4096);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        for (int h = 1; h <= 6; ++h)
            s += std::sin(kTwoPi * h * double(i) / 32.0) / h * std::exp(-t * (3.0 + 2.5 * h));
        v[i] = s;
    }
    FadeEdges(v, 4, 256);
    return {"pluck", ToBytes(v, 110), 50, 0, 0};
}

TSample Pad()
{
    // Three slightly detuned soft waves (63, 64 and 65 periods in 2048 bytes): a chorus
    // that loops seamlessly because each wave completes whole periods.
    std::vector<double> v(2048);
    for (std::size_t i = 0; i < v.size(); ++i)
        for (int cycles : {63, 64, 65}) {
            const double phase = kTwoPi * cycles * double(i) / 2048.0;
            v[i] += std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        }
    return {"pad", ToBytes(v, 100), 40, 0, 2048};
}

TSample Snare()
{
    TNoise noise;
    std::vector<double> v(2400);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        const double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 28.0);
        const double rattle = noise.Next() * std::exp(-t * 16.0);
        v[i] = 0.8 * body + rattle;
    }
    FadeEdges(v, 3, 200);
    return {"snare", ToBytes(v, 118), 52, 0, 0};
}

TSample HiHat()
{
    // Differenced noise keeps only the hiss; it is played an octave up, at C-5.
    TNoise noise;
    std::vector<double> v(900);
    double previous = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double n = noise.Next();
        v[i] = (n - previous) * std::exp(-double(i) / kRate / 2.0 * 60.0);
        previous = n;
    }
    FadeEdges(v, 2, 120);
    return {"hihat", ToBytes(v, 96), 32, 0, 0};
}

TSample Kick()
{
    // A sine that falls from 160 Hz to 48 Hz as it fades: the main beat.
    std::vector<double> v(2600);
    double phase = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        const double frequency = 48.0 + 112.0 * std::exp(-t * 30.0);
        v[i] = std::sin(phase) * std::exp(-t * 9.0);
        phase += kTwoPi * frequency / kRate;
    }
    FadeEdges(v, 1, 300);
    return {"kick", ToBytes(v, 124, false), 64, 0, 0};
}

} // namespace compose
