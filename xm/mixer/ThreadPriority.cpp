#include "xm/mixer/ThreadPriority.h"

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#include <sched.h>
#endif

namespace mivoxm {

bool RaiseThreadPriority()
{
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
    // The lowest real-time priority: ahead of every ordinary thread, behind a sound
    // server's own. The thread sleeps between its buffers, so it cannot starve the rest.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
#else
    return false;
#endif
}

} // namespace mivoxm
