// A save that changes a few bytes compresses again only the rzip chunks
// those bytes lie in: the file is the same, byte for byte, as encoding it
// all again, and the other chunks are the previous file's own bytes. Both
// ways of telling the changed chunks: comparing with the previous data, and
// the offsets of the bytes edited in place.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace quillmoor::formats {
namespace {

using testing::Bytes;

std::uint32_t u32At(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Each chunk's compressed stream in an rzip file.
std::vector<Bytes> chunksOf(const Bytes& file)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 20; at < file.size();) {
        const std::uint32_t length = u32At(file, at);
        chunks.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            file.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
    }
    return chunks;
}

// rzip as another writer might make it: every chunk at zlib's fastest level,
// so that a chunk deflated again by the encoder comes out otherwise.
Bytes fastRzipFile(const Bytes& data, std::uint32_t chunkSize)
{
    Bytes file = testing::rzipFile(data, chunkSize);
    file.resize(20);
    for (std::size_t at = 0; at < data.size(); at += chunkSize) {
        const std::size_t share = std::min<std::size_t>(chunkSize, data.size() - at);
        uLongf length = compressBound(static_cast<uLong>(share));
        Bytes chunk(length);
        EXPECT_EQ(compress2(chunk.data(), &length, data.data() + at, static_cast<uLong>(share), 1), Z_OK);
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        file.insert(file.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return file;
}

Decoded decoded(const Bytes& file)
{
    auto result = decodeSaveState(file);
    EXPECT_TRUE(std::holds_alternative<Decoded>(result)) << result.index();
    return std::get<Decoded>(std::move(result));
}

struct Kind {
    const char* name;
    std::function<Bytes(const Bytes& stream)> frame;
    std::uint32_t chunkSize;  // 0 for a container without rzip
};

std::vector<Kind> kinds()
{
    using namespace testing;
    const auto withExtras = [](const Bytes& s) { return rastateFile(s, retroArchExtraBlocks()); };
    return {
        {"RzipRastate", [=](const Bytes& s) { return rzipFile(withExtras(s)); }, 131072},
        {"Rzip", [](const Bytes& s) { return rzipFile(s); }, 131072},
        {"RzipSmallChunks", [](const Bytes& s) { return rzipFile(s, 50000); }, 50000},
        // Bytes after the core's data in its block's padding, which an encode
        // writes as zeros: the partial encode must not keep them.
        {"RzipRastateDirtyPadding",
         [=](const Bytes& s) {
             Bytes file = withExtras(s);
             // The stream's length is no multiple of 8 (823,407 bytes).
             for (std::size_t at = 16 + s.size(); at % 8 != 0; ++at) file[at] = 0xEE;
             return rzipFile(file);
         },
         131072},
        {"Gzip", [](const Bytes& s) { return gzipFile(s); }, 0},
        {"Rastate", withExtras, 0},
    };
}

// Where in the core data the edit lands: in the first chunk (a field in the
// work memory), in one in the middle, and the last byte of the last.
struct Place {
    const char* name;
    std::function<std::size_t(const Decoded&)> offset;
};
const Place kPlaces[] = {
    {"FirstChunk", [](const Decoded& d) { return d.wramOffset + 0x100; }},
    {"MiddleChunk", [](const Decoded& d) { return d.coreData().size() / 2; }},
    {"LastChunk", [](const Decoded& d) { return d.coreData().size() - 1; }},
};

TEST(PartialReencode, IsTheWholeEncodeByteForByteWhereverTheEditLies)
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(4));
    for (const Kind& kind : kinds()) {
        const Bytes file = kind.frame(stream);
        const Decoded previous = decoded(file);
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::string(kind.name) + " " + place.name);
            Decoded changed = previous;
            const std::size_t at = place.offset(previous);
            changed.coreData()[at] ^= 0x5A;
            const auto whole = encodeSaveState(changed);
            const auto partial = encodeSaveState(changed, previous, file);
            const std::size_t inBuffer[] = {previous.coreOffset + at};
            const auto edited = encodeSaveStateEdited(changed, inBuffer, file);
            ASSERT_TRUE(whole && partial && edited);
            EXPECT_TRUE(*partial == *whole);
            EXPECT_TRUE(*edited == *whole);
            EXPECT_EQ(decoded(*partial), changed);
        }
        // Nothing changed: the previous file again.
        EXPECT_EQ(encodeSaveState(previous, previous, file), encodeSaveState(previous)) << kind.name;
        EXPECT_EQ(encodeSaveStateEdited(previous, {}, file), encodeSaveState(previous)) << kind.name;
    }
}

TEST(PartialReencode, KeepsTheOtherChunksAsThePreviousFileHasThem)
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(6));
    for (const std::uint32_t chunkSize : {131072u, 50000u}) {
        const Bytes file = fastRzipFile(stream, chunkSize);
        const Decoded previous = decoded(file);
        const std::vector<Bytes> before = chunksOf(file);
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::to_string(chunkSize) + " " + place.name);
            Decoded changed = previous;
            const std::size_t at = place.offset(previous);
            changed.coreData()[at] ^= 0x5A;
            const auto whole = encodeSaveState(changed);
            const std::size_t inBuffer[] = {previous.coreOffset + at};
            const std::optional<Bytes> encodings[] = {encodeSaveState(changed, previous, file),
                                                      encodeSaveStateEdited(changed, inBuffer, file)};
            ASSERT_TRUE(whole);
            const std::vector<Bytes> fresh = chunksOf(*whole);
            for (const auto& partial : encodings) {
                ASSERT_TRUE(partial);
                EXPECT_EQ(decoded(*partial), changed);
                const std::vector<Bytes> after = chunksOf(*partial);
                ASSERT_EQ(after.size(), before.size());
                const std::size_t edited = at / chunkSize;
                for (std::size_t chunk = 0; chunk < after.size(); ++chunk) {
                    // The edited chunk is deflated anew, as the whole encode does.
                    EXPECT_EQ(after[chunk], chunk == edited ? fresh[chunk] : before[chunk]) << "chunk " << chunk;
                }
            }
        }
    }
}

TEST(PartialReencode, APreviousFileThatDoesNotMatchIsNotUsed)
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(8));
    const Bytes file = fastRzipFile(stream, 131072);
    const Decoded previous = decoded(file);
    Decoded changed = previous;
    changed.wram()[0] ^= 1;
    const auto whole = encodeSaveState(changed);
    ASSERT_TRUE(whole);
    // Cut short, or of another chunk size: every chunk deflated anew.
    const Bytes cut(file.begin(), file.end() - 100);
    EXPECT_EQ(encodeSaveState(changed, previous, cut), whole);
    const Bytes otherChunks = fastRzipFile(stream, 65536);
    EXPECT_EQ(encodeSaveState(changed, previous, otherChunks), whole);
}

}  // namespace
}  // namespace quillmoor::formats
