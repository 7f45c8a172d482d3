// The display-mode decision of the full-screen viewer, apart from SDL so tests can drive it:
// switch only when the display is not already in the wanted mode, restore exactly what
// was switched, and refuse when the display has no such mode.
#pragma once

#include <optional>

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
    // The display's own mode of that size and depth, if it has one.
    virtual std::optional<TDisplayMode> Find(int Width, int Height, int BytesPerPixel) const = 0;
    virtual bool Switch(const TDisplayMode& Mode) = 0;
    virtual void Restore(const TDisplayMode& Mode) = 0;
};

class TDisplayModeSwitch {
public:
    // Answers false when the mode cannot be had; otherwise the display is in it.
    bool Enter(IDisplay& Display, int Width, int Height, int BytesPerPixel)
    {
        const TDisplayMode current = Display.Current();
        if (current.Width == Width && current.Height == Height && current.BytesPerPixel == BytesPerPixel)
            return true; // already so: nothing to switch, nothing to restore
        const auto mode = Display.Find(Width, Height, BytesPerPixel);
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
