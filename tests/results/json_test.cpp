// A run record written as JSON and read back in-process: what the machine says goes into the
// JSON whatever bytes it is made of.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "record_analysis.h"
#include "json_reader.h"
#include "json_writer.h"

namespace {

using namespace kestrova;

// A record of one routine at two sizes, one batch each.
RunRecord smallRecord() {
    RunRecord r;
    r.inputs.lower = 10;
    r.inputs.upper = 20;
    r.inputs.points = 2;
    r.inputs.iterations = 1;
    r.inputs.seed = 3;
    r.routines.push_back(recordRoutine(builtinRoutines()[4]));
    r.sizes = {10, 20};
    r.batches = 1;
    r.points.assign(1, std::vector<PointRecord>(2));
    r.points[0][0].wall = {100};
    r.points[0][0].cpu = {90};
    r.points[0][1].wall = {250};
    r.points[0][1].cpu = {240};
    return r;
}

TEST(Json, TextFromTheMachineThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    struct Case {
        const char* name;
        std::string host, cpu;
        std::string hostRead, cpuRead;
    };
    const Case cases[] = {
        {"plain", "vm", "Xeon", "vm", "Xeon"},
        {"a byte that starts no character", "host\xff", "Xeon", "host\xEF\xBF\xBD", "Xeon"},
        {"a character cut short", "host", "Xeon \xC3", "host", "Xeon \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord r = smallRecord();
        r.machine.hostName = c.host;
        r.machine.cpuModel = c.cpu;
        std::string text;
        ASSERT_NO_THROW(text = toJson(r, analyseRecord(r)));
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(json.is_discarded());
        EXPECT_EQ(json["context"]["host_name"], c.hostRead);
        EXPECT_EQ(json["context"]["cpu_model"], c.cpuRead);
        RunRecord back;
        std::string reason;
        EXPECT_TRUE(readRecord(text, back, reason)) << reason;
        EXPECT_EQ(back.machine.hostName, c.hostRead);
    }
}

}  // namespace
