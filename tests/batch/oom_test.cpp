// kestrova-batch running out of memory, in-process: runBatch with a global operator new that fails
// on purpose. A run that stops keeps its complete sizes and still writes them whole; an output
// that cannot be made is lost alone; memory that runs out anywhere else (a key file, a saved run,
// the analysis) ends the program with one line; either way the status is 1 and no temporary file
// is left.
#include <climits>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>

#include "batch.h"
#include "folder.h"
#include "options.h"

namespace {

// Which allocations fail: the one numbered failAt (from 0) among those of at least largeBytes,
// and every one of at least hugeBytes.
std::size_t largeBytes = SIZE_MAX;
long failAt = -1;
long largeMade = 0;
std::size_t hugeBytes = SIZE_MAX;

void* allocate(std::size_t size) {
    if (size >= hugeBytes) throw std::bad_alloc();
    if (size >= largeBytes && largeMade++ == failAt) throw std::bad_alloc();
    void* block = std::malloc(size > 0 ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Mesa's LLVM asks for nothrow blocks and gives them back through the plain operator delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Args = std::vector<std::string>;

// runBatch on these arguments, as the program would run them after parsing; returns its status
// and sets `err` to what it wrote on stderr.
int runFailing(const Args& args, std::string& err) {
    std::vector<const char*> argv{"kestrova-batch"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // The failure is meant for the work, not for the parse.
    const long fail = failAt;
    failAt = -1;
    kestrova::Request options;
    EXPECT_EQ(kestrova::parseOptions(static_cast<int>(argv.size()), argv.data(), options), -1);
    testing::internal::CaptureStderr();
    failAt = fail;
    largeMade = 0;
    const int status = kestrova::runBatch(options);
    failAt = -1;
    largeBytes = hugeBytes = SIZE_MAX;
    err = testing::internal::GetCapturedStderr();
    return status;
}

TEST(OutOfMemory, WhatWasMeasuredIsWrittenWholeAndTheStatusIsOne) {
    // Ordered keys, sizes 2000 and 2001, two repetitions: the arrays of at least 16000 bytes are
    // the key file (0), then per size two copies for each routine and merge sort's two results,
    // in this order: insertion (1, 2), binary insertion (3, 4), Shell (5, 6), merge (7, 8),
    // merge results (9, 10), quick (11, 12); the second size follows from 13 to 24. Merge sort's
    // halves are smaller, so no failure falls inside a routine.
    const Args run = {"--order", "ordered",  "--seed", "1",       "--lower",      "2000", "--upper",
                      "2001",    "--points", "2",      "--quiet", "--iterations", "2"};
    Args largePicture = run;
    for (const char* a : {"--size", "4000x4000"})
        largePicture.push_back(a);
    struct Case {
        const char* name;
        Args args;
        long failLarge;        // the allocation of 16000 bytes or more that fails; -1: none
        std::size_t failHuge;  // every allocation this large fails
        std::string line;      // on stderr
        std::vector<std::string> files;  // what the folder holds afterwards
        std::size_t rows;                // complete sizes in the CSV (and the JSON)
        int status = 1;
    };
    const Case cases[] = {
        {"the key file",
         run,
         0,
         SIZE_MAX,
         "Out of memory: the run stopped before any size was complete; nothing is written.",
         {},
         0},
        {"Shell sort's copies at the first size",
         run,
         5,
         SIZE_MAX,
         "Out of memory: the run stopped before any size was complete; nothing is written.",
         {},
         0},
        {"quick sort's copies at the second size",
         run,
         23,
         SIZE_MAX,
         "Out of memory: the run stopped; it keeps 1 complete size.",
         {"t.csv", "t.json", "t.png"},
         1},
        // 1500 sizes make a JSON text of megabytes, written in pieces far smaller than that: no
        // allocation of 2 MiB is needed, and none fails.
        {"a JSON larger than any allocation allowed",
         {"--lower", "0", "--upper", "10", "--points", "1500", "--iterations", "1", "--seed", "1",
          "--quiet"},
         -1,
         2u << 20,
         "",
         {"t.csv", "t.json", "t.png"},
         1500,
         0},
        // The pixels of 4000 x 4000 take 48 MB; the run's arrays and texts stay far below.
        {"the picture's pixels",
         largePicture,
         -1,
         40u << 20,
         "t.png: out of memory",
         {"t.csv", "t.json"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Args args = c.args;
        for (const char* output : {"csv", "json", "png"}) {
            args.push_back(std::string("--") + output);
            args.push_back(folder.path(std::string("t.") + output));
        }
        largeBytes = 16000;
        failAt = c.failLarge;
        hugeBytes = c.failHuge;
        std::string err;
        EXPECT_EQ(runFailing(args, err), c.status);
        if (!c.line.empty()) {
            EXPECT_EQ(countLines(err, c.line), 1) << err;
        }
        EXPECT_EQ(folder.names(), c.files) << "whole files only, no temporary file";
        if (c.files.empty()) continue;

        const std::vector<std::string> lines = split(readText(folder.path("t.csv")), '\n');
        ASSERT_EQ(lines.size(), 1 + c.rows) << "the header and one row per complete size";
        if (std::count(c.files.begin(), c.files.end(), "t.json")) {
            const auto json = nlohmann::json::parse(readText(folder.path("t.json")));
            ASSERT_EQ(json["benchmarks"].size(), 5 * c.rows) << "equal lengths";
            for (std::size_t k = 0; k < c.rows; ++k)
                EXPECT_EQ(json["benchmarks"][5 * k]["size"], std::stoi(lines[1 + k]));
        }
        if (std::count(c.files.begin(), c.files.end(), "t.png")) {
            EXPECT_EQ(readText(folder.path("t.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
        }
    }
}

// Each output present is whole: what a reader of that format takes.
void expectWhole(const Folder& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string text = readText(folder.path(name));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        if (name == "t.json") {
            EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
        }
        if (name == "t.html") {
            EXPECT_NE(text.find("</html>"), std::string::npos);
        }
    }
}

TEST(OutOfMemory, AKeyFileASavedRunOrItsAnalysisEndsWithOneLineAndStatusOne) {
    const std::string outOfMemory =
        "kestrova-batch: out of memory; every file not yet complete is removed.\n";
    {
        SCOPED_TRACE("the keys of a key file");
        Folder folder;
        std::string keys;
        for (int i = 0; i < 5000; ++i)
            keys += std::to_string((i * 7919) % 5003) + "\n";
        writeText(folder.path("keys.txt"), keys);
        largeBytes = 16000;
        failAt = 0;  // the first block of at least 2000 keys
        std::string err;
        EXPECT_EQ(runFailing({"--keys", folder.path("keys.txt"), "--lower", "4000", "--points", "2",
                              "--iterations", "1", "--quiet", "--csv", folder.path("t.csv")},
                             err),
                  1);
        EXPECT_EQ(err, outOfMemory);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"keys.txt"});
    }

    // Every allocation of a replot in turn, from the reading through the analysis to the writers:
    // each failure gives one line and status 1, and leaves only whole files.
    Folder folder;
    std::string err;
    ASSERT_EQ(
        runFailing({"--lower", "0", "--upper", "40", "--points", "3", "--careful", "--batches", "2",
                    "--seed", "6", "--quiet", "--json", folder.path("run.json")},
                   err),
        0)
        << err;
    const Args replot = {"--replot", folder.path("run.json"), "--csv",    folder.path("t.csv"),
                         "--json",   folder.path("t.json"),   "--report", folder.path("t.html")};
    largeBytes = 1024;
    ASSERT_EQ(runFailing(replot, err), 0) << err;
    const long allocations = largeMade;
    ASSERT_GT(allocations, 10);
    int wholeRunLost = 0;
    for (long at = 0; at < allocations; ++at) {
        SCOPED_TRACE("allocation " + std::to_string(at));
        for (const char* name : {"t.csv", "t.json", "t.html"})
            std::remove(folder.path(name).c_str());
        largeBytes = 1024;
        failAt = at;
        EXPECT_EQ(runFailing(replot, err), 1);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
        wholeRunLost += err == outOfMemory;
        std::vector<std::string> written = folder.names();
        written.erase(std::find(written.begin(), written.end(), "run.json"));
        for (const std::string& name : written)
            EXPECT_NE(name[0], '.') << "no temporary file";
        expectWhole(folder, written);
        if (err == outOfMemory) {
            EXPECT_TRUE(written.empty()) << "nothing was written yet";
        }
    }
    EXPECT_GT(wholeRunLost, 0) << "some fail in the reading or the analysis";
}

}  // namespace
