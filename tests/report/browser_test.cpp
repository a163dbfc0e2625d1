// The report in a real browser: headless Chromium draws the figure, the toggle shows the axis
// asked for, and no request leaves the file. Skipped only where Chromium is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "report_page.h"
#include "sample_page.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// Chromium on the PATH, or empty.
std::string findChromium() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(dir) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private folder for one browser run: the page, its profile, the screenshot, the net log.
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

    fs::path screenshot() const { return root_ / "screenshot.png"; }
    fs::path netLog() const { return root_ / "netlog.json"; }

    // Opens `html` as a local file and takes a screenshot of w x h; false when Chromium fails or
    // takes longer than two minutes (a hang, not a slow machine).
    bool open(const std::string& chromium, const std::string& html, int w, int h) {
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
            "--user-data-dir=" + (root_ / "profile").string(), "--log-net-log=" + netLog().string(),
            "--screenshot=" + screenshot().string(),
            "--window-size=" + std::to_string(w) + "," + std::to_string(h),
            "file://" + page.string()};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string log = (root_ / "chromium.log").string();
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);  // its helpers in one group, which the test can end together
            const int quiet = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "Chromium did not finish within two minutes";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-pid, SIGKILL);  // helpers left behind, if any
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(screenshot())) {
            ADD_FAILURE() << "Chromium failed:\n" << readFile(log);
            return false;
        }
        return true;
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
    fs::path root_;
};

// Pixels of a screenshot near a colour.
int pixelsNear(const fs::path& png, Colour colour, double distance = 0.12) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    int count = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p;
                std::memcpy(&p, data + y * stride + 4 * x, 4);
                const double r = ((p >> 16) & 255) / 255.0, g = ((p >> 8) & 255) / 255.0,
                             b = (p & 255) / 255.0;
                count += std::fabs(r - colour.r) < distance && std::fabs(g - colour.g) < distance &&
                         std::fabs(b - colour.b) < distance;
            }
        }
    }
    cairo_surface_destroy(surface);
    return count;
}

class Browser : public testing::Test {
protected:
    void SetUp() override {
        chromium_ = findChromium();
        if (chromium_.empty()) GTEST_SKIP() << "Chromium is not installed";
    }
    std::string chromium_;
};

TEST_F(Browser, DrawsTheFigureWithEveryRoutinesColour) {
    BrowserRun run;
    ASSERT_TRUE(run.open(chromium_, reportHtml(samplePage(true, false)), 1280, 1000));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(pixelsNear(run.screenshot(), seriesColour(k)), 150);
    }
}

TEST_F(Browser, TheToggleShowsTheAxisItOpensOn) {
    const Colour red{1, 0, 0}, blue{0, 0, 1};
    for (bool linearFirst : {false, true}) {
        SCOPED_TRACE(linearFirst);
        // Stand-ins for the two figures that tell at a glance which one is shown.
        ReportPage page = samplePage(true, false);
        page.figureLog =
            "<svg viewBox=\"0 0 100 50\"><rect width=\"100\" height=\"50\" "
            "fill=\"#ff0000\"/></svg>";
        page.figureLinear =
            "<svg viewBox=\"0 0 100 50\"><rect width=\"100\" height=\"50\" "
            "fill=\"#0000ff\"/></svg>";
        page.linearFirst = linearFirst;
        BrowserRun run;
        ASSERT_TRUE(run.open(chromium_, reportHtml(page), 1000, 800));
        const int reds = pixelsNear(run.screenshot(), red),
                  blues = pixelsNear(run.screenshot(), blue);
        EXPECT_GT(linearFirst ? blues : reds, 100000);
        EXPECT_EQ(linearFirst ? reds : blues, 0);
    }
}

TEST_F(Browser, NoRequestLeavesTheFile) {
    // The check itself first: a page that asks for an image elsewhere is caught.
    {
        BrowserRun run;
        ASSERT_TRUE(run.open(chromium_,
                             "<!DOCTYPE html><p>x</p><img src=\"http://example.invalid/a.png\">",
                             400, 300));
        EXPECT_EQ(run.pageRequests(), std::vector<std::string>{"http://example.invalid/a.png"});
    }
    BrowserRun run;
    ASSERT_TRUE(run.open(chromium_, reportHtml(samplePage(true, true)), 1280, 1000));
    EXPECT_EQ(run.pageRequests(), std::vector<std::string>{});
}

}  // namespace
