// An output that names a file the run reads, or another output, is refused before anything runs:
// the input stays as it was, and nothing is written.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>

#include "program.h"

namespace {

using Args = std::vector<std::string>;

// Every case starts from the same fresh folder, runs once, and expects a refusal with status 2 and
// its phrase. The folder listing must be unchanged and, when one is named, the input's bytes too.
TEST(FileClash, AnOutputOverAnInputOrAnotherOutputIsRefused) {
    struct Case {
        const char* name;
        Args args;
        const char* input;  // the file that must come through unchanged; empty: none
        std::string phrase;
    };
    // The inputs are reached by the same name, through "sub/..", through a symbolic link, and as a
    // library that --routine loads. The "paper:a.csv" case is refused for its figure extension,
    // not for naming a.csv twice.
    const Case cases[] = {
        {"the keys as CSV",
         {"--keys", "k.txt", "--csv", "k.txt"},
         "k.txt",
         "--csv k.txt would overwrite the keys that --keys reads."},
        {"the keys through another path",
         {"--keys", "k.txt", "--json", "./sub/../k.txt"},
         "k.txt",
         "would overwrite the keys that --keys reads."},
        {"the saved run as CSV",
         {"--replot", "r.json", "--csv", "r.json"},
         "r.json",
         "--csv r.json would overwrite the run that --replot reads."},
        {"the saved run as the report",
         {"--replot", "r.json", "--report", "r.json"},
         "r.json",
         "--report r.json would overwrite the run that --replot reads."},
        {"the saved run through a link",
         {"--replot", "r.json", "--figure", "link.svg"},
         "r.json",
         "--figure link.svg would overwrite the run that --replot reads."},
        {"a plug-in library as JSON",
         {"--routine", "./libheap_sort.so", "--seed", "1", "--json", "libheap_sort.so"},
         "libheap_sort.so",
         "--json libheap_sort.so would overwrite the library that --routine ./libheap_sort.so "
         "loads."},
        {"two outputs in one file",
         {"--seed", "1", "--csv", "a.csv", "--figure", "paper:a.csv"},
         "",
         "must end in .svg, .pdf or .png"},
        {"a figure and the JSON",
         {"--seed", "1", "--json", "t.svg", "--figure", "t.svg"},
         "",
         "two outputs name the same file, t.svg."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // Every case gets every file, so a case that reads only one of them still has the others
        // in the listing it compares.
        writeText(folder.path("k.txt"), "3\n1\n2\n");
        writeText(folder.path("r.json"), "{\"a saved run\": true}\n");
        // "sub" must exist for "./sub/../k.txt" to lead back to k.txt.
        std::filesystem::create_directory(folder.path("sub"));
        // The link target is relative, so link.svg resolves to r.json in the same folder.
        std::filesystem::create_symlink("r.json", folder.path("link.svg"));
        std::filesystem::copy_file(KESTROVA_HEAP_SORT, folder.path("libheap_sort.so"));
        // The listing is taken after the setup, so any file the run creates or removes shows up as
        // a difference.
        const std::vector<std::string> before = folder.names();
        // The input is read only when the case names one; an empty name means there is nothing to
        // compare afterwards.
        const std::string kept = c.input[0] != '\0' ? readText(folder.path(c.input)) : "";
        const Outcome o = runProgram(folder, c.args);
        // The refusal must carry status 2 and the case's phrase.
        expectOneLine(o, 2, c.phrase);
        EXPECT_EQ(folder.names(), before) << "nothing made, nothing removed";
        if (c.input[0] != '\0') {
            EXPECT_EQ(readText(folder.path(c.input)), kept);
        }
    }
}

// The output names here ("-", /dev/stdout, /dev/fd/N, /proc/self/fd/N) never spell out the input's
// path, so a refusal has to come from the descriptor's file.
TEST(FileClash, AnOutputThroughADescriptorOnAnInputIsRefused) {
    // The shell opens the input for writing and hands the program only a descriptor: no name
    // of the output leads to the input, only the file's identity does.
    struct Case {
        const char* name;
        Args args;
        const char* input;  // the file the descriptor is opened on, which must come through
        int number;         // the child's descriptor
        int flags;          // how the shell opened it
        std::string phrase;
    };
    // O_RDWR matches a shell's 1<>, and O_WRONLY with O_APPEND matches >>. Neither truncates, so
    // the input's content is still there for the comparison. The read-only case puts k.txt behind
    // standard input while the CSV is named k.txt.
    const Case cases[] = {
        {"the saved run as CSV on standard output (1<>)",
         {"--replot", "r.json", "--csv", "-"},
         "r.json",
         1,
         O_RDWR,
         "--csv - would overwrite the run that --replot reads."},
        {"the saved run through /dev/stdout",
         {"--replot", "r.json", "--json", "/dev/stdout"},
         "r.json",
         1,
         O_WRONLY | O_APPEND,
         "--json /dev/stdout would overwrite the run that --replot reads."},
        {"a compared run appended through /dev/fd/3 (3>>)",
         {"--compare", "a.json", "b.json", "--json", "/dev/fd/3"},
         "b.json",
         3,
         O_WRONLY | O_APPEND,
         "--json /dev/fd/3 would overwrite the run b.json that --compare reads."},
        {"a compared run through /proc/self/fd/4",
         {"--compare", "a.json", "b.json", "--report", "/proc/self/fd/4"},
         "a.json",
         4,
         O_WRONLY | O_APPEND,
         "--report /proc/self/fd/4 would overwrite the run a.json that --compare reads."},
        {"the keys read from standard input, written as the CSV",
         {"--keys", "-", "--csv", "k.txt"},
         "k.txt",
         0,
         O_RDONLY,
         "--csv k.txt would overwrite the keys that --keys reads."},
        {"a plug-in library written through a descriptor",
         {"--routine", "./libheap_sort.so", "--seed", "1", "--json", "/dev/fd/5"},
         "libheap_sort.so",
         5,
         O_WRONLY | O_APPEND,
         "--json /dev/fd/5 would overwrite the library that --routine ./libheap_sort.so loads."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("k.txt"), "3\n1\n2\n");
        writeText(folder.path("r.json"), "{\"a saved run\": true}\n");
        writeText(folder.path("a.json"), "{\"run\": \"a\"}\n");
        writeText(folder.path("b.json"), "{\"run\": \"b\"}\n");
        std::filesystem::copy_file(KESTROVA_HEAP_SORT, folder.path("libheap_sort.so"));
        const std::vector<std::string> before = folder.names();
        // The content is saved before the open; the open cannot alter it, since none of the flags
        // truncate.
        const std::string kept = readText(folder.path(c.input));
        // Inherited: dup2 onto its own number would keep a close-on-exec flag.
        const int descriptor = open(folder.path(c.input).c_str(), c.flags);
        ASSERT_GE(descriptor, 0);
        Launch launch;
        // The child gets the opened file under the number the case names.
        launch.descriptors = {{c.number, descriptor}};
        Program program(folder, c.args, launch);
        const int status = program.wait();
        // The parent's copy is closed only after the child has ended.
        close(descriptor);
        const std::string err = readText(folder.stderrPath());
        EXPECT_EQ(status, 2) << err;
        EXPECT_EQ(countLines(err, c.phrase), 1) << err;
        // Exactly one newline in all of stderr means the refusal is the whole message.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(folder.names(), before) << "nothing made, nothing removed";
        EXPECT_EQ(readText(folder.path(c.input)), kept);
    }
}

}  // namespace
