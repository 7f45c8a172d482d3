// The tables of voice-mixing routines, generated from the template in table order.
#include "xm/mixer/VoiceMixer.h"

#include <utility>

namespace mivoxm {
namespace {

template <std::size_t Index>
constexpr TMixRoutine MonoAt()
{
    constexpr int kind = Index / 12, layout = Index / 6 % 2, ramp = Index / 3 % 2, filter = Index % 3;
    return &voice::Mix<kind, layout, ramp, filter, 0>;
}

template <std::size_t Index>
constexpr TMixRoutine StereoAt()
{
    constexpr int kind = Index / 24, layout = Index / 12 % 2, ramp = Index / 6 % 2, filter = Index / 2 % 3,
                  distinct = Index % 2;
    return &voice::Mix<kind, layout, ramp, filter, 1 + distinct>;
}

template <std::size_t... I>
constexpr std::array<TMixRoutine, sizeof...(I)> MonoTable(std::index_sequence<I...>)
{
    return {MonoAt<I>()...};
}

template <std::size_t... I>
constexpr std::array<TMixRoutine, sizeof...(I)> StereoTable(std::index_sequence<I...>)
{
    return {StereoAt<I>()...};
}

} // namespace

const std::array<TMixRoutine, voice::kKinds * 12> MonoMixers = MonoTable(std::make_index_sequence<voice::kKinds * 12>{});
const std::array<TMixRoutine, voice::kKinds * 24> StereoMixers = StereoTable(std::make_index_sequence<voice::kKinds * 24>{});

} // namespace mivoxm
