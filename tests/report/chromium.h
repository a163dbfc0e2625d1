// Headless Chromium for the report's tests: a page opened from a private folder, its screenshot,
// its DOM after its scripts ran, its printed PDF, and the requests it made.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace browser {

namespace fs = std::filesystem;

// A program on the PATH, or empty.
inline std::string findOnPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const std::string& name : names) {
            const fs::path candidate = fs::path(dir) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

inline std::string findChromium() {
    return findOnPath({"chromium", "chromium-browser"});
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `words` (argv) with `environment` added, its standard output into `output` and its
// errors into `log`, and waits at most two minutes (a hang, not a slow machine). True when it
// exits with status 0.
inline bool runProgram(std::vector<std::string> words, const std::vector<std::string>& environment,
                       const fs::path& output, const fs::path& log) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // its helpers in one group, which the caller can end together
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        for (std::string& e : env)
            putenv(e.data());
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << words[0] << " did not finish within two minutes";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);  // helpers left behind, if any
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private folder for one browser run: the page, its profile, what it wrote, the net log.
class BrowserRun {
public:
    BrowserRun() {
        std::string pattern = testing::TempDir() + "kestrova-report-test.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
    }
    ~BrowserRun() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    BrowserRun(const BrowserRun&) = delete;
    BrowserRun& operator=(const BrowserRun&) = delete;

    const fs::path& root() const { return root_; }
    fs::path screenshot() const { return root_ / "screenshot.png"; }
    fs::path netLog() const { return root_ / "netlog.json"; }
    fs::path pdf() const { return root_ / "page.pdf"; }

    // Chromium's font choice limited to the faces in `fontDir`, as on a machine that has no
    // others: later runs see only those.
    void onlyFonts(const std::string& fontDir) {
        const fs::path conf = root_ / "fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                               "\"fonts.dtd\">\n<fontconfig><dir>"
                            << fontDir << "</dir><cachedir>" << (root_ / "fontcache").string()
                            << "</cachedir></fontconfig>\n";
        environment_ = {"FONTCONFIG_FILE=" + conf.string()};
    }

    // Opens `html` as a local file and takes a screenshot of w x h.
    bool open(const std::string& chromium, const std::string& html, int w, int h) {
        return run(chromium, html,
                   {"--screenshot=" + screenshot().string(),
                    "--window-size=" + std::to_string(w) + "," + std::to_string(h)},
                   screenshot());
    }

    // Opens `html` and returns its DOM once its scripts have run; empty when Chromium fails.
    std::string dom(const std::string& chromium, const std::string& html,
                    std::vector<std::string> words = {}) {
        words.push_back("--dump-dom");
        if (!run(chromium, html, words, root_ / "dom.html")) return {};
        return readFile(root_ / "dom.html");
    }

    // Opens `html` and prints it to pdf(), on A4 without the browser's own header and footer.
    bool print(const std::string& chromium, const std::string& html) {
        return run(chromium, html, {"--print-to-pdf=" + pdf().string(), "--no-pdf-header-footer"},
                   pdf());
    }

    // Addresses other than file: and data: that the page itself asked for. Chromium's own
    // background requests (updates, accounts) belong to no page and are not counted: a page's
    // requests carry the page's site, file://, in their network isolation key.
    std::vector<std::string> pageRequests() const {
        std::vector<std::string> urls;
        const nlohmann::json log = nlohmann::json::parse(readFile(netLog()), nullptr, false);
        if (log.is_discarded() || !log.contains("events")) {
            ADD_FAILURE() << "no readable net log";
            return urls;
        }
        for (const auto& event : log["events"]) {
            if (!event.contains("params")) continue;
            const auto& params = event["params"];
            if (!params.contains("url") || !params.contains("network_isolation_key")) continue;
            const std::string url = params["url"].get<std::string>();
            const std::string key = params["network_isolation_key"].dump();
            if (key.find("file://") == std::string::npos) continue;
            if (url.rfind("file:", 0) == 0 || url.rfind("data:", 0) == 0) continue;
            urls.push_back(url);
        }
        return urls;
    }

private:
    // Opens `html` with the words of one task; false when Chromium fails or `made` is missing.
    bool run(const std::string& chromium, const std::string& html,
             const std::vector<std::string>& task, const fs::path& made) {
        const fs::path page = root_ / "page.html";
        std::ofstream(page, std::ios::binary) << html;
        fs::create_directory(root_ / "profile");
        std::vector<std::string> words = {
            chromium, "--headless",
            "--no-sandbox",  // as root Chromium refuses to start with its sandbox
            "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--hide-scrollbars",
            // Nothing this test starts reaches the network, whatever the page asks for.
            "--host-resolver-rules=MAP * ~NOTFOUND",
            "--user-data-dir=" + (root_ / "profile").string(),
            "--log-net-log=" + netLog().string()};
        words.insert(words.end(), task.begin(), task.end());
        words.push_back("file://" + page.string());
        const fs::path log = root_ / "chromium.log";
        const fs::path output = made == root_ / "dom.html" ? made : root_ / "chromium.out";
        if (!runProgram(words, environment_, output, log) || !fs::exists(made)) {
            ADD_FAILURE() << "Chromium failed:\n" << readFile(log);
            return false;
        }
        return true;
    }

    fs::path root_;
    std::vector<std::string> environment_;
};

}  // namespace browser
