/*
 * Reads and writes one save state through container_, which open gets from openContainer,
 * openBytes builds over the stored file and openImage builds over bytes in memory. The typed reads
 * and writes go down to readBytes and writeBytes, which record the bytes that passed in read_ and
 * written_; replaceWhole and writeWholeInPlace keep the whole new contents in replaced_ instead.
 * readBack compares what is stored with written_ and replaced_, so it belongs after the writes and
 * the flush. A step that fails leaves its reason in lastError_ through failed or
 * failedWithSystemError, and close clears the state tied to the open file before the next one is
 * opened.
 */
#include "safekeeping/SaveStateFile.h"

#include "safekeeping/Journal.h"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <system_error>

namespace quillmoor::safekeeping {

using storage::FaultInjector;
using storage::FileIdentity;
using storage::FileOperation;
using storage::FileStep;
using storage::FileStore;
using storage::lockForWriting;
using storage::LockResult;
using storage::openContainer;
using storage::OpenPurpose;
using storage::readHeldBytes;
using storage::StoredFile;
using storage::ZsnesContainer;

namespace {

// Starts at the highest byte and shifts down to the first: the bytes 34 12 give 0x12, then 0x1234.
// `width` must not exceed the size of Unsigned, or the highest bytes are shifted out again.
template <typename Unsigned>
Unsigned littleEndian(const std::uint8_t* bytes, int width)
{
    Unsigned value = 0;
    for (int i = width - 1; i >= 0; --i) value = static_cast<Unsigned>((value << 8) | bytes[i]);
    return value;
}

// The reverse of littleEndian: 0x1234 is stored as 34, then 12. Exactly `width` bytes are written,
// so the buffer must have that many.
template <typename Unsigned>
void toLittleEndian(Unsigned value, std::uint8_t* bytes, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value = static_cast<Unsigned>(value >> 8);
    }
}

// The most one read asks of the file at a time.
constexpr std::size_t kLargestStep = std::size_t{1} << 30;

// The bytes of a save state held in memory, owned by the handle: a save run
// on it shows which bytes it would write, without a file.
class ImageFile final : public StoredFile {
public:
    explicit ImageFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t length() const override { return bytes_.size(); }
    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        return readHeldBytes(bytes_, offset, bytes, width);
    }
    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        // Never past the end: the handle refuses such a write before it comes here.
        std::copy_n(bytes, width, bytes_.begin() + offset);
        return width;
    }
    // Memory has nothing to push out and no other writer, so both steps succeed and a trial save
    // goes on as it would over a file.
    bool flush() override { return true; }
    LockResult lockForWriting(std::chrono::milliseconds) override { return LockResult::Locked; }
    // No file, so nothing that a path could name.
    std::optional<FileIdentity> identity() const override { return std::nullopt; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

// Only the addresses are kept: the store, and the injector when there is one, must outlive the
// handle.
SaveStateFile::SaveStateFile(FaultInjector* faults, FileStore& store) : faults_(faults), store_(&store) {}

SaveStateFile::~SaveStateFile() { close(); }

// Without an injector no step fails by injection. Neither errno nor lastError_ is set here; the
// caller gives the EIO text itself.
bool SaveStateFile::injectedFailure(FileOperation operation, std::uint32_t offset, int width)
{
    return faults_ != nullptr && faults_->shouldFail(FileStep{operation, offset, width});
}

// The old file is closed first, so a failed open leaves the handle with no file rather than the
// previous one. refusal_ is filled only when the file opened but openContainer gave no container
// for it; after a failure of the store it stays empty, which tells the two apart.
bool SaveStateFile::open(const std::filesystem::path& path, OpenPurpose purpose)
{
    close();
    refusal_.clear();
    if (injectedFailure(FileOperation::Open)) {
        lastError_ = std::strerror(EIO);
        return false;
    }
    std::unique_ptr<StoredFile> file = store_->open(path, purpose, readOnly_);
    if (!file) {
        // errno must be read before any other call can change it.
        lastError_ = store_->openFailure(errno);
        // A handle without a file must not stay marked as read-only.
        readOnly_ = false;
        return false;
    }
    auto opening = openContainer(std::move(file));
    if (!opening.container) {
        refusal_ = std::move(opening.refusal);
        lastError_ = refusal_;
        readOnly_ = false;
        return false;
    }
    container_ = std::move(opening.container);
    container_->writeInPlaceWith(this);
    length_ = container_->length();
    held_ = container_->heldBytes();
    // A whole load reads a few thousand bytes, each recorded.
    read_.reserve(4096);
    return true;
}

// Does without openContainer, so the file is taken byte for byte and nothing is refused for its
// contents. held_ stays empty here, which sends reads to the container.
bool SaveStateFile::openBytes(const std::filesystem::path& path)
{
    close();
    refusal_.clear();
    if (injectedFailure(FileOperation::Open)) {
        lastError_ = std::strerror(EIO);
        return false;
    }
    std::unique_ptr<StoredFile> file = store_->open(path, OpenPurpose::Save, readOnly_);
    if (!file) {
        lastError_ = store_->openFailure(errno);
        readOnly_ = false;
        return false;
    }
    container_ = std::make_unique<ZsnesContainer>(std::move(file));
    length_ = container_->length();
    fileBytes_ = true;
    return true;
}

bool SaveStateFile::setLength(std::uint64_t length)
{
    if (!holdsFileBytes()) return failed("the file is not open");
    if (readOnly_) return failed("the file may only be read");
    // length_ follows only once the resize has succeeded, because writeBytes checks its bounds
    // against it.
    if (!resizeFile(*container_, length)) return false;
    length_ = length;
    // The bytes written past the new end are no longer the file's to read back.
    std::erase_if(written_, [&](const ByteAt& byte) { return byte.offset >= length; });
    return true;
}

// Cuts or grows `file`, one write of the fault injector's at the new length.
bool SaveStateFile::resizeFile(StoredFile& file, std::uint64_t length)
{
    // A fault step holds a 32-bit offset, so a longer length is reported as 0xFFFFFFFF; the resize
    // itself still gets the full length.
    const auto at = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFu));
    if (injectedFailure(FileOperation::Write, at, 0)) {
        errno = EIO;
        return failed(std::strerror(EIO));
    }
    // Cleared so that an error left by an earlier call is not given as the reason for this one.
    errno = 0;
    if (!file.resize(length)) return failedWithSystemError();
    return true;
}

