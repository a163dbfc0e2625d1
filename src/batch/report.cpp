#include "report.h"

using kestrova::routineCount;

const std::vector<double>& timesOf(const SortGraph& sg, int index) {
    const std::vector<double>* times[routineCount] = {&sg.isTimes, &sg.bisTimes, &sg.ssTimes,
                                                      &sg.msTimes, &sg.qsTimes};
    return *times[index];
}

std::vector<double>& timesOf(SortGraph& sg, int index) {
    return const_cast<std::vector<double>&>(timesOf(static_cast<const SortGraph&>(sg), index));
}
