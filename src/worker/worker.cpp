// Starting the worker, hearing it, and saying how it died when it does.
#include "worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "routine_name.h"
#include "turn.h"
#include "worker_process.h"

namespace kestrova {

namespace {

// "SIGSEGV", or "signal 42" for one without a name.
std::string signalName(int number) {
    const char* abbreviation = sigabbrev_np(number);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                   : "signal " + std::to_string(number);
}

// What a signal usually means, for the line that names it.
std::string signalCause(int number) {
    switch (number) {
        case SIGSEGV:
            return " (a crash, or a stack overflow)";
        case SIGKILL:
            return " (the out-of-memory killer sends it, or another process did)";
        case SIGABRT:
            return " (it aborted: a failed assertion, or memory it corrupted)";
        default:
            return "";
    }
}

// A descriptor that becomes readable when process `pid` ends (Linux 5.3 on); -1 without one, and
// the worker is then polled with waitpid instead. Through syscall: older C libraries lack the
// wrapper that newer kernels have.
int openProcess(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits up to `ms` for `fd` to become readable.
bool readableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&p, 1, ms);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Worker::~Worker() {
    if (toWorker_ >= 0) close(toWorker_);
    if (fromWorker_ >= 0) close(fromWorker_);
    if (pid_ > 0) finish();
    if (pidfd_ >= 0) close(pidfd_);
    releaseWorkerNow(now_);
}

bool Worker::start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
                   std::string& problem, int firstPlugin,
                   const std::vector<PluginChoice>& loadedElsewhere) {
    plugins_ = plugins;
    now_ = mapWorkerNow();
    int up[2], down[2];
    if (now_ == nullptr || pipe2(up, O_CLOEXEC) != 0) {
        problem = std::string("cannot start the worker process: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(down, O_CLOEXEC) != 0) {
        problem = std::string("cannot start the worker process: ") + std::strerror(errno);
        close(up[0]);
        close(up[1]);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    WorkerSetup setup;
    setup.toMain = up[1];
    setup.fromMain = down[0];
    setup.parent = getpid();
    setup.now = now_;
    setup.plugins = plugins;
    setup.givenKeys = givenKeys;
    setup.firstPlugin = firstPlugin;
    setup.loadedElsewhere = loadedElsewhere;
    pid_ = launchWorker(setup);
    if (pid_ < 0) {
        problem = std::string("cannot start the worker process: ") + std::strerror(errno);
        for (int fd : {up[0], up[1], down[0], down[1]})
            close(fd);
        return false;
    }
    // Here too, so that the group exists before anything could be left in it: the worker's own
    // call may come later.
    setpgid(pid_, pid_);
    pidfd_ = openProcess(pid_);
    if (pidfd_ >= 0) fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
    close(up[1]);
    close(down[0]);
    fromWorker_ = up[0];
    toWorker_ = down[1];
    pipeOpen_ = true;
    lastHeardNs_ = steadyNanoseconds();
    return true;
}

void Worker::killGroup() {
    // The worker leads its group: a copy it made, a raw clone() that skipped every fork handler
    // included, is in it and would otherwise outlive the run holding the pipe. A stopped
    // process dies of SIGKILL too; the SIGCONT is for any that waits on a stop to end.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(-pid_, SIGCONT);
    }
}

bool Worker::pause(std::string& problem) {
    if (reaped_) {
        problem = howItEnded();
        return false;
    }
    // The group, and the worker itself should a plug-in have moved it to another group.
    ::kill(-pid_, SIGSTOP);
    ::kill(pid_, SIGSTOP);
    // The kernel reports the stop once every thread of the worker has stopped.
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid_, &status, WUNTRACED);
        if (got < 0 && errno == EINTR) continue;
        if (got == pid_ && WIFSTOPPED(status)) return true;
        if (got == pid_) {
            rawStatus_ = status;
            reaped_ = true;
        }
        break;
    }
    problem = howItEnded();
    return false;
}

