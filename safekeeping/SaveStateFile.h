#pragma once

#include "safekeeping/DiskFile.h"
#include "safekeeping/DiskStore.h"
#include "storage/Container.h"
#include "storage/FaultInjector.h"
#include "storage/FileIdentity.h"
#include "storage/FileLock.h"
#include "storage/FileStore.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::safekeeping {

using storage::Container;
using storage::FaultInjector;
using storage::FileIdentity;
using storage::FileOperation;
using storage::FileStore;
using storage::kLockWait;
using storage::lockForWriting;
using storage::LockResult;
using storage::OpenPurpose;
using storage::PathKind;

// What a path names, looked at before opening it: only a regular file is
// opened, so a named pipe or a device never holds up the window. (A store
// says it of its own files: FileStore::kindOf.)
PathKind pathKind(const std::filesystem::path& path);

// One handle on a save state for the length of one open or one save. Fields
// are read and written one at a time at their offsets, through the container
// that knows where this kind of file keeps them; no other byte of the file is
// touched, and the file never grows or shrinks.
class SaveStateFile final : private storage::InPlaceWriter {
public:
    // The file lives in `store`: on the file system unless another is named.
    explicit SaveStateFile(FaultInjector* faults = nullptr, FileStore& store = diskStore());
    ~SaveStateFile();
    SaveStateFile(const SaveStateFile&) = delete;
    SaveStateFile& operator=(const SaveStateFile&) = delete;

    bool open(const std::filesystem::path& path, OpenPurpose purpose);
    // The file's own bytes at their offsets, whatever save state it holds
    // (no container decoded): for putting a whole file back (a restore).
    bool openBytes(const std::filesystem::path& path);
    // Tests make chosen operations of a handle held across steps fail.
    void setFaultInjector(FaultInjector* faults) { faults_ = faults; }
    bool isOpen() const { return container_ != nullptr; }
    // The emulator whose save state is open ("ZSNES"); empty when none is.
    std::string_view emulator() const { return container_ ? container_->emulator() : std::string_view{}; }
    // Whether the opening checks of a ZSNES save state apply to the file.
    bool hasZsnesHeader() const { return container_ && container_->hasZsnesHeader(); }
    // The file's containers, for a report; empty for a ZSNES save state.
    std::string describe() const { return container_ ? container_->describe() : std::string{}; }
    // Whether writes reach the file only at flush(), the whole file anew.
    bool writesWhole() const { return container_ && container_->writesWhole(); }
    // Whether the save commits in one rename: the writes reach the file only
    // at the flush, as a new file renamed over the path (a compressed state
    // with no other names). Until the rename the path names the old file
    // whole, from it on the new one whole, so such a save needs no journal.
    bool commitsByRename() { return writesWhole() && container_->replacesByRename(); }
    // Whether a whole replacement (replaceWhole) would be a rename, not a
    // write in place.
    bool replacesByRename() { return container_ && container_->replacesByRename(); }
    // Opened by openBytes: the file's own bytes at their offsets.
    bool holdsFileBytes() const { return isOpen() && fileBytes_; }
    // After an open that failed because the file is a save state the editors
    // do not open (another emulator's or core's, or a damaged one): what it
    // is ("a bsnes save state"). Empty otherwise.
    const std::string& refusal() const { return refusal_; }
    bool isReadOnly() const { return readOnly_; }
    // The system's reason for the last operation on this handle that failed.
    const std::string& lastError() const { return lastError_; }
    // Whether the bytes lie inside the file as it was when opened.
    bool contains(std::uint32_t offset, int width) const
    {
        return isOpen() && std::uint64_t{offset} + static_cast<std::uint64_t>(width) <= length_;
    }
    void close();

    std::optional<std::uint64_t> length();

    // Reads give nullopt only when the read itself fails. Bytes beyond the end
    // of the file read as 0: a short file that passed the signature check is
    // shown without complaint.
    std::optional<std::uint8_t> readU8(std::uint32_t offset)
    {
        // A byte of the held bytes is read here, without a call: a load
        // reads a few thousand of them one at a time.
        if (faults_ == nullptr && offset < held_.size()) {
            const std::uint8_t byte = held_[offset];
            read_.push_back({offset, byte});
            return byte;
        }
        return readU8Through(offset);
    }
    std::optional<std::uint16_t> readU16(std::uint32_t offset);
    std::optional<std::int16_t> readS16(std::uint32_t offset);
    std::optional<std::int32_t> readS32(std::uint32_t offset);

    // Writes fail, changing nothing, when any of their bytes would land past
    // the end of the file.
    bool writeU8(std::uint32_t offset, std::uint8_t value);
    bool writeU16(std::uint32_t offset, std::uint16_t value);
    bool writeS16(std::uint32_t offset, std::int16_t value);
    bool writeS32(std::uint32_t offset, std::int32_t value);
    // A whole field in one write (a name's eight bytes at once), so that a
    // program killed while it saves leaves the field all old or all new.
    bool writeField(std::uint32_t offset, const std::vector<std::uint8_t>& bytes);

