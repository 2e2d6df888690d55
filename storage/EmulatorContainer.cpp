#include "storage/EmulatorContainer.h"

#include "formats/SaveStateCodec.h"
#include "storage/WorkMemory.h"

#include <cerrno>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmoor::storage {

namespace {

static_assert(formats::kWramSize == kWorkMemorySize);

// No save state of these emulators comes near this; a larger file is not
// read into memory to find out what it is.
constexpr std::uint64_t kLargestContainerFile = std::uint64_t{64} << 20;

// A whole file's bytes: the file's own when it holds them in memory,
// otherwise read into `owned`.
struct RawFile {
    formats::Buffer owned;  // not cleared before the read fills it
    std::span<const std::uint8_t> bytes;
};

// The whole file; nullopt, with errno set, when it cannot be read whole.
std::optional<RawFile> readAll(StoredFile& file)
{
    if (const auto held = file.heldBytes(); !held.empty()) return RawFile{{}, held};
    const std::uint64_t length = file.length();
    if (length > kLargestContainerFile) {
        errno = EFBIG;
        return std::nullopt;
    }
    RawFile raw;
    raw.owned.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < raw.owned.size()) {
        const int n = file.read(static_cast<std::uint32_t>(got), raw.owned.data() + got,
                                static_cast<int>(std::min<std::size_t>(raw.owned.size() - got, 1 << 20)));
        if (n < 0) return std::nullopt;
        if (n == 0) {
            errno = EIO;  // cut short since its length was taken
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    raw.bytes = raw.owned;
    return raw;
}

using SharedResult = std::shared_ptr<const formats::DecodeResult>;

// Decoding depends on the file's bytes alone, so the last file decoded is
// kept with its result, shared rather than copied: the same bytes decoded
// again (the look that goes with an open, a save's merge with the file as it
// is then, the read-back of what a save wrote) cost a comparison instead of
// inflating about a megabyte. One per thread.
struct Kept {
    formats::Buffer read;    // the bytes, when they were read from the file
    formats::Bytes written;  // or when they were written to it
    std::span<const std::uint8_t> raw;
    SharedResult result;
};
thread_local std::optional<Kept> kept;

void keep(formats::Buffer read, formats::Bytes written, SharedResult result)
{
    kept.reset();  // the old one's memory first
    kept = Kept{std::move(read), std::move(written), {}, std::move(result)};
    kept->raw = kept->read.empty() ? std::span<const std::uint8_t>(kept->written) : kept->read;
}

// `raw`'s own bytes, when it owns them and is not needed after, are kept as
// they are rather than copied.
SharedResult decodeKept(RawFile& raw, bool rawNeededAfter)
{
    if (kept && formats::sameBytes(kept->raw, raw.bytes)) return kept->result;
    // Made as a mutable object (and handed out as const) so that a flush
    // that holds the only reference may take its buffer.
    SharedResult result = std::make_shared<formats::DecodeResult>(formats::decodeSaveState(raw.bytes));
    const bool owned = !raw.owned.empty() && raw.owned.data() == raw.bytes.data();
    keep(owned && !rawNeededAfter ? std::move(raw.owned) : formats::Buffer(raw.bytes), {}, result);
    return result;
}

class EmulatorContainer final : public Container {
public:
    // `opened` holds a Decoded.
    EmulatorContainer(std::unique_ptr<StoredFile> file, SharedResult opened)
        : file_(std::move(file)), opened_(std::move(opened)), emulator_(decoded().emulator())
    {
    }

    std::string_view emulator() const override { return emulator_; }
    bool hasZsnesHeader() const override { return false; }
    std::string describe() const override { return decoded().describe(); }
    bool writesWhole() const override { return true; }
    std::string failure() const override { return failure_; }
    bool flushLeftFileAsItWas() const override { return leftAsItWas_; }

    // The fields' view: the work memory at the offsets a ZSNES save state
    // gives it; the bytes before it hold nothing of this file and read as 0.
    std::uint64_t length() const override { return kWorkMemoryEnd; }

    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        // A read after writes sees them: the written copy is made now.
        if (!written_.empty() && !own_) ownCopy();
        return readView(decoded(), offset, bytes, static_cast<std::size_t>(width));
    }

    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        if (width <= 0 || !inWorkMemory(offset, static_cast<std::uint32_t>(width))) {
            errno = EINVAL;
            return 0;
        }
        // The decoded file is shared with whoever decoded the same bytes:
        // the writes are kept aside until the flush (or a read) needs them
        // in a copy, and a flush that holds the only reference writes them
        // where they lie, with no copy at all.
        for (int i = 0; i < width; ++i) {
            const std::uint32_t address = workMemoryAddress(offset) + static_cast<std::uint32_t>(i);
            if (own_) own_->wram()[address] = bytes[i];
            written_.push_back({address, bytes[i]});
        }
        return width;
    }

