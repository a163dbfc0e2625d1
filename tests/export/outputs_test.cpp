// kestrova-batch's files as the surroundings make them hard to write: closed standard descriptors,
// files it replaces, links, long names, a machine without fonts.
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "program.h"

namespace {

using Args = std::vector<std::string>;
using Json = nlohmann::json;

// A run quick enough for every case, with random keys of a fixed seed.
const Args quickRun = {"--lower", "1000",   "--upper", "1100",         "--points",
                       "2",       "--seed", "7",       "--iterations", "1"};

Args with(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A CSV with every number made "#": what stays the same from one run to the next.
std::string shape(const std::string& csv) {
    std::string out;
    for (std::size_t i = 0; i < csv.size();) {
        if (csv[i] < '0' || csv[i] > '9') {
            out += csv[i++];
            continue;
        }
        out += '#';
        while (i < csv.size() && std::strchr("0123456789.eE+-", csv[i]) != nullptr && csv[i] != 0)
            ++i;
    }
    return out;
}

// A JSON text with every value replaced by its type, or "not JSON".
std::string jsonShape(const std::string& text) {
    const auto typesOf = [](const auto& self, const Json& j) -> Json {
        if (!j.is_structured()) return j.type_name();
        Json copy = j;
        for (auto& item : copy.items())
            item.value() = self(self, item.value());
        return copy;
    };
    const Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? "not JSON" : typesOf(typesOf, j).dump(1);
}

TEST(Descriptors, AClosedStandardDescriptorLeavesEveryOutputWhole) {
    // Without descriptors 0 to 2 of its own the program's first file, a temporary output file,
    // would take the closed number, and the progress lines meant for stderr (or a CSV meant for
    // stdout) would go into it.
    const Args files = {"--csv", "t.csv", "--json", "t.json", "--png", "t.png"};
    Folder normal;
    ASSERT_TRUE(endedWith(runProgram(normal, with(quickRun, files)), 0));
    const std::string csvShape = shape(readText(normal.path("t.csv")));
    const std::string runShape = jsonShape(readText(normal.path("t.json")));
    ASSERT_NE(csvShape.find("size,insertion_sort"), std::string::npos) << csvShape;

    struct Case {
        const char* name;
        int closed;
        Args outputs;
        int status;
        std::string errLine;  // the one line on stderr, when one is expected
    };
    const Case cases[] = {
        {"stdin closed", 0, files, 0, ""},
        {"stdout closed", 1, files, 0, ""},
        {"stderr closed", 2, files, 0, ""},
        {"stdout closed, and the CSV asked of it",
         1,
         {"--csv", "-", "--json", "t.json"},
         1,
         "cannot write -: standard output was closed when the program started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        Launch launch;
        launch.closed = c.closed;
        const Outcome o = runProgram(folder, with(quickRun, c.outputs), launch);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, "") << "stdout is the file the test made, or closed";
        if (!c.errLine.empty()) {
            EXPECT_EQ(o.err, "kestrova-batch: " + c.errLine + "\n");
            EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "refused before the run";
            continue;
        }
        if (c.closed == 2) {
            EXPECT_EQ(o.err, "");
        }
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"t.csv", "t.json", "t.png"}));
        EXPECT_EQ(shape(readText(folder.path("t.csv"))), csvShape);
        EXPECT_EQ(jsonShape(readText(folder.path("t.json"))), runShape);
        // The picture is the one its own record redraws to, byte for byte.
        const Outcome again = runProgram(folder, {"--replot", "t.json", "--png", "again.png"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(readText(folder.path("again.png")) == readText(folder.path("t.png")));
    }
}

// The kind, permissions, owner and group of a name, the link itself for a link.
struct Entry {
    mode_t kind = 0, permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
};
Entry entryOf(const std::string& path) {
    struct stat s {};
    if (lstat(path.c_str(), &s) != 0) return {};
    return {static_cast<mode_t>(s.st_mode & S_IFMT), static_cast<mode_t>(s.st_mode & 07777),
            s.st_uid, s.st_gid};
}

// A descriptor named as a file (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through, as
// "-" is. Followed to the file behind it, the log that `>> log` appends to was replaced by the CSV,
// and a pipe's "pipe:[...]" is no file at all: `| head` and `>(wc -c)` failed.
TEST(Descriptors, AnOutputNamedByItsDescriptorIsWrittenThroughIt) {
    Folder saved;
    ASSERT_EQ(
        runProgram(saved, with(quickRun, {"--quiet", "--json", "run.json", "--csv", "run.csv"}))
            .status,
        0);
    const std::string run = saved.path("run.json"), csv = readText(saved.path("run.csv"));
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(std::string("echo PRECIOUS > log; kestrova-batch --csv ") + name + " >> log");
        Folder folder;
        writeText(folder.beside("log"), "PRECIOUS\n");
        Launch launch;
        const int log = open(folder.beside("log").c_str(), O_WRONLY | O_APPEND);
        launch.descriptors = {{1, log}};
        const Outcome o = runProgram(folder, {"--replot", run, "--csv", name}, launch);
        close(log);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(readText(folder.beside("log")), "PRECIOUS\n" + csv);
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "no temporary file";
    }
    {
        SCOPED_TRACE("a pipe whose reader stopped reading, as | head does");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        Launch launch;
        launch.descriptors = {{1, ends[1]}};
        Folder folder;
        const Outcome o = runProgram(folder, {"--replot", run, "--csv", "/dev/stdout"}, launch);
        close(ends[1]);
        expectOneLine(o, 1, "cannot write /dev/stdout: Broken pipe");
    }
    {
        SCOPED_TRACE("a process substitution: --json >(wc -c)");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        Launch launch;
        launch.descriptors = {{63, ends[1]}};
        Folder folder;
        Program program(folder, {"--replot", run, "--json", "/dev/fd/63"}, launch);
        close(ends[1]);
        std::string got;
        char chunk[4096];
        for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<std::size_t>(n));
        close(ends[0]);
        EXPECT_EQ(program.wait(), 0) << readText(folder.stderrPath());
        const Json json = Json::parse(got, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << got.size() << " bytes";
        EXPECT_EQ(json["benchmarks"], Json::parse(readText(run))["benchmarks"]);
    }
    {
        SCOPED_TRACE("a descriptor that is not open");
        Folder folder;
        expectOneLine(runProgram(folder, {"--replot", run, "--csv", "/dev/fd/9"}), 1,
                      "cannot write /dev/fd/9: descriptor 9 is not open");
    }
}

