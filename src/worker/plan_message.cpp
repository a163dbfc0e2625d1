// The plan message, field by field in one order both ways.
#include "plan_message.h"

namespace kestrova {

// Writes the fields in exactly the order decodePlan reads them; any field added here must be added
// there at the same place.
std::string encodePlan(const PlanMessage& m) {
    const RunPlan& p = m.plan;
    MessageWriter w(MessageType::plan);
    w.f64(p.inputs.lower).f64(p.inputs.upper).f64(p.inputs.points).f64(p.inputs.iterations);
    // The optional seed goes as a flag and a value, the value 0 when absent, so the message layout
    // never changes.
    w.i32(static_cast<int>(p.inputs.order))
        .i32(p.inputs.seed ? 1 : 0)
        .u32(p.inputs.seed.value_or(0));
    w.i32(static_cast<int>(p.spacing)).i32(static_cast<int>(p.method)).i32(p.batches);
    w.i32(p.counts ? 1 : 0).i32(p.checkResults ? 1 : 0).f64(p.warmUp).i32(p.calibrate ? 1 : 0);
    w.i32(p.kernelEvidence ? 1 : 0);
    w.i32(m.quiet ? 1 : 0).i32(m.progressBar ? 1 : 0).f64(m.turnLimit).i32(m.cell ? 1 : 0);
    // The routine count precedes the indices so the reader knows how many follow.
    w.u32(static_cast<std::uint32_t>(m.chosen.size()));
    for (int index : m.chosen)
        w.i32(index);
    return w.bytes();
}

bool decodePlan(MessageReader& r, PlanMessage& m) {
    if (r.type() != MessageType::plan) return false;
    RunPlan& p = m.plan;
    p.inputs.lower = r.f64();
    p.inputs.upper = r.f64();
    p.inputs.points = r.f64();
    p.inputs.iterations = r.f64();
    p.inputs.order = static_cast<KeyOrder>(r.i32());
    // The seed value is read even when unset, to stay aligned with what follows.
    const bool seeded = r.i32() != 0;
    const std::uint32_t seed = r.u32();
    if (seeded) p.inputs.seed = seed;
    p.spacing = static_cast<Spacing>(r.i32());
    p.method = static_cast<Method>(r.i32());
    p.batches = r.i32();
    p.counts = r.i32() != 0;
    p.checkResults = r.i32() != 0;
    p.warmUp = r.f64();
    p.calibrate = r.i32() != 0;
    p.kernelEvidence = r.i32() != 0;
    m.quiet = r.i32() != 0;
    m.progressBar = r.i32() != 0;
    m.turnLimit = r.f64();
    m.cell = r.i32() != 0;
    const std::uint32_t count = r.u32();
    m.chosen.clear();
    // Stops as soon as the reader is no longer intact, so a corrupt count cannot make it push that
    // many indices.
    for (std::uint32_t i = 0; i < count && r.intact(); ++i)
        m.chosen.push_back(r.i32());
    // The plan is accepted only if every field, indices included, was read without running out.
    return r.intact();
}

}  // namespace kestrova
