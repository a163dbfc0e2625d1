// An output that names a file the run reads, or another output, is refused before anything runs:
// the input stays as it was, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "program.h"

namespace {

using Args = std::vector<std::string>;

TEST(FileClash, AnOutputOverAnInputOrAnotherOutputIsRefused) {
    struct Case {
        const char* name;
        Args args;
        const char* input;  // the file that must come through unchanged; empty: none
        std::string phrase;
    };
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
        writeText(folder.path("k.txt"), "3\n1\n2\n");
        writeText(folder.path("r.json"), "{\"a saved run\": true}\n");
        std::filesystem::create_directory(folder.path("sub"));
        std::filesystem::create_symlink("r.json", folder.path("link.svg"));
        std::filesystem::copy_file(KESTROVA_HEAP_SORT, folder.path("libheap_sort.so"));
        const std::vector<std::string> before = folder.names();
        const std::string kept = c.input[0] != '\0' ? readText(folder.path(c.input)) : "";
        const Outcome o = runProgram(folder, c.args);
        expectOneLine(o, 2, c.phrase);
        EXPECT_EQ(folder.names(), before) << "nothing made, nothing removed";
        if (c.input[0] != '\0') {
            EXPECT_EQ(readText(folder.path(c.input)), kept);
        }
    }
}

}  // namespace
