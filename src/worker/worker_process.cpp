// The worker's life: its own signals, descriptors and locale, the plug-ins, the plan and the run.
#include "worker_process.h"

#include <fcntl.h>
#include <locale.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

#include "pipe_sink.h"
#include "plan_message.h"
#include "plugins.h"
#include "protocol.h"
#include "run_loop.h"
#include "turn.h"

namespace kestrova {

namespace {

void onStopAsked(int) {
    interruptRequested = 1;
}

// kestrova-batch decides when to stop and tells the worker with SIGUSR1; the terminal's signals,
// sent to the whole group, are its to act on. A crash takes the default action, which the other
// process sees and reports.
void ownSignals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) signal(number, SIG_DFL);
    }
    // In a process group of its own the worker is a background job of the terminal: with
    // `stty tostop` its progress lines would stop it (SIGTTOU) instead of being written.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTTOU})
        signal(number, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = onStopAsked;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &stop, nullptr);
}

// Standard input from /dev/null, standard output onto standard error (a plug-in's prints reach
// the terminal, never the data), and no descriptor but those and the two pipes: no output file,
// no pipe of the user's.
void ownDescriptors(int keepA, int keepB) {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != 0) {
        dup2(null, 0);
        close(null);
    }
    dup2(2, 1);
    const int low = keepA < keepB ? keepA : keepB, high = keepA < keepB ? keepB : keepA;
    if (low > 3) close_range(3, static_cast<unsigned>(low - 1), 0);
    if (high > low + 1)
        close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
    close_range(static_cast<unsigned>(high + 1), ~0u, 0);
}

// Reads one whole message from `fd`; false when the other end is gone or sends no message.
bool receive(int fd, MessageReader& message) {
    MessageStream stream;
    char chunk[4096];
    for (;;) {
        bool broken = false;
        if (stream.next(message, broken)) return true;
        if (broken) return false;
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        stream.add(chunk, static_cast<std::size_t>(got));
    }
}

// A copy of the worker made by a routine that forks would go on measuring and speaking in the
// worker's name: it ends the moment it is made.
void endForkedCopy() {
    _exit(0);
}

[[noreturn]] void leave() {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

void workerMain(const WorkerSetup& setup) {
    // A group of its own, which kestrova-batch sets too (whichever comes first): every copy of the
    // worker a plug-in makes, however it makes it, is in it and ends with it.
    setpgid(0, 0);
    // kestrova-batch gone means nothing is left to measure for.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != setup.parent) _exit(0);
    ownSignals();
    ownDescriptors(setup.toMain, setup.fromMain);
    pthread_atfork(nullptr, nullptr, endForkedCopy);
    // A plug-in may call setlocale: this thread keeps its own C locale, so every number the
    // worker prints reads the same.
    const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (plain != static_cast<locale_t>(nullptr)) uselocale(plain);

    PipeSink sink(setup.toMain, *setup.now);
    sink.keepLocale(plain);
    Plugins plugins;
    std::vector<Routine> all = builtinRoutines();
    std::vector<std::string> builtinNames;
    for (const Routine& r : all)
        builtinNames.push_back(r.name);
    for (std::size_t i = 0; i < setup.plugins.size(); ++i) {
        setup.now->set(WorkerPhase::loading, static_cast<int>(i), 0);
        const std::string refusal =
            plugins.load(setup.plugins[i].path, builtinNames, setup.plugins[i].name);
        setup.now->clear();
        if (plain != static_cast<locale_t>(nullptr)) uselocale(plain);
        if (!refusal.empty()) {
            sink.send(MessageWriter(MessageType::refused).text(refusal).bytes());
            leave();
        }
    }
    MessageWriter hello(MessageType::hello);
    hello.u32(static_cast<std::uint32_t>(plugins.routines().size()));
    for (const PluginRoutine& plugin : plugins.routines()) {
        hello.text(plugin.name).text(plugin.label).text(plugin.sha256);
        all.push_back(pluginRoutine(plugin.name, plugin.sort, plugin.label));
    }
    sink.send(hello.bytes());

    MessageReader message(MessageType::plan, {});
    PlanMessage planned;
    if (!receive(setup.fromMain, message) || !decodePlan(message, planned)) leave();
    RunPlan& plan = planned.plan;
    plan.routines.clear();
    for (int index : planned.chosen) {
        if (index < 0 || index >= static_cast<int>(all.size())) leave();
        plan.routines.push_back(all[index]);
    }
    plan.givenKeys = setup.givenKeys;
    plan.progress = planned.quiet ? nullptr : stderr;
    plan.progressBar = planned.progressBar;
    sink.sendEachTurn(planned.turnLimit > 0);
    if (plan.method == Method::shuffledRounds) {
        // Freed blocks stay with the allocator instead of going back to the system, so a
        // routine's copies and merge sort's halves reuse pages that are already mapped: no page
        // faults left over from an earlier turn inside a timed interval.
        sink.allocatorKeepsFreedMemory(mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
                                       mallopt(M_TRIM_THRESHOLD, -1) == 1);
    }
    Console console(stderr, !planned.quiet);
    RunLoop loop(plan, console, sink);
    const RunEnd end = loop.run();
    sink.send(MessageWriter(MessageType::ended).i32(static_cast<int>(end)).bytes());
    leave();
}

}  // namespace kestrova
