// How far a careful run is: a bar redrawn in place on a terminal, a line per round elsewhere.
#pragma once

#include <chrono>
#include <cstdio>

namespace kestrova {

class Progress {
public:
    // `bar`: redraw one line in place (stderr is a terminal); otherwise a line per round.
    // Silent when `out` is null.
    Progress(std::FILE* out, bool bar, long long totalTurns, int rounds);
    // The rounds stop when a goal is met (--precision, --time-budget): `rounds` is only the
    // most, so no time left is guessed from it; a budget (seconds, 0: none) bounds what is left.
    void openEnded(double budgetSeconds);
    void turnDone();
    void roundDone(int round);
    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

private:
    void draw();
    double elapsed() const;
    double remaining() const;  // from the pace so far; negative before the first turn

    std::FILE* out_;
    bool bar_;
    long long total_, done_ = 0;
    int rounds_;
    bool openEnded_ = false;
    double budget_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
    bool drawn_ = false;
};

}  // namespace kestrova
