// The cost of an idle frame: a scene of N components that each have an
// Update and a waiting routine, no input, nothing changing. Reports the time
// per frame and the heap allocations per frame (an idle frame should make
// none; measured here, never asserted).

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

std::atomic<long long> allocations{0};

} // namespace

// Counting replacements of the global allocation functions: every other
// form of operator new in the standard library forwards to these.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Engine;

struct Ticker : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
    Routine Wait()
    {
        for (;;)
            co_await WaitForSeconds(3600.0);
    }
};

void IdleFrame(benchmark::State& state)
{
    auto clock = std::make_shared<ManualClock>();
    Runtime runtime(clock);
    const auto count = static_cast<int>(state.range(0));
    // Ten components per object.
    GameObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0)
            parent = GameObject::Create("object/" + std::to_string(i / 10));
        Ticker* ticker = parent->AddComponent<Ticker>();
        ticker->StartCoroutine(ticker->Wait());
    }
    // Warm up: Start, the update list and every reused buffer settle.
    runtime.RunFrames(3);

    const long long before = allocations.load();
    for (auto _ : state)
        runtime.RunFrames(1);
    const long long made = allocations.load() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
    state.counters["components"] = static_cast<double>(count);
}

BENCHMARK(IdleFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