TEST(Outputs, AReplacedFileKeepsItsModeAndOwnerAndEveryLinkIsWrittenThrough) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        void (*setUp)(const Folder&);  // makes the names in the folder before the run
        std::string file;              // the file that must hold the CSV afterwards
        mode_t permissions;
        uid_t owner;                     // checked as root only, who may give a file away
        std::vector<std::string> links;  // names that must still be links
    };
    const Case cases[] = {
        {"a private file",
         [](const Folder& f) {
             writeText(f.path("out.csv"), "old\n");
             chmod(f.path("out.csv").c_str(), 0600);
         },
         "out.csv",
         0600,
         0,
         {}},
        {"a file its group may read and write",
         [](const Folder& f) {
             writeText(f.path("out.csv"), "old\n");
             chmod(f.path("out.csv").c_str(), 0660);
         },
         "out.csv",
         0660,
         0,
         {}},
        {"a file of another owner",
         [](const Folder& f) {
             writeText(f.path("out.csv"), "old\n");
             chmod(f.path("out.csv").c_str(), 0640);
             if (chown(f.path("out.csv").c_str(), 4321, 4321) != 0) {
                 // not root: the owner stays the test's own
             }
         },
         "out.csv",
         0640,
         4321,
         {}},
        {"a link to no file yet",
         [](const Folder& f) { (void)symlink("real.csv", f.path("out.csv").c_str()); },
         "real.csv",
         0,
         0,
         {"out.csv"}},
        {"a link to no file yet, in a folder",
         [](const Folder& f) {
             std::filesystem::create_directory(f.path("sub"));
             (void)symlink("sub/real.csv", f.path("out.csv").c_str());
         },
         "sub/real.csv",
         0,
         0,
         {"out.csv"}},
        {"a chain of links, the last one dangling",
         [](const Folder& f) {
             (void)symlink("middle.csv", f.path("out.csv").c_str());
             (void)symlink(f.path("real.csv").c_str(), f.path("middle.csv").c_str());
         },
         "real.csv",
         0,
         0,
         {"out.csv", "middle.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        c.setUp(folder);
        const mode_t mask = umask(0);
        umask(mask);
        const Outcome o = runProgram(folder, with(quickRun, {"--quiet", "--csv", "out.csv"}));
        ASSERT_EQ(o.status, 0) << o.err;
        const Entry file = entryOf(folder.path(c.file));
        EXPECT_EQ(file.kind, S_IFREG);
        EXPECT_EQ(readText(folder.path(c.file)).rfind("size,insertion_sort", 0), 0u);
        EXPECT_EQ(file.permissions, c.permissions != 0 ? c.permissions : 0666 & ~mask);
        if (root && c.owner != 0) {
            EXPECT_EQ(file.owner, c.owner);
            EXPECT_EQ(file.group, c.owner);
        }
        for (const std::string& link : c.links)
            EXPECT_EQ(entryOf(folder.path(link)).kind, S_IFLNK) << link;
        const std::vector<std::string> names = folder.names();
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) {
            return n[0] == '.';
        })) << "no temporary file left";
    }

    SCOPED_TRACE("links in a loop");
    Folder folder;
    ASSERT_EQ(symlink("b.csv", folder.path("a.csv").c_str()), 0);
    ASSERT_EQ(symlink("a.csv", folder.path("b.csv").c_str()), 0);
    const Outcome o = runProgram(folder, with(quickRun, {"--csv", "a.csv"}));
    expectOneLine(o, 1, "cannot write a.csv: its links lead round in a loop");
    EXPECT_EQ(countLines(o.err, "Sorting"), 0) << "refused before the run";
    EXPECT_EQ(entryOf(folder.path("a.csv")).kind, S_IFLNK);
    EXPECT_EQ(entryOf(folder.path("b.csv")).kind, S_IFLNK);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.csv", "b.csv"}));

    SCOPED_TRACE("a link to no file yet, and that file, as two outputs");
    Folder twice;
    ASSERT_EQ(symlink("real.out", twice.path("link.out").c_str()), 0);
    expectOneLine(runProgram(twice, with(quickRun, {"--csv", "link.out", "--json", "real.out"})), 2,
                  "two outputs name the same file");
    EXPECT_EQ(twice.names(), std::vector<std::string>{"link.out"});
}

