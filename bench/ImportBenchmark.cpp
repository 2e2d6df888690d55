// Reading import documents of many small objects, at sizes where a parse
// that rescanned what it had read would take minutes: the time per byte must
// stay flat as the document grows.
#include "document/JsonImport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// `count` objects under "file", which an import reads and ignores.
std::string documentOf(int count, const std::string& object)
{
    std::string text = R"({"format": "quillmoor-state", "formatVersion": 1, "file": [)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += object;
    }
    return text + "]}";
}

void readDocument(benchmark::State& state, const std::string& object)
{
    const std::string text = documentOf(static_cast<int>(state.range(0)), object);
    for (auto _ : state) {
        auto result = quillmoor::document::readImportDocument(text);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void emptyObjects(benchmark::State& state) { readDocument(state, "{}"); }
void smallObjects(benchmark::State& state) { readDocument(state, R"({"a": 1, "b": [2]})"); }

}  // namespace

// 25,000 to 333,000 empty objects: the last is the 1 MB document.
BENCHMARK(emptyObjects)->Arg(25000)->Arg(100000)->Arg(333000)->Unit(benchmark::kMillisecond);
// About 10 MB of small objects: larger than an import takes, read here anyway.
BENCHMARK(smallObjects)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
