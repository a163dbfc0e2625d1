// A private folder for a test's files, and the reading of what a program left there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Lines of a program's stderr that contain `text`.
inline int countLines(const std::string& stderrText, const std::string& text) {
    int count = 0;
    for (const std::string& line : split(stderrText, '\n'))
        count += line.find(text) != std::string::npos;
    return count;
}

// A fresh folder per test: the program runs in work(), its streams are kept beside it, so that
// work() holds exactly what the program wrote, temporary files included.
class Folder {
public:
    Folder() {
        std::string pattern = testing::TempDir() + "kestrova-batch-test.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        std::filesystem::create_directory(work());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string work() const { return root_ + "/work"; }
    std::string path(const std::string& name) const { return work() + "/" + name; }
    std::string stdoutPath() const { return root_ + "/stdout"; }
    std::string stderrPath() const { return root_ + "/stderr"; }
    // A file of the test's own beside work(), out of the program's sight.
    std::string beside(const std::string& name) const { return root_ + "/" + name; }
    // Every entry of work(), hidden ones too, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
};
