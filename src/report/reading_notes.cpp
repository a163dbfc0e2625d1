// The report's fixed words: how to read the numbers, what the verdicts mean, what each routine
// does, how "Which is faster" and a comparison of runs decide.
#include <cstdio>

#include "report_page.h"

namespace kestrova {

// Returns six notes either way. Only the first two depend on `careful`; the last four are the same
// in both cases. The notes come back in the order they are pushed.
std::vector<std::string> readingNotes(bool careful, int batches) {
    std::vector<std::string> notes;
    // This buffer is used only by the careful branch, which needs `batches` formatted into the
    // text.
    char text[512];
    if (careful) {
        // `batches` is printed as given, with no check; snprintf cuts the text at the buffer's
        // size rather than writing past it.
        std::snprintf(text, sizeof text,
                      "A point is one routine's time per sort at one size: the median of %d "
                      "batches, each the wall time of its sorts divided by their number. Every "
                      "sort has keys of its own. The band, and the range under each time in the "
                      "table, runs from the fastest batch to the slowest.",
                      batches);
        // Building a std::string from the buffer copies its contents, so the buffer can go out of
        // scope after the return.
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
    // This note and the three after it follow both branches.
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

// Five fixed label and text pairs, built afresh on each call. Nothing here reads the sorting
// routines themselves, so these descriptions stay as written whatever the routines do.
std::vector<ReportFact> builtInRoutineNotes() {
    return {
        {"Insertion Sort",
         "Takes each key in turn and moves it left, one place at a time, past every greater key "
         "of the sorted part before it: a linear search from the right. On random keys that is "
         "about n\xC2\xB2/4 moves, so its time grows as n\xC2\xB2; on keys already in order "
         "it moves nothing and is linear."},
        {"Binary Insertion Sort",
         "Finds each key's place in the sorted part by bisection, about log\xE2\x82\x82 i "
         "comparisons, then shifts every greater key one place right to make room. Its "
         "comparisons grow as n log n but its shifts still as n\xC2\xB2: it is quadratic, "
         "below insertion sort where comparing costs more than moving."},
        {"Shell Sort",
         "Runs insertion passes with the gaps 1093, 364, 121, 40, 13, 4 and 1, but each pass "
         "orders only one chain: i advances by the gap, so only the keys at multiples of the gap "
         "are sorted. The last pass, gap 1, is a plain insertion sort over keys the earlier "
         "passes hardly touched, so this Shell sort is quadratic and close to insertion sort, "
         "unlike the usual one."},
        {"Merge Sort",
         "Halves the keys down to pieces of up to 5 keys, insertion-sorts each piece, and "
         "merges the sorted halves into a new array allocated at every node of the recursion "
         "and freed after. It grows as n log n, and its time includes those allocations."},
        {"Quick Sort",
         "Takes the median of the first, middle and last keys as the pivot, partitions around "
         "it, and leaves pieces below 4 keys to insertion sort. On random keys it grows as "
         "n log n. On equal keys, or few distinct ones, each partition of equal keys splits off "
         "one key, so it becomes quadratic."},
    };
}

// Six entries. Only the fourth depends on `careful`, through the conditional appended to its text.
std::vector<ReportFact> verdictWords(bool careful) {
    return {
        {"n, n log n, n\xC2\xB2",
         "The class whose shape fits the times at every size measured, within their noise: "
         "double the keys and the time doubles (n), doubles and a little more (n log n), or "
         "quadruples (n\xC2\xB2)."},
        {"n or n log n",
         "Both fit: over these sizes the two differ too little to tell apart. A wider range of "
         "sizes separates them."},
        {"below n",
         "Grows more slowly than n over the sizes measured: fixed costs (the call, allocating, "
         "the first cache misses) still outweigh the work that grows with the keys. Larger "
         "sizes show its class."},
        {"above n\xC2\xB2",
         std::string("Grows faster than n\xC2\xB2 over the sizes measured. Common causes: the "
                     "keys outgrowing a cache part-way (a step up where they no longer fit), "
                     "other work on the machine during the larger sizes, or the processor "
                     "slowing down as it heats. ") +
             (careful ? "Look in the table where the step is, and whether those points are "
                        "marked as disturbed."
                      : "Run again with --careful and look where the step is.")},
        {"between n and n log n, between n log n and n\xC2\xB2",
         "No class fits within the noise, and the exponent lies between theirs."},
        {"exponent b \xC2\xB1 e",
         "The slope of log time against log keys: the time grows as n^b. About 1 for n, a "
         "little above 1 for n log n at these sizes (about 1.1), 2 for n\xC2\xB2. The "
         "\xC2\xB1 is the slope's standard error, from how far the points scatter about the "
         "line: b \xC2\xB1 2e is a rough 95 % range. Two sizes fix the line and give no "
         "\xC2\xB1."},
    };
}

// The two numbers fill the two %d in order. Each %% prints one percent sign, since the text passes
// through snprintf's format. Text longer than the 1024-byte buffer is cut there by snprintf.
std::string whichIsFasterNote(int batches, int sizes) {
    char text[1024];
    std::snprintf(
        text, sizeof text,
        "Each sentence compares two routines at one size by their %d batches each. A two-sided "
        "Mann\xE2\x80\x93Whitney U test ranks the batches of both together and asks whether "
        "one routine's rank lower than chance allows. Across the %d sizes Holm's correction "
        "holds the chance that a pair is called different at any size where it is not below "
        "5 %%. The amount is the Hodges\xE2\x80\x93Lehmann estimate, the median ratio of "
        "every batch of the one to every batch of the other, with its 95 %% interval in "
        "brackets. Faster by 12 %% means that the other takes 12 %% longer. \xE2\x80\x9C"
        "Cannot be "
        "told apart\xE2\x80\x9D means no difference larger than the batches' own scatter, "
        "not that the times are equal. The interval is each size's own, not corrected across "
        "the sizes as the test is: it can leave out 1 at a size where the corrected test "
        "still cannot tell the two apart. Where other work disturbed a point's wall times, the "
        "two routines are compared by their time on the processor there, and the sentence "
        "says so.",
        batches, sizes);
    return text;
}

// A plain literal, not a format, so each single % is written as is, unlike in `whichIsFasterNote`.
// It takes no parameters, so it names neither batches nor sizes. The split before "Cannot tell"
// has the same reason: an escape followed directly by the hex digit "C" would swallow it.
std::string changeTestNote() {
    return "At each size, a routine's batches in the later run are tested against its batches "
           "in the base run as \xE2\x80\x9CWhich is faster\xE2\x80\x9D tests two routines: "
           "a two-sided Mann\xE2\x80\x93Whitney U test, Holm-corrected across the sizes, and "
           "the Hodges\xE2\x80\x93Lehmann estimate of the later time over the base time with "
           "its 95 % interval. Slower by 25 % means taking 25 % longer, faster by 25 % that "
           "the base run took 25 % longer. \xE2\x80\x9C"
           "Cannot tell\xE2\x80\x9D means no change larger than the "
           "batches' scatter, not that nothing changed. The interval is each size's own, not "
           "corrected across the sizes as the test is, so it can leave out 1 where the test "
           "cannot tell. Where other work disturbed a batch or its round's yardstick, that "
           "round divides the two times on the processor instead of the wall times, and the "
           "table marks the size.";
}

}  // namespace kestrova
