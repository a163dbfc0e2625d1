// The rules for a routine's name, without loading anything.
#include <gtest/gtest.h>

#include <string>

#include "routine.h"
#include "routine_name.h"

namespace {

// Each case gives the start of the expected message, so a message may go on with more detail after
// that prefix.
TEST(RoutineName, AcceptsLettersDigitsAndThreeMarks) {
    struct Case {
        const char* name;
        std::string routine;
        std::string problem;  // empty: accepted
    };
    const Case cases[] = {
        {"camel case", "heapSort", ""},
        {"all marks", "intro_sort-2.1", ""},
        {"starts with a digit", "3wayQuick", ""},
        {"one letter", "h", ""},
        {"32 characters", std::string(32, 'a'), ""},
        {"33 characters", std::string(33, 'a'), "is longer than 32 characters"},
        {"empty", "", "is empty"},
        {"a comma would split --routines and the CSV", "heap,sort", "contains ','"},
        {"a quote would break JSON", "heap\"sort", "contains '\"'"},
        {"a space", "heap sort", "contains a space"},
        {"a tab", "heap\tsort", "contains byte 0x09"},
        {"a byte of UTF-8",
         "h\xc3\xa9"
         "ap",
         "contains byte 0xc3"},
        {"a slash", "a/b", "contains '/'"},
        {"starts like an option", "-sort", "does not start with a letter or a digit"},
        {"starts with a point", ".sort", "does not start with a letter or a digit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = kestrova::routineNameProblem(c.routine);
        // substr(0, 0) is empty for any message, so on its own this line cannot catch a message
        // where an accepted name should give none.
        EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem);
        // This line covers that gap: a name that should be accepted must produce an empty message,
        // and a refused one a non-empty message.
        EXPECT_EQ(problem.empty(), c.problem.empty());
    }
}

// Both argument orders are checked, so the clash test has to be symmetric; digits count, which is
// why heapSort and heapSort2 do not clash.
TEST(RoutineName, ClashesIgnoreCaseAndMarks) {
    struct Case {
        const char* a;
        const char* b;
        bool clash;
    };
    const Case cases[] = {
        {"heapSort", "heapSort", true},  {"heapSort", "heap_sort", true},
        {"heapSort", "Heap-Sort", true}, {"quick_sort", "quickSort", true},
        {"heap.sort", "HEAPSORT", true}, {"heapSort", "heapSort2", false},
        {"heapSort", "heapSor", false},  {"mergeSort", "merge3Sort", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(kestrova::routineNamesClash(c.a, c.b), c.clash);
        EXPECT_EQ(kestrova::routineNamesClash(c.b, c.a), c.clash);
    }
}

// Only the last path component is used: a leading lib and a trailing .so, with any version after
// it, come off; lib.so leaves nothing, while a bare lib keeps its name.
TEST(RoutineName, DefaultsToTheFileName) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"./libheap_sort.so", "heap_sort"},
        {"/opt/sorts/libheap_sort.so.1.2", "heap_sort"},
        {"heap.so", "heap"},
        {"my.sort.so", "my.sort"},
        {"libsort.socket.so", "sort.socket"},
        {"dir.so/libintro", "intro"},
        {"lib.so", ""},  // refused later, as empty
        {"lib", "lib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(kestrova::defaultRoutineName(c.path), c.name);
    }
}

}  // namespace

namespace {

// One style in the CSV header whoever named the routine, and never two columns alike for two
// routines a run accepts side by side.
TEST(CsvColumn, IsTheNameInSnakeCaseAndTwoColumnsAlikeMeanTwoNamesThatClash) {
    // Capitals become an underscore and a lowercase letter, except at the start or straight after
    // another capital ("QSort" gives qsort); hyphens and points become underscores.
    struct Case {
        const char* name;
        const char* column;
    };
    const Case cases[] = {
        {"heapSort", "heap_sort"},
        {"heap_sort", "heap_sort"},
        {"HeapSort2", "heap_sort2"},
        {"quick-sort.v2", "quick_sort_v2"},
        {"QSort", "qsort"},
        {"sort3Way", "sort3_way"},
        {"x", "x"},
        {"intro_sort-2.1", "intro_sort_2_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrova::csvColumn(c.name), c.column);
        // Every pair is checked, each case with itself included; for example heapSort and
        // heap_sort share the column heap_sort and must clash.
        for (const Case& other : cases) {
            if (kestrova::csvColumn(c.name) == kestrova::csvColumn(other.name)) {
                EXPECT_TRUE(kestrova::routineNamesClash(c.name, other.name)) << other.name;
            }
        }
    }
    // The columns stored in the built-in table must be the ones csvColumn would derive from their
    // names.
    for (const kestrova::BuiltinRoutine& builtin : kestrova::builtinTable())
        EXPECT_EQ(kestrova::csvColumn(builtin.name), builtin.column);
}

}  // namespace
