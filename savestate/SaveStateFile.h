#pragma once

#include "savestate/FaultInjector.h"
#include "savestate/FileIdentity.h"
#include "savestate/FileLock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::savestate {

// What a path names, looked at before opening it: only a regular file is
// opened, so a named pipe or a device never holds up the window.
enum class PathKind { Missing, RegularFile, Folder, NamedPipe, Device, Socket, Unknown };
PathKind pathKind(const std::filesystem::path& path);

// Why a save state is opened decides what may happen to the file.
enum class OpenPurpose {
    // File > Open: read and write an existing file, never creating one; a
    // file that may be read but not written is opened read-only so it can be
    // viewed.
    Load,
    // File > Save: read and write an existing file; never creates one.
    Save,
    // Looking only (the command line's reading): read-only, never creates a
    // file, and a FIFO or device is refused without waiting on it.
    Read,
};

// One handle on a save state for the length of one open or one save. Fields
// are read and written one at a time at their offsets; no other byte of the
// file is touched, and the file never grows or shrinks.
class SaveStateFile {
public:
    explicit SaveStateFile(FaultInjector* faults = nullptr);
    ~SaveStateFile();
    SaveStateFile(const SaveStateFile&) = delete;
    SaveStateFile& operator=(const SaveStateFile&) = delete;

    bool open(const std::filesystem::path& path, OpenPurpose purpose);
    bool isOpen() const { return handle_ >= 0 || image_.has_value(); }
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
    std::optional<std::uint8_t> readU8(std::uint32_t offset);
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

    // After the last write: flush what was written to the disk, then read it
    // back and compare it with what was written through this handle.
    bool flush();
    bool readBack();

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
    const std::map<std::uint32_t, std::uint8_t>& bytesRead() const { return read_; }
    const std::map<std::uint32_t, std::uint8_t>& bytesWritten() const { return written_; }

private:
    bool injectedFailure(FileOperation operation, std::uint32_t offset = 0, int width = 0);
    bool readBytes(std::uint32_t offset, std::uint8_t* bytes, int width);
    bool writeBytes(std::uint32_t offset, const std::uint8_t* bytes, int width);
    // Keep the reason for the step's error question and return false.
    bool failed(std::string reason);
    bool failedWithSystemError();

    FaultInjector* faults_;
    int handle_ = -1;
    bool readOnly_ = false;
    std::uint64_t length_ = 0;
    std::map<std::uint32_t, std::uint8_t> written_;   // every byte written since the open
    std::map<std::uint32_t, std::uint8_t> read_;      // every byte of the file read since the open
    std::optional<std::vector<std::uint8_t>> image_;  // the bytes of a file held in memory
    std::string lastError_;
};

}  // namespace quillmoor::savestate