TEST(Outputs, AnyNameTheFileSystemTakesWorks) {
    // The temporary file's name adds 8 characters to the target's: it is the one shortened.
    const auto name = [](std::size_t bytes, const std::string& unit) {
        std::string n;
        while (n.size() + unit.size() + 4 <= bytes)
            n += unit;
        while (n.size() + 4 < bytes)
            n += "a";
        return n + ".csv";
    };
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"249 characters", name(249, "a")},
        {"250 characters", name(250, "a")},
        {"255 characters, the most", name(255, "a")},
        // Cut at 247 bytes, this name would end inside a two-byte character.
        {"254 bytes of two-byte characters", name(254, "\xc3\xa9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const Outcome o = runProgram(folder, with(quickRun, {"--quiet", "--csv", c.file}));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{c.file});
        EXPECT_EQ(readText(folder.path(c.file)).rfind("size,insertion_sort", 0), 0u);
    }

    SCOPED_TRACE("256 characters, refused before the run");
    Folder folder;
    const Outcome o = runProgram(folder, with(quickRun, {"--csv", name(256, "a")}));
    expectOneLine(o, 1, "File name too long");
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

TEST(Picture, WithoutAFontForItsTextNothingIsDrawnAndTheLineGoesToStderr) {
    Folder saved;
    ASSERT_TRUE(endedWith(runProgram(saved, with(quickRun, {"--quiet", "--json", "run.json"})), 0));
    struct Case {
        const char* name;
        Args args;
        std::vector<std::string> left;  // what the folder holds afterwards
    };
    const Case cases[] = {
        {"a run, said before it starts", with(quickRun, {"--csv", "-", "--png", "t.png"}), {}},
        {"a redraw", {"--replot", "run.json", "--png", "t.png"}, {"run.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        writeText(folder.path("run.json"), readText(saved.path("run.json")));
        if (c.left.empty()) std::filesystem::remove(folder.path("run.json"));
        // A fontconfig that knows no font at all.
        writeText(folder.beside("fonts.conf"),
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                  "<fontconfig><dir>" +
                      folder.beside("no-fonts") + "</dir><cachedir>" + folder.beside("font-cache") +
                      "</cachedir></fontconfig>\n");
        Launch launch;
        launch.environment = {"FONTCONFIG_FILE=" + folder.beside("fonts.conf")};
        const Outcome o = runProgram(folder, c.args, launch);
        expectOneLine(o, 1, "kestrova-batch: cannot draw t.png: no font matches \"Arial\"");
        EXPECT_EQ(folder.names(), c.left) << "no picture, no temporary file";
    }
}

}  // namespace
