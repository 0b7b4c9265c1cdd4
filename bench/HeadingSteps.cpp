// HalfStepsOf against the x87 cosine and sine for every float bit pattern,
// on as many threads as the first argument says (8 unless given). Prints
// the mismatches (at most 20) and their count, and exits 1 if there is one.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/CosineSine.h"

namespace {

int32_t Step(long double component)
{
    const int32_t step = std::fabs(component) >= 0.5L ? 1 : 0;
    return component < 0 ? -step : step;
}

}  // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : 8;
    if (threads < 1) {  // a run on no thread would check nothing and report no mismatch
        std::fprintf(stderr, "usage: heading_steps [THREADS], THREADS at least 1\n");
        return 2;
    }
    constexpr uint64_t kChunk = uint64_t{1} << 22;
    std::atomic<uint64_t> next{0}, mismatches{0};
    std::mutex lock;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (uint64_t from; (from = next.fetch_add(kChunk)) < uint64_t{1} << 32;) {
                for (uint64_t bits = from; bits < from + kChunk; ++bits) {
                    const float angle = __builtin_bit_cast(float, static_cast<uint32_t>(bits));
                    const HalfSteps soft = HalfStepsOf(angle);
                    const long double x = angle;
                    const int32_t cosine = Step(std::cos(x)), sine = Step(std::sin(x));
                    if (soft.cosine == cosine && soft.sine == sine) continue;
                    if (mismatches++ < 20) {
                        std::lock_guard<std::mutex> guard(lock);
                        std::printf("%08llx %a: %d,%d against %d,%d\n", static_cast<unsigned long long>(bits), angle,
                                    soft.cosine, soft.sine, cosine, sine);
                    }
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu float bit patterns, %llu mismatches, %.1f s on %d threads\n",
                static_cast<unsigned long long>(uint64_t{1} << 32), static_cast<unsigned long long>(mismatches.load()),
                seconds, threads);
    return mismatches == 0 ? 0 : 1;
}
