// The progress of a long run on stderr: a bar redrawn in place, or a line per round.
#include "progress.h"

#include <algorithm>

namespace kestrova {

namespace {

// Often enough to look alive, seldom enough that drawing costs nothing next to the turns.
constexpr auto redrawEvery = std::chrono::milliseconds(100);
// The bar is this many characters wide: 45 of 180 turns done gives 30 * 45 / 180 = 7 '#' and 23
// '.'.
constexpr int barWidth = 30;

}  // namespace

Progress::Progress(std::FILE* out, bool bar, long long totalTurns, int rounds)
    : out_(out),
      bar_(bar),
      total_(totalTurns),
      rounds_(rounds),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

double Progress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::openEnded(double budgetSeconds) {
    openEnded_ = true;
    budget_ = budgetSeconds;
}

double Progress::remaining() const {
    // Open-ended: what is left of the budget, never below 0, or -1 (unknown) without a budget.
    // Otherwise the pace so far is extrapolated: 10 s for 50 of 200 turns is 0.2 s a turn, times
    // 150 left, 30 s.
    if (openEnded_) return budget_ > 0 ? std::max(0.0, budget_ - elapsed()) : -1.0;
    return done_ > 0 ? elapsed() / static_cast<double>(done_) * static_cast<double>(total_ - done_)
                     : -1.0;
}

void Progress::turnDone() {
    ++done_;
    if (out_ == nullptr || !bar_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, but always the first time and on the last turn, so the bar
    // ends full.
    if (drawn_ && now - lastDraw_ < redrawEvery && done_ < total_) return;
    lastDraw_ = now;
    draw();
}

void Progress::draw() {
    // With no turns planned the bar is full; open-ended, it fills with the share of the budget
    // used, or stays empty without a budget.
    int filled = total_ > 0 ? static_cast<int>(barWidth * done_ / total_) : barWidth;
    if (openEnded_) filled = budget_ > 0 ? static_cast<int>(barWidth * elapsed() / budget_) : 0;
    // Elapsed time can pass the budget, so the fill is capped at the bar's width.
    filled = std::min(filled, barWidth);
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[barWidth] = '\0';
    // Stays empty while remaining() is negative, so no time left is shown before the first turn.
    char left[48] = "";
    if (remaining() >= 0)
        std::snprintf(left, sizeof left,
                      openEnded_ ? ", at most %.0f s left" : ", about %.0f s left", remaining());
    // \33[K clears what a longer earlier line left behind.
    if (openEnded_) {
        std::fprintf(out_, "\r[%s] %lld turns, %.1f s%s\33[K", bar, done_, elapsed(), left);
    } else {
        std::fprintf(out_, "\r[%s] %lld/%lld turns, %.1f s%s\33[K", bar, done_, total_, elapsed(),
                     left);
    }
    std::fflush(out_);
    drawn_ = true;
}

void Progress::roundDone(int round) {
    // Per-round lines are written only in line mode; the bar shows rounds through its turn count.
    if (out_ == nullptr || bar_) return;
    if (openEnded_) {
        char left[48] = "";
        if (remaining() >= 0)
            std::snprintf(left, sizeof left, ", at most %.0f s left", remaining());
        // Rounds are counted from 0, so the line shows round + 1.
        std::fprintf(out_, "round %d done (at most %d): %lld turns, %.1f s%s\n", round + 1, rounds_,
                     done_, elapsed(), left);
        std::fflush(out_);
        return;
    }
    std::fprintf(out_, "round %d of %d done: %lld of %lld turns, %.1f s, about %.0f s left\n",
                 round + 1, rounds_, done_, total_, elapsed(), remaining() > 0 ? remaining() : 0.0);
    std::fflush(out_);
}

void Progress::finish() {
    // Writes the closing newline only once a bar has been drawn; clearing drawn_ makes a second
    // call do nothing.
    if (out_ == nullptr || !bar_ || !drawn_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace kestrova
