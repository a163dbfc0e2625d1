// Where a turn's time went: preempted, asleep, or shared with threads left running, from the
// kernel's evidence; the clocks' rule where there is none; and which turns are timed again.
#include <gtest/gtest.h>

#include "preemption.h"

namespace {

using namespace kestrova;

// Evidence of a thread that queued `runQueueNs` and switched `voluntary` times of its own accord;
// `otherThreads` threads were alive when its turn began and used `otherNs` meanwhile.
KernelEvidence seen(double runQueueNs, long long voluntary, int otherThreads = 0,
                    double otherNs = 0) {
    KernelEvidence e;
    e.runQueueNs = runQueueNs;
    e.voluntarySwitches = voluntary;
    e.involuntarySwitches = 0;
    e.otherThreads = otherThreads;
    e.otherThreadsNs = otherNs;
    return e;
}

TEST(TurnLoss, TheKernelsEvidenceTellsPreemptionSleepAndLeftoverThreadsApart) {
    struct Case {
        const char* name;
        double wallNs, cpuNs;  // per sort; cpu is the process clock, every thread
        KernelEvidence evidence;
        double preemptedNs, sleptNs, onProcessorNs;
        bool lostToOtherWork, otherThreadsRan;
    };
    const Case cases[] = {
        {"a quiet turn", 1e6, 0.999e6, seen(0, 0), 1e3, 0, 0.999e6, false, false},
        // Two programs beside it on its processor: it had a third of the time.
        {"preempted by two busy programs", 3e6, 1e6, seen(2e6, 0), 2e6, 0, 1e6, true, false},
        // The clocks alone called this one preempted too, and it was timed again for nothing.
        {"sleeps a millisecond of its own accord", 1.1e6, 0.1e6, seen(0, 1), 0, 1e6, 0.1e6, false,
         false},
        // It never gave the processor up: what is missing went to interrupts or a hypervisor.
        {"interrupted without sleeping", 1.05e6, 1e6, seen(0, 0), 0.05e6, 0, 1e6, true, false},
        {"sleeps and is preempted too", 2.1e6, 0.1e6, seen(1e6, 1), 1e6, 1e6, 0.1e6, true, false},
        // A thread a plug-in forgot spins beside it on its processor: the process clock counts
        // the spinner's time as the routine's, and the run queue shows what the routine lost.
        {"a leftover thread spins beside it", 2e6, 2e6, seen(1e6, 0, 1, 1e6), 1e6, 0, 1e6, true,
         true},
        // A parallel sort starts its threads and joins them within its turn: its own work.
        {"a parallel sort's own threads", 1.1e6, 4e6, seen(0, 3, 0, 3e6), 0, 0.1e6, 4e6, false,
         false},
        {"no evidence: the clocks' rule", 1.1e6, 0.1e6, KernelEvidence{}, 1e6, 0, 0.1e6, true,
         false},
        {"no evidence, a quiet turn", 1e6, 0.999e6, KernelEvidence{}, 1e3, 0, 0.999e6, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TurnLoss loss = turnLoss(c.wallNs, c.cpuNs, c.evidence);
        EXPECT_NEAR(loss.preemptedNs, c.preemptedNs, 1);
        EXPECT_NEAR(loss.sleptNs, c.sleptNs, 1);
        EXPECT_NEAR(loss.onProcessorNs, c.onProcessorNs, 1);
        EXPECT_EQ(loss.lostToOtherWork, c.lostToOtherWork);
        EXPECT_EQ(loss.otherThreadsRan, c.otherThreadsRan);
        EXPECT_EQ(loss.fromKernel, c.evidence.known());
    }
}

TEST(TurnLoss, ALongTurnWhoseSmallLossTheKernelMeasuredIsKept) {
    struct Case {
        const char* name;
        double wallNs, cpuNs;  // per sort
        KernelEvidence evidence;
        int sorts;
        bool rerun;
    };
    const Case cases[] = {
        {"a quiet turn", 1e6, 1e6, seen(0, 0), 4, false},
        {"a short turn that lost 5 %", 1.05e6, 1e6, seen(0.05e6, 0), 4, true},
        // Seconds long: housekeeping alone takes a percent or two, known exactly.
        {"a long turn that lost 2 %", 1.02e9, 1e9, seen(0.02e9, 0), 4, false},
        {"a long turn that lost a third", 1.5e9, 1e9, seen(0.5e9, 0), 4, true},
        {"a long turn without evidence", 1.02e9, 1e9, KernelEvidence{}, 4, true},
        {"a long turn beside a leftover thread", 1.02e9, 2e9, seen(0.02e9, 0, 1, 1e9), 4, true},
        {"a routine that sleeps is not timed again", 1.1e6, 0.1e6, seen(0, 1), 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TurnLoss loss = turnLoss(c.wallNs, c.cpuNs, c.evidence);
        EXPECT_EQ(worthRerunning(loss, c.wallNs, c.wallNs * c.sorts), c.rerun);
    }
}

}  // namespace
