// The command line that repeats a run, quoted for a POSIX shell.
#include "repeat_command.h"

#include <vector>

#include "output_formats.h"
#include "run_words.h"

namespace kestrova {

// A word made only of these characters stays bare; any other word, and the empty word, goes in
// single quotes with each ' written as '\'' (close, escaped quote, reopen): it's becomes
// 'it'\''s', and the empty word becomes ''.
std::string shellQuoted(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-+=./,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string repeatCommand(const RunRecord& r, const OutputRequest& o) {
    // A command kept in the record is returned as it stands, not rebuilt.
    if (!r.command.empty()) return r.command;
    std::vector<std::string> words = {"kestrova-batch",
                                      "--lower",
                                      typedNumber(r.inputs.lower),
                                      "--upper",
                                      typedNumber(r.inputs.upper),
                                      "--points",
                                      typedNumber(r.inputs.points),
                                      "--iterations",
                                      typedNumber(r.inputs.iterations),
                                      "--order",
                                      keyOrderName(r.inputs.order)};
    // value_or(0) writes seed 0 when the record holds none.
    if (orderUsesSeed(r.inputs.order))
        words.insert(words.end(), {"--seed", std::to_string(r.inputs.seed.value_or(0))});
    if (r.careful)
        words.insert(words.end(), {"--careful", "--batches", std::to_string(r.batchesAsked)});
    if (r.counts) words.push_back("--counts");
    // Each file as it was asked for, a picture's size after the last of its format's files.
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        const OutputChoice& file = o.files[i];
        words.insert(words.end(), {file.format->option, file.path});
        // A format's files sit next to each other, so one size option follows the last of them and
        // is taken from it: two --png files then a --figure give --png A --png B --size WxH
        // --figure F --figure-size WxH.
        const bool last = i + 1 == o.files.size() || o.files[i + 1].format != file.format;
        if (!last) continue;
        const std::string size = std::to_string(file.width) + "x" + std::to_string(file.height);
        // Formats without a picture get no size option.
        if (file.format->picture == OutputPicture::window)
            words.insert(words.end(), {"--size", size});
        if (file.format->picture == OutputPicture::figure)
            words.insert(words.end(), {"--figure-size", size});
    }
    if (o.linear) words.push_back("--linear");
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellQuoted(word);
    return command;
}

}  // namespace kestrova
