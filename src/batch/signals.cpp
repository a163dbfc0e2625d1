#include "signals.h"

#include <signal.h>
#include <unistd.h>

#include "experiment.h"
#include "output_file.h"
#include "status.h"

namespace {

// A crash (in a graphics driver short of memory, say) still takes no half-written file with it.
void onCrash(int number) {
    OutputFile::removeAllTemporaries();
    // SA_RESETHAND has put the default action back: the signal now ends the program as it would.
    raise(number);
}

void onInterrupt(int) {
    if (kestrova::interruptRequested) {
        OutputFile::removeAllTemporaries();
        _exit(batchInterrupted);
    }
    kestrova::interruptRequested = 1;
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction crash {};
    crash.sa_handler = onCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND;
    for (int number : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        sigaction(number, &crash, nullptr);
    // A reader that goes away (| head) is an output that failed, reported as such.
    signal(SIGPIPE, SIG_IGN);
}