void Worker::resume() {
    if (reaped_ || pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(-pid_, SIGCONT);
}

bool Worker::measuring() const {
    return cell_ ? answering_ : check_ && check_->measuring();
}

bool Worker::workerEnded() {
    if (reaped_) return true;
    if (pidfd_ >= 0) {
        if (!readableWithin(pidfd_, 0)) return false;
    }
    const pid_t got = waitpid(pid_, &rawStatus_, pidfd_ >= 0 ? 0 : WNOHANG);
    if (got != pid_) return false;
    reaped_ = true;
    killGroup();
    return true;
}

void Worker::finish(bool gently) {
    if (!reaped_) {
        // After its last message the worker only leaves; a plug-in's thread may keep it.
        const double grace = turnLimit_ > 0 ? std::min(turnLimit_, stopGrace) : stopGrace;
        bool ended = false;
        if (gently && pidfd_ >= 0) {
            ended = readableWithin(pidfd_, static_cast<int>(grace * 1000));
        } else if (gently) {
            for (int waited = 0; waited < grace * 100 && !ended; ++waited) {
                ended = waitpid(pid_, &rawStatus_, WNOHANG) == pid_;
                if (ended) reaped_ = true;
                if (!ended) usleep(10000);
            }
        }
        if (!ended) ::kill(pid_, SIGKILL);
        while (!reaped_ && waitpid(pid_, &rawStatus_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    killGroup();
}

std::string Worker::howItEnded() {
    finish();
    const WorkerPhase phase = now_->current();
    const int routine = now_->routine.load();
    const int size = now_->size.load();
    std::string who, when;
    if (phase == WorkerPhase::loading && routine >= 0 &&
        routine < static_cast<int>(plugins_.size())) {
        who = "--routine " + plugins_[routine].path;
        when = " while it was loaded (in its constructors or kestrova_name)";
    } else if (phase == WorkerPhase::sorting && routine >= 0 &&
               routine < static_cast<int>(routineNames_.size())) {
        who = routineNames_[routine];
        when = " while it sorted " + std::to_string(size) + " keys";
    } else if (!holds_.empty()) {
        // Nothing but the routine's own code runs in its cell: a thread it left, or a handler.
        who = holds_;
        when = " between its turns";
    } else {
        who = "the worker process";
        when = " between turns";
    }
    if (WIFSIGNALED(rawStatus_)) {
        const int number = WTERMSIG(rawStatus_);
        if (who == "the worker process") return who + " ended with " + signalName(number) + when;
        return who + " ended the worker with " + signalName(number) + when + signalCause(number);
    }
    const int code = WIFEXITED(rawStatus_) ? WEXITSTATUS(rawStatus_) : -1;
    if (who == "the worker process")
        return who + " ended with exit status " + std::to_string(code) + when;
    return who + " called exit(" + std::to_string(code) + ")" + when +
           ": a routine must return, not end the process";
}

std::string Worker::forged(const std::string& what) {
    // Read before the worker is ended: the shared record says whose code was running when the
    // message arrived. It names a suspect, nothing more; the record is the worker's to write.
    const WorkerPhase phase = now_->current();
    const int routine = now_->routine.load();
    std::string who = "a plug-in";
    if (phase == WorkerPhase::loading && routine >= 0 &&
        routine < static_cast<int>(plugins_.size())) {
        who = "--routine " + plugins_[routine].path;
    } else if (phase == WorkerPhase::sorting && routine >= 0 &&
               routine < static_cast<int>(routineNames_.size())) {
        who = "routine " + routineNames_[routine];
    }
    finish();
    return "the worker sent " + what + ", which no run can send: " + who +
           " may have written to it";
}

bool Worker::readPipe(bool wait) {
    char chunk[65536];
    for (;;) {
        if (!wait) {
            pollfd p{fromWorker_, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return true;
        }
        const ssize_t got = read(fromWorker_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            pipeOpen_ = false;
            return false;
        }
        stream_.add(chunk, static_cast<std::size_t>(got));
        if (wait) return true;
    }
}

bool Worker::receive(MessageReader& message, std::string& problem) {
    for (;;) {
        bool broken = false;
        if (stream_.next(message, broken)) {
            lastHeardNs_ = steadyNanoseconds();
            return true;
        }
        if (broken) {
            problem = forged("bytes that are no message of this program");
            return false;
        }
        // Gone, and everything it had written read: its end is the answer.
        if (reaped_ || (!pipeOpen_ && workerEnded())) {
            problem = howItEnded();
            return false;
        }
        const std::int64_t nowNs = steadyNanoseconds();
        int timeout = -1;
        // Without a descriptor for the process its end is noticed by looking, often enough.
        if (pidfd_ < 0) timeout = 100;
        if (turnLimit_ > 0 && measuring()) {
            // This process's own clock, from the last message: the shared record is the
            // worker's to write, and a plug-in could make a turn look idle or young. A careful
            // run's warm-up sends nothing until its end, which comes within the warm-up's time
            // and one more turn.
            const double allowed = turnLimit_ + (!cell_ && check_->warmingUp() ? warmUp_ : 0);
            const double elapsed = (nowNs - lastHeardNs_) * 1e-9;
            if (elapsed > allowed) {
                // The record only names the routine, as far as it can.
                const int routine = now_->routine.load();
                const int size = now_->size.load();
                finish();
                const std::string name =
                    routine >= 0 && routine < static_cast<int>(routineNames_.size())
                        ? routineNames_[routine]
                        : "a routine";
                problem = name + "'s turn at " + std::to_string(size) +
                          " keys lasted more than --turn-limit " + seconds(turnLimit_) +
                          " s, and it was stopped";
                return false;
            }
            // Checked often enough to keep the bound within a tenth of a second.
            timeout = static_cast<int>(std::ceil(std::min(allowed - elapsed, 0.1) * 1000));
        }
        if (interruptRequested && stopAskedNs_ == 0) stopAskedNs_ = nowNs;
        if (stopAskedNs_ != 0 && measuring()) {
            // The worker stops after the sort in progress: one that never ends must not keep
            // the program waiting.
            const double grace = turnLimit_ > 0 ? turnLimit_ : stopGrace;
            const double waited = (nowNs - stopAskedNs_) * 1e-9;
            if (waited > grace) {
                finish();
                stopNotice_ = "the worker did not stop within " + seconds(grace) +
                              " s of the request, and it was ended";
                return false;
            }
            timeout = 100;
        }
        pollfd fds[2] = {{pipeOpen_ ? fromWorker_ : -1, POLLIN, 0}, {pidfd_, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;  // a stop, passed on to the worker already
        if (fds[0].revents != 0) {
            readPipe(true);
            continue;
        }
        // Ended: what it wrote before it did is still to be read, without waiting for an end of
        // the pipe that a copy of it may hold off for ever.
        if (fds[1].revents != 0 || (pidfd_ < 0 && workerEnded())) {
            if (pipeOpen_) readPipe(false);
            workerEnded();
        }
    }
}

bool Worker::awaitPlugins(std::vector<std::string>& names, std::vector<std::string>& labels,
                          std::string& problem, int& status) {
    MessageReader message(MessageType::hello, {});
    status = 1;
    if (!receive(message, problem)) return false;
    if (message.type() == MessageType::refused) {
        problem = message.text();
        status = 2;
        finish();
        return false;
    }
    if (message.type() != MessageType::hello) {
        problem = forged("a message of type " + std::to_string(static_cast<int>(message.type())) +
                         " before the plug-ins' names");
        return false;
    }
    names.clear();
    labels.clear();
    pluginHashes_.clear();
    const std::uint32_t count = message.u32();
    for (std::uint32_t i = 0; i < count && message.intact(); ++i) {
        names.push_back(message.text());
        labels.push_back(message.text());
        pluginHashes_.push_back(message.text());
    }
    std::string what =
        message.intact() ? helloProblem(names, labels, plugins_) : "plug-in names cut short";
    for (const std::string& hash : pluginHashes_) {
        if (what.empty() && !isSha256Hex(hash))
            what = "a plug-in hash \"" + printableName(hash) + "\"";
    }
    if (!what.empty()) {
        problem = forged(what);
        return false;
    }
    return true;
}

bool Worker::run(const PlanMessage& plan, const std::vector<std::string>& routineNames,
                 RunSink& sink, RunEnd& end, std::string& problem) {
    routineNames_ = routineNames;
    turnLimit_ = plan.turnLimit;
    warmUp_ = plan.plan.method == Method::shuffledRounds ? std::max(0.0, plan.plan.warmUp) : 0;
    check_ = std::make_unique<MessageCheck>(shapeOf(plan));
    MessageCheck& check = *check_;
    if (!writeAll(toWorker_, encodePlan(plan))) {
        problem = howItEnded();
        return false;
    }
    lastHeardNs_ = steadyNanoseconds();
    for (;;) {
        MessageReader m(MessageType::ended, {});
        if (!receive(m, problem)) {
            if (stopNotice_.empty()) return false;
            // Asked to stop and never did: the caller keeps what had arrived complete.
            end = RunEnd::interrupted;
            return true;
        }
        std::string what;
        switch (m.type()) {
            case MessageType::started: {
                const Started said = readStarted(m);
                if (!m.intact()) break;
                what = check.started(said.sizes);
                mallocKept_ = said.mallocKept;
                if (what.empty()) sink.started(said.seed, said.sizes);
                break;
            }
            case MessageType::turn: {
                const MeasuredTurn t = readTurn(m);
                if (!m.intact()) break;
                what = check.turn(t);
                if (what.empty()) sink.turnMeasured(t);
                break;
            }
            case MessageType::count: {
                const int routine = m.i32();
                const int k = m.i32();
                const long long count = m.i64();
                if (!m.intact()) break;
                what = check.count(routine, k, count);
                if (what.empty()) sink.countMeasured(routine, k, count);
                break;
            }
            case MessageType::warmedUp: {
                const double warmed = m.f64();
                if (!m.intact()) break;
                what = check.warmedUp(warmed);
                if (what.empty()) sink.warmedUp(warmed);
                break;
            }
            case MessageType::roundDone: {
                const int round = m.i32();
                if (!m.intact()) break;
                what = check.roundDone(round);
                if (what.empty()) sink.roundDone(round);
                break;
            }
            case MessageType::calibrated: {
                const int round = m.i32();
                const double wall = m.f64();
                const double cpu = m.f64();
                const KernelEvidence evidence = readEvidence(m);
                if (!m.intact()) break;
                what = check.calibrated(round, wall, cpu, evidence);
                if (what.empty()) sink.calibrated(round, wall, cpu, evidence);
                break;
            }
            case MessageType::stopped: {
                Completion kept;
                kept.why = static_cast<RunEnd>(m.i32());
                kept.sizes = m.i32();
                kept.rounds = m.i32();
                kept.shuffledRounds = m.i32() != 0;
                if (!m.intact()) break;
                what = check.stopped(kept);
                if (what.empty()) sink.stopped(kept);
                break;
            }
            case MessageType::wrongResult: {
                const std::string line = m.text();
                if (!m.intact()) break;
                what = check.wrongResult(line);
                if (what.empty()) sink.wrongResult(line);
                break;
            }
            case MessageType::ended: {
                const int said = m.i32();
                if (!m.intact()) break;
                what = check.ended(said);
                if (!what.empty()) break;
                end = static_cast<RunEnd>(said);
                // It leaves at once; what it ends with is no one's business but its own.
                finish(true);
                return true;
            }
            default:
                what = check.unexpected(m.type());
                break;
        }
        if (!m.intact()) what = "a message cut short";
        if (!what.empty()) {
            problem = forged(what);
            return false;
        }
    }
}

bool Worker::sendPlan(const PlanMessage& plan, const std::vector<std::string>& routineNames,
                      std::string& problem) {
    routineNames_ = routineNames;
    turnLimit_ = plan.turnLimit;
    cell_ = true;
    if (!writeAll(toWorker_, encodePlan(plan))) {
        problem = howItEnded();
        return false;
    }
    return true;
}

bool Worker::ask(const std::string& command, MessageReader& answer, std::string& problem,
                 bool timed) {
    if (reaped_ || !writeAll(toWorker_, command)) {
        problem = howItEnded();
        return false;
    }
    // A stop asked for while the turn was being handed over reached the cell that had it.
    if (interruptRequested) ::kill(pid_, SIGUSR1);
    lastHeardNs_ = steadyNanoseconds();
    answering_ = timed;
    const bool heard = receive(answer, problem);
    answering_ = false;
    return heard;
}

}  // namespace kestrova
