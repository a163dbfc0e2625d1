// Starting the worker, hearing it, and saying how it died when it does.
#include "worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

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

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Worker::~Worker() {
    if (toWorker_ >= 0) close(toWorker_);
    if (fromWorker_ >= 0) close(fromWorker_);
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    releaseWorkerNow(now_);
}

bool Worker::start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
                   std::string& problem) {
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
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        problem = std::string("cannot start the worker process: ") + std::strerror(errno);
        for (int fd : {up[0], up[1], down[0], down[1]})
            close(fd);
        return false;
    }
    if (pid_ == 0) {
        WorkerSetup setup;
        setup.toMain = up[1];
        setup.fromMain = down[0];
        setup.parent = parent;
        setup.now = now_;
        setup.plugins = plugins;
        setup.givenKeys = givenKeys;
        workerMain(setup);
    }
    close(up[1]);
    close(down[0]);
    fromWorker_ = up[0];
    toWorker_ = down[1];
    return true;
}

void Worker::kill() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

std::string Worker::howItEnded() {
    if (!reaped_) {
        while (waitpid(pid_, &rawStatus_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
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

bool Worker::receive(MessageReader& message, std::string& problem) {
    char chunk[65536];
    for (;;) {
        bool broken = false;
        if (stream_.next(message, broken)) return true;
        if (broken) {
            kill();
            howItEnded();
            problem = "the worker's messages were garbled (something wrote into its pipe)";
            return false;
        }
        int timeout = -1;
        if (turnLimit_ > 0) {
            // Checked often enough to keep the bound within a tenth of a second.
            timeout = 100;
            if (now_->current() == WorkerPhase::sorting) {
                const double elapsed = (steadyNanoseconds() - now_->sinceNs.load()) * 1e-9;
                if (elapsed > turnLimit_) {
                    const int routine = now_->routine.load();
                    const int size = now_->size.load();
                    kill();
                    while (waitpid(pid_, &rawStatus_, 0) < 0 && errno == EINTR) {
                    }
                    reaped_ = true;
                    const std::string name =
                        routine >= 0 && routine < static_cast<int>(routineNames_.size())
                            ? routineNames_[routine]
                            : "a routine";
                    problem = name + "'s turn at " + std::to_string(size) +
                              " keys lasted more than --turn-limit " + seconds(turnLimit_) +
                              " s, and it was stopped";
                    return false;
                }
                const double left = turnLimit_ - elapsed;
                timeout = static_cast<int>(std::ceil(std::min(left, 0.1) * 1000));
            }
        }
        pollfd fd{fromWorker_, POLLIN, 0};
        const int ready = poll(&fd, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;  // a stop, passed on to the worker already
        if (ready == 0) continue;
        const ssize_t got = read(fromWorker_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            problem = howItEnded();
            return false;
        }
        stream_.add(chunk, static_cast<std::size_t>(got));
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
        return false;
    }
    if (message.type() != MessageType::hello) {
        problem = "the worker said something else than the plug-ins' names";
        return false;
    }
    names.clear();
    labels.clear();
    const std::uint32_t count = message.u32();
    for (std::uint32_t i = 0; i < count && message.intact(); ++i) {
        names.push_back(message.text());
        labels.push_back(message.text());
    }
    return message.intact();
}

bool Worker::run(const PlanMessage& plan, const std::vector<std::string>& routineNames,
                 double turnLimit, RunSink& sink, RunEnd& end, std::string& problem) {
    routineNames_ = routineNames;
    turnLimit_ = turnLimit;
    if (!writeAll(toWorker_, encodePlan(plan))) {
        problem = howItEnded();
        return false;
    }
    for (;;) {
        MessageReader m(MessageType::ended, {});
        if (!receive(m, problem)) return false;
        switch (m.type()) {
            case MessageType::started: {
                const std::uint32_t seed = m.u32();
                mallocKept_ = m.i32() != 0;
                const std::uint32_t count = m.u32();
                std::vector<int> sizes;
                for (std::uint32_t k = 0; k < count && m.intact(); ++k)
                    sizes.push_back(m.i32());
                if (m.intact()) sink.started(seed, sizes);
                break;
            }
            case MessageType::turn: {
                MeasuredTurn t;
                t.routine = m.i32();
                t.size = m.i32();
                t.batch = m.i32();
                t.wallNs = m.f64();
                t.cpuNs = m.f64();
                t.reruns = m.i32();
                t.evidence = readEvidence(m);
                t.threadsLeft = m.i32();
                if (m.intact()) sink.turnMeasured(t);
                break;
            }
            case MessageType::count: {
                const int routine = m.i32();
                const int k = m.i32();
                const long long count = m.i64();
                if (m.intact()) sink.countMeasured(routine, k, count);
                break;
            }
            case MessageType::warmedUp:
                sink.warmedUp(m.f64());
                break;
            case MessageType::roundDone:
                sink.roundDone(m.i32());
                break;
            case MessageType::calibrated: {
                const int round = m.i32();
                const double wall = m.f64();
                const double cpu = m.f64();
                const KernelEvidence evidence = readEvidence(m);
                if (m.intact()) sink.calibrated(round, wall, cpu, evidence);
                break;
            }
            case MessageType::stopped: {
                Completion kept;
                kept.why = static_cast<RunEnd>(m.i32());
                kept.sizes = m.i32();
                kept.rounds = m.i32();
                kept.shuffledRounds = m.i32() != 0;
                if (m.intact()) sink.stopped(kept);
                break;
            }
            case MessageType::wrongResult:
                sink.wrongResult(m.text());
                break;
            case MessageType::ended:
                end = static_cast<RunEnd>(m.i32());
                // It leaves at once; what it ends with is no one's business but its own.
                howItEnded();
                return m.intact();
            default:
                m.i32();
                break;
        }
        if (!m.intact()) {
            kill();
            howItEnded();
            problem = "the worker's messages were garbled (something wrote into its pipe)";
            return false;
        }
    }
}

}  // namespace kestrova
