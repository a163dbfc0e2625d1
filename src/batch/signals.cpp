// The signal handlers of kestrova-batch: a graceful stop of a run, an end at once that leaves no
// half-written file, and a crash that names the routine it happened in.
#include "signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "output_file.h"
#include "turn.h"

namespace kestrova {

namespace {

// Written by StopScope; read by the handlers.
volatile sig_atomic_t graceful = 0;
// Written by the handler of the first SIGINT or SIGTERM of a run that may stop; read by
// stopStatus.
volatile sig_atomic_t stopSignal = 0;
// Written by watchWorker; read by the handlers.
volatile sig_atomic_t workerPid = 0;
// Written by watchCells; read by the handlers: the list is complete before its length says so,
// and a list that a handler may be reading is never freed (cellLists keeps every one).
volatile const int* cellPids = nullptr;
volatile sig_atomic_t cellCount = 0;

// Signals whose default action ends the program without a core dump, plus SIGQUIT and SIGXCPU,
// which would leave one: each removes the temporary files first. The real-time signals end it
// too; they are added in installSignalHandlers.
const struct {
    int number;
    const char* name;
} endingSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},
    {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGSTKFLT, "SIGSTKFLT"},
    {SIGXCPU, "SIGXCPU"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGIO, "SIGIO"},
    {SIGPWR, "SIGPWR"},
};

// Ends the worker and whatever is left in its process group (it leads one): a copy a plug-in
// made must not outlive the program. Async-signal-safe.
void endWorker() {
    if (workerPid > 0) {
        kill(workerPid, SIGKILL);
        kill(-workerPid, SIGKILL);
    }
    const int count = cellCount;
    const volatile int* pids = cellPids;
    for (int c = 0; pids != nullptr && c < count; ++c) {
        if (pids[c] <= 0) continue;
        kill(pids[c], SIGKILL);
        kill(-pids[c], SIGKILL);
        // A stopped cell dies of SIGKILL too; the copies it made are woken to die as well.
        kill(-pids[c], SIGCONT);
    }
}

// Appends `text` to line[0, length) within `size`; async-signal-safe.
void append(char* line, int& length, int size, const char* text) {
    while (*text != '\0' && length < size - 1)
        line[length++] = *text++;
}

// Ends the program as `number` asks: no unfinished file left, one line, status 128 + number.
// Only async-signal-safe calls: the signal may have come in the middle of anything.
[[noreturn]] void endNow(int number) {
    endWorker();
    OutputFile::removeAllTemporaries();
    char line[128];
    int length = 0;
    append(line, length, sizeof line, "kestrova-batch: ended by ");
    const char* name = nullptr;
    for (const auto& s : endingSignals) {
        if (s.number == number) name = s.name;
    }
    if (name != nullptr) {
        append(line, length, sizeof line, name);
    } else {
        char digits[12];
        int n = 0;
        for (int value = number; n == 0 || value > 0; value /= 10)
            digits[n++] = static_cast<char>('0' + value % 10);
        append(line, length, sizeof line, "signal ");
        while (n > 0 && length < static_cast<int>(sizeof line) - 1)
            line[length++] = digits[--n];
    }
    append(line, length, sizeof line, "; files not yet complete were removed.\n");
    if (write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        // nowhere left to say it
    }
    _exit(128 + number);
}

void onStop(int number) {
    if (graceful && !interruptRequested) {
        stopSignal = number;
        interruptRequested = 1;
        // The worker stops after the sort in progress and says what is complete.
        if (workerPid > 0) kill(workerPid, SIGUSR1);
        return;
    }
    endNow(number);
}

void onEnd(int number) {
    endNow(number);
}

// A crash (a graphics driver short of memory; plug-ins run in the worker, not here) still takes
// no half-written file with it.
void onCrash(int number) {
    endWorker();
    OutputFile::removeAllTemporaries();
    char line[256];
    int length = 0;
    append(line, length, sizeof line, "kestrova-batch: ");
    const struct {
        int number;
        const char* name;
    } crashes[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGABRT, "SIGABRT"},
                   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"}, {SIGSYS, "SIGSYS"}};
    for (const auto& c : crashes) {
        if (c.number == number) append(line, length, sizeof line, c.name);
    }
    append(line, length, sizeof line, "; files not yet complete were removed.\n");
    if (write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        // nowhere left to say it
    }
    // SA_RESETHAND has put the default action back: the signal now ends the program as it would.
    raise(number);
}

void handle(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first one's handler returns.
    for (const auto& s : endingSignals)
        sigaddset(&action.sa_mask, s.number);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
    for (const auto& s : endingSignals)
        handle(s.number, s.number == SIGINT || s.number == SIGTERM ? onStop : onEnd, SA_RESTART);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        handle(number, onEnd, SA_RESTART);
    for (int number : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS})
        handle(number, onCrash, SA_RESETHAND);
    // A reader that goes away (| head) is an output that failed, reported as such; so is a file
    // beyond the size limit (ulimit -f), which would otherwise end the program half-written.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

void watchWorker(int pid) {
    workerPid = pid;
}

void watchCells(const std::vector<int>& pids) {
    static std::vector<std::unique_ptr<int[]>> cellLists;
    cellCount = 0;
    if (pids.empty()) return;
    cellLists.push_back(std::make_unique<int[]>(pids.size()));
    std::copy(pids.begin(), pids.end(), cellLists.back().get());
    cellPids = cellLists.back().get();
    cellCount = static_cast<int>(pids.size());
}

int stopStatus() {
    return stopSignal != 0 ? 128 + stopSignal : 0;
}

StopScope::StopScope(bool gracefulStop) : outer_(graceful != 0) {
    graceful = gracefulStop ? 1 : 0;
}

StopScope::~StopScope() {
    graceful = outer_ ? 1 : 0;
}

}  // namespace kestrova
