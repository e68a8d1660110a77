// Throughput of gzcompress and gzdecompress beside zlib's plain one-call deflate and inflate of the same
// data, for 1 KB game messages and a 1 MB text, and of the game-server frame reader on frames of the 1 KB
// messages. Speeds are in bytes of text per second; the helper and frame rows carry `vs_zlib`, their
// speed as a fraction of zlib's inflate or deflate measured just before them.

#include "GameFrame.h"
#include "GzipHelper.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Word-like text with the repetition of real messages.
Bytes makeText(std::mt19937& rng, size_t size) {
    static const char* const kWords[] = {"the ",   "card ", "player ", "table ", "deals ", "a ",    "round ",
                                         "score ", "of ",   "hand ",   "wins ",  "bid ",   "seat ", "trump ",
                                         "{\"",    "\":",   ",",       "}\n",    "0",      "7",     "42 "};
    Bytes text;
    while (text.size() < size) {
        const char* word = kWords[rng() % (sizeof kWords / sizeof *kWords)];
        text.insert(text.end(), word, word + std::char_traits<char>::length(word));
    }
    text.resize(size);
    return text;
}

struct Corpus {
    std::vector<Bytes> texts;
    std::vector<Bytes> members;
    size_t maxText = 0;
    size_t maxMember = 0;
};

Corpus makeCorpus(size_t count, size_t size) {
    std::mt19937 rng(1234);
    Corpus corpus;
    for (size_t i = 0; i < count; ++i) {
        Bytes text = makeText(rng, size);
        Bytes member(std::max<size_t>(3 * text.size(), 128));
        unsigned long length = member.size();
        if (gzcompress(text.data(), text.size(), member.data(), &length) != 0) {
            std::abort();
        }
        member.resize(length);
        corpus.maxText = std::max(corpus.maxText, text.size());
        corpus.maxMember = std::max(corpus.maxMember, member.size());
        corpus.texts.push_back(std::move(text));
        corpus.members.push_back(std::move(member));
    }
    return corpus;
}

enum CorpusId { kMessages, kLargeText, kCorpusCount };

const Corpus& corpus(CorpusId id) {
    static const Corpus corpora[kCorpusCount] = {makeCorpus(64, 1024), makeCorpus(1, 1 << 20)};
    return corpora[id];
}

unsigned long zlibInflate(Bytes& member, unsigned char* out, unsigned long capacity) {
    z_stream s{};
    inflateInit2(&s, 15 + 16);
    s.next_in = member.data();
    s.avail_in = static_cast<uInt>(member.size());
    s.next_out = out;
    s.avail_out = static_cast<uInt>(capacity);
    if (inflate(&s, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    inflateEnd(&s);
    return s.total_out;
}

unsigned long zlibDeflate(Bytes& text, unsigned char* out, unsigned long capacity) {
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    s.next_in = text.data();
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = out;
    s.avail_out = static_cast<uInt>(capacity);
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    deflateEnd(&s);
    return s.total_out;
}

unsigned long helperInflate(Bytes& member, unsigned char* out, unsigned long capacity) {
    unsigned long length = capacity;
    if (gzdecompress(member.data(), member.size(), out, &length) != 0) {
        std::abort();
    }
    return length;
}

unsigned long helperDeflate(Bytes& text, unsigned char* out, unsigned long capacity) {
    unsigned long length = capacity;
    if (gzcompress(text.data(), text.size(), out, &length) != 0) {
        std::abort();
    }
    return length;
}

enum Direction { kInflate, kDeflate, kDirectionCount };

// zlib's seconds per byte of text, left by each baseline run for the helper run that follows it.
double zlibSecondsPerByte[kDirectionCount][kCorpusCount];

void run(benchmark::State& state, Direction direction, CorpusId id, bool helper) {
    Corpus work = corpus(id);
    // The capacities the game's callers give: 30 times the member when inflating, three times the text
    // (at least 128 bytes) when compressing.
    Bytes out(direction == kInflate ? 30 * work.maxMember : std::max<size_t>(3 * work.maxText, 128));
    size_t i = 0;
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        unsigned long written;
        if (direction == kInflate) {
            const unsigned long capacity = 30 * work.members[i].size();
            written = helper ? helperInflate(work.members[i], out.data(), capacity)
                             : zlibInflate(work.members[i], out.data(), capacity);
        } else {
            const unsigned long capacity = std::max<size_t>(3 * work.texts[i].size(), 128);
            written = helper ? helperDeflate(work.texts[i], out.data(), capacity)
                             : zlibDeflate(work.texts[i], out.data(), capacity);
        }
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
        bytes += work.texts[i].size();
        i = (i + 1) % work.texts.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double secondsPerByte = seconds / static_cast<double>(bytes);
    if (helper) {
        state.counters["vs_zlib"] = zlibSecondsPerByte[direction][id] / secondsPerByte;
    } else {
        zlibSecondsPerByte[direction][id] = secondsPerByte;
    }
}

// The frame reader as the receive thread runs it, reading each frame from memory.
void BM_readFrame_1KB_messages(benchmark::State& state) {
    const Corpus& work = corpus(kMessages);
    std::vector<std::string> frames;
    for (const Bytes& member : work.members) {
        const uint32_t length = static_cast<uint32_t>(member.size() + 4);
        std::string frame = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                             static_cast<char>(length >> 8), static_cast<char>(length)};
        frames.push_back(frame.append(member.begin(), member.end()));
    }
    const std::string* frame = nullptr;
    size_t offset = 0;
    const FrameSource source = [&](unsigned char* data, size_t size) {
        memcpy(data, frame->data() + offset, size);
        offset += size;
        return true;
    };
    size_t i = 0;
    size_t bytes = 0;
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame = &frames[i];
        offset = 0;
        if (readFrame(source, &text) != FrameRead::Text) {
            std::abort();
        }
        benchmark::DoNotOptimize(text.data());
        bytes += text.size();
        i = (i + 1) % frames.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["vs_zlib"] =
        zlibSecondsPerByte[kInflate][kMessages] / (seconds / static_cast<double>(bytes));
}

BENCHMARK_CAPTURE(run, zlib_inflate_1KB_messages, kInflate, kMessages, false);
BENCHMARK_CAPTURE(run, gzdecompress_1KB_messages, kInflate, kMessages, true);
BENCHMARK(BM_readFrame_1KB_messages);
BENCHMARK_CAPTURE(run, zlib_inflate_1MB_text, kInflate, kLargeText, false);
BENCHMARK_CAPTURE(run, gzdecompress_1MB_text, kInflate, kLargeText, true);
BENCHMARK_CAPTURE(run, zlib_deflate_1KB_messages, kDeflate, kMessages, false);
BENCHMARK_CAPTURE(run, gzcompress_1KB_messages, kDeflate, kMessages, true);
BENCHMARK_CAPTURE(run, zlib_deflate_1MB_text, kDeflate, kLargeText, false);
BENCHMARK_CAPTURE(run, gzcompress_1MB_text, kDeflate, kLargeText, true);

}  // namespace

BENCHMARK_MAIN();
