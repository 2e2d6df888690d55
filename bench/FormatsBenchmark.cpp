// Decoding and encoding the emulators' compressed save states in memory:
// a RetroArch state (rzip around RASTATE) and a standalone Snes9x one (gzip),
// each holding a Snes9x snapshot whose memories compress about as a real
// one's do. "OpenAndSave" is the container work of a whole open and save:
// the open's decode, the save's decode of the file as it is then, the encode
// and the read-back's decode. "EncodeOneField" is a save's encode of one
// changed field from the file it was decoded from: only the rzip chunk that
// holds the field is deflated again.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace quillmoor::formats;

Bytes retroArchState()
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(1));
    return testing::rzipFile(testing::rastateFile(stream, testing::retroArchExtraBlocks()));
}

Bytes snes9xState() { return testing::gzipFile(testing::snes9xStream(testing::sampleWram(1))); }

Decoded decodedOrDie(const Bytes& file)
{
    auto result = decodeSaveState(file);
    if (!std::holds_alternative<Decoded>(result)) std::abort();
    return std::get<Decoded>(std::move(result));
}

template <Bytes (*make)()>
void Decode(benchmark::State& state)
{
    const Bytes file = make();
    for (auto _ : state) benchmark::DoNotOptimize(decodeSaveState(file));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

template <Bytes (*make)()>
void Encode(benchmark::State& state)
{
    Decoded decoded = decodedOrDie(make());
    for (auto _ : state) {
        decoded.wram()[0x100] ^= 1;
        benchmark::DoNotOptimize(encodeSaveState(decoded));
    }
}

template <Bytes (*make)()>
void EncodeOneField(benchmark::State& state)
{
    const Bytes file = make();
    const Decoded previous = decodedOrDie(file);
    Decoded changed = previous;
    changed.wram()[0x100] ^= 1;
    for (auto _ : state) benchmark::DoNotOptimize(encodeSaveState(changed, previous, file));
}

template <Bytes (*make)()>
void OpenAndSave(benchmark::State& state)
{
    const Bytes file = make();
    for (auto _ : state) {
        Decoded opened = decodedOrDie(file);
        Decoded current = decodedOrDie(file);
        for (std::size_t i = 0; i < 64; ++i) current.wram()[0x2000 + i] = opened.wram()[0x2000 + i] ^ 0x11;
        const auto written = encodeSaveState(current);
        if (!written) std::abort();
        benchmark::DoNotOptimize(decodeSaveState(*written));
    }
}

BENCHMARK_TEMPLATE(Decode, retroArchState)->Name("RetroArchRzipRastate/Decode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Encode, retroArchState)->Name("RetroArchRzipRastate/Encode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(EncodeOneField, retroArchState)
    ->Name("RetroArchRzipRastate/EncodeOneField")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(OpenAndSave, retroArchState)
    ->Name("RetroArchRzipRastate/OpenAndSave")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Decode, snes9xState)->Name("Snes9xGzip/Decode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Encode, snes9xState)->Name("Snes9xGzip/Encode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(OpenAndSave, snes9xState)->Name("Snes9xGzip/OpenAndSave")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
