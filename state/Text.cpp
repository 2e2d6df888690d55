#include "state/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace quillmoor::state {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string hexBytes(const Bytes& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i > 0) text += ' ';
        text += digits;
    }
    return text;
}

bool parseHexBytes(const std::string& text, Bytes& bytes)
{
    bytes.clear();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
            !std::isxdigit(static_cast<unsigned char>(word[1]))) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    }
    return !bytes.empty();
}

std::string hexOffset(std::uint32_t offset)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", offset);
    return text;
}

std::string hexByte(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string notARegularFile(const std::filesystem::file_status& status)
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

}  // namespace quillmoor::state
