// Runs the real kestrova-batch in a private folder and reads back what it wrote.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "folder.h"

// The program under test, from the build (tests/batch/CMakeLists.txt).
#ifndef KESTROVA_BATCH_PROGRAM
#error "KESTROVA_BATCH_PROGRAM names the kestrova-batch binary"
#endif

// How the program is started, beyond its arguments.
struct Launch {
    rlim_t addressSpace = RLIM_INFINITY;   // RLIMIT_AS in bytes, as `ulimit -v` would set it
    rlim_t fileSize = RLIM_INFINITY;       // RLIMIT_FSIZE in bytes, as `ulimit -f` would set it
    rlim_t stack = 0;                      // RLIMIT_STACK in bytes, as `ulimit -s` would; 0: as is
    int closed = -1;                       // 0, 1 or 2: that standard descriptor starts closed
    std::vector<std::string> environment;  // NAME=VALUE, over the test's own environment
    // {the child's number, the test's descriptor}: what the child inherits there, as a shell's
    // `>> log`, `| head` or `>(wc -c)` gives it; over the standard ones.
    std::vector<std::pair<int, int>> descriptors;
};

// The program's path, then `args`.
inline std::vector<std::string> programWords(const std::vector<std::string>& args) {
    std::vector<std::string> words{KESTROVA_BATCH_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// `words` as execv takes them, null-terminated; valid while `words` lives unchanged.
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// One start of the program. Its status is the exit status, or minus the signal that ended it.
class Program {
public:
    Program(const Folder& folder, const std::vector<std::string>& args, const Launch& launch = {})
        : folder_(folder) {
        std::vector<std::string> words = programWords(args);
        std::vector<char*> argv = argvOf(words);
        std::vector<std::string> variables = launch.environment;
        for (char** v = environ; *v != nullptr; ++v) {
            const std::string variable = *v;
            const std::string name = variable.substr(0, variable.find('=') + 1);
            if (std::none_of(launch.environment.begin(), launch.environment.end(),
                             [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
                variables.push_back(variable);
        }
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const std::string work = folder.work(), out = folder.stdoutPath(),
                          err = folder.stderrPath();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int in = open("/dev/null", O_RDONLY);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || o < 0 || e < 0 || chdir(work.c_str()) != 0) _exit(126);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            for (int fd : {in, o, e}) {
                if (fd > 2) close(fd);
            }
            for (const auto& [number, descriptor] : launch.descriptors) {
                if (dup2(descriptor, number) != number) _exit(126);
            }
            if (launch.closed >= 0) close(launch.closed);
            const rlimit space{launch.addressSpace, launch.addressSpace};
            if (launch.addressSpace != RLIM_INFINITY && setrlimit(RLIMIT_AS, &space) != 0)
                _exit(126);
            const rlimit stack{launch.stack, launch.stack};
            if (launch.stack != 0 && setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
            const rlimit size{launch.fileSize, launch.fileSize};
            if (launch.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    // True once the program has ended; reaps it.
    bool ended() {
        if (ended_) return true;
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        record(raw);
        return true;
    }
    int wait() {
        if (!ended_) {
            int raw = 0;
            waitpid(pid_, &raw, 0);
            record(raw);
        }
        return status_;
    }
    // Polls stderr until `count` lines contain `text`: false when the program ended first, or
    // after a minute (a hang, not a slow machine).
    bool awaitStderr(const std::string& text, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (countLines(readText(folder_.stderrPath()), text) >= count) return true;
            if (ended()) return countLines(readText(folder_.stderrPath()), text) >= count;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // True once the program has ended, polled for a minute at most: a hang, not a slow machine.
    bool awaitEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ended()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // True once the program has its handler of `number` in place (SigCgt of /proc/PID/status),
    // so that the signal is taken, not the default action; polled for a minute at most.
    bool awaitHandler(int number) {
        const std::string path = "/proc/" + std::to_string(pid_) + "/status";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline && !ended()) {
            const std::string status = readText(path);
            const std::size_t at = status.find("SigCgt:");
            if (at != std::string::npos &&
                (std::stoull(status.substr(at + 7), nullptr, 16) >> (number - 1) & 1) != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Stops the program (SIGSTOP) and returns once it is stopped: signals sent then wait, and
    // are all taken together when it goes on (SIGCONT).
    bool stop() {
        kill(pid_, SIGSTOP);
        const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
        for (int i = 0; i < 10000; ++i) {
            // "PID (NAME) STATE ...": the name may hold spaces and parentheses.
            const std::string stat = readText(path);
            const std::size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }

private:
    void record(int raw) {
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }

    const Folder& folder_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the program to its end.
inline Outcome runProgram(const Folder& folder, const std::vector<std::string>& args,
                          const Launch& launch = {}) {
    Program program(folder, args, launch);
    const int status = program.wait();
    return {status, readText(folder.stdoutPath()), readText(folder.stderrPath())};
}

// The status the run ended with, and its stderr when that is not `status`: a failure says why.
inline testing::AssertionResult endedWith(const Outcome& o, int status) {
    if (o.status == status) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "status " << o.status << " (not " << status << "), stderr: " << o.err;
}

// What a table's case expects of stderr: the status and the one line it holds.
inline void expectOneLine(const Outcome& o, int status, const std::string& phrase) {
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(phrase), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}
