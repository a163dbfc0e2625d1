// The command line that repeats a run, quoted for a POSIX shell.
#include "repeat_command.h"

#include <vector>

#include "run_words.h"

namespace kestrova {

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
    if (orderUsesSeed(r.inputs.order))
        words.insert(words.end(), {"--seed", std::to_string(r.inputs.seed.value_or(0))});
    if (r.careful)
        words.insert(words.end(), {"--careful", "--batches", std::to_string(r.batchesAsked)});
    if (r.counts) words.push_back("--counts");
    const auto output = [&](const char* option, const std::string& path) {
        if (!path.empty()) words.insert(words.end(), {option, path});
    };
    output("--csv", o.csv);
    output("--json", o.json);
    if (o.png) {
        output("--png", o.png->path);
        output("--size", std::to_string(o.png->width) + "x" + std::to_string(o.png->height));
    }
    for (const FigureRequest& figure : o.figures)
        output("--figure", figure.picture.path);
    if (!o.figures.empty()) {
        const PictureRequest& p = o.figures.front().picture;
        output("--figure-size", std::to_string(p.width) + "x" + std::to_string(p.height));
    }
    output("--report", o.report);
    if (o.linear) words.push_back("--linear");
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellQuoted(word);
    return command;
}

}  // namespace kestrova
