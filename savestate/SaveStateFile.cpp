#include "savestate/SaveStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <array>
#include <system_error>

namespace quillmoor::savestate {

namespace {

int openHandle(const std::filesystem::path& path, int flags)
{
    int handle;
    do {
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
        const ssize_t put = ::pwrite(handle, bytes + written, static_cast<size_t>(width - written),
                                     static_cast<off_t>(offset) + written);
        if (put < 0 && errno == EINTR) continue;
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
    for (int i = width - 1; i >= 0; --i) value = static_cast<Unsigned>((value << 8) | bytes[i]);
    return value;
}

template <typename Unsigned>
void toLittleEndian(Unsigned value, std::uint8_t* bytes, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value = static_cast<Unsigned>(value >> 8);
    }
}

}  // namespace

SaveStateFile::SaveStateFile(FaultInjector* faults) : faults_(faults) {}

SaveStateFile::~SaveStateFile() { close(); }

bool SaveStateFile::injectedFailure(FileOperation operation, std::uint32_t offset, int width)
{
    return faults_ != nullptr && faults_->shouldFail(FileStep{operation, offset, width});
}

bool SaveStateFile::open(const std::filesystem::path& path, OpenPurpose purpose)
{
    close();
    if (injectedFailure(FileOperation::Open)) return false;

    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;

    if (purpose == OpenPurpose::Save) {
        handle_ = openHandle(path, O_RDWR);
    } else if (purpose == OpenPurpose::Read) {
        handle_ = openHandle(path, O_RDONLY | O_NONBLOCK);
        readOnly_ = handle_ >= 0;
    } else {
        handle_ = openHandle(path, O_RDWR | O_CREAT);
        if (handle_ < 0 && isPermissionProblem(errno) && std::filesystem::exists(path, error)) {
            handle_ = openHandle(path, O_RDONLY);
            readOnly_ = handle_ >= 0;
        }
    }
    if (handle_ < 0) return false;

    struct stat status {};
    if (::fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return false;
    }
    length_ = static_cast<std::uint64_t>(status.st_size);
    return true;
}

void SaveStateFile::close()
{
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    readOnly_ = false;
    length_ = 0;
    written_.clear();
    image_.reset();
}

std::optional<std::uint64_t> SaveStateFile::length()
{
    if (injectedFailure(FileOperation::Length) || !isOpen()) return std::nullopt;
    return length_;
}

bool SaveStateFile::readBytes(std::uint32_t offset, std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Read, offset, width) || !isOpen()) return false;
    std::fill(bytes, bytes + width, std::uint8_t{0});
    if (image_) {
        for (int i = 0; i < width && std::uint64_t{offset} + static_cast<std::uint64_t>(i) < length_; ++i) {
            bytes[i] = (*image_)[offset + static_cast<std::uint32_t>(i)];
        }
        return true;
    }
    ssize_t got;
    do {
        got = ::pread(handle_, bytes, static_cast<size_t>(width), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got >= 0;  // a short read leaves the missing bytes at 0
}

bool SaveStateFile::writeBytes(std::uint32_t offset, const std::uint8_t* bytes, int width)
{
    if (injectedFailure(FileOperation::Write, offset, width) || !isOpen() || readOnly_) return false;
    if (std::uint64_t{offset} + static_cast<std::uint64_t>(width) > length_) return false;
    if (image_) {
        std::copy(bytes, bytes + width, image_->begin() + offset);
        return true;
    }
    // The system may take the first bytes of a field and refuse the rest (a
    // file-size limit, a full disk). A failed step must leave the field as it
    // was, so keep what the field held to put back what got through.
    std::vector<std::uint8_t> before(static_cast<std::size_t>(width));
    if (width > 1) {
        ssize_t got;
        do {
            got = ::pread(handle_, before.data(), static_cast<size_t>(width), static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got != width) return false;
    }
    const int written = writeAsMuchAsTaken(handle_, bytes, width, offset);
    if (written == width) {
        for (int i = 0; i < width; ++i) written_[offset + static_cast<std::uint32_t>(i)] = bytes[i];
        return true;
    }
    if (written > 0) writeAsMuchAsTaken(handle_, before.data(), written, offset);
    return false;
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
    return static_cast<std::int16_t>(*value);
}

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

bool SaveStateFile::writeField(std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > 0xFFFF) return false;
    return writeBytes(offset, bytes.data(), static_cast<int>(bytes.size()));
}

bool SaveStateFile::flush()
{
    if (injectedFailure(FileOperation::Flush) || !isOpen()) return false;
    int result;
    do {
        result = ::fsync(handle_);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SaveStateFile::readBack()
{
    if (injectedFailure(FileOperation::ReadBack) || !isOpen()) return false;
    if (written_.empty()) return true;
    // One read from the first byte written to the last.
    const std::uint32_t first = written_.begin()->first;
    const std::uint32_t last = written_.rbegin()->first;
    std::vector<std::uint8_t> bytes(std::size_t{last} - first + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(handle_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(first + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return std::all_of(written_.begin(), written_.end(),
                       [&](const auto& byte) { return bytes[byte.first - first] == byte.second; });
}

LockResult SaveStateFile::lockForWriting(std::chrono::milliseconds wait)
{
    return savestate::lockForWriting(handle_, wait);
}

std::optional<FileIdentity> SaveStateFile::identity() const { return identityOfHandle(handle_); }

bool SaveStateFile::openImage(const std::vector<std::uint8_t>& bytes)
{
    close();
    image_ = bytes;
    length_ = bytes.size();
    return true;
}

std::optional<std::vector<std::uint8_t>> SaveStateFile::wholeFile()
{
    if (image_) return image_;
    if (!isOpen()) return std::nullopt;
    std::vector<std::uint8_t> bytes(length_);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(handle_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace quillmoor::savestate
