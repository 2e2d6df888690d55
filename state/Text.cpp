/*
 * Converts between text and bytes for messages and input, keeping no state between calls.
 * hexBytes, hexByte and printable share one digit helper, so they write the same capital digits,
 * while hexOffset pads through snprintf. parseHexBytes reads the form hexBytes writes.
 */
#include "state/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace quillmoor::state {

std::string lowerCase(std::string text)
{
    // tolower is undefined for most negative arguments, so each char is taken as unsigned first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

namespace {

// Two capital hex digits; a show writes thousands, so no formatting call.
void appendHex(std::string& text, std::uint8_t byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
}

}  // namespace

std::string hexBytes(const Bytes& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ' ';
        appendHex(text, bytes[i]);
    }
    return text;
}

bool parseHexBytes(const std::string& text, Bytes& bytes)
{
    bytes.clear();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Words need exactly two digits, so "B004" and "4" are refused; the test also keeps stoi
        // from throwing and its result within 255.
        if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
            !std::isxdigit(static_cast<unsigned char>(word[1]))) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    }
    // Text with no words at all is refused too.
    return !bytes.empty();
}

std::string hexOffset(std::uint32_t offset)
{
    char text[16];
    // Four digits is a minimum: larger offsets grow to 10 characters at most, which fit the buffer
    // with the terminator.
    std::snprintf(text, sizeof text, "0x%04X", offset);
    return text;
}

std::string hexByte(std::uint8_t byte)
{
    std::string text = "0x";
    appendHex(text, byte);
    return text;
}

std::string kindOfNonRegularFile(const std::filesystem::file_status& status)
{
    using std::filesystem::file_type;
    switch (status.type()) {
    case file_type::regular: return {};
    case file_type::directory: return "a folder";
    case file_type::fifo: return "a FIFO (named pipe)";
    case file_type::block:
    case file_type::character: return "a device";
    case file_type::socket: return "a socket";
    default: return "a special file";
    }
}

std::string printable(std::string_view text, bool keepLineBreaks)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so bytes from 0x80 up, as in UTF-8 names, are not taken for negative control
        // values and pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7F) && !(keepLineBreaks && c == '\n')) {
            shown += "\\x";
            appendHex(shown, byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace quillmoor::state
