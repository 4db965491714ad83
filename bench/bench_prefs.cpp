// The preference store's costs: a committed write (one SQLite transaction in
// WAL mode) and a read from memory.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/prefs/PlayerPrefs.h"

namespace {

using Engine::PlayerPrefs;
namespace fs = std::filesystem;

// Gives a benchmark its own store in a fresh temporary directory for as long as the object lives.
// PlayerPrefs is opened and closed through static calls, so keep one TempStore alive at a time.
class TempStore {
public:
    TempStore()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-prefs-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // pattern then holds the real path.
        if (mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
        PlayerPrefs::Open(dir / PlayerPrefs::FileName);
    }
    ~TempStore()
    {
        // Close comes first so that the store is not open when its directory is deleted.
        PlayerPrefs::Close();
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        fs::remove_all(dir, ignored);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

private:
    fs::path dir;
};

void SetIntCommitted(benchmark::State& state)
{
    TempStore store;
    if (!PlayerPrefs::IsPersistent()) {
        state.SkipWithError("no store file");
        return;
    }
    int32_t value = 0;
    // The value grows on each pass, so no write repeats the one before it.
    for (auto _ : state)
        PlayerPrefs::SetInt("CarrotBets", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetIntCommitted)->Unit(benchmark::kMicrosecond);

void SetIntCommittedAmongRoundKeys(benchmark::State& state)
{
    TempStore store;
    // Fills key0 to key39 before timing starts; the timed loop then overwrites key20, which
    // already exists, instead of adding a key.
    for (int i = 0; i < 40; ++i)
        PlayerPrefs::SetString("key" + std::to_string(i), "value");
    int32_t value = 0;
    for (auto _ : state)
        PlayerPrefs::SetInt("key20", ++value);
}
BENCHMARK(SetIntCommittedAmongRoundKeys)->Unit(benchmark::kMicrosecond);

void GetInt(benchmark::State& state)
{
    TempStore store;
    for (int i = 0; i < 40; ++i)
        PlayerPrefs::SetInt("key" + std::to_string(i), i);
    // key20 holds 20 from the setup; DoNotOptimize keeps the otherwise unused read from being
    // dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::GetInt("key20"));
}
BENCHMARK(GetInt)->Unit(benchmark::kNanosecond);

void SaveCheckpoint(benchmark::State& state)
{
    TempStore store;
    int32_t value = 0;
    // Each timed pass covers both the write and the Save, so compare the figure with
    // SetIntCommitted to see what Save adds.
    for (auto _ : state) {
        PlayerPrefs::SetInt("RoundNumber", ++value);
        PlayerPrefs::Save();
    }
}
BENCHMARK(SaveCheckpoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
