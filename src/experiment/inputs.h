// What a run is asked to do and the inputs it refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The keys' initial order. The control window offers the first three; kestrova-batch all of them.
// Each is defined exactly beside its generator in keys.h.
enum class KeyOrder {
    random,
    ordered,
    reversed,
    nearlySorted,
    fewUnique,
    organPipe,
    sawtooth,
    equal,
};
// Every order, in the enum's order: for tables and --order's list.
constexpr KeyOrder allKeyOrders[] = {
    KeyOrder::random,    KeyOrder::ordered,   KeyOrder::reversed, KeyOrder::nearlySorted,
    KeyOrder::fewUnique, KeyOrder::organPipe, KeyOrder::sawtooth, KeyOrder::equal,
};
// The order's name on the command line and in the JSON: "random", "ordered", "reversed",
// "nearly-sorted", "few-unique", "organ-pipe", "sawtooth", "equal".
const char* keyOrderName(KeyOrder order);
// The order `name` names, as keyOrderName spells it; false (and `order` unchanged) otherwise.
bool keyOrderFromName(const std::string& name, KeyOrder& order);
// True for the orders whose keys come from the seed: random, nearly-sorted and few-unique.
bool orderUsesSeed(KeyOrder order);

// How the sizes of a run lie between its bounds: evenly spaced, as the control window samples
// them, or at equal ratios, as a growth fit needs.
enum class Spacing { linear, geometric };
// "linear" or "geometric", on the command line and in the JSON.
const char* spacingName(Spacing spacing);
bool spacingFromName(const std::string& name, Spacing& spacing);

// What a run is asked to do, as the control window's fields hold it (raw doubles).
struct RunInputs {
    double lower = 1000;
    double upper = 10000;
    double points = 10;
    double iterations = 4;
    KeyOrder order = KeyOrder::random;
    // Orders that use a seed only (orderUsesSeed). Without one, the run takes the calendar seconds
    // times the key count when it makes the key file (clockSeed), as the control window does, and
    // its sink is told which.
    std::optional<std::uint32_t> seed;
};

// The record's title and the browser's line for these inputs.
struct RunLabels {
    std::string title;
    std::string browserLine;
};
RunLabels runLabels(const RunInputs& in);

// Most repetitions a run accepts: every repetition sorts its own copy of the file, and all copies
// of one routine's turn are held at once.
constexpr int maxSortIterations = 1000000;
// Most batches (rounds) a careful run takes: --batches, and what a saved run may hold per point.
constexpr int maxBatches = 1000;

// True when a run goes ahead at all: upper above lower, at least one iteration. The control window
// returns silently otherwise.
bool passesGuards(const RunInputs& in);
// Empty when all four inputs are finite numbers; otherwise runRefusal's line that names the first
// that is not. It holds whatever the other inputs are.
std::string notFiniteRefusal(double lower, double upper, double points, double iterations);
// Empty when the inputs lie in the ranges a run can honour (read as raw doubles, after the
// silent guards upper > lower and iterations >= 1 have passed); otherwise the console line that
// says why not. Memory is not looked at here.
std::string rangeRefusal(double lower, double upper, double points, double iterations);
// rangeRefusal, then the memory the control window's run of these inputs needs against
// `availableBytes`: the console line that says why not, or empty.
std::string runRefusal(double lower, double upper, double points, double iterations,
                       double availableBytes);

}  // namespace kestrova
