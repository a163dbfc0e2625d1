// The messages between kestrova-batch and its worker process, in a small versioned binary
// format: a header (magic, version, type, length) and a payload of fixed-size numbers and
// length-prefixed texts. Both ends are the same binary, so numbers travel in the machine's order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "preemption.h"
#include "sink.h"

namespace kestrova {

constexpr std::uint32_t protocolMagic = 0x4b535457;  // "KSTW"
constexpr std::uint8_t protocolVersion = 2;

enum class MessageType : std::uint8_t {
    // worker -> main
    hello = 1,    // the plug-ins loaded: their names, in load order
    refused,      // a plug-in cannot serve: the line that says why (status 2)
    started,      // seed, sizes, whether the allocator keeps freed memory
    turn,         // one measured turn
    count,        // one counting twin's tally
    warmedUp,     // seconds of warm-up
    roundDone,    // a round of the shuffled method is complete
    calibrated,   // a round's calibration turn
    stopped,      // what a run that stopped keeps
    wrongResult,  // a routine's result was wrong, or it wrote outside its keys
    ended,        // the run's end; the worker exits after it
    // main -> worker
    plan = 64,  // the run to measure
    command,    // a cell's next piece of work (CellCommand), answered by one message
};

// What kestrova-batch asks of a cell, and the message that answers it: started, a turn (an
// untimed one for a warm-up), calibrated or count; or wrongResult or stopped instead.
enum class CellCommand : std::int32_t {
    begin,      // make the keys from the seed
    warmUp,     // an untimed turn
    careful,    // a careful run's turn, run again while disturbed
    plain,      // a turn of the size-by-size method
    calibrate,  // a round's calibration turn
    count,      // a counting twin's tally
};

// A command message: the work, and its routine, size index, round, copies and seed where it has
// them.
std::string encodeCommand(CellCommand command, int routine, int k, int batch, int reps,
                          std::uint32_t seed);

// A message's payload being written.
class MessageWriter {
public:
    explicit MessageWriter(MessageType type) : type_(type) {}
    MessageWriter& u32(std::uint32_t v) { return raw(&v, sizeof v); }
    MessageWriter& i32(std::int32_t v) { return raw(&v, sizeof v); }
    MessageWriter& i64(std::int64_t v) { return raw(&v, sizeof v); }
    MessageWriter& f64(double v) { return raw(&v, sizeof v); }
    MessageWriter& text(const std::string& s);
    // Header and payload, ready to write.
    std::string bytes() const;

private:
    MessageWriter& raw(const void* data, std::size_t size);
    MessageType type_;
    std::string payload_;
};

// A received message's payload being read; reading past its end marks it broken.
class MessageReader {
public:
    MessageReader(MessageType type, std::string payload)
        : type_(type), payload_(std::move(payload)) {}
    MessageType type() const { return type_; }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::int64_t i64() { return read<std::int64_t>(); }
    double f64() { return read<double>(); }
    std::string text();
    // True when every read found its bytes.
    bool intact() const { return intact_; }

private:
    template <typename T>
    T read() {
        T v{};
        if (at_ + sizeof v > payload_.size()) {
            intact_ = false;
            return v;
        }
        std::memcpy(&v, payload_.data() + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    MessageType type_;
    std::string payload_;
    std::size_t at_ = 0;
    bool intact_ = true;
};

// A turn's kernel evidence, field by field in one order both ways.
void writeEvidence(MessageWriter& m, const KernelEvidence& e);
KernelEvidence readEvidence(MessageReader& m);
// A measured turn with its evidence, the same way.
void writeTurn(MessageWriter& m, const MeasuredTurn& t);
MeasuredTurn readTurn(MessageReader& m);

// What a worker says as its run starts: the seed it took, whether its allocator keeps freed
// memory, and the sizes it made keys for.
struct Started {
    std::uint32_t seed = 0;
    bool mallocKept = false;
    std::vector<int> sizes;
};
void writeStarted(MessageWriter& m, const Started& s);
Started readStarted(MessageReader& m);

// Writes all of `bytes` to `fd`, going on after interruptions; false when the other end is gone.
bool writeAll(int fd, const std::string& bytes);

// Splits a stream of bytes into messages.
class MessageStream {
public:
    // Adds bytes read from the pipe.
    void add(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next complete message into `message`; false when none is complete yet. `broken` is set
    // when the bytes are not a message of this version (a stray write into the pipe).
    bool next(MessageReader& message, bool& broken);
    bool empty() const { return buffer_.empty(); }

private:
    std::string buffer_;
};

}  // namespace kestrova
