/*
 * Reads and writes little-endian fields at given offsets of one save state, held either in an open
 * regular file or in a memory image. The typed methods convert values and pass through readBytes
 * and writeBytes, which record the bytes in read_ and written_. After the writes, flush pushes
 * them to the disk and readBack compares the file with written_. Opening a file or an image first
 * calls close, which clears those records, so they belong to one open. A system call's errno must
 * be turned into text before another call changes it.
 */
#include "savestate/SaveStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <system_error>

namespace quillmoor::savestate {

namespace {

int openHandle(const std::filesystem::path& path, int flags)
{
    int handle;
    do {
        // O_CLOEXEC keeps the handle from passing to programs this process starts.
        handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Writes what the system takes of `width` bytes at `offset`, going on after
// interruptions and short writes; the number of bytes that got through.
int writeAsMuchAsTaken(int handle, const std::uint8_t* bytes, int width, std::uint32_t offset)
{
    int written = 0;
    while (written < width) {
        // The offset is widened before the sum, so going on after a short write near the top of
        // the 32-bit range doesn't wrap.
        const ssize_t put = ::pwrite(handle, bytes + written, static_cast<size_t>(width - written),
                                     static_cast<off_t>(offset) + written);
        if (put < 0 && errno == EINTR) continue;
        // An error or a write of 0 ends the loop; the caller sees it as a count below width and
        // finds the cause in errno.
        if (put <= 0) break;
        written += static_cast<int>(put);
    }
    return written;
}

bool isPermissionProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

template <typename Unsigned>
Unsigned littleEndian(const std::uint8_t* bytes, int width)
{
    Unsigned value = 0;
    // Starts at the last, most significant byte: 34 12 (hex) gives 0x12, then 0x1234.
    for (int i = width - 1; i >= 0; --i) value = static_cast<Unsigned>((value << 8) | bytes[i]);
    return value;
}

template <typename Unsigned>
void toLittleEndian(Unsigned value, std::uint8_t* bytes, int width)
{
    // The lowest byte goes first, so 0x1234 is stored as 34 12 (hex).
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value = static_cast<Unsigned>(value >> 8);
    }
}

}  // namespace

SaveStateFile::SaveStateFile(FaultInjector* faults) : faults_(faults) {}

SaveStateFile::~SaveStateFile() { close(); }

// Without an injector nothing is made to fail. Operations ask this first, so an injected failure
// touches neither the file nor its records.
bool SaveStateFile::injectedFailure(FileOperation operation, std::uint32_t offset, int width)
{
    return faults_ != nullptr && faults_->shouldFail(FileStep{operation, offset, width});
}

PathKind pathKind(const std::filesystem::path& path)
{
    struct stat status {};
    // stat follows links, so a link gets the kind of its target, and a dangling one counts as
    // Missing.
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? PathKind::Missing : PathKind::Unknown;
    if (S_ISREG(status.st_mode)) return PathKind::RegularFile;
    if (S_ISDIR(status.st_mode)) return PathKind::Folder;
    if (S_ISFIFO(status.st_mode)) return PathKind::NamedPipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return PathKind::Device;
    if (S_ISSOCK(status.st_mode)) return PathKind::Socket;
    return PathKind::Unknown;
}

bool SaveStateFile::open(const std::filesystem::path& path, OpenPurpose purpose)
{
    close();
    if (injectedFailure(FileOperation::Open)) {
        lastError_ = std::strerror(EIO);
        return false;
    }

    // Without O_NONBLOCK, opening a named pipe waits for a writer; whatever
    // the path names by now, the handle is checked before anything is read.
    if (purpose == OpenPurpose::Read) {
        handle_ = openHandle(path, O_RDONLY | O_NONBLOCK);
        readOnly_ = handle_ >= 0;
    } else {
        handle_ = openHandle(path, O_RDWR | O_NONBLOCK);
        // Only a Load falls back to reading, and only when permission is what was refused; a Save
        // of a protected file fails. errno still belongs to the open just above.
        if (handle_ < 0 && purpose == OpenPurpose::Load && isPermissionProblem(errno)) {
            handle_ = openHandle(path, O_RDONLY | O_NONBLOCK);
            readOnly_ = handle_ >= 0;
        }
    }
    if (handle_ < 0) {
        lastError_ = std::strerror(errno);
        return false;
    }

    struct stat status {};
    // Asks the handle, not the path, so the file checked is the one that will be read even if the
    // path has changed meanwhile.
    if (::fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        lastError_ = "not a regular file";
        return false;
    }
    const int flags = ::fcntl(handle_, F_GETFL);
    // The flag was only needed for the open itself, so it is taken off again.
    if (flags >= 0) ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK);
    // Fixed for as long as the file is open; writeBytes uses it as the limit, so a save never
    // makes the file longer.
    length_ = static_cast<std::uint64_t>(status.st_size);
    return true;
}

// Also serves as the reset before an open. It leaves lastError_ alone, so a reason can be read
// after closing.
void SaveStateFile::close()
{
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    readOnly_ = false;
    length_ = 0;
    written_.clear();
    read_.clear();
    image_.reset();
}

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

// Returns false so that a caller can record the reason and fail in one statement.
bool SaveStateFile::failed(std::string reason)
{
    lastError_ = std::move(reason);
    return false;
}

bool SaveStateFile::failedWithSystemError()
{
    // errno is 0 here when a write took 0 bytes without an error, since writeBytes clears it
    // beforehand.
    return failed(errno != 0 ? std::strerror(errno) : "the system took none of it");
}

bool SaveStateFile::readBytes(std::uint32_t offset, std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Read, offset, width)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    // Bytes beyond the end of the data have to come out as 0, not as whatever the buffer held.
    std::fill(bytes, bytes + width, std::uint8_t{0});
    if (image_) {
        // In a 10-byte image, a read of 4 at offset 8 copies 2 bytes, leaves 2 at 0 and still
        // succeeds. Only the copied bytes are recorded.
        for (int i = 0; i < width && std::uint64_t{offset} + static_cast<std::uint64_t>(i) < length_; ++i) {
            bytes[i] = (*image_)[offset + static_cast<std::uint32_t>(i)];
            read_[offset + static_cast<std::uint32_t>(i)] = bytes[i];
        }
        return true;
    }
    ssize_t got;
    do {
        got = ::pread(handle_, bytes, static_cast<size_t>(width), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return failedWithSystemError();
    // A short read leaves the missing bytes at 0; they are not the file's.
    for (int i = 0; i < got; ++i) read_[offset + static_cast<std::uint32_t>(i)] = bytes[i];
    return true;
}

bool SaveStateFile::writeBytes(std::uint32_t offset, const std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Write, offset, width)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    if (readOnly_) return failed("the file may only be read");
    // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFFF plus width 4 would wrap to 3 and
    // pass.
    if (std::uint64_t{offset} + static_cast<std::uint64_t>(width) > length_) return failed("past the end of the file");
    if (image_) {
        std::copy(bytes, bytes + width, image_->begin() + offset);
        for (int i = 0; i < width; ++i) written_[offset + static_cast<std::uint32_t>(i)] = bytes[i];
        return true;
    }
    // The system may take the first bytes of a field and refuse the rest (a
    // file-size limit, a full disk). A failed step must leave the field as it
    // was, so keep what the field held to put back what got through.
    std::vector<std::uint8_t> before(static_cast<std::size_t>(width));
    // A single byte is either taken or not, so there is never part of it to put back and the extra
    // read is spared.
    if (width > 1) {
        ssize_t got;
        do {
            got = ::pread(handle_, before.data(), static_cast<size_t>(width), static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return failedWithSystemError();
        // The length at opening allowed this field, so a short read means the file has shrunk
        // since.
        if (got != width) return failed("past the end of the file");
    }
    // Lets a write of 0 bytes be told apart from an error left over from an earlier call.
    errno = 0;
    const int written = writeAsMuchAsTaken(handle_, bytes, width, offset);
    if (written == width) {
        for (int i = 0; i < width; ++i) written_[offset + static_cast<std::uint32_t>(i)] = bytes[i];
        return true;
    }
    // Putting bytes back may change errno, so the cause of the failed write is kept across it.
    const int error = errno;
    // Restores just the part that got through: if 2 of 4 bytes were taken, the first 2 get their
    // old values. The field isn't added to written_.
    if (written > 0) writeAsMuchAsTaken(handle_, before.data(), written, offset);
    errno = error;
    return failedWithSystemError();
}

std::optional<std::uint8_t> SaveStateFile::readU8(std::uint32_t offset)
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

std::optional<std::int16_t> SaveStateFile::readS16(std::uint32_t offset)
{
    auto value = readU16(offset);
    if (!value) return std::nullopt;
    // Reinterprets the same 16 bits: 0xFFFE becomes -2.
    return static_cast<std::int16_t>(*value);
}

std::optional<std::int32_t> SaveStateFile::readS32(std::uint32_t offset)
{
    std::array<std::uint8_t, 4> bytes{};
    if (!readBytes(offset, bytes.data(), 4)) return std::nullopt;
    // Assembled unsigned, so the shifts never work on a negative number, and made signed at the
    // end.
    return static_cast<std::int32_t>(littleEndian<std::uint32_t>(bytes.data(), 4));
}

bool SaveStateFile::writeU8(std::uint32_t offset, std::uint8_t value) { return writeBytes(offset, &value, 1); }

bool SaveStateFile::writeU16(std::uint32_t offset, std::uint16_t value)
{
    std::array<std::uint8_t, 2> bytes{};
    toLittleEndian(value, bytes.data(), 2);
    return writeBytes(offset, bytes.data(), 2);
}

bool SaveStateFile::writeS16(std::uint32_t offset, std::int16_t value)
{
    // The conversion keeps the bit pattern, so -2 is stored as 0xFFFE and readS16 gives -2 back.
    return writeU16(offset, static_cast<std::uint16_t>(value));
}

bool SaveStateFile::writeS32(std::uint32_t offset, std::int32_t value)
{
    std::array<std::uint8_t, 4> bytes{};
    toLittleEndian(static_cast<std::uint32_t>(value), bytes.data(), 4);
    return writeBytes(offset, bytes.data(), 4);
}

bool SaveStateFile::writeField(std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    // Refuses an empty field and one above 65535 bytes before anything is written; the size then
    // also fits an int.
    if (bytes.empty() || bytes.size() > 0xFFFF) return false;
    return writeBytes(offset, bytes.data(), static_cast<int>(bytes.size()));
}

bool SaveStateFile::flush()
{
    if (injectedFailure(FileOperation::Flush)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    int result;
    do {
        // Waits until the system reports the data stored, repeating the call if a signal
        // interrupts it.
        result = ::fsync(handle_);
    } while (result != 0 && errno == EINTR);
    return result == 0 || failedWithSystemError();
}

bool SaveStateFile::readBack()
{
    if (injectedFailure(FileOperation::ReadBack)) return failed(std::strerror(EIO));
    if (!isOpen()) return failed("the file is not open");
    // With nothing written there is nothing to compare, and no first or last entry to take below.
    if (written_.empty()) return true;
    // One read from the first byte written to the last.
    const std::uint32_t first = written_.begin()->first;
    const std::uint32_t last = written_.rbegin()->first;
    // Both ends count: offsets 100 to 103 need 4 bytes.
    std::vector<std::uint8_t> bytes(std::size_t{last} - first + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(handle_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(first + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failedWithSystemError();
        if (n == 0) return failed("the file ended before the bytes written");
        got += static_cast<std::size_t>(n);
    }
    // Only bytes that were written are compared; those in the gaps between fields are read but
    // ignored. An offset written twice is compared with its last value.
    const bool same = std::all_of(written_.begin(), written_.end(),
                                  [&](const auto& byte) { return bytes[byte.first - first] == byte.second; });
    return same || failed("the bytes read back differ from the bytes written");
}

LockResult SaveStateFile::lockForWriting(std::chrono::milliseconds wait)
{
    // The namespace is needed to reach the free function; the bare name would find this method.
    return savestate::lockForWriting(handle_, wait);
}

// Goes by the handle, so it describes the opened file even after another has taken its path.
std::optional<FileIdentity> SaveStateFile::identity() const { return identityOfHandle(handle_); }

bool SaveStateFile::openImage(const std::vector<std::uint8_t>& bytes)
{
    close();
    // Keeps its own copy, so later writes change the image and not the caller's vector.
    image_ = bytes;
    length_ = bytes.size();
    return true;
}

std::optional<std::vector<std::uint8_t>> SaveStateFile::wholeFile()
{
    // The copy returned includes the writes made to the image so far.
    if (image_) return image_;
    if (!isOpen()) {
        failed("the file is not open");
        return std::nullopt;
    }
    // Sized by the length at opening, so bytes that something else appends later are left out.
    std::vector<std::uint8_t> bytes(length_);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(handle_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failedWithSystemError();
            return std::nullopt;
        }
        // The end came before the expected length, so no partial contents are returned.
        if (n == 0) {
            failed("the file is shorter than when it was opened");
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace quillmoor::savestate
