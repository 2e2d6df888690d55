// Runs a fuzz target over the files of its corpus, without a fuzzing engine,
// so that every input once found stays checked by the normal tests.
#include "tests/support/PrivateHome.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void runOne(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // Targets that run the tool keep backups: in a folder of this run's own.
    const quillmoor::testing::PrivateHome home;
    int runs = 0;
    LLVMFuzzerTestOneInput(nullptr, 0);  // the empty input, in every corpus or not
    ++runs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            for (const auto& file : files) {
                runOne(file);
                ++runs;
            }
        } else if (std::filesystem::is_regular_file(path)) {
            runOne(path);
            ++runs;
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 1;
        }
    }
    std::printf("%d inputs, no property broken\n", runs);
    return 0;
}
