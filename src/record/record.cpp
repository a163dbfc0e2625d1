// The run record's routines, its recorded times and its title.
#include "record.h"

#include <algorithm>
#include <cstdio>

#include "kestrova_version.h"
#include "routine_name.h"
#include "statistics.h"

namespace kestrova {

RecordRoutine recordRoutine(const Routine& routine) {
    return {routine.name, csvColumn(routine.name), routine.label, routine.sortIndex};
}

RecordRoutine recordRoutine(const std::string& name) {
    // One of the five takes the table's own name, column and label; any other name is read as a
    // plug-in, labelled by its name, with sortIndex -1.
    const int index = builtinIndex(name);
    if (index < 0) return {name, csvColumn(name), name, -1};
    const BuiltinRoutine& b = builtinTable()[index];
    return {b.name, b.column, b.label, index};
}

TurnLoss batchLoss(const PointRecord& p, std::size_t b) {
    return batchLoss(p.wall, p.cpu, p.evidence, b);
}

double RunRecord::recorded(int routine, int size) const {
    const std::vector<double>& walls = points[routine][size].wall;
    // A single batch is returned as it stands; more batches give their median.
    return walls.size() == 1 ? walls[0] : median(walls);
}

bool RunRecord::hasTheFive() const {
    // Each of the five must appear as some routine's sortIndex; order and any plug-ins beside them
    // do not matter.
    for (std::size_t i = 0; i < builtinTable().size(); ++i) {
        if (std::none_of(routines.begin(), routines.end(), [i](const RecordRoutine& r) {
                return r.sortIndex == static_cast<int>(i);
            }))
            return false;
    }
    return true;
}

int RunRecord::routineIndex(const std::string& name) const {
    // The first routine whose name matches exactly wins.
    for (std::size_t i = 0; i < routines.size(); ++i) {
        if (routines[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void describeThisProgram(RunRecord& record) {
    record.version = KESTROVA_VERSION;
    record.buildType = KESTROVA_BUILD_TYPE;
#if defined(__clang__)
    record.compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
    record.compiler = "GCC " __VERSION__;
#endif
}

std::string recordTitle(const RunRecord& record) {
    // With a keys file, snprintf cuts the title to recordTitleSize - 1 characters, and the bounds
    // are cast to int, so 9.9 prints as 9.
    if (record.keysFile.empty()) return runLabels(record.inputs).title;
    char title[recordTitleSize];
    std::snprintf(title, sizeof title, "Sort Times for the Keys of %s in Range %d to %d",
                  record.keysFile.c_str(), static_cast<int>(record.inputs.lower),
                  static_cast<int>(record.inputs.upper));
    return title;
}

}  // namespace kestrova
