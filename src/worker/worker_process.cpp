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

#include <new>

#include "local_turns.h"
#include "pipe_sink.h"
#include "plan_message.h"
#include "plugins.h"
#include "protocol.h"
#include "run_loop.h"
#include "sizes.h"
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

// Reads one whole message from `fd` through `stream`, which keeps what follows it; false when the
// other end is gone or sends no message.
bool receive(int fd, MessageStream& stream, MessageReader& message) {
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

// A cell's life once it has the plan: each command kestrova-batch sends is done and answered,
// until the pipe ends. What goes wrong in a turn is its answer, as it would end a run.
[[noreturn]] void serveCommands(const RunPlan& plan, PipeSink& sink, int fromMain,
                                MessageStream& stream) {
    const std::vector<int> sizes =
        plannedSizes(plan.spacing, plan.inputs.lower, plan.inputs.upper, plan.inputs.points);
    LocalTurns turns(plan, sink);
    bool begun = false;
    for (;;) {
        // A cell is killed, not left, when the run ends: what a plug-in printed is written now.
        std::fflush(stdout);
        MessageReader m(MessageType::command, {});
        if (!receive(fromMain, stream, m) || m.type() != MessageType::command) leave();
        const auto command = static_cast<CellCommand>(m.i32());
        const int i = m.i32(), k = m.i32(), batch = m.i32(), reps = m.i32();
        const std::uint32_t seed = m.u32();
        const bool known =
            i >= 0 && i < static_cast<int>(plan.routines.size()) &&
            (plan.routines[i].builtin() != nullptr || plan.routines[i].pluginSort != nullptr);
        const bool sized = k >= 0 && k < static_cast<int>(sizes.size());
        // kestrova-batch sends nothing else; a command that makes no sense ends the cell.
        if (!m.intact() || (command != CellCommand::begin && !begun) ||
            (command != CellCommand::begin && command != CellCommand::calibrate &&
             (!known || !sized)))
            leave();
        try {
            switch (command) {
                case CellCommand::begin:
                    turns.begin(seed, sizes);
                    begun = true;
                    sink.started(seed, sizes);
                    break;
                case CellCommand::warmUp: {
                    turns.warmUp(i, k);
                    MeasuredTurn done;
                    done.routine = i;
                    done.size = k;
                    sink.turnMeasured(done);
                    break;
                }
                case CellCommand::careful:
                    sink.turnMeasured(turns.careful(i, k, batch));
                    break;
                case CellCommand::plain:
                    sink.turnMeasured(turns.plain(i, k, reps));
                    break;
                case CellCommand::calibrate: {
                    const SortTimes c = turns.calibrate(batch);
                    sink.calibrated(batch, c.wallNs, c.cpuNs, c.evidence);
                    break;
                }
                case CellCommand::count:
                    sink.countMeasured(i, k, turns.count(i, k));
                    break;
                default:
                    leave();
            }
        } catch (const std::bad_alloc&) {
            sink.stopped({RunEnd::outOfMemory, 0, 0, plan.method == Method::shuffledRounds});
        } catch (const Interrupted&) {
            sink.stopped({RunEnd::interrupted, 0, 0, plan.method == Method::shuffledRounds});
        } catch (const WrongResult& wrong) {
            sink.wrongResult(wrong.what);
        }
        sink.flush();
    }
}

}  // namespace

pid_t launchWorker(const WorkerSetup& setup) {
    const pid_t pid = fork();
    if (pid == 0) workerMain(setup);
    return pid;
}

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
    for (const PluginChoice& other : setup.loadedElsewhere)
        plugins.loadedElsewhere(other.path, other.name);
    std::vector<Routine> all = builtinRoutines();
    std::vector<std::string> builtinNames;
    for (const Routine& r : all)
        builtinNames.push_back(r.name);
    // The plug-ins another cell holds keep their places, with nothing to call.
    for (int other = 0; other < setup.firstPlugin; ++other)
        all.push_back(Routine{});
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
    MessageStream stream;
    PlanMessage planned;
    if (!receive(setup.fromMain, stream, message) || !decodePlan(message, planned)) leave();
    RunPlan& plan = planned.plan;
    plan.routines.clear();
    for (int index : planned.chosen) {
        // In a cell, a routine another cell holds: kestrova-batch never asks for its turn here.
        if (planned.cell && index >= static_cast<int>(all.size())) {
            plan.routines.push_back(Routine{});
            continue;
        }
        if (index < 0 || index >= static_cast<int>(all.size())) leave();
        plan.routines.push_back(all[index]);
    }
    plan.givenKeys = setup.givenKeys;
    plan.progress = planned.quiet ? nullptr : stderr;
    plan.progressBar = planned.progressBar;
    sink.sendEachTurn(planned.turnLimit > 0 || planned.cell);
    if (plan.method == Method::shuffledRounds) {
        // Freed blocks stay with the allocator instead of going back to the system, so a
        // routine's copies and merge sort's halves reuse pages that are already mapped: no page
        // faults left over from an earlier turn inside a timed interval.
        sink.allocatorKeepsFreedMemory(mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
                                       mallopt(M_TRIM_THRESHOLD, -1) == 1);
    }
    if (planned.cell) serveCommands(plan, sink, setup.fromMain, stream);
    Console console(stderr, !planned.quiet);
    RunLoop loop(plan, console, sink);
    const RunEnd end = loop.run();
    sink.send(MessageWriter(MessageType::ended).i32(static_cast<int>(end)).bytes());
    leave();
}

}  // namespace kestrova
