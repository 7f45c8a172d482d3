// make_seeds DIR: writes the fuzz targets' seed inputs, built here from the test builders
// (small modules of both formats and layouts, small glyph pictures). The soundtrack and the
// real glyph pictures are added by tools/fuzz from the build tree.
#include "platform/scene/BitmapReader.h"
#include "tests/support/ModuleBuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes)
{
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

testing_support::Bytes Xm(int Version, bool Stereo16, bool Chunks)
{
    testing_support::XmBuilder b;
    b.Version = Version;
    b.Channels = 3;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern(8);
    b.AddPattern(4);
    b.Cell(0, 0, 0) = {49, 1, 0x40, 0x04, 0x36};
    b.Cell(0, 2, 1) = {52, 1, 0xF4, 0x03, 0x10};
    b.Cell(0, 4, 2) = {0, 0, 0x68, 0x23, 0x90};
    b.Cell(1, 0, 0) = {97, 0, 0, 0x0E, 0x62};
    b.Cell(1, 1, 1) = {60, 1, 0, 0x1A, 0x40};
    b.Cell(1, 3, 2) = {0, 0, 0, 0x0D, 0x01};
    testing_support::XmInstrument in;
    in.Volume = {{{0, 64}, {8, 20}, {16, 40}}, 7, 1, 1, 2};
    in.Panning = {{{0, 0}, {6, 64}}, 1};
    in.Fadeout = 800;
    in.VibratoDepth = 4, in.VibratoRate = 20, in.VibratoSweep = 3;
    testing_support::XmSample s;
    for (int i = 0; i < 24; ++i)
        s.Values.push_back(static_cast<std::int16_t>((i % 8 - 4) * (Stereo16 ? 3000 : 20)));
    s.Bits16 = s.Stereo = Stereo16;
    s.LoopType = Stereo16 ? 2 : 1;
    s.LoopStart = 4;
    s.LoopLength = 8;
    in.Samples.push_back(s);
    b.Instruments.push_back(in);
    if (Chunks) {
        b.AddChunk("text", {'s', 'e', 'e', 'd', 13});
        b.AddChunk("PNAM", testing_support::Bytes(64, 'p'));
        b.AddChunk("CNAM", testing_support::Bytes(40, 'c'));
        b.AddChunk("CHFX", {1, 0, 0, 0});
        b.AddChunk("FX01", {1, 2, 3});
    }
    return b.Build();
}

testing_support::Bytes Mod(const std::string& Tag, int Channels)
{
    testing_support::ModBuilder b;
    b.Tag = Tag;
    b.Channels = Channels;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern();
    b.AddPattern();
    b.Cell(0, 0, 0) = {428, 1, 0x0, 0x37};
    b.Cell(0, 1, 1) = {214, 2, 0xA, 0x0F};
    b.Cell(0, 4, 2) = {856, 1, 0x9, 0x01};
    b.Cell(1, 0, 3) = {0, 0, 0xB, 0x00};
    b.Cell(1, 2, 0) = {453, 2, 0xE, 0xD2};
    b.Samples.push_back({testing_support::Sine8(48, 12), 2, 60, 8, 16});
    b.Samples.push_back({testing_support::Sine8(20, 5), 12, 40, 0, 1});
    return b.Build();
}

testing_support::Bytes Picture(int Width, int Height, bool TopDown)
{
    zorvik::TIndexedPicture p;
    p.Width = Width;
    p.Height = Height;
    p.Palette = {0, 0xEEEEEE, 0x888888, 0x222222};
    for (int i = 0; i < Width * Height; ++i)
        p.Pixels.push_back(static_cast<std::uint8_t>(i * 7 % 4));
    auto bytes = zorvik::WriteBitmap4(p);
    if (TopDown) { // the same picture stored top-down
        const std::int32_t h = -Height;
        for (int i = 0; i < 4; ++i)
            bytes[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    for (const char* target : {"load", "play"}) {
        const auto d = dir / target;
        std::filesystem::create_directories(d);
        Write(d / "xm0104.xm", Xm(0x0104, false, true));
        Write(d / "xm0102-stereo16.xm", Xm(0x0102, true, false));
        Write(d / "mk.mod", Mod("M.K.", 4));
        Write(d / "6chn.mod", Mod("6CHN", 6));
        Write(d / "15-samples.mod", Mod("", 4));
    }
    std::filesystem::create_directories(dir / "bitmap");
    Write(dir / "bitmap" / "small.bmp", Picture(20, 12, false));
    Write(dir / "bitmap" / "top-down.bmp", Picture(17, 5, true));
    return 0;
}
