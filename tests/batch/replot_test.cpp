// What --replot agrees to read: a regular file of a saved run's size, nothing that waits or never
// ends.
#include <sys/stat.h>

#include "program.h"

namespace {

TEST(Replot, OnlyARegularFileOfAtMost64MiBIsRead) {
    struct Case {
        const char* name;
        void (*setUp)(const Folder&);  // makes in.json in the folder
        std::string input;
        std::string phrase;
    };
    const Case cases[] = {
        {"a directory",
         [](const Folder& f) { std::filesystem::create_directory(f.path("in.json")); }, "in.json",
         "cannot read in.json: it is a directory"},
        // Opening it to read would wait for a writer that never comes.
        {"a named pipe without a writer",
         [](const Folder& f) { mkfifo(f.path("in.json").c_str(), 0644); }, "in.json",
         "cannot read in.json: it is a named pipe, not a regular file"},
        {"a link to a named pipe",
         [](const Folder& f) {
             mkfifo(f.path("pipe").c_str(), 0644);
             (void)symlink("pipe", f.path("in.json").c_str());
         },
         "in.json", "cannot read in.json: it is a named pipe, not a regular file"},
        // Read to its end, it would take all memory.
        {"a device without end", [](const Folder&) {}, "/dev/zero",
         "cannot read /dev/zero: it is a device or a socket, not a regular file"},
        {"a file beyond the limit",
         [](const Folder& f) {
             writeText(f.path("in.json"), "{");
             std::filesystem::resize_file(f.path("in.json"), (64u << 20) + 1);
         },
         "in.json", "cannot read in.json: it is larger than 64 MiB, more than a saved run holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        c.setUp(folder);
        const std::vector<std::string> before = folder.names();
        Program program(folder, {"--replot", c.input, "--png", "t.png"});
        ASSERT_TRUE(program.awaitEnd()) << "no wait, no endless read";
        expectOneLine(
            {program.wait(), readText(folder.stdoutPath()), readText(folder.stderrPath())}, 2,
            c.phrase);
        EXPECT_EQ(folder.names(), before) << "no picture, no temporary file";
    }
}

}  // namespace
