// Loading from a stream: the program's read and seek callbacks, or a stdio FILE. The bytes
// are gathered in pieces and refused past the largest module a load accepts, then loaded as
// from memory.
#include "mivoxm/mivoxm.h"

#include "xm/api/PlayerCalls.h"
#include "xm/module/MivoXMLimits.h"

#include <cstdio>
#include <new>
#include <vector>

using mivoxm::Outcome;

namespace {

constexpr auto kLimit = static_cast<std::int64_t>(mivoxm::kMaxModuleFileBytes);

// Reads to the end through Read (bytes read, 0 at the end, negative for an error); the size
// told by Seek first, when it can. MIVOXM_OK with the bytes, or the error.
int Gather(mivoxm_read_fn Read, mivoxm_seek_fn Seek, void* User, std::vector<std::uint8_t>& Bytes)
{
    if (Seek) {
        const std::int64_t at = Seek(User, 0, MIVOXM_SEEK_CUR);
        const std::int64_t end = at >= 0 ? Seek(User, 0, MIVOXM_SEEK_END) : -1;
        if (end >= 0 && Seek(User, at, MIVOXM_SEEK_SET) != at)
            return MIVOXM_E_FILE; // moved, and cannot go back
        if (end >= 0 && end - at > kLimit)
            return MIVOXM_E_NOT_A_MODULE;
    }
    // In pieces, joined once all is read: a refused stream never holds more than the limit.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<std::vector<std::uint8_t>> pieces;
    std::int64_t total = 0;
    for (bool more = true; more && total <= kLimit;) {
        std::vector<std::uint8_t>& piece = pieces.emplace_back(kPiece);
        std::size_t filled = 0;
        while (filled < kPiece) {
            const std::int64_t got = Read(User, piece.data() + filled, kPiece - filled);
            if (got < 0 || static_cast<std::uint64_t>(got) > kPiece - filled)
                return MIVOXM_E_FILE;
            if (got == 0) {
                more = false;
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        piece.resize(filled);
        total += static_cast<std::int64_t>(filled);
    }
    if (total > kLimit)
        return MIVOXM_E_NOT_A_MODULE;
    Bytes.reserve(static_cast<std::size_t>(total));
    for (const auto& piece : pieces)
        Bytes.insert(Bytes.end(), piece.begin(), piece.end());
    return MIVOXM_OK;
}

int Load(mivoxm_player* Player, mivoxm_read_fn Read, mivoxm_seek_fn Seek, void* User)
{
    std::vector<std::uint8_t> bytes;
    try {
        if (const int status = Gather(Read, Seek, User, bytes); status != MIVOXM_OK)
            return Outcome(Player, status);
    } catch (const std::bad_alloc&) {
        return Outcome(Player, MIVOXM_E_NO_MEMORY);
    }
    return mivoxm_load_memory(Player, bytes.data(), bytes.size());
}

std::int64_t ReadStdio(void* User, void* Buffer, std::size_t Bytes)
{
    auto* file = static_cast<std::FILE*>(User);
    const std::size_t got = std::fread(Buffer, 1, Bytes, file);
    return got == 0 && std::ferror(file) ? -1 : static_cast<std::int64_t>(got);
}

std::int64_t SeekStdio(void* User, std::int64_t Offset, int Whence)
{
    auto* file = static_cast<std::FILE*>(User);
    const int whence = Whence == MIVOXM_SEEK_SET ? SEEK_SET : Whence == MIVOXM_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (std::fseek(file, static_cast<long>(Offset), whence) != 0)
        return -1;
    return std::ftell(file);
}

} // namespace

extern "C" {

int mivoxm_load_callbacks(mivoxm_player* player, mivoxm_read_fn read, mivoxm_seek_fn seek, void* user)
{
    if (!player || !read)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Load(player, read, seek, user);
}

int mivoxm_load_stdio(mivoxm_player* player, FILE* file)
{
    if (!player || !file)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Load(player, ReadStdio, SeekStdio, file);
}

} // extern "C"
