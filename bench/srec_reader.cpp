// The S-record reader's memory and speed on two files:
//
// ReadImage1MiB: a 1 MiB image in one run of S3 records of 32 octets.
// ReadOneOctetAreas384kB: 16,000 pairs of a one-octet S1 record and an S9
//   record (24 characters a pair, 384,000 in all): 16,000 areas of 1 octet.
//
// Counters per file: peak_heap_bytes (the most heap the reader held at once
// while it was constructed and read back, counted by the replaced global
// operator new at the allocator's usable size of each block), areas,
// file_octets, image_octets, and the rates of file and image octets read.
#include "support/UpdateRun.h"
#include "updateClient/CSrecords.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

std::atomic<long long> heapLive{0};
std::atomic<long long> heapPeak{0};

void* counted(void* p)
{
    if (p != nullptr) {
        const long long now = heapLive += static_cast<long long>(malloc_usable_size(p));
        long long peak = heapPeak.load();
        while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void uncounted(void* p)
{
    if (p != nullptr) {
        heapLive -= static_cast<long long>(malloc_usable_size(p));
        std::free(p);
    }
}

} // namespace

void* operator new(std::size_t n)
{
    void* p = counted(std::malloc(n == 0 ? 1 : n));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n == 0 ? 1 : n)); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

using namespace updatetest;

std::string oneOctetAreas(unsigned int pairs)
{
    std::string text;
    char line[16];
    for (unsigned int i = 0; i < pairs; ++i) {
        const unsigned int addr = (i * 16) & 0xFFFF;
        const unsigned int data = i & 0xFF;
        const unsigned int sum = 4 + (addr >> 8) + (addr & 0xFF) + data;
        std::snprintf(line, sizeof line, "S104%04X%02X%02X\n", addr, data, ~sum & 0xFF);
        text += line;
        text += "S9030000FC\n";
    }
    return text;
}

void readFile(benchmark::State& state, const std::string& text)
{
    const std::string path = "/tmp/srec_bench_" + std::to_string(getpid()) + ".s19";
    std::ofstream(path) << text;
    long long peak = 0;
    unsigned int areas = 0;
    unsigned int octets = 0;
    for (auto _ : state) {
        const long long before = heapLive.load();
        heapPeak = before;
        {
            srec::CSRecordDatei reader(path);
            octets = reader.getGesamtLaenge();
            areas = 0;
            unsigned char block[128];
            for (srec::ICSpeicherBereich* a = reader.getNaechstenBereich(true); a != nullptr;
                 a = reader.getNaechstenBereich(false)) {
                ++areas;
                while (a->read(block, sizeof block) > 0)
                    benchmark::DoNotOptimize(block[0]);
            }
        }
        peak = std::max(peak, heapPeak.load() - before);
    }
    unlink(path.c_str());
    const double iterations = static_cast<double>(state.iterations());
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["areas"] = areas;
    state.counters["file_octets"] = static_cast<double>(text.size());
    state.counters["image_octets"] = octets;
    state.counters["file_octets_per_s"] =
        benchmark::Counter(iterations * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
    state.counters["image_octets_per_s"] = benchmark::Counter(iterations * octets, benchmark::Counter::kIsRate);
}

void ReadImage1MiB(benchmark::State& state)
{
    readFile(state, srecordText({{0x100000, pattern(1 << 20, 7)}}));
}
BENCHMARK(ReadImage1MiB)->Unit(benchmark::kMillisecond);

void ReadOneOctetAreas384kB(benchmark::State& state)
{
    readFile(state, oneOctetAreas(16000));
}
BENCHMARK(ReadOneOctetAreas384kB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
