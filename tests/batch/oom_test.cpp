// kestrova-batch running out of memory, in-process: runBatch with a global operator new that fails
// on purpose. A run that stops keeps its complete sizes and still writes them whole; an output
// that cannot be made is lost alone; either way the status is 1 and no temporary file is left.
#include <climits>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>

#include "batch.h"
#include "options.h"
#include "folder.h"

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
    kestrova::Request options;
    EXPECT_EQ(kestrova::parseOptions(static_cast<int>(argv.size()), argv.data(), options), -1);
    testing::internal::CaptureStderr();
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

}  // namespace