// Growth comes before the parts and a cut after them. From 100 to 150 bytes the file is first made
// longer, and if that fails no old byte has been overwritten; from 150 to 100 the new bytes are
// written first and the tail goes last. `touched` is only ever set to true here, so callers pass
// it in as false.
bool SaveStateFile::writeInParts(StoredFile& file, std::span<const std::uint8_t> bytes, std::uint64_t sizeBefore,
                                 bool& touched)
{
    auto resize = [&](std::uint64_t length) {
        if (!resizeFile(file, length)) return false;
        touched = true;
        return true;
    };
    if (bytes.size() > sizeBefore && !resize(bytes.size())) return false;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kWholeFilePart) {
        const std::size_t count = std::min(kWholeFilePart, bytes.size() - offset);
        const auto at = static_cast<std::uint32_t>(offset);
        if (injectedFailure(FileOperation::Write, at, static_cast<int>(count))) {
            errno = EIO;
            return failed(std::strerror(EIO));
        }
        // A part cut short is no worse than one not written: the journal
        // holds the whole file from before.
        touched = true;
        errno = 0;
        // A part taken only partly counts as a failure; the rest is not tried again.
        if (file.write(at, bytes.data() + offset, static_cast<int>(count)) != static_cast<int>(count)) {
            return failedWithSystemError();
        }
    }
    return bytes.size() >= sizeBefore || resize(bytes.size());
}

bool SaveStateFile::writeWholeInPlace(const std::vector<std::uint8_t>& bytes)
{
    if (!holdsFileBytes()) return failed("the file is not open");
    if (readOnly_) return failed("the file may only be read");
    bool touched = false;
    const bool written = writeInParts(*container_, bytes, length_, touched);
    // Even a failed write may have changed the size and the bytes, so the length is asked for anew
    // and the single-byte records, which described the old contents, are dropped.
    if (touched) {
        length_ = container_->length();
        written_.clear();
    }
    if (!written) return false;
    length_ = bytes.size();
    // Set only after every part went through: readBack then expects exactly these bytes.
    replaced_ = bytes;
    return true;
}

