#include <cstdio>

#include "report_page.h"

namespace kestrova {

std::vector<std::string> readingNotes(bool careful, int batches) {
    std::vector<std::string> notes;
    char text[512];
    if (careful) {
        std::snprintf(text, sizeof text,
                      "A point is one routine's time per sort at one size: the median of %d "
                      "batches, each the wall time of its sorts divided by their number. Every "
                      "sort has keys of its own. The band, and the range under each time in the "
                      "table, runs from the fastest batch to the slowest.",
                      batches);
        notes.push_back(text);
        notes.push_back(
            "Where two routines' ranges overlap, this run cannot tell them apart at that size: "
            "their order there may change from one run to the next. Run again before ranking "
            "them.");
    } else {
        notes.push_back(
            "A point is one routine's time per sort at one size: the wall time of one batch of "
            "sorts, divided by their number. It is a single measurement: one interruption can "
            "lift it several times over, so one bent curve is not a finding. Run again, or use "
            "--careful, which takes the median of several batches and shows their range.");
        notes.push_back(
            "The repetitions sort identical copies of the same keys, and the processor learns "
            "them: more repetitions make a point more optimistic, not more exact.");
    }
    notes.push_back(
        "Merge sort's time includes its allocations: it takes a new array at every step of its "
        "recursion and frees it again.");
    notes.push_back(
        "The curves join the measured points; they are not fitted. The growth verdicts compare "
        "the times with n, n log n and n\xC2\xB2, and give the exponent b of time \xE2\x88\x9D "
        "n^b: 1 for n, a little above 1 for n log n over these sizes, 2 for n\xC2\xB2.");
    notes.push_back(
        "On the log time axis equal steps are equal ratios, so curves of every speed show "
        "together and a constant factor is a constant distance. The linear axis starts at 0 and "
        "shows how much longer one routine takes than another. A time of 0, shorter than the "
        "clock could measure, cannot be shown on a log axis: it is an open mark on the bottom "
        "edge.");
    notes.push_back(
        "A processor's speed changes from one second to the next (frequency scaling, other "
        "work, its temperature). Compare runs made on the same machine under the same "
        "conditions, and keep the machine's lines below with the numbers.");
    return notes;
}

}  // namespace kestrova
