// The software extended type against the x87, 10^9 generated cases per
// operation (or as many as the first argument says), on as many threads as
// the second says (8 unless given). Prints each operation's first mismatch,
// if any, and exits 1 when there is one.
#include "core/ExtendedDifferential.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    const uint64_t perOperation = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000'000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
    if (perOperation < 1 || threads < 1) {  // either would check nothing and report no mismatch
        std::fprintf(stderr, "usage: extended_differential [CASES [THREADS]], both at least 1\n");
        return 2;
    }
    constexpr uint64_t kChunk = 10'000'000;
    const uint64_t chunks = (perOperation + kChunk - 1) / kChunk;
    constexpr size_t kCount = std::size(differential::kOperations);

    std::atomic<uint64_t> next{0};
    std::mutex lock;
    std::vector<std::string> firstMismatch(kCount);
    std::vector<uint64_t> failedChunks(kCount, 0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (uint64_t job; (job = next++) < kCount * chunks;) {
                const size_t op = job % kCount;
                const uint64_t chunk = job / kCount;
                const uint64_t count = std::min(kChunk, perOperation - chunk * kChunk);
                const auto mismatch = differential::FirstMismatch(differential::kOperations[op], 1000 + chunk, count);
                if (mismatch) {
                    std::lock_guard<std::mutex> guard(lock);
                    if (failedChunks[op]++ == 0) firstMismatch[op] = *mismatch;
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    bool clean = true;
    for (size_t op = 0; op < kCount; ++op) {
        std::printf("%-17s %llu cases: %s\n", differential::NameOf(differential::kOperations[op]),
                    static_cast<unsigned long long>(perOperation),
                    failedChunks[op] ? firstMismatch[op].c_str() : "0 mismatches");
        clean = clean && failedChunks[op] == 0;
    }
    std::printf("%.1f s on %d threads\n", seconds, threads);
    return clean ? 0 : 1;
}
