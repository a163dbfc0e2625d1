// Key files: written in shortest round-trip form, read back with every refusal naming its line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "folder.h"
#include "key_file.h"

namespace {

using kestrova::formatKeys;
using kestrova::parseKeys;
using kestrova::readKeyFile;

TEST(KeyFile, WritesShortestFormsThatReadBackBitForBit) {
    const std::vector<double> keys = {1,
                                      0.5,
                                      -2,
                                      0.1,
                                      1.0 / 3,
                                      -0.0,
                                      1e21,
                                      123456789.125,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -std::numeric_limits<double>::min()};
    // formatKeys takes a pointer and a count, one key per line.
    const std::string text = formatKeys(keys.data(), static_cast<int>(keys.size()));
    // 1.0 / 3 needs 16 significant digits to read back, while 0.1 and 0.5 stay short.
    const std::string start = "1\n0.5\n-2\n0.1\n0.3333333333333333\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // Negative zero keeps its sign, 1e21 is written with an exponent, and 123456789.125 is written
    // in full.
    EXPECT_NE(text.find("\n-0\n1e+21\n123456789.125\n"), std::string::npos);
    std::vector<double> back;
    // An empty string means parseKeys accepted the text.
    ASSERT_EQ(parseKeys(text, "keys.txt", back), "");
    ASSERT_EQ(back.size(), keys.size());
    // memcmp compares bits, so -0.0 must come back as -0.0, which == could not tell apart from
    // 0.0.
    EXPECT_EQ(std::memcmp(back.data(), keys.data(), keys.size() * sizeof(double)), 0);
    // A count of zero gives empty text.
    EXPECT_EQ(formatKeys(keys.data(), 0), "");
}

TEST(KeyFile, ReadsOneNumberPerLineAndNamesTheLineItRefuses) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> keys;  // expected when `refusal` is empty
        std::string refusal;       // part of the message
    };
    // Accepted forms include CR LF, blanks around a number, signs, exponents, bare points and a
    // leading byte-order mark. Each refusal names the line, and a byte shown as "?" replaces one
    // the message does not print as it stands. Texts longer than 40 characters are cut and end in
    // "...".
    const Case cases[] = {
        {"one key, no newline", "5", {5}, ""},
        {"a newline after the last key", "1\n2\n", {1, 2}, ""},
        {"CR LF line ends", "1\r\n2.5\r\n", {1, 2.5}, ""},
        {"blanks around the number", " 3\t\n\t-4 \r\n", {3, -4}, ""},
        {"signs, exponents, bare points", "+2\n-1e6\n.5\n5.\n1E-3\n", {2, -1e6, 0.5, 5, 1e-3}, ""},
        {"negative zero", "-0", {-0.0}, ""},
        {"empty file", "", {}, "keys.txt is empty"},
        {"only a newline", "\n", {}, "keys.txt line 1: empty"},
        {"an empty line", "1\n\n2\n", {}, "line 2: empty"},
        {"an empty line at the end", "1\n2\n\n", {}, "line 3: empty"},
        {"blanks only", "1\n \t\n", {}, "line 2: empty"},
        {"a word", "1\n2\nabc\n", {}, "line 3: \"abc\" is not a finite number"},
        {"infinity", "inf", {}, "line 1: \"inf\" is not a finite number"},
        {"not a number", "1\nnan\n", {}, "line 2: \"nan\" is not a finite"},
        {"hexadecimal", "0x10", {}, "line 1: \"0x10\" is not"},
        {"decimal comma", "1,5", {}, "line 1: \"1,5\" is not"},
        {"two numbers on a line", "1 2", {}, "line 1: \"1 2\" is not"},
        {"two signs", "+-1\n", {}, "line 1: \"+-1\" is not"},
        {"a sign alone", "+\n", {}, "line 1: \"+\" is not"},
        {"a CR inside a line", "1\r2\n", {}, "line 1: \"1?2\" is not"},
        {"a NUL byte", std::string("4\n1\0", 4), {}, "line 2: \"1?\" is not"},
        {"too large for a double", "1e999", {}, "line 1: \"1e999\" lies beyond the range"},
        {"a byte-order mark first",
         "\xEF\xBB\xBF"
         "3\n1\n",
         {3, 1},
         ""},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}, "keys.txt is empty"},
        {"a byte-order mark on a later line",
         "1\n\xEF\xBB\xBF"
         "2\n",
         {},
         "line 2: \"???2\" is not"},
        // A line without end would otherwise grow until memory ran out.
        {"a line longer than any number needs",
         std::string(5000, ' ') + "1\n",
         {},
         "line 1: longer than 4096 characters"},
        {"a long line cut in the message",
         "1\n" + std::string(100, 'x'),
         {},
         "line 2: \"" + std::string(40, 'x') + "...\" is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector starts non-empty, so the test shows it is replaced on success and emptied on
        // refusal.
        std::vector<double> keys = {99};  // replaced, or emptied on refusal
        const std::string refusal = parseKeys(c.text, "keys.txt", keys);
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(keys, c.keys);
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            // The message must stay on one line even when the input line held a CR or a NUL byte.
            EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line";
            EXPECT_TRUE(keys.empty());
        }
    }
}

