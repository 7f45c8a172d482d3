// The display-mode decision of the full-screen viewer, apart from SDL so tests can drive it:
// switch only when the display is not already in the wanted mode, restore exactly what
// was switched, and refuse when the display has no such mode.
#pragma once

#include <cstdlib>
#include <optional>
#include <vector>

namespace zorvik {

struct TDisplayMode {
    int Width = 0, Height = 0;
    int BytesPerPixel = 0; // 4 for 32 bits a pixel (24 colour bits in 4 bytes count too)
    int RefreshRate = 0;   // 0: the display's default
    friend bool operator==(const TDisplayMode&, const TDisplayMode&) = default;
};

class IDisplay {
public:
    virtual ~IDisplay() = default;
    virtual TDisplayMode Current() const = 0;
    virtual std::vector<TDisplayMode> Modes() const = 0; // every mode the display offers
    virtual bool Switch(const TDisplayMode& Mode) = 0;
    virtual void Restore(const TDisplayMode& Mode) = 0;
};

// The display's mode of that size and depth whose refresh rate is Refresh (the desktop's),
// or else the nearest to it (the lower of two as near); nothing when it has none of that size.
inline std::optional<TDisplayMode> ChooseMode(const std::vector<TDisplayMode>& Modes, int Width, int Height,
                                              int BytesPerPixel, int Refresh)
{
    std::optional<TDisplayMode> best;
    for (const TDisplayMode& m : Modes) {
        if (m.Width != Width || m.Height != Height || m.BytesPerPixel != BytesPerPixel)
            continue;
        const int distance = std::abs(m.RefreshRate - Refresh), bestDistance = best ? std::abs(best->RefreshRate - Refresh) : 0;
        if (!best || distance < bestDistance || (distance == bestDistance && m.RefreshRate < best->RefreshRate))
            best = m;
    }
    return best;
}

class TDisplayModeSwitch {
public:
    // Answers false when the mode cannot be had; otherwise the display is in it.
    bool Enter(IDisplay& Display, int Width, int Height, int BytesPerPixel)
    {
        const TDisplayMode current = Display.Current();
        if (current.Width == Width && current.Height == Height && current.BytesPerPixel == BytesPerPixel)
            return true; // already so: nothing to switch, nothing to restore
        const auto mode = ChooseMode(Display.Modes(), Width, Height, BytesPerPixel, current.RefreshRate);
        if (!mode || !Display.Switch(*mode))
            return false;
        FSaved = current;
        return true;
    }
    void Leave(IDisplay& Display)
    {
        if (FSaved)
            Display.Restore(*FSaved);
        FSaved.reset();
    }
    bool Switched() const { return FSaved.has_value(); }

private:
    std::optional<TDisplayMode> FSaved;
};

} // namespace zorvik
