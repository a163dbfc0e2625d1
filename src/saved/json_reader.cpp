// The reader of saved runs: the text parsed as it is read, each benchmark entry taken into the
// record as soon as the parser has it whole, and every field checked before it is taken.
#include "json_reader.h"

#include <iterator>

#include "saved_run_parts.h"

namespace kestrova {

namespace {

using namespace saved;

// A TextSource's bytes as nlohmann's parser reads an input iterator: a byte at a time, from a
// buffer refilled as it empties.
class SourceBytes {
public:
    explicit SourceBytes(const TextSource& source) : source_(source), buffer_(1 << 16) {}
    bool atEnd() {
        if (at_ == filled_ && !ended_) {
            filled_ = source_(buffer_.data(), buffer_.size());
            at_ = 0;
            ended_ = filled_ == 0;
        }
        return at_ == filled_;
    }
    const char& current() const { return buffer_[at_]; }
    void advance() { ++at_; }

private:
    const TextSource& source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, filled_ = 0;
    bool ended_ = false;
};

class SourceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    SourceIterator() = default;  // the end
    explicit SourceIterator(SourceBytes& bytes) : bytes_(&bytes) {}
    reference operator*() const { return bytes_->current(); }
    SourceIterator& operator++() {
        bytes_->advance();
        return *this;
    }
    bool operator==(const SourceIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }

private:
    bool atEnd() const { return !bytes_ || bytes_->atEnd(); }
    SourceBytes* bytes_ = nullptr;
};

// Parses the text between `first` and `last` into a record: the top object's "context" and
// "record" are kept whole, "benchmarks" is taken entry by entry, and the rest (the analysis a run
// wrote, which analyseRecord remakes) is dropped as it is read.
// nlohmann's destructor takes a tree apart through a vector it allocates, so a tree dropped while
// memory runs out would end the program from a destructor. Emptying it leaves first frees without
// allocating; the parse keeps no container deeper than keptDepth, which bounds the recursion.
constexpr int keptDepth = 4;

void dismantle(Json& value) {
    if (!value.is_structured()) return;
    for (Json& inner : value)
        dismantle(inner);
    value.clear();
}

struct Dismantled {
    Json json;
    ~Dismantled() { dismantle(json); }
};

template <typename Iterator>
bool parseRecord(Iterator first, Iterator last, RunRecord& record, std::string& reason) {
    using Event = Json::parse_event_t;
    RunRecord r;
    Entries entries;
    std::string key;  // the top object's member being read
    bool inBenchmarks = false;
    const Json::parser_callback_t take = [&](int depth, Event event, Json& parsed) {
        if (depth == 0 && event == Event::array_start) refuse("it is not a JSON object");
        if (depth == 1) {
            if (event == Event::key) {
                key = parsed.get<std::string>();
                return key == "context" || key == "benchmarks" || key == "record" ||
                       key == "calibration";
            }
            if (event == Event::array_start) inBenchmarks = key == "benchmarks";
            if (event == Event::array_end) inBenchmarks = false;
            return true;
        }
        if (depth >= keptDepth && (event == Event::object_start || event == Event::array_start))
            return false;  // deeper than anything a run writes
        if (inBenchmarks && depth == 2 &&
            (event == Event::object_end || event == Event::array_end || event == Event::value)) {
            entries.take(parsed);
            return false;  // its times are in the record now
        }
        return true;
    };
    try {
        Dismantled parsed{Json::parse(std::move(first), std::move(last), take, false)};
        const Json& json = parsed.json;
        if (json.is_discarded()) {
            reason = "it is not JSON";
            return false;
        }
        if (!json.is_object()) refuse("it is not a JSON object");
        readContext(json, r);
        if (!member(json, "benchmarks", "the file").is_array())
            refuse("its \"benchmarks\" is not an array");
        entries.fill(r);
        readBounds(json, r);
        readCalibration(json, r);
    } catch (const Refusal& refusal) {
        reason = refusal.reason;
        return false;
    }
    record = std::move(r);
    return true;
}

}  // namespace

bool readRecord(const TextSource& source, RunRecord& record, std::string& reason) {
    SourceBytes bytes(source);
    return parseRecord(SourceIterator(bytes), SourceIterator(), record, reason);
}

bool readRecord(const std::string& text, RunRecord& record, std::string& reason) {
    return parseRecord(text.begin(), text.end(), record, reason);
}

}  // namespace kestrova