    // Cuts or grows (with zeros) a file opened by openBytes to `length`
    // bytes; a write of the fault injector's, at that length.
    bool setLength(std::uint64_t length);

    // The whole file's bytes written in its own place, a part at a time
    // (kWholeFilePart bytes, each a write of the fault injector's): a file
    // that grows grows first and one that shrinks is cut last, so that it is
    // always of its size before or after and a byte past the shorter is a
    // zero or its own. For a file opened by openBytes; read back whole.
    bool writeWholeInPlace(const std::vector<std::uint8_t>& bytes);

    // Called, until cleared, before a compressed save state's flush writes
    // the whole new file in the place of the old one (a file with other
    // names), with the file's bytes now and the new ones: the journal is
    // written there. False stops the flush with nothing written.
    using BeforeInPlace =
        std::function<bool(std::span<const std::uint8_t> before, const std::vector<std::uint8_t>& after)>;
    void beforeWholeInPlace(BeforeInPlace call) { beforeInPlace_ = std::move(call); }

    // The whole file's bytes in place of what it holds (of any length): a
    // file of one name is written anew and renamed over, one with other
    // names (hard links) written in place. Read back whole.
    bool replaceWhole(const std::vector<std::uint8_t>& bytes);

    // After the last write: flush what was written to the disk, then read it
    // back and compare it with what was written through this handle.
    bool flush();
    bool readBack();
    // After a flush that failed: whether the file is as it was before it (a
    // compressed state whose new bytes never took its place).
    bool flushLeftFileAsItWas() const { return container_ && container_->flushLeftFileAsItWas(); }

    // The advisory lock of a writer, released at close().
    LockResult lockForWriting(std::chrono::milliseconds wait = kLockWait);
    // The file this handle has open: device, inode and its size now.
    std::optional<FileIdentity> identity() const;

    // A save state held in memory instead of on disk, so a save can be run to
    // see which bytes it would write without touching the file.
    bool openImage(const std::vector<std::uint8_t>& bytes);
    std::optional<std::vector<std::uint8_t>> wholeFile();

    // Every byte read (by the reads above) and written since the open, at
    // its offset: what a later save compares the file with.
    // (A byte read or written more than once: the last time.)
    std::map<std::uint32_t, std::uint8_t> bytesRead() const { return byOffset(read_); }
    std::map<std::uint32_t, std::uint8_t> bytesWritten() const { return byOffset(written_); }
    // The same as lists, in the order of the reads and writes (a byte more
    // than once: each time), for a caller that keeps them its own way: a
    // list costs far less than a map, one allocation a byte.
    struct ByteAt {
        std::uint32_t offset;
        std::uint8_t value;
    };
    const std::vector<ByteAt>& bytesReadInOrder() const { return read_; }
    const std::vector<ByteAt>& bytesWrittenInOrder() const { return written_; }

private:
    bool writeInPlace(storage::StoredFile& file, std::span<const std::uint8_t> before,
                      const std::vector<std::uint8_t>& after, bool& touched) override;
    bool resizeFile(storage::StoredFile& file, std::uint64_t length);
    // The parts of writeWholeInPlace, into `file` of `sizeBefore` bytes.
    bool writeInParts(storage::StoredFile& file, std::span<const std::uint8_t> bytes, std::uint64_t sizeBefore,
                      bool& touched);
    bool injectedFailure(FileOperation operation, std::uint32_t offset = 0, int width = 0);
    bool readBytes(std::uint32_t offset, std::uint8_t* bytes, int width);
    std::optional<std::uint8_t> readU8Through(std::uint32_t offset);
    bool writeBytes(std::uint32_t offset, const std::uint8_t* bytes, int width);
    // One read or write of the file, on disk or in a store: the count of
    // bytes that got through, or -1 for a read that failed.
    int readAt(std::uint32_t offset, std::uint8_t* bytes, int width);
    int writeAt(std::uint32_t offset, const std::uint8_t* bytes, int width);
    // Reads `count` bytes, going on after short reads; false, with the
    // reason kept, when they are not all there.
    bool readFully(std::uint64_t offset, std::uint8_t* bytes, std::size_t count, const char* endedEarly);
    // Keep the reason for the step's error question and return false.
    bool failed(std::string reason);
    bool failedWithSystemError();

    FaultInjector* faults_;
    FileStore* store_;                      // never null
    std::unique_ptr<Container> container_;  // over a file on disk, of the store, or an image
    // The file's bytes when the container holds them unchanging in memory:
    // the reads of a whole load take them without a call per byte.
    std::span<const std::uint8_t> held_;
    bool readOnly_ = false;
    bool fileBytes_ = false;
    std::uint64_t length_ = 0;
    static std::map<std::uint32_t, std::uint8_t> byOffset(const std::vector<ByteAt>& bytes);

    std::vector<ByteAt> written_;                        // every byte written since the open
    std::optional<std::vector<std::uint8_t>> replaced_;  // the whole file, after replaceWhole
    std::vector<ByteAt> read_;                           // every byte of the file read since the open
    std::string lastError_;
    std::string refusal_;
    BeforeInPlace beforeInPlace_;
};

}  // namespace quillmoor::safekeeping
