#include "savestate/EmulatorContainer.h"

#include "formats/SaveStateCodec.h"
#include "savestate/WorkMemory.h"

#include <cerrno>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::savestate {

namespace {

static_assert(formats::kWramSize == kWorkMemorySize);

// No save state of these emulators comes near this; a larger file is not
// read into memory to find out what it is.
constexpr std::uint64_t kLargestContainerFile = std::uint64_t{64} << 20;

// The whole file; nullopt, with errno set, when it cannot be read whole.
std::optional<std::vector<std::uint8_t>> readAll(StoredFile& file)
{
    const std::uint64_t length = file.length();
    if (length > kLargestContainerFile) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const int n = file.read(static_cast<std::uint32_t>(got), bytes.data() + got,
                                static_cast<int>(std::min<std::size_t>(bytes.size() - got, 1 << 20)));
        if (n < 0) return std::nullopt;
        if (n == 0) {
            errno = EIO;  // cut short since its length was taken
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Decoding depends on the file's bytes alone, so the last file decoded is
// kept with its result: the same bytes decoded again (the look that goes
// with an open, a save's merge with the file as it is then) cost a
// comparison instead of inflating about a megabyte. One per thread.
formats::DecodeResult decodeKept(const std::vector<std::uint8_t>& raw)
{
    struct Kept {
        std::vector<std::uint8_t> raw;
        formats::DecodeResult result;
    };
    thread_local std::optional<Kept> kept;
    if (kept && kept->raw == raw) return kept->result;
    auto result = formats::decodeSaveState(raw);
    kept = Kept{raw, result};
    return result;
}

class EmulatorContainer final : public Container {
public:
    EmulatorContainer(std::unique_ptr<StoredFile> file, formats::Decoded decoded)
        : file_(std::move(file)), decoded_(std::move(decoded)), emulator_(decoded_.emulator())
    {
    }

    std::string_view emulator() const override { return emulator_; }
    bool hasZsnesHeader() const override { return false; }
    std::string describe() const override { return decoded_.describe(); }
    bool writesWhole() const override { return true; }
    std::string failure() const override { return failure_; }

    // The fields' view: the work memory at the offsets a ZSNES save state
    // gives it; the bytes before it hold nothing of this file and read as 0.
    std::uint64_t length() const override { return kWorkMemoryEnd; }

    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        return readView(decoded_, offset, bytes, static_cast<std::size_t>(width));
    }

    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        if (width <= 0 || !inWorkMemory(offset, static_cast<std::uint32_t>(width))) {
            errno = EINVAL;
            return 0;
        }
        auto wram = decoded_.wram();
        for (int i = 0; i < width; ++i) {
            const std::uint32_t address = workMemoryAddress(offset) + static_cast<std::uint32_t>(i);
            wram[address] = bytes[i];
            written_.push_back({address, bytes[i]});
        }
        return width;
    }

    bool flush() override
    {
        failure_.clear();
        if (written_.empty()) return file_->flush();
        // Whatever the emulator wrote since the open stays: the written bytes
        // go into the file as it is now.
        const auto current = decodeNow();
        if (!current) return false;
        formats::Decoded next = *current;
        auto wram = next.wram();
        for (const auto& byte : written_) wram[byte.address] = byte.value;
        const auto encoded = formats::encodeSaveState(next);
        if (!encoded) return fail("the save state could not be put back into its containers");
        if (!file_->replaceContents(*encoded)) return false;
        decoded_ = std::move(next);
        written_.clear();
        return true;
    }

    // The file on disk decoded anew: the same containers, blocks and data as
    // the flush wrote, or the read-back fails.
    bool readStored(std::uint32_t offset, std::uint8_t* bytes, std::size_t count) override
    {
        failure_.clear();
        const auto stored = decodeNow();
        if (!stored) return false;
        if (*stored != decoded_) {
            fail("the file read back is not the save state that was written");
            errno = EIO;
            return false;
        }
        if (static_cast<std::size_t>(readView(*stored, offset, bytes, count)) != count) {
            errno = 0;
            return false;
        }
        return true;
    }

    LockResult lockForWriting(std::chrono::milliseconds wait) override { return file_->lockForWriting(wait); }
    std::optional<FileIdentity> identity() const override { return file_->identity(); }

private:
    struct WrittenByte {
        std::uint32_t address;
        std::uint8_t value;
    };

    static int readView(const formats::Decoded& decoded, std::uint32_t offset, std::uint8_t* bytes, std::size_t count)
    {
        if (offset >= kWorkMemoryEnd) return 0;
        const std::size_t available = std::min<std::size_t>(count, kWorkMemoryEnd - offset);
        const auto wram = decoded.wram();
        for (std::size_t i = 0; i < available; ++i) {
            const std::uint32_t at = offset + static_cast<std::uint32_t>(i);
            bytes[i] = at < kZsnesWorkMemoryOffset ? 0 : wram[workMemoryAddress(at)];
        }
        return static_cast<int>(available);
    }

    bool fail(std::string reason)
    {
        failure_ = std::move(reason);
        errno = 0;
        return false;
    }

    // The file as it is now, decoded; it must still be a save state of the
    // same kind and containers.
    std::optional<formats::Decoded> decodeNow()
    {
        errno = 0;
        const auto raw = readAll(*file_);
        if (!raw) return std::nullopt;
        auto result = decodeKept(*raw);
        auto* decoded = std::get_if<formats::Decoded>(&result);
        if (decoded == nullptr || decoded->framing.size() != decoded_.framing.size() ||
            decoded->emulator() != emulator_) {
            fail("the file is no longer the " + emulator_ + " save state that was opened");
            return std::nullopt;
        }
        return std::move(*decoded);
    }

    std::unique_ptr<StoredFile> file_;
    formats::Decoded decoded_;
    std::string emulator_;
    std::vector<WrittenByte> written_;
    std::string failure_;
};

}  // namespace

static_assert(kEmulatorPrefix >= formats::kRecognitionPrefix);

bool mayBeEmulatorContainer(std::span<const std::uint8_t> prefix) { return formats::mayBeContainer(prefix); }

ContainerOpening openEmulatorContainer(std::unique_ptr<StoredFile> file)
{
    const auto raw = readAll(*file);
    // A file that cannot be read whole now fails its field reads next, with
    // the usual question.
    if (!raw) return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
    auto result = decodeKept(*raw);
    if (auto* decoded = std::get_if<formats::Decoded>(&result)) {
        return {std::make_unique<EmulatorContainer>(std::move(file), std::move(*decoded)), {}};
    }
    if (const auto* refused = std::get_if<formats::Refused>(&result)) return {nullptr, refused->what};
    if (const auto* corrupt = std::get_if<formats::Corrupt>(&result)) {
        return {nullptr, "a damaged save state (" + corrupt->reason + ")"};
    }
    return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
}

}  // namespace quillmoor::savestate
