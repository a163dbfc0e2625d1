// The run's BibTeX entry: an entry BibTeX can read (one key, fields of balanced braces, no
// character LaTeX would take for a command of its own), whatever the paths and the command hold,
// and one that says what repeats and identifies the run.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "bibtex.h"

using namespace kestrova;

namespace {

struct Entry {
    std::string type, key;
    std::map<std::string, std::string> fields;
    std::string problem;  // empty: it parsed
};

// Reads one entry as BibTeX does: @type{key, name = {value}, ...}. A value's braces must balance
// and stay balanced at every point; outside a command LaTeX's specials must be escaped.
Entry parse(const std::string& text) {
    Entry e;
    std::size_t at = 0;
    const auto fail = [&](const std::string& why) {
        e.problem = why + " at " + std::to_string(at);
        return e;
    };
    const auto skipSpace = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    const auto word = [&] {
        std::string w;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                                    text[at] == '-' || text[at] == '_' || text[at] == ':'))
            w += text[at++];
        return w;
    };
    if (text.compare(0, 1, "@") != 0) return fail("no @");
    ++at;
    e.type = word();
    if (at >= text.size() || text[at] != '{') return fail("no brace after the type");
    ++at;
    e.key = word();
    if (e.key.empty() || at >= text.size() || text[at] != ',') return fail("no key");
    ++at;
    for (;;) {
        skipSpace();
        if (at < text.size() && text[at] == '}') break;
        const std::string name = word();
        if (name.empty()) return fail("no field name");
        skipSpace();
        if (at >= text.size() || text[at] != '=') return fail("no = after " + name);
        ++at;
        skipSpace();
        if (at >= text.size() || text[at] != '{') return fail("no brace before " + name);
        int depth = 0;
        std::string value;
        do {
            if (at >= text.size()) return fail("the value of " + name + " never ends");
            const char c = text[at];
            if (c == '\\') {
                // A command: a backslash and letters, or a backslash and one special.
                std::string command(1, text[++at]);
                if (std::isalpha(static_cast<unsigned char>(command[0]))) {
                    while (at + 1 < text.size() &&
                           std::isalpha(static_cast<unsigned char>(text[at + 1])))
                        command += text[++at];
                } else if (std::string("#$%&_").find(command[0]) == std::string::npos) {
                    return fail("\\" + command + " in " + name);
                }
                value += "\\" + command;
            } else {
                if (std::string("#$%&_~^").find(c) != std::string::npos)
                    return fail(std::string("a bare '") + c + "' in " + name);
                if (c == '{') ++depth;
                if (c == '}') --depth;
                if (depth > 0 && !(c == '{' && depth == 1)) value += c;
            }
            ++at;
        } while (depth > 0);
        if (!e.fields.emplace(name, value).second) return fail("two fields " + name);
        skipSpace();
        if (at < text.size() && text[at] == ',') ++at;
    }
    ++at;
    skipSpace();
    if (at != text.size()) return fail("text after the entry");
    return e;
}

// A value as LaTeX prints it, for the escapes bibtexText writes.
std::string printed(std::string value) {
    const std::pair<const char*, const char*> commands[] = {
        {"\\textbraceleft{}", "{"},
        {"\\textbraceright{}", "}"},
        {"\\textasciitilde{}", "~"},
        {"\\textasciicircum{}", "^"},
        {"\\textbackslash{}", "\\"},
        {"\\#", "#"},
        {"\\$", "$"},
        {"\\%", "%"},
        {"\\&", "&"},
        {"\\_", "_"},
    };
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        bool matched = false;
        for (const auto& [escaped, plain] : commands) {
            const std::size_t n = std::string(escaped).size();
            if (value.compare(i, n, escaped) == 0) {
                out += plain;
                i += n;
                matched = true;
                break;
            }
        }
        if (!matched) out += value[i++];
    }
    return out;
}

ReportCitation citation() {
    ReportCitation c;
    c.program = "kestrova-batch";
    c.version = "0.2.0 (commit 2eac4b3-dirty)";
    c.compiler = "GCC 12.2.0, Release build";
    c.os = "Debian GNU/Linux 12 (bookworm)";
    c.kernel = "Linux 6.1.0-18-amd64";
    c.processor = "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz";
    c.date = "2026-12-13T22:04:05+00:00";
    c.title = "Time per sort of random keys";
    c.command = "kestrova-batch --careful --seed 42";
    c.load = "other work disturbed 2 of 50 points (3.0 % of the measured time)";
    return c;
}

TEST(BibTeX, AnEntryBibTeXReadsWhateverThePathsAndTheCommandHold) {
    const std::string hash(64, 'a');
    struct Case {
        const char* name;
        std::string command, path;
    };
    const Case cases[] = {
        {"plain", "kestrova-batch --careful --seed 42", "./libheap_sort.so"},
        {"LaTeX's specials in the command",
         "kestrova-batch --json 'a_b%c&d#e$f.json' --figure-title '50 % faster'", "lib_x.so"},
        {"braces, a tilde, a caret and a backslash in a path",
         "kestrova-batch --routine '~/lib{x}^\\y.so'", "~/lib{x}^\\y.so"},
        {"a brace left open", "kestrova-batch --figure-title '{'", "lib}.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCitation cite = citation();
        cite.command = c.command;
        cite.plugins = {{"heapSort", c.path, hash}};
        const std::string text = bibtexEntry(cite);
        const Entry e = parse(text);
        ASSERT_EQ(e.problem, "") << text;
        EXPECT_EQ(e.type, "misc");
        EXPECT_EQ(e.key, "kestrova-2026-12-13T22-04");
        EXPECT_EQ(printed(e.fields.at("version")), "0.2.0 (commit 2eac4b3-dirty)");
        EXPECT_EQ(e.fields.at("year"), "2026");
        EXPECT_EQ(e.fields.at("month"), "12");
        EXPECT_EQ(e.fields.at("date"), "2026-12-13");
        EXPECT_NE(e.fields.at("title").find("kestrova-batch"), std::string::npos);
        const std::string note = printed(e.fields.at("note"));
        // What repeats the run, character for character, and what identifies its code and load.
        EXPECT_NE(note.find("\\texttt{" + c.command + "}"), std::string::npos) << note;
        EXPECT_NE(note.find("Plug-in heapSort: " + c.path + ", SHA-256 " + hash), std::string::npos)
            << note;
        EXPECT_NE(note.find(". Other work disturbed 2 of 50 points"), std::string::npos) << note;
        EXPECT_NE(note.find("Intel(R) Xeon(R)"), std::string::npos) << note;
    }
}

TEST(BibTeX, TheParserRefusesWhatBibTeXOrLaTeXWouldNot) {
    // The check above is only as good as this parser: it must refuse the entries that break.
    const char* broken[] = {
        "@misc{k,\n  note = {50 % faster},\n}\n",       // % starts a LaTeX comment
        "@misc{k,\n  note = {a_b},\n}\n",               // _ outside math
        "@misc{k,\n  note = {a \\{ b},\n}\n",           // BibTeX counts the brace
        "@misc{k,\n  note = {a } b},\n}\n",             // closed early
        "@misc{k,\n  note = {a},\n  note = {b},\n}\n",  // a field twice
        "@misc{,\n  note = {a},\n}\n",                  // no key
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_NE(parse(text).problem, "");
    }
    EXPECT_EQ(parse("@misc{k,\n  note = {50 \\% {faster}},\n}\n").problem, "");
}

}  // namespace
