// The cells started, planned, handed the turn one after another, and heard.
#include "cells.h"

#include <new>

namespace kestrova {

// Destroying the set ends every cell, as end() does.
Cells::~Cells() {
    end();
}

void Cells::end() {
    // After the first end the list is empty, so a repeated end fires no callbacks.
    if (cells_.empty()) return;
    // Each cell's end kills its group; stopped ones die of SIGKILL as well.
    cells_.clear();
    // No cell holds the turn now, so the next handOver resumes the cell it is given without
    // pausing another; the listeners hear pid 0 and an empty list.
    active_ = -1;
    if (onHandOver) onHandOver(0);
    if (onCells) onCells({});
}

// Process ids in cell order, cell 0 first; onCells hears this list after each cell starts.
std::vector<pid_t> Cells::pids() const {
    std::vector<pid_t> pids;
    for (const auto& cell : cells_)
        pids.push_back(cell->pid());
    return pids;
}

std::vector<std::string> Cells::pluginHashes() const {
    std::vector<std::string> hashes;
    // Starts at cell 1 because cell 0 loads nothing, so entry p belongs to --routine p; a cell
    // that reports no hash gives an empty string, keeping the positions aligned.
    for (std::size_t c = 1; c < cells_.size(); ++c) {
        const std::vector<std::string>& own = cells_[c]->pluginHashes();
        hashes.push_back(own.empty() ? std::string() : own.front());
    }
    return hashes;
}

// Starts the cells one at a time, each loaded and paused before the next is made. On failure it
// returns false with `problem` set, and the cells already made stay in cells_ for end() to kill;
// status starts at 1 and goes to awaitPlugins.
bool Cells::start(const std::vector<PluginChoice>& plugins, const std::vector<double>* givenKeys,
                  std::vector<std::string>& names, std::vector<std::string>& labels,
                  std::string& problem, int& status) {
    names.clear();
    labels.clear();
    status = 1;
    std::vector<PluginChoice> loaded;  // each earlier plug-in's path, and the name it took
    // Cell 0 holds the five and loads nothing; cell p + 1 loads --routine p alone.
    for (int c = 0; c <= static_cast<int>(plugins.size()); ++c) {
        // -1 for cell 0, else the plug-in index: three plug-ins make cells 0 to 3, and cell 2
        // loads plugins[1].
        const int plugin = c - 1;
        std::vector<PluginChoice> own;
        if (plugin >= 0) own.push_back(plugins[plugin]);
        cells_.push_back(std::make_unique<Worker>());
        Worker& cell = *cells_.back();
        // Each cell gets the paths and names of the plug-ins loaded before it, in `loaded`.
        if (!cell.start(own, givenKeys, problem, plugin < 0 ? 0 : plugin, loaded)) return false;
        // The listener hears the new pid list as soon as the cell exists, before its plug-in has
        // reported.
        if (onCells) onCells(pids());
        std::vector<std::string> cellNames, cellLabels;
        if (!cell.awaitPlugins(cellNames, cellLabels, problem, status)) return false;
        if (plugin >= 0) {
            // A plug-in cell's routine takes the first name and label it reported, so names and
            // labels stay in cell order.
            names.push_back(cellNames[0]);
            labels.push_back(cellLabels[0]);
            loaded.push_back({plugins[plugin].path, cellNames[0]});
            cell.holds(cellNames[0]);
            // Each cell loaded its own: that no two names clash is checked over them all.
            const std::vector<PluginChoice> choices(plugins.begin(), plugins.begin() + c);
            // choices is plugins[0, c), the plug-ins started so far, matching the c names and
            // labels gathered; a clash is reported as forged by the newest cell.
            if (const std::string what = helloProblem(names, labels, choices); !what.empty()) {
                problem = cell.forged(what);
                return false;
            }
        }
        // Its constructors may have left a thread: it runs only in the cell's own turns.
        if (!cell.pause(problem)) return false;
    }
    return true;
}

// Records the plan's shape for checking every later reply, then maps each chosen routine index to
// its cell: indices below the built-in table's size go to cell 0 and index b + p to cell p + 1, so
// with a table of five, index 6 runs in cell 2.
bool Cells::sendPlan(PlanMessage plan, const std::vector<std::string>& routineNames,
                     std::string& problem) {
    // Set on this copy only; the caller's plan is unchanged.
    plan.cell = true;
    shape_ = shapeOf(plan);
    // A new check for the new plan, replacing any earlier one.
    check_ = std::make_unique<MessageCheck>(shape_);
    cellOf_.clear();
    const int builtins = static_cast<int>(builtinTable().size());
    for (int index : plan.chosen)
        cellOf_.push_back(index < builtins ? 0 : index - builtins + 1);
    // A stopped cell reads its plan when it is next given the turn.
    for (auto& cell : cells_) {
        // The first cell that fails stops the loop; later cells never get the plan.
        if (!cell->sendPlan(plan, routineNames, problem)) return false;
    }
    return true;
}

// Ends every cell before throwing, so none is left running or stopped once a CellFailure leaves.
void Cells::failed(const std::string& problem) {
    end();
    throw CellFailure{problem};
}

// Hands cell c's account of `what` to failed; never returns.
void Cells::forged(int c, const std::string& what) {
    failed(cells_[c]->forged(what));
}

// Asking the cell that already holds the turn only returns it. Otherwise the holder is paused
// first, and a failed pause fails the whole set; active_ stays -1 until resume returns.
Worker& Cells::handOver(int c) {
    if (active_ != c) {
        std::string problem;
        if (active_ >= 0 && !cells_[active_]->pause(problem)) failed(problem);
        active_ = -1;
        cells_[c]->resume();
        active_ = c;
        if (onHandOver) onHandOver(cells_[c]->pid());
    }
    return *cells_[c];
}

// Gives cell c the turn, sends the command and returns the reply only when it has the expected
// type; every other outcome throws, so callers never see another type.
MessageReader Cells::ask(int c, const std::string& command, MessageType expected, bool timed) {
    Worker& cell = handOver(c);
    MessageReader m(expected, {});
    std::string problem;
    if (!cell.ask(command, m, problem, timed)) {
        // Asked to stop, and it did not: the run keeps what had arrived complete.
        if (!cell.stopNotice().empty()) {
            stopNotice_ = cell.stopNotice();
            throw Interrupted{};
        }
        failed(problem);
    }
    if (m.type() == expected) return m;
    std::string what;
    switch (m.type()) {
        case MessageType::wrongResult: {
            const std::string line = m.text();
            // A wrong result the check finds consistent is thrown as WrongResult; one the check
            // faults, or a cut-short one, is treated as forged.
            what = m.intact() ? check_->wrongResult(line) : "a message cut short";
            if (what.empty()) throw WrongResult{line};
            break;
        }
        case MessageType::stopped: {
            // The three values after the reason are read only so that intact() covers the whole
            // message.
            Completion kept;
            kept.why = static_cast<RunEnd>(m.i32());
            m.i32();
            m.i32();
            m.i32();
            if (!m.intact()) {
                what = "a message cut short";
            } else if (kept.why == RunEnd::interrupted) {
                throw Interrupted{};
            } else if (kept.why == RunEnd::outOfMemory) {
                throw std::bad_alloc();
            } else {
                what = "a stop for reason " + std::to_string(static_cast<int>(kept.why));
            }
            break;
        }
        case MessageType::ended: {
            const int said = m.i32();
            what = m.intact() ? check_->ended(said) : "a message cut short";
            // Even an end the check accepts is out of place, since another reply type was
            // expected.
            if (what.empty()) what = "the run's end in the middle of the run";
            break;
        }
        case MessageType::turn:
            // A turn where none was asked for: weighed as any turn is, for the line.
            readTurn(c, m, -1, -1, -1, true);
            what = "a turn where none was asked for";
            break;
        default:
            what = check_->unexpected(m.type());
            break;
    }
    // Every branch that does not throw comes here: the set ends and CellFailure is thrown.
    forged(c, what);
}

// Counted turns go through the plan's check, untimed ones only have routine and size index bounded
// by the shape. When i is 0 or more the turn must also be routine i at size index k in round
// batch; -1 skips that match.
MeasuredTurn Cells::readTurn(int c, MessageReader& m, int i, int k, int batch, bool counted) {
    const MeasuredTurn t = kestrova::readTurn(m);
    if (!m.intact()) forged(c, "a message cut short");
    std::string what;
    if (counted) {
        what = check_->turn(t);
    } else if (t.routine < 0 || t.routine >= shape_.routines) {
        // An untimed turn: only where it was.
        what = "a turn of routine " + std::to_string(t.routine) + " of " +
               std::to_string(shape_.routines);
    } else if (t.size < 0 || t.size >= static_cast<int>(shape_.sizes.size())) {
        what = "a turn at size index " + std::to_string(t.size) + " of " +
               std::to_string(shape_.sizes.size());
    }
    if (what.empty() && i >= 0 && (t.routine != i || t.size != k || t.batch != batch)) {
        what = "a turn of routine " + std::to_string(t.routine) + " at size index " +
               std::to_string(t.size) + " in round " + std::to_string(t.batch) + " where routine " +
               std::to_string(i) + "'s at size index " + std::to_string(k) + " was asked for";
    }
    if (!what.empty()) forged(c, what);
    return t;
}

// Starts the run in each cell in order with the same seed; cell 0's sizes go through the plan's
// check, while each plug-in cell must report exactly `sizes`.
void Cells::begin(std::uint32_t seed, const std::vector<int>& sizes) {
    seed_ = seed;
    for (int c = 0; c < static_cast<int>(cells_.size()); ++c) {
        MessageReader m = ask(c, encodeCommand(CellCommand::begin, 0, 0, 0, 0, seed),
                              MessageType::started, false);
        const Started said = readStarted(m);
        const std::vector<int>& made = said.sizes;
        const bool kept = said.mallocKept;
        if (!m.intact()) forged(c, "a message cut short");
        std::string what;
        if (c == 0) {
            what = check_->started(made);
        } else if (made != sizes) {
            what = "a start with " + std::to_string(made.size()) + " sizes other than the " +
                   std::to_string(sizes.size()) + " planned";
        }
        // Every cell must echo the seed it was given.
        if (what.empty() && said.seed != seed) what = "a start with another seed";
        if (!what.empty()) forged(c, what);
        // The allocator keeps freed memory for the run only if every cell's does.
        mallocKept_ = c == 0 ? kept : mallocKept_ && kept;
    }
}

void Cells::warmUp(int i, int k) {
    const int c = cellOf(i);
    MessageReader m = ask(c, encodeCommand(CellCommand::warmUp, i, k, 0, 0, 0), MessageType::turn);
    // Warm-up turns are read as untimed: routine and size index are checked, the plan's check is
    // not, and the round must be 0.
    readTurn(c, m, i, k, 0, false);
}

// The reply must name routine i, size index k and this round.
MeasuredTurn Cells::careful(int i, int k, int batch) {
    const int c = cellOf(i);
    MessageReader m =
        ask(c, encodeCommand(CellCommand::careful, i, k, batch, 0, 0), MessageType::turn);
    return readTurn(c, m, i, k, batch, true);
}

// reps travels in the command's repetition field; the reply must come back as round 0.
MeasuredTurn Cells::plain(int i, int k, int reps) {
    const int c = cellOf(i);
    MessageReader m =
        ask(c, encodeCommand(CellCommand::plain, i, k, 0, reps, 0), MessageType::turn);
    return readTurn(c, m, i, k, 0, true);
}

SortTimes Cells::calibrate(int round) {
    // The yardstick is a built-in routine: the five's cell times it.
    MessageReader m =
        ask(0, encodeCommand(CellCommand::calibrate, 0, 0, round, 0, 0), MessageType::calibrated);
    // The round the cell reports; it must equal `round` once the check accepts the values.
    const int said = m.i32();
    SortTimes c;
    c.wallNs = m.f64();
    c.cpuNs = m.f64();
    c.evidence = readEvidence(m);
    if (!m.intact()) forged(0, "a message cut short");
    std::string what = check_->calibrated(said, c.wallNs, c.cpuNs, c.evidence);
    if (what.empty() && said != round) what = "a calibration of round " + std::to_string(said);
    if (!what.empty()) forged(0, what);
    return c;
}

long long Cells::count(int i, int k) {
    const int c = cellOf(i);
    MessageReader m = ask(c, encodeCommand(CellCommand::count, i, k, 0, 0, 0), MessageType::count);
    const int routine = m.i32();
    const int size = m.i32();
    const long long tally = m.i64();
    if (!m.intact()) forged(c, "a message cut short");
    std::string what = check_->count(routine, size, tally);
    // Only routine and size index are matched to the request; the tally itself is judged by the
    // check.
    if (what.empty() && (routine != i || size != k))
        what = "a count of routine " + std::to_string(routine) + " where routine " +
               std::to_string(i) + "'s was asked for";
    if (!what.empty()) forged(c, what);
    return tally;
}

// Only the plan's check hears this; no cell is asked.
void Cells::warmedUp(double seconds) {
    check_->warmedUp(seconds);
}

// Passed to the plan's check alone, as warmedUp is.
void Cells::roundDone(int round) {
    check_->roundDone(round);
}

}  // namespace kestrova