    bool flush() override
    {
        failure_.clear();
        leftAsItWas_ = false;
        if (written_.empty()) return file_->flush();
        leftAsItWas_ = true;
        // Whatever the emulator wrote since the open stays: the written bytes
        // go into the file as it is now.
        auto current = decodeNow();
        if (!current) return false;
        // A file still as it was opened is the written copy already, or
        // becomes it where it lies when nothing else holds it.
        const bool unchanged = current->result == opened_;
        const bool inPlace = unchanged && !own_ && soleHolder(*current);
        std::optional<formats::Bytes> encoded;
        formats::Decoded next;
        if (inPlace) {
            // Only the chunks that hold a changed byte are compressed again.
            next = std::move(const_cast<formats::Decoded&>(std::get<formats::Decoded>(*opened_)));
            opened_.reset();
            const std::size_t wramAt = next.coreOffset + next.wramOffset;
            std::vector<std::size_t> changed;
            auto wram = next.wram();
            for (const auto& byte : written_) {
                if (wram[byte.address] == byte.value) continue;
                wram[byte.address] = byte.value;
                changed.push_back(wramAt + byte.address);
            }
            encoded = formats::encodeSaveStateEdited(next, changed, current->raw.bytes);
        } else {
            if (unchanged && !own_) ownCopy();
            next = unchanged ? std::move(*own_) : *current->decoded;
            own_.reset();
            auto wram = next.wram();
            for (const auto& byte : written_) wram[byte.address] = byte.value;
            // Only what changed is compressed again: the chunks of the file as
            // it is now whose data is the same keep their compressed bytes.
            encoded = formats::encodeSaveState(next, *current->decoded, current->raw.bytes);
        }
        bool touched = false;
        bool replaced = false;
        if (encoded && inPlace_ != nullptr && !file_->replacesByRename()) {
            replaced = inPlace_->writeInPlace(*file_, current->raw.bytes, *encoded, touched);
        } else if (encoded) {
            replaced = file_->replaceContents(*encoded);
            touched = file_->replaceTouchedFile();
        }
        if (!replaced) {
            // The written copy stays this file's view.
            if (unchanged) own_ = std::move(next);
            if (!encoded) return fail("the save state could not be put back into its containers");
            leftAsItWas_ = !touched;
            failure_ = file_->failure();
            return false;
        }
        leftAsItWas_ = false;
        // The written bytes decode to `next` (the same framing and core
        // data), so the read-back that follows compares the file's bytes with
        // them instead of inflating them again.
        SharedResult written = std::make_shared<formats::DecodeResult>(std::move(next));
        keep({}, std::move(*encoded), written);
        opened_ = std::move(written);
        own_.reset();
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
        if (*stored->decoded != decoded()) {
            fail("the file read back is not the save state that was written");
            errno = EIO;
            return false;
        }
        if (static_cast<std::size_t>(readView(*stored->decoded, offset, bytes, count)) != count) {
            errno = 0;
            return false;
        }
        return true;
    }

    LockResult lockForWriting(std::chrono::milliseconds wait) override { return file_->lockForWriting(wait); }
    std::optional<FileIdentity> identity() const override { return file_->identity(); }
    bool replacesByRename() override { return file_->replacesByRename(); }
    void writeInPlaceWith(InPlaceWriter* writer) override { inPlace_ = writer; }

private:
    struct WrittenByte {
        std::uint32_t address;
        std::uint8_t value;
    };

