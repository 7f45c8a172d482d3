// make_seeds DIR: writes the fuzz targets' seed inputs, built from the test builders (small
// modules of all four formats and both XM layouts, small glyph pictures). The corpora also hold the
// soundtrack and the scroller's glyph picture, copied from the build tree's assets, and the
// regression inputs of faults the fuzzer found.
#include "platform/scene/BitmapReader.h"
#include "tests/support/RichModules.h"
#include "tests/support/TrackerBuilders.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes)
{
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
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
        Write(d / "xm0104.xm", testing_support::RichXm(0x0104, false, true));
        Write(d / "xm0102-stereo16.xm", testing_support::RichXm(0x0102, true, false));
        Write(d / "mk.mod", testing_support::RichMod("M.K.", 4));
        Write(d / "6chn.mod", testing_support::RichMod("6CHN", 6));
        Write(d / "15-samples.mod", testing_support::RichMod("", 4));
        Write(d / "flt8.mod", testing_support::RichMod("FLT8", 8));
        Write(d / "fa06.mod", testing_support::RichMod("FA06", 6));
        Write(d / "tdz3.mod", testing_support::RichMod("TDZ3", 3));
        Write(d / "32ch.mod", testing_support::RichMod("32CH", 32));
        auto eight = testing_support::RichMod("M.K.", 8); // 8 channels under a 4-channel tag
        eight.push_back(0);
        Write(d / "mk-8-channels-and-a-byte.mod", eight);
        Write(d / "unsigned.s3m", testing_support::RichS3m(false));
        Write(d / "signed.s3m", testing_support::RichS3m(true));
        Write(d / "instruments.it", testing_support::RichIt(true));
        Write(d / "samples.it", testing_support::RichIt(false));
    }
    std::filesystem::create_directories(dir / "bitmap");
    Write(dir / "bitmap" / "small.bmp", Picture(20, 12, false));
    Write(dir / "bitmap" / "top-down.bmp", Picture(17, 5, true));
    return 0;
}
