/*
 * Gathers output in a fixed buffer and passes it to the descriptor when the buffer fills, on a
 * flush and on destruction, each time through one drain step that remembers the first failure.
 */
#include "cli/DescriptorOutput.h"

#include <unistd.h>

#include <cerrno>

namespace quillmoor::cli {

DescriptorOutput::~DescriptorOutput() { drain(); }

bool DescriptorOutput::drain()
{
    if (error_ != 0) {
        // The bytes are dropped, so the buffer has room again.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return false;
    }
    const char* next = pbase();
    while (next < pptr()) {
        const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as EIO; otherwise the loop could spin forever.
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            break;
        }
        next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type character)
{
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

}  // namespace quillmoor::cli