// The hook runs first and may decline; the check for a change comes after it, so that a save made
// while the hook ran is noticed too. When either one stops the write, `touched` is still false,
// which tells the caller that the file is as it was.
bool SaveStateFile::writeInPlace(StoredFile& file, std::span<const std::uint8_t> before,
                                 const std::vector<std::uint8_t>& after, bool& touched)
{
    touched = false;
    if (beforeInPlace_ && !beforeInPlace_(before, after)) return false;
    // Right before the first write: an emulator's save since the file was
    // read is not written over.
    if (!file.unchangedSinceRead()) return false;
    if (!writeInParts(file, after, before.size(), touched)) return false;
    errno = 0;
    return file.flush();
}

bool SaveStateFile::replaceWhole(const std::vector<std::uint8_t>& bytes)
{
    if (injectedFailure(FileOperation::Write, 0, static_cast<int>(bytes.size()))) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    if (readOnly_) return failed("the file may only be read");
    errno = 0;
    if (!container_->replaceContents(bytes)) return failedWithSystemError();
    length_ = bytes.size();
    // Earlier field writes are superseded. If kept, a byte recorded as 5 where the new contents
    // hold 7 would make readBack fail.
    written_.clear();
    replaced_ = bytes;
    return true;
}

// held_ has to be emptied because openBytes and openImage do not set it: their reads would
// otherwise be answered from the previous file's bytes. lastError_ and refusal_ stay, so a caller
// can still ask why an open failed.
void SaveStateFile::close()
{
    container_.reset();
    replaced_.reset();
    held_ = {};
    readOnly_ = false;
    fileBytes_ = false;
    length_ = 0;
    written_.clear();
    read_.clear();
}

