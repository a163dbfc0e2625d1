// The framing and the numbers and texts of the worker's messages.
#include "protocol.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrova {

namespace {

// Copied byte for byte into and out of the stream by bytes() and next(), so this struct's layout
// is the format itself, and any change to its fields changes what both ends read.
struct Header {
    std::uint32_t magic;
    std::uint8_t version;
    std::uint8_t type;
    std::uint16_t spare;
    std::uint32_t length;
};

// Longer than any message: a run's sizes are its largest part (4 bytes each), and a line of text
// a few hundred bytes.
constexpr std::uint32_t maxPayload = 1u << 30;

}  // namespace

MessageWriter& MessageWriter::raw(const void* data, std::size_t size) {
    payload_.append(static_cast<const char*>(data), size);
    return *this;
}

// A 4-byte count, then the bytes themselves: "ab" becomes the count 2 followed by 'a' and 'b', six
// bytes in all.
MessageWriter& MessageWriter::text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    payload_ += s;
    return *this;
}

// The header's length is the payload's size in bytes, and spare is always sent as 0.
std::string MessageWriter::bytes() const {
    const Header h{protocolMagic, protocolVersion, static_cast<std::uint8_t>(type_), 0,
                   static_cast<std::uint32_t>(payload_.size())};
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + payload_;
}

std::string MessageReader::text() {
    const std::uint32_t size = u32();
    // A failed length read has already cleared intact_, so a message that is broken stays broken
    // and yields empty texts from here on.
    if (!intact_ || at_ + size > payload_.size()) {
        intact_ = false;
        return {};
    }
    std::string s = payload_.substr(at_, size);
    at_ += size;
    return s;
}

// The field order here must match readEvidence exactly, because nothing in the payload marks where
// one field ends.
void writeEvidence(MessageWriter& m, const KernelEvidence& e) {
    m.f64(e.runQueueNs).f64(e.otherThreadsNs).f64(e.stealNs);
    m.i64(e.voluntarySwitches).i64(e.involuntarySwitches).i32(e.otherThreads).i32(e.threadsLeft);
}

KernelEvidence readEvidence(MessageReader& m) {
    KernelEvidence e;
    e.runQueueNs = m.f64();
    e.otherThreadsNs = m.f64();
    e.stealNs = m.f64();
    e.voluntarySwitches = m.i64();
    e.involuntarySwitches = m.i64();
    e.otherThreads = m.i32();
    e.threadsLeft = m.i32();
    return e;
}

void writeTurn(MessageWriter& m, const MeasuredTurn& t) {
    m.i32(t.routine).i32(t.size).i32(t.batch).f64(t.wallNs).f64(t.cpuNs).i32(t.reruns);
    writeEvidence(m, t.evidence);
    m.i32(t.threadsLeft);
}

MeasuredTurn readTurn(MessageReader& m) {
    MeasuredTurn t;
    t.routine = m.i32();
    t.size = m.i32();
    t.batch = m.i32();
    t.wallNs = m.f64();
    t.cpuNs = m.f64();
    t.reruns = m.i32();
    t.evidence = readEvidence(m);
    t.threadsLeft = m.i32();
    return t;
}

void writeStarted(MessageWriter& m, const Started& s) {
    // The flag travels as an i32 of 1 or 0, and the count comes before the sizes so that the
    // reader knows how many follow.
    m.u32(s.seed).i32(s.mallocKept ? 1 : 0).u32(static_cast<std::uint32_t>(s.sizes.size()));
    for (int size : s.sizes)
        m.i32(size);
}

Started readStarted(MessageReader& m) {
    Started s;
    s.seed = m.u32();
    s.mallocKept = m.i32() != 0;
    const std::uint32_t count = m.u32();
    // Stopping once the reader breaks keeps a cut-short or oversized count from pushing zeros, one
    // per missing size.
    for (std::uint32_t k = 0; k < count && m.intact(); ++k)
        s.sizes.push_back(m.i32());
    return s;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried, while a zero-byte write or any other error means the
        // other end cannot take more.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool MessageStream::next(MessageReader& message, bool& broken) {
    broken = false;
    if (buffer_.size() < sizeof(Header)) return false;
    Header h;
    std::memcpy(&h, buffer_.data(), sizeof h);
    // Checked before waiting for the payload, so a corrupt length is refused at once rather than
    // awaited.
    if (h.magic != protocolMagic || h.version != protocolVersion || h.length > maxPayload) {
        broken = true;
        return false;
    }
    // A header saying 8 with only 5 payload bytes present returns false without `broken`, and more
    // bytes can arrive through add.
    if (buffer_.size() < sizeof h + h.length) return false;
    message = MessageReader(static_cast<MessageType>(h.type), buffer_.substr(sizeof h, h.length));
    // Only the consumed message is dropped, which leaves any bytes of the following one at the
    // front of the buffer.
    buffer_.erase(0, sizeof h + h.length);
    return true;
}

std::string encodeCommand(CellCommand command, int routine, int k, int batch, int reps,
                          std::uint32_t seed) {
    // The payload is six 4-byte fields, 24 bytes, each sent even where the command does not use
    // it.
    return MessageWriter(MessageType::command)
        .i32(static_cast<std::int32_t>(command))
        .i32(routine)
        .i32(k)
        .i32(batch)
        .i32(reps)
        .u32(seed)
        .bytes();
}

}  // namespace kestrova