TEST(KeyFile, RefusesWhatIsNotARegularFileWithinTheLimit) {
    Folder folder;
    // keys.txt holds the 6 bytes "3\n1\n2\n", and bad.txt is refused at its second line.
    const std::string dir = folder.work();
    writeText(dir + "/keys.txt", "3\n1\n2\n");
    writeText(dir + "/bad.txt", "3\nthree\n");
    // A named pipe must be refused as not a regular file.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);  // opening it must not wait for a writer
    struct Case {
        const char* name;
        std::string path;
        std::size_t maxBytes;
        std::string refusal;  // part of the message; empty: reads `keys`
        // By default every key is read; the last two fields are the expected keys when the refusal
        // is empty.
        std::size_t maxKeys = kestrova::allKeys;
        std::vector<double> keys = {3, 1, 2};
    };
    // The 6-byte keys.txt passes at a limit of 6 and is refused at 5. When only two keys are asked
    // for, the same 5-byte limit is not a refusal, and a bad line after the keys read is not one
    // either. A newline in a missing path shows as "?".
    const Case cases[] = {
        {"a key file", dir + "/keys.txt", 1000, ""},
        {"exactly at the limit", dir + "/keys.txt", 6, ""},
        {"one byte over the limit", dir + "/keys.txt", 5,
         "keys.txt holds 6 bytes; a key file may hold at most 5 bytes"},
        // The run needs two keys: the rest is not read, nor refused.
        {"the keys a run needs", dir + "/keys.txt", 1000, "", 2, {3, 1}},
        {"a refused line after them", dir + "/bad.txt", 1000, "", 1, {3}},
        {"a limit beyond the file's size, for the keys read", dir + "/keys.txt", 5, "", 2, {3, 1}},
        {"a refused line, named with the path", dir + "/bad.txt", 1000,
         dir + "/bad.txt line 2: \"three\" is not a finite number"},
        {"missing", dir + "/none.txt", 1000, dir + "/none.txt: No such file or directory"},
        {"a newline in the path", dir + "/no\nne.txt", 1000, "/no?ne.txt: No such file"},
        {"a directory", dir, 1000, dir + " is a directory"},
        {"a named pipe", dir + "/pipe", 1000, "pipe is not a regular file"},
        {"a device", "/dev/null", 1000, "/dev/null is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> keys;
        // The byte limit and the key count go in separately; keys receives what was read.
        const std::string refusal = readKeyFile(c.path, c.maxBytes, keys, c.maxKeys);
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(keys, c.keys);
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            // On any refusal the output vector is left empty.
            EXPECT_TRUE(keys.empty());
        }
    }
}

}  // namespace