// Gives the length this handle has recorded, without asking the file again.
std::optional<std::uint64_t> SaveStateFile::length()
{
    if (injectedFailure(FileOperation::Length)) {
        failed(std::strerror(EIO));
        return std::nullopt;
    }
    if (!isOpen()) {
        failed("the file is not open");
        return std::nullopt;
    }
    return length_;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool SaveStateFile::failed(std::string reason)
{
    lastError_ = std::move(reason);
    return false;
}

// The container's own reason goes before errno. The last text is for a short write that set no
// error, which can be told only if errno was cleared before the step.
bool SaveStateFile::failedWithSystemError()
{
    if (container_ && !container_->failure().empty()) return failed(container_->failure());
    return failed(errno != 0 ? std::strerror(errno) : "the system took none of it");
}

// A later record of the same offset replaces the earlier one: 5 written as 1 and then as 2 gives
// 2. The map's ascending order is what fieldsOfRuns needs to join neighbouring bytes into runs.
std::map<std::uint32_t, std::uint8_t> SaveStateFile::byOffset(const std::vector<ByteAt>& bytes)
{
    std::map<std::uint32_t, std::uint8_t> map;
    for (const auto& byte : bytes) map[byte.offset] = byte.value;
    return map;
}

// Takes container_ as present; callers check isOpen first.
int SaveStateFile::readAt(std::uint32_t offset, std::uint8_t* bytes, int width)
{
    return container_->read(offset, bytes, width);
}

int SaveStateFile::writeAt(std::uint32_t offset, const std::uint8_t* bytes, int width)
{
    return container_->write(offset, bytes, width);
}

// One read may give less than asked, so it repeats until `count` bytes are in. A read of 0 means
// the file ended and fails with `endedEarly`. The step limit keeps each request within an int: 3
// GiB takes at least three reads.
bool SaveStateFile::readFully(std::uint64_t offset, std::uint8_t* bytes, std::size_t count, const char* endedEarly)
{
    std::size_t got = 0;
    while (got < count) {
        const std::size_t chunk = std::min<std::size_t>(count - got, kLargestStep);
        const int n = readAt(static_cast<std::uint32_t>(offset + got), bytes + got, static_cast<int>(chunk));
        if (n < 0) return failedWithSystemError();
        if (n == 0) return failed(endedEarly);
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Running past the end is not a failure. In a 10-byte file, two bytes at offset 9 give the last
// byte and a 0, the result is true, and only the first is recorded in read_.
bool SaveStateFile::readBytes(std::uint32_t offset, std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Read, offset, width)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    int got = 0;
    if (!held_.empty()) {
        // What the container's read would give, without its calls.
        if (offset < held_.size()) got = static_cast<int>(std::min<std::size_t>(width, held_.size() - offset));
        for (int i = 0; i < width; ++i) bytes[i] = i < got ? held_[offset + static_cast<std::uint32_t>(i)] : 0;
    } else {
        std::fill(bytes, bytes + width, std::uint8_t{0});
        got = readAt(offset, bytes, width);
        if (got < 0) return failedWithSystemError();
    }
    // A short read leaves the missing bytes at 0; they are not the file's.
    for (int i = 0; i < got; ++i) read_.push_back({offset + static_cast<std::uint32_t>(i), bytes[i]});
    return true;
}

bool SaveStateFile::writeBytes(std::uint32_t offset, const std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Write, offset, width)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    if (readOnly_) return failed("the file may only be read");
    // Added in 64 bits, since offset 0xFFFFFFFF plus a width of 1 would wrap to 0 in 32 bits and
    // pass the check.
    if (std::uint64_t{offset} + static_cast<std::uint64_t>(width) > length_) return failed("past the end of the file");
    // The system may take the first bytes of a field and refuse the rest (a
    // file-size limit, a full disk). A failed step must leave the field as it
    // was, so keep what the field held to put back what got through.
    // Numbers fit the small buffer; only a long field needs memory of its own.
    std::array<std::uint8_t, 8> small{};
    std::vector<std::uint8_t> large;
    std::uint8_t* before = small.data();
    if (static_cast<std::size_t>(width) > small.size()) {
        large.resize(static_cast<std::size_t>(width));
        before = large.data();
    }
    // A single byte is either written or not, so there is nothing partial to undo and the read is
    // saved.
    if (width > 1) {
        const int got = readAt(offset, before, width);
        if (got < 0) return failedWithSystemError();
        if (got != width) return failed("past the end of the file");
    }
    errno = 0;
    const int written = writeAt(offset, bytes, width);
    // Recorded only when the whole field went through, so readBack never expects bytes of a failed
    // write.
    if (written == width) {
        for (int i = 0; i < width; ++i) written_.push_back({offset + static_cast<std::uint32_t>(i), bytes[i]});
        return true;
    }
    const int error = errno;
    // If 3 of 4 bytes got through, those 3 are put back. This write can change errno, so the error
    // of the first one is kept around it for the reason given.
    if (written > 0) writeAt(offset, before, written);
    errno = error;
    return failedWithSystemError();
}

std::optional<std::uint8_t> SaveStateFile::readU8Through(std::uint32_t offset)
{
    std::uint8_t byte;
    if (!readBytes(offset, &byte, 1)) return std::nullopt;
    return byte;
}

std::optional<std::uint16_t> SaveStateFile::readU16(std::uint32_t offset)
{
    std::array<std::uint8_t, 2> bytes{};
    if (!readBytes(offset, bytes.data(), 2)) return std::nullopt;
    return littleEndian<std::uint16_t>(bytes.data(), 2);
}

// The cast keeps the bits: FF FF is read as 0xFFFF and becomes -1.
std::optional<std::int16_t> SaveStateFile::readS16(std::uint32_t offset)
{
    auto value = readU16(offset);
    if (!value) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

// Assembled as unsigned, so no shift touches a sign bit, and made signed at the end: FE FF FF FF
// gives -2.
std::optional<std::int32_t> SaveStateFile::readS32(std::uint32_t offset)
{
    std::array<std::uint8_t, 4> bytes{};
    if (!readBytes(offset, bytes.data(), 4)) return std::nullopt;
    return static_cast<std::int32_t>(littleEndian<std::uint32_t>(bytes.data(), 4));
}

bool SaveStateFile::writeU8(std::uint32_t offset, std::uint8_t value) { return writeBytes(offset, &value, 1); }

bool SaveStateFile::writeU16(std::uint32_t offset, std::uint16_t value)
{
    std::array<std::uint8_t, 2> bytes{};
    toLittleEndian(value, bytes.data(), 2);
    return writeBytes(offset, bytes.data(), 2);
}

// A negative value is stored as its two's complement: -2 becomes 0xFFFE, written as FE FF.
bool SaveStateFile::writeS16(std::uint32_t offset, std::int16_t value)
{
    return writeU16(offset, static_cast<std::uint16_t>(value));
}

bool SaveStateFile::writeS32(std::uint32_t offset, std::int32_t value)
{
    std::array<std::uint8_t, 4> bytes{};
    toLittleEndian(static_cast<std::uint32_t>(value), bytes.data(), 4);
    return writeBytes(offset, bytes.data(), 4);
}

// Takes 1 to 65535 bytes. putBack restores fields through it, and those bytes are recorded after
// the ones they undo, so the readBack that follows expects the restored values.
bool SaveStateFile::writeField(std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > 0xFFFF) return false;
    return writeBytes(offset, bytes.data(), static_cast<int>(bytes.size()));
}

bool SaveStateFile::flush()
{
    if (injectedFailure(FileOperation::Flush)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    // Reached with errno as the caller left it: writeSafely clears it first, so that the reason
    // belongs to this flush.
    return container_->flush() || failedWithSystemError();
}

// Asks the container for the stored bytes instead of using held_, which came from the load. The
// records are kept, so it can run again after a put back.
bool SaveStateFile::readBack()
{
    if (injectedFailure(FileOperation::ReadBack)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    if (replaced_) {
        std::vector<std::uint8_t> bytes(replaced_->size());
        errno = 0;
        if (!container_->readStored(0, bytes.data(), bytes.size())) {
            return errno != 0 ? failedWithSystemError() : failed("the file ended before the bytes written");
        }
        if (bytes != *replaced_) return failed("the bytes read back differ from the bytes written");
        if (written_.empty()) return true;
    }
    if (written_.empty()) return true;
    // One read from the first byte written to the last; a byte written twice
    // must hold what was written last.
    const auto [lowest, highest] = std::minmax_element(
        written_.begin(), written_.end(), [](const ByteAt& a, const ByteAt& b) { return a.offset < b.offset; });
    const std::uint32_t first = lowest->offset;
    // Both ends count: offsets 10 and 13 need 4 bytes.
    std::vector<std::uint8_t> bytes(std::size_t{highest->offset} - first + 1);
    errno = 0;
    if (!container_->readStored(first, bytes.data(), bytes.size())) {
        const bool named = errno != 0 || !container_->failure().empty();
        return named ? failedWithSystemError() : failed("the file ended before the bytes written");
    }
    // -1 marks a byte no write touched, which no byte value from 0 to 255 can be mistaken for.
    // With 7 written at 10 and 9 at 13 it holds 7, -1, -1, 9, and the two between are not
    // compared. written_ is in order of writing, so the last value for an offset stands.
    std::vector<std::int16_t> expected(bytes.size(), -1);
    for (const auto& byte : written_) expected[byte.offset - first] = byte.value;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (expected[i] >= 0 && expected[i] != bytes[i])
            return failed("the bytes read back differ from the bytes written");
    }
    return true;
}

LockResult SaveStateFile::lockForWriting(std::chrono::milliseconds wait)
{
    if (!isOpen()) return LockResult::Failed;
    return container_->lockForWriting(wait);
}

// Empty without an open file; writeSafely then leaves out its comparison with the file the path
// names.
std::optional<FileIdentity> SaveStateFile::identity() const
{
    if (!isOpen()) return std::nullopt;
    return container_->identity();
}

// The image gets its own copy, so a trial save leaves the caller's bytes alone. length_ must be
// its exact size: the bound writeBytes checks is what keeps ImageFile's copy inside the vector.
bool SaveStateFile::openImage(const std::vector<std::uint8_t>& bytes)
{
    close();
    container_ = std::make_unique<ZsnesContainer>(std::make_unique<ImageFile>(bytes));
    length_ = bytes.size();
    return true;
}

// These reads are not recorded in read_, since readFully goes to readAt directly. Once the length
// differs from that of the held bytes, the file is read anew.
std::optional<std::vector<std::uint8_t>> SaveStateFile::wholeFile()
{
    if (!isOpen()) {
        failed("the file is not open");
        return std::nullopt;
    }
    // Bytes held in memory are the file as it was read: one copy of them.
    if (held_.size() == length_) return std::vector<std::uint8_t>(held_.begin(), held_.end());
    std::vector<std::uint8_t> bytes(length_, 0);
    if (!readFully(0, bytes.data(), bytes.size(), "the file is shorter than when it was opened")) return std::nullopt;
    return bytes;
}

}  // namespace quillmoor::safekeeping
