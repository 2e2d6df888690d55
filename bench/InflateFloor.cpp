// The least a command on a compressed save state can do, as a whole process
// to hold the command against: read the file in one read and inflate it with
// zlib into one buffer of the size the container declares (gzip: its one
// member; rzip: each chunk in turn). With --rewrite, a save's floor: deflate
// all of it again at zlib's default level, write it to a new file beside the
// old one, fsync it and rename it over the old one. Nothing is checked beyond
// what zlib checks: this is the yardstick, not a reader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::uint64_t littleEndian(const std::uint8_t* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

bool inflateInto(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize, int windowBits)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

void deflateOnto(const std::uint8_t* in, std::size_t size, int windowBits, std::vector<std::uint8_t>& out)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    const std::size_t start = out.size();
    out.resize(start + deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(out.size() - start);
    deflate(&stream, Z_FINISH);
    out.resize(start + stream.total_out);
    deflateEnd(&stream);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rewrite = argc == 3 && std::strcmp(argv[1], "--rewrite") == 0;
    if (argc != 2 && !rewrite) {
        std::fprintf(stderr, "usage: %s [--rewrite] FILE\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    const int handle = ::open(path, O_RDONLY);
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0) return 1;
    const auto size = static_cast<std::size_t>(status.st_size);
    std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[size]);
    if (::read(handle, file.get(), size) != static_cast<ssize_t>(size)) return 1;
    ::close(handle);

    std::vector<std::uint8_t> written;
    std::size_t decodedSize = 0;
    std::unique_ptr<std::uint8_t[]> decoded;
    if (size > 20 && std::memcmp(file.get(), "#RZIPv", 6) == 0) {
        const auto chunkSize = static_cast<std::size_t>(littleEndian(file.get() + 8, 4));
        decodedSize = static_cast<std::size_t>(littleEndian(file.get() + 12, 8));
        decoded.reset(new std::uint8_t[decodedSize]);
        std::size_t at = 20;
        for (std::size_t done = 0; done < decodedSize; done += chunkSize) {
            const auto compressed = static_cast<std::size_t>(littleEndian(file.get() + at, 4));
            const std::size_t share = std::min(chunkSize, decodedSize - done);
            if (!inflateInto(file.get() + at + 4, compressed, decoded.get() + done, share, MAX_WBITS)) return 1;
            at += 4 + compressed;
        }
        if (rewrite) {
            written.assign(file.get(), file.get() + 20);
            for (std::size_t done = 0; done < decodedSize; done += chunkSize) {
                const std::size_t lengthAt = written.size();
                written.resize(lengthAt + 4);
                deflateOnto(decoded.get() + done, std::min(chunkSize, decodedSize - done), MAX_WBITS, written);
                const auto length = static_cast<std::uint32_t>(written.size() - lengthAt - 4);
                for (int i = 0; i < 4; ++i) written[lengthAt + i] = static_cast<std::uint8_t>(length >> (8 * i));
            }
        }
    } else if (size > 18 && file[0] == 0x1F && file[1] == 0x8B) {
        decodedSize = static_cast<std::size_t>(littleEndian(file.get() + size - 4, 4));
        decoded.reset(new std::uint8_t[decodedSize]);
        if (!inflateInto(file.get(), size, decoded.get(), decodedSize, MAX_WBITS + 16)) return 1;
        if (rewrite) deflateOnto(decoded.get(), decodedSize, MAX_WBITS + 16, written);
    } else {
        std::fprintf(stderr, "%s: neither gzip nor rzip\n", path);
        return 1;
    }
    if (!rewrite) return 0;

    const std::string temporary = std::string(path) + ".floor";
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::write(out, written.data(), written.size()) != static_cast<ssize_t>(written.size())) return 1;
    if (::fsync(out) != 0 || ::close(out) != 0) return 1;
    return ::rename(temporary.c_str(), path) == 0 ? 0 : 1;
}