    const formats::Decoded& decoded() const { return own_ ? *own_ : std::get<formats::Decoded>(*opened_); }

    // The file as opened with the writes so far, in a copy of its own.
    void ownCopy()
    {
        own_ = decoded();
        auto wram = own_->wram();
        for (const auto& byte : written_) wram[byte.address] = byte.value;
    }

    static int readView(const formats::Decoded& decoded, std::uint32_t offset, std::uint8_t* bytes, std::size_t count)
    {
        if (offset >= kWorkMemoryEnd) return 0;
        const std::size_t available = std::min<std::size_t>(count, kWorkMemoryEnd - offset);
        const std::size_t before =
            offset < kZsnesWorkMemoryOffset ? std::min<std::size_t>(available, kZsnesWorkMemoryOffset - offset) : 0;
        std::fill_n(bytes, before, std::uint8_t{0});
        if (available > before) {
            const auto wram = decoded.wram().subspan(workMemoryAddress(offset + static_cast<std::uint32_t>(before)));
            std::copy_n(wram.begin(), available - before, bytes + before);
        }
        return static_cast<int>(available);
    }

    bool fail(std::string reason)
    {
        failure_ = std::move(reason);
        errno = 0;
        return false;
    }

    struct Now {
        RawFile raw;
        SharedResult result;
        const formats::Decoded* decoded;
    };

    // The file as it is now, decoded; it must still be a save state of the
    // same kind and containers.
    std::optional<Now> decodeNow()
    {
        errno = 0;
        auto raw = readAll(*file_);
        if (!raw) return std::nullopt;
        auto result = decodeKept(*raw, true);
        const auto* decoded = std::get_if<formats::Decoded>(result.get());
        if (decoded == nullptr || decoded->framing.size() != this->decoded().framing.size() ||
            decoded->emulator() != emulator_) {
            fail("the file is no longer the " + emulator_ + " save state that was opened");
            return std::nullopt;
        }
        return Now{std::move(*raw), std::move(result), decoded};
    }

    // Whether this container (with `now`, and the cache of the last file
    // decoded) is all that holds the file as opened; if so the cache lets go
    // of it and so does `now`, which is left with the raw bytes alone.
    bool soleHolder(Now& now)
    {
        const bool cached = kept && kept->result == opened_;
        if (opened_.use_count() != 2 + (cached ? 1 : 0)) return false;
        if (cached) kept.reset();
        now.result.reset();
        now.decoded = nullptr;
        return true;
    }

    std::unique_ptr<StoredFile> file_;
    // The file as opened (or as last written), decoded; `own_` once written.
    SharedResult opened_;
    std::optional<formats::Decoded> own_;
    std::string emulator_;
    std::vector<WrittenByte> written_;
    std::string failure_;
    bool leftAsItWas_ = false;  // the last flush failed before the file took the new bytes
    InPlaceWriter* inPlace_ = nullptr;
};

}  // namespace

static_assert(kEmulatorPrefix >= formats::kRecognitionPrefix);

bool mayBeEmulatorContainer(std::span<const std::uint8_t> prefix) { return formats::mayBeContainer(prefix); }

ContainerOpening openEmulatorContainer(std::unique_ptr<StoredFile> file)
{
    auto raw = readAll(*file);
    // A file that cannot be read whole now fails its field reads next, with
    // the usual question.
    if (!raw) return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
    auto result = decodeKept(*raw, false);
    if (std::holds_alternative<formats::Decoded>(*result)) {
        return {std::make_unique<EmulatorContainer>(std::move(file), std::move(result)), {}};
    }
    if (const auto* refused = std::get_if<formats::Refused>(result.get())) return {nullptr, refused->what};
    if (const auto* corrupt = std::get_if<formats::Corrupt>(result.get())) {
        return {nullptr, "a damaged save state (" + corrupt->reason + ")"};
    }
    return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
}

}  // namespace quillmoor::storage
