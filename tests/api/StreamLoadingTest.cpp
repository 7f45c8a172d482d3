// Loading from a stream: the program's callbacks (read in small pieces, from a pack's middle)
// and a stdio FILE give the module a load from memory gives, with the same limits and errors.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace stream_test {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

Bytes Song()
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    b.Cell(0, 8, 1) = {214, 1, 0xC, 20};
    return b.Build();
}

std::vector<std::int16_t> Render(mivoxm_player* p)
{
    std::vector<std::int16_t> out(2 * 400000);
    out.resize(2 * mivoxm_render_s16(p, out.data(), 400000));
    return out;
}

// A stream over bytes in memory that gives at most Piece bytes a read, may fail after Fail
// bytes, and tells a size of its own choosing when asked to seek to its end.
struct Stream {
    const Bytes* Data = nullptr;
    std::size_t At = 0;
    std::size_t Piece = 7;
    std::size_t Fail = SIZE_MAX;
    long long ToldSize = -1; // -1: the data's
    int Reads = 0;
};

int64_t Read(void* User, void* Buffer, size_t Bytes_)
{
    auto& s = *static_cast<Stream*>(User);
    ++s.Reads;
    if (s.At >= s.Fail)
        return -1;
    const std::size_t n = std::min({Bytes_, s.Piece, s.Data->size() - s.At});
    std::memcpy(Buffer, s.Data->data() + s.At, n);
    s.At += n;
    return static_cast<int64_t>(n);
}

int64_t Seek(void* User, int64_t Offset, int Whence)
{
    auto& s = *static_cast<Stream*>(User);
    const long long size = s.ToldSize >= 0 ? s.ToldSize : static_cast<long long>(s.Data->size());
    const long long to = Whence == MIVOXM_SEEK_SET ? Offset : Whence == MIVOXM_SEEK_CUR ? static_cast<long long>(s.At) + Offset : size + Offset;
    if (to < 0)
        return -1;
    s.At = static_cast<std::size_t>(std::min<long long>(to, static_cast<long long>(s.Data->size())));
    return to;
}

TEST(StreamLoading, CallbacksAndStdioLoadWhatMemoryLoads)
{
    const Bytes song = Song();
    Player fromMemory(mivoxm_create(44100, 2));
    ASSERT_EQ(mivoxm_load_memory(fromMemory.get(), song.data(), song.size()), MIVOXM_OK);
    const auto want = Render(fromMemory.get());

    // A pack: other bytes, then the module from the stream's current position.
    Bytes pack(1000, 0x5A);
    pack.insert(pack.end(), song.begin(), song.end());
    for (bool seekable : {true, false}) {
        Stream s{&pack, 1000};
        Player p(mivoxm_create(44100, 2));
        ASSERT_EQ(mivoxm_load_callbacks(p.get(), Read, seekable ? Seek : nullptr, &s), MIVOXM_OK) << seekable;
        EXPECT_TRUE(Render(p.get()) == want) << seekable;
    }

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(pack.data(), 1, pack.size(), file), pack.size());
    ASSERT_EQ(std::fseek(file, 1000, SEEK_SET), 0);
    Player p(mivoxm_create(44100, 2));
    ASSERT_EQ(mivoxm_load_stdio(p.get(), file), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get()) == want);
    std::fclose(file);
}

TEST(StreamLoading, LimitsAndErrorsAsFromMemory)
{
    const Bytes song = Song();
    const Bytes noise(5000, 0x33);
    Player p(mivoxm_create(44100, 2));
    // A read error in the middle: the file's error, and no module.
    Stream failing{&song};
    failing.Fail = 500;
    EXPECT_EQ(mivoxm_load_callbacks(p.get(), Read, Seek, &failing), MIVOXM_E_FILE);
    EXPECT_EQ(mivoxm_rewind(p.get()), MIVOXM_E_NO_MODULE);
    // Bytes that are no module.
    Stream junk{&noise};
    EXPECT_EQ(mivoxm_load_callbacks(p.get(), Read, Seek, &junk), MIVOXM_E_NOT_A_MODULE);
    // A stream that says it is larger than the largest module is refused from its size, unread.
    Stream huge{&song};
    huge.ToldSize = 161LL << 20;
    EXPECT_EQ(mivoxm_load_callbacks(p.get(), Read, Seek, &huge), MIVOXM_E_NOT_A_MODULE);
    EXPECT_EQ(huge.Reads, 0);
    // Misuse.
    EXPECT_EQ(mivoxm_load_callbacks(nullptr, Read, Seek, &junk), MIVOXM_E_INVALID_ARGUMENT);
    EXPECT_EQ(mivoxm_load_callbacks(p.get(), nullptr, Seek, &junk), MIVOXM_E_INVALID_ARGUMENT);
    EXPECT_EQ(mivoxm_load_stdio(p.get(), nullptr), MIVOXM_E_INVALID_ARGUMENT);
    EXPECT_EQ(mivoxm_load_stdio(nullptr, stdin), MIVOXM_E_INVALID_ARGUMENT);
    // A stream that answers more than it was asked for is a broken one.
    auto liar = [](void*, void*, size_t Bytes_) -> int64_t { return static_cast<int64_t>(Bytes_) + 1; };
    EXPECT_EQ(mivoxm_load_callbacks(p.get(), liar, nullptr, nullptr), MIVOXM_E_FILE);
}

} // namespace stream_test
