/*
 * Puts standard input into non-canonical, no-echo mode with reads that never wait, and installs
 * SIGINT and SIGTERM handlers that only set a flag. The destructor puts back the saved settings
 * and handlers. StopRequested checks the flag first, then reads the waiting keys.
 */
#include "platform/terminal/RawTerminal.h"

#include <atomic>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace zorvik {
namespace {

std::atomic<bool> gSignalled{false};
extern "C" void OnStopSignal(int) { gSignalled = true; }

} // namespace

TRawTerminal::TRawTerminal()
{
    gSignalled = false;
    FSavedInterrupt = std::signal(SIGINT, OnStopSignal);
    FSavedTerminate = std::signal(SIGTERM, OnStopSignal);
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &FSaved) == 0) {
        termios raw = FSaved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        // VMIN and VTIME of zero make read return at once with whatever is waiting, possibly
        // nothing.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        FActive = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
}

TRawTerminal::~TRawTerminal()
{
    if (FActive)
        tcsetattr(STDIN_FILENO, TCSANOW, &FSaved);
    std::signal(SIGINT, FSavedInterrupt == SIG_ERR ? SIG_DFL : FSavedInterrupt);
    std::signal(SIGTERM, FSavedTerminate == SIG_ERR ? SIG_DFL : FSavedTerminate);
}

bool TRawTerminal::StopRequested() const
{
    if (gSignalled)
        return true;
    if (!FActive)
        return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    char c = 0;
    // Every waiting byte is read and other keys are thrown away, so a stop key typed after them is
    // still found.
    while (poll(&p, 1, 0) > 0 && read(STDIN_FILENO, &c, 1) == 1)
        if (c == 'q' || c == 'Q' || c == 27)
            return true;
    return false;
}

} // namespace zorvik
