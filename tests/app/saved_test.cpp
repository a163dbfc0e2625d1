// Saved runs opened into the control window's list: the console line of a file that is no run
// quotes the file, and a terminal must show that line as text.
#include <nlohmann/json.hpp>

#include "SortGraph.h"
#include "program.h"
#include "saved.h"

namespace {

// Each case writes a run with one quoted field replaced by the hostile text, or names a file that
// is not there, and expects openSavedRun to refuse it. The refusal must still contain the case's
// phrase, and it must hold no byte below 0x20 and no 0x7f. A last open of the untouched run shows
// the same call still accepts a good file.
TEST(SavedRun, TheRefusalLineHoldsNoControlCharacterOfTheFile) {
    Folder folder;
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "20", "--points", "2", "--seed", "3",
                                  "--quiet", "--json", "run.json"})
                  .status,
              0);
    // Parsed once from a run the program really saved, so each case changes one field of a
    // well-formed file and the refusal can come only from that field.
    const nlohmann::json run = nlohmann::json::parse(readText(folder.path("run.json")));
    // It mixes control bytes, a newline and plain text. The expected phrases show each unprintable
    // byte as '?', and the two-byte sequence before "1m" as a single '?', while the plain text
    // between them stays as it was.
    const std::string hostile =
        "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "1m\nnext";
    struct Case {
        const char* name;
        std::string file;  // in the folder
        std::string text;  // written to it; empty: the saved run as it is
        std::string phrase;
    };
    nlohmann::json order = run;
    order["context"]["order"] = hostile;
    nlohmann::json entry = run;
    entry["benchmarks"][0]["time_unit"] = hostile;
    // The first two cases put the text inside the JSON, as the context's order and as the first
    // entry's time unit. The third never writes its file, so the refusal is the read error, and
    // the control byte quoted from the path is replaced as well.
    const Case cases[] = {
        {"an order", "order.json", order.dump(), "order \"?]0;owned??[2J?1m?next\" is unknown"},
        {"an entry's time unit", "unit.json", entry.dump(), "time_unit \"?]0;owned"},
        {"the file's own name", "\x1b[2J.json", "", "/?[2J.json: No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) writeText(folder.path(c.file), c.text);
        SavedRun opened;
        std::string refusal;
        EXPECT_FALSE(openSavedRun(folder.path(c.file), opened, refusal));
        EXPECT_NE(refusal.find(c.phrase), std::string::npos) << refusal;
        // Every byte of the refusal is checked, not just the quoted part. A newline also fails, so
        // the message must stay one line; bytes from 0x80 up pass this loop, and only the phrase
        // check shows how they appeared.
        for (char ch : refusal) {
            const unsigned char byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "byte " << int(byte) << ": " << refusal;
        }
    }
    SavedRun opened;
    std::string refusal;
    EXPECT_TRUE(openSavedRun(folder.path("run.json"), opened, refusal)) << refusal;
    // The untouched file opens after the refusals, with its line naming the bounds the run was
    // saved with, 0 and 20.
    EXPECT_EQ(opened.line, "Random: 0 to 20");
}

// Saves a real run, keeps its three bounds, then writes copies whose bounds break one rule each.
// Each copy must still open, with bounds recomputed from its times (equal to the ones the run
// stored) and a notice naming the file.
TEST(SavedRun, BoundsNoRunLeavesAreSetAsideAndRecomputed) {
    Folder folder;
    ASSERT_EQ(runProgram(folder, {"--lower", "0", "--upper", "2000", "--points", "3", "--seed", "3",
                                  "--quiet", "--json", "run.json"})
                  .status,
              0);
    const nlohmann::json run = nlohmann::json::parse(readText(folder.path("run.json")));
    SavedRun asSaved;
    std::string refusal;
    ASSERT_TRUE(openSavedRun(folder.path("run.json"), asSaved, refusal)) << refusal;
    // An unedited run gives an empty notice, so a notice on the edited copies can come only from
    // their bounds.
    EXPECT_EQ(asSaved.notice, "");
    const double max = asSaved.record->maxTime, min = asSaved.record->minTime,
                 minNonZero = asSaved.record->minNonZeroTime;
    // With min below max, swapping them in the first case really does put min above max.
    ASSERT_LT(min, max);
    struct Case {
        const char* name;
        double max, min, minNonZero;
    };
    // The four breaks are min above max, a negative min, a min non-zero of exactly 0, and a
    // negative min non-zero; the times stay untouched in every case.
    const Case cases[] = {
        {"min above max", min, max, minNonZero},
        {"a negative min", max, -1, minNonZero},
        {"min non-zero of 0", max, min, 0},
        {"a negative min non-zero", max, min, -minNonZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json edited = run;
        edited["record"]["max_time"] = c.max;
        edited["record"]["min_time"] = c.min;
        edited["record"]["min_non_zero_time"] = c.minNonZero;
        writeText(folder.path("edited.json"), edited.dump());
        SavedRun opened;
        ASSERT_TRUE(openSavedRun(folder.path("edited.json"), opened, refusal)) << refusal;
        // The bounds the recording rule leaves for these times, which the run itself stored.
        EXPECT_EQ(opened.record->maxTime, max);
        EXPECT_EQ(opened.record->minTime, min);
        EXPECT_EQ(opened.record->minNonZeroTime, minNonZero);
        EXPECT_NE(opened.notice.find("edited.json: its record's bounds are not ones a run leaves"),
                  std::string::npos)
            << opened.notice;
    }
}

}  // namespace
