#pragma once

#include "storage/FileStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::storage {

// One kind of save-state file as the fields see it. Fields are read and
// written at the offsets the layouts give (a ZSNES save state's, see
// WorkMemory.h); a container maps them to wherever its kind of file keeps
// those bytes, and through it run the loads, the saves, the changed-on-disk
// check, the write lock, the flush and the read-back. The file underneath
// (on disk or in a store) is the container's own for as long as it is open.
class Container : public StoredFile {
public:
    // The emulator whose save states these are, as a player names it.
    virtual std::string_view emulator() const = 0;
    // Whether the file begins with the ZSNES header that the opening checks
    // read (signature and version).
    virtual bool hasZsnesHeader() const = 0;
    // For the read-back after a save: `count` bytes from `offset` as the
    // file on disk holds them now, read anew rather than remembered. False,
    // with errno set, when they cannot all be read.
    virtual bool readStored(std::uint32_t offset, std::uint8_t* bytes, std::size_t count) = 0;
    // The kind of file and its containers, for a report ("rzip, RASTATE,
    // Snes9x snapshot version 12"); empty for a ZSNES save state.
    virtual std::string describe() const { return {}; }
    // Whether the writes reach the file only at the flush, the whole file
    // written anew (a compressed kind), rather than each in place at once.
    virtual bool writesWhole() const { return false; }
    // After a flush that failed: whether the file is as it was before it
    // (a whole file that never took the new one's place).
    virtual bool flushLeftFileAsItWas() const { return false; }
};

// A ZSNES save state: the fields lie at their offsets in the file itself,
// uncompressed, and are read and written there in place, one at a time.
class ZsnesContainer final : public Container {
public:
    explicit ZsnesContainer(std::unique_ptr<StoredFile> file) : file_(std::move(file)) {}

    std::string_view emulator() const override { return "ZSNES"; }
    bool hasZsnesHeader() const override { return true; }

    std::uint64_t length() const override { return file_->length(); }
    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        return file_->read(offset, bytes, width);
    }
    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        return file_->write(offset, bytes, width);
    }
    bool flush() override { return file_->flush(); }
    bool replaceContents(const std::vector<std::uint8_t>& bytes) override { return file_->replaceContents(bytes); }
    bool replaceTouchedFile() const override { return file_->replaceTouchedFile(); }
    bool replacesByRename() override { return file_->replacesByRename(); }
    bool resize(std::uint64_t length) override { return file_->resize(length); }
    std::string failure() const override { return file_->failure(); }
    LockResult lockForWriting(std::chrono::milliseconds wait) override { return file_->lockForWriting(wait); }
    std::optional<FileIdentity> identity() const override { return file_->identity(); }
    std::span<const std::uint8_t> heldBytes() const override { return file_->heldBytes(); }
    bool readStored(std::uint32_t offset, std::uint8_t* bytes, std::size_t count) override;

private:
    std::unique_ptr<StoredFile> file_;
};

struct ContainerOpening {
    std::unique_ptr<Container> container;
    // Without a container: what the file is instead, for a message ("a bsnes
    // save state", "a damaged save state (...)").
    std::string refusal;
};

// The container for an opened file, chosen by what the file holds, not by
// its name: another emulator's save state is decoded whole here; anything
// else is read as a ZSNES save state, whose opening checks then decide.
ContainerOpening openContainer(std::unique_ptr<StoredFile> file);

}  // namespace quillmoor::storage
