// --markdown as GitHub renders it (cmark-gfm, GitHub's own renderer, with its table extension):
// a run, a run against one of its routines with the gate, and saved runs compared, each with its
// tables of the right rows and columns, the gate's result first and agreeing with the status;
// and the same text lined up for a terminal.
#include <cstdio>
#include <vector>

#include "program.h"

namespace {

using Args = std::vector<std::string>;

// Three routines at three sizes, six rounds: enough batches for the pair tests.
const Args careful = {"--lower",   "100",       "--upper",    "300",
                      "--points",  "3",         "--seed",     "5",
                      "--careful", "--batches", "6",          "--iterations",
                      "1",         "--quiet",   "--routines", "insertionSort,mergeSort,quickSort"};
constexpr int routines = 3, sizes = 3, pairs = 3;

Args with(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The HTML cmark-gfm makes of the file; empty when it cannot run.
std::string rendered(const std::string& path) {
    const std::string command = "cmark-gfm -e table '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string html;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        html.append(buffer, n);
    return pclose(pipe) == 0 ? html : std::string();
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Each rendered table's body rows and header cells.
struct Shape {
    std::size_t rows, columns;
    bool operator==(const Shape& o) const { return rows == o.rows && columns == o.columns; }
};
std::ostream& operator<<(std::ostream& out, const Shape& s) {
    return out << s.rows << " rows x " << s.columns << " columns";
}

std::vector<Shape> tables(const std::string& html) {
    std::vector<Shape> shapes;
    for (std::size_t at = html.find("<table>"); at != std::string::npos;
         at = html.find("<table>", at + 1)) {
        const std::string table = html.substr(at, html.find("</table>", at) - at);
        const std::size_t body = table.find("<tbody>");
        const std::string head = table.substr(0, body);
        shapes.push_back({body == std::string::npos ? 0 : count(table.substr(body), "<tr>"),
                          count(head, "<th") - count(head, "<thead")});
    }
    return shapes;
}

// Every line of each table as wide as the table's first, in characters a terminal shows.
void expectLinedUp(const std::string& markdown) {
    std::size_t width = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = markdown.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = markdown.substr(start, end - start);
        if (line.empty() || line[0] != '|') {
            width = 0;
            continue;
        }
        std::size_t shown = 0;
        for (unsigned char c : line)
            shown += (c & 0xC0) != 0x80;
        if (width == 0) width = shown;
        EXPECT_EQ(shown, width) << line;
    }
}

TEST(Markdown, RendersAsGitHubDoesWithTheTablesOfARunAVerdictAndAComparison) {
    Folder folder;
    const Outcome run =
        runProgram(folder, with(careful, {"--json", "run.json", "--markdown", "run.md"}));
    ASSERT_TRUE(endedWith(run, 0));
    std::filesystem::copy_file(folder.path("run.json"), folder.path("again.json"));
    struct Case {
        const char* name;
        Args args;
        const char* file;
        std::vector<Shape> tables;
        bool gate;
    };
    const Case cases[] = {
        {"a run: its times with the fastest, then the pairs",
         {},
         "run.md",
         {{sizes, 1 + routines + 1}, {sizes * pairs, 3}},
         false},
        {"against quick sort, with the gate",
         {"--replot", "run.json", "--relative-to", "quickSort", "--fail-if-slower", "5",
          "--markdown", "relative.md"},
         "relative.md",
         {{sizes, 1 + routines + 1}, {(routines - 1) * sizes, 5}, {sizes * pairs, 3}},
         true},
        {"saved runs compared, with the gate",
         {"--compare", "run.json", "again.json", "--fail-if-slower", "5", "--markdown", "-"},
         nullptr,
         {{routines * sizes, 7}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string markdown;
        if (c.args.empty()) {
            markdown = readText(folder.path(c.file));
        } else {
            const Outcome o = runProgram(folder, c.args);
            ASSERT_TRUE(o.status == 0 || o.status == 3 || o.status == 4) << o.err;
            status = o.status;
            markdown = c.file != nullptr ? readText(folder.path(c.file)) : o.out;
        }
        const std::string path = folder.path("rendered.md");
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fwrite(markdown.data(), 1, markdown.size(), f);
            std::fclose(f);
        }
        const std::string html = rendered(path);
        ASSERT_FALSE(html.empty()) << "cmark-gfm (Debian's cmark-gfm) must render the file";
        EXPECT_EQ(tables(html), c.tables) << html;
        EXPECT_EQ(count(html, "<h1>"), 1u);
        expectLinedUp(markdown);
        // The gate's result before any table, in the words of the status the program ended with.
        const std::size_t gate = html.find("<h2>Gate");
        EXPECT_EQ(gate != std::string::npos, c.gate);
        if (!c.gate) continue;
        EXPECT_LT(gate, html.find("<table>"));
        const char* said = status == 3   ? "<strong>Failed</strong>"
                           : status == 4 ? "<strong>Not judged everywhere</strong>"
                                         : "<strong>Passed</strong>";
        EXPECT_NE(html.find(said, gate), std::string::npos) << "status " << status << "\n" << html;
    }
}

// A plug-in's label may hold what Markdown reads as markup (a cell's '|', emphasis, HTML, a
// link's brackets): it stays one cell of text, as the plug-in wrote it.
TEST(Markdown, APlugInsLabelWithMarkupStaysTextInItsCell) {
    Folder folder;
    const Outcome o =
        runProgram(folder, {"--lower", "100", "--upper", "200", "--points", "2", "--iterations",
                            "1", "--seed", "5", "--quiet", "--routine",
                            std::string(KESTROVA_PLUGIN_DIR) + "/libmarkup_label.so", "--routines",
                            "markupSort,quickSort", "--markdown", "m.md"});
    ASSERT_TRUE(endedWith(o, 0));
    const std::string html = rendered(folder.path("m.md"));
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(tables(html), (std::vector<Shape>{{2, 3}})) << html;
    EXPECT_NE(html.find(">Sort | *fast* &lt;b&gt;x&lt;/b&gt; [y]_</th>"), std::string::npos)
        << html;
    expectLinedUp(readText(folder.path("m.md")));
}

}  // namespace
