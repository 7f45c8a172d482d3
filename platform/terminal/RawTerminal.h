// The terminal in single-key mode for the lifetime of the object (when standard input is a
// terminal), so that a running program can see a key that asks it to stop; and Ctrl-C or a
// termination request caught as a request to stop too (the handlers found are put back after).
#pragma once

#include <termios.h>

namespace zorvik {

class TRawTerminal {
public:
    TRawTerminal();
    ~TRawTerminal();
    TRawTerminal(const TRawTerminal&) = delete;
    TRawTerminal& operator=(const TRawTerminal&) = delete;

    // A key that asks to stop (q, Q or Escape), Ctrl-C or SIGTERM since the object was made.
    bool StopRequested() const;

private:
    using THandler = void (*)(int);
    termios FSaved{};
    bool FActive = false;
    THandler FSavedInterrupt = nullptr, FSavedTerminate = nullptr; // the handlers found, put back after
};

} // namespace zorvik
