// What was true when each block of sound was rendered, for a host that renders the music
// ahead of what is heard (the browser): Stamp after each block, with the frames rendered so
// far; Heard answers the stamp of the last block wholly heard by the time Played frames have
// been played, that is, the state the music was in at the point now being heard. Older
// stamps are dropped. One thread (the page's).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace zorvik {

template <typename T>
class THeardStamps {
public:
    void Stamp(std::int64_t RenderedFrames, const T& Value) { FStamps.push_back({RenderedFrames, Value}); }

    std::optional<T> Heard(std::int64_t Played)
    {
        while (FStamps.size() > 1 && FStamps[1].End <= Played)
            FStamps.pop_front();
        if (FStamps.empty() || FStamps.front().End > Played)
            return std::nullopt;
        return FStamps.front().Value;
    }
    void Clear() { FStamps.clear(); }
    std::size_t Size() const { return FStamps.size(); }

private:
    struct TStamp {
        std::int64_t End; // the frames rendered when it was taken
        T Value;
    };
    std::deque<TStamp> FStamps;
};

} // namespace zorvik
