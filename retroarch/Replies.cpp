/*
 * Builds the text of the memory commands and turns RetroArch's text replies into values or a
 * ReplyError. The parsers cut one field after another off the front of a view of the reply, so
 * their steps must stay in the order of the fields. Text that does not fit is Malformed, while a
 * "-1" in place of the data is Refused; neither is thrown. The replies to memory commands repeat
 * the address, which is compared with the one asked for, so an answer about another place is not
 * accepted.
 */
#include "retroarch/Replies.h"

#include <array>

namespace quillmoor::retroarch {

namespace {

// A reply may end with one newline; nothing else follows its last field.
std::string_view withoutNewline(std::string_view reply)
{
    if (!reply.empty() && reply.back() == '\n') reply.remove_suffix(1);
    return reply;
}

// The value of the digit in either case, or -1, which callers must test for before they shift or
// combine it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A hexadecimal number of one to eight digits, the whole of `text`.
std::optional<std::uint32_t> hexNumber(std::string_view text)
{
    // Eight digits fill 32 bits exactly, so the shifts below cannot push a digit out.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint32_t> decimalNumber(std::string_view text)
{
    // Nine digits reach 999999999 at most, which fits in 32 bits, so the loop needs no check for
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Takes "<word> " off the front; false when the reply does not begin so.
bool takeWord(std::string_view& rest, std::string_view word)
{
    // The size must exceed the word's, so that there is a character after it to look at; a reply
    // of the bare word is not taken. On false, `rest` is unchanged.
    if (rest.size() <= word.size() || rest.substr(0, word.size()) != word || rest[word.size()] != ' ') return false;
    rest.remove_prefix(word.size() + 1);
    return true;
}

// The next field up to a space or the end.
std::string_view takeField(std::string_view& rest)
{
    const auto space = rest.find(' ');
    // Without a space, find gives npos and substr takes all that is left. "7e0010 4" gives
    // "7e0010" and leaves "4"; taking the next field leaves nothing.
    const std::string_view field = rest.substr(0, space);
    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    return field;
}

ReplyError malformed(std::string detail) { return {ReplyError::Kind::Malformed, std::move(detail)}; }

// A refusal: "-1", then RetroArch's reason when it gives one.
std::optional<ReplyError> refusal(std::string_view rest)
{
    // The space is part of the test, so that "-10" is not read as a refusal.
    if (rest != "-1" && rest.substr(0, 3) != "-1 ") return std::nullopt;
    // "-1 " with nothing after it has three characters and counts as having no reason. Below, a
    // long reason is cut to 200 characters.
    const std::string_view reason = rest.size() > 3 ? rest.substr(3) : std::string_view("no reason given");
    return ReplyError{ReplyError::Kind::Refused, std::string(reason.substr(0, 200))};
}

bool printable(std::string_view text)
{
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of a name in UTF-8 from 0x80 up would
        // be negative there and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

constexpr std::array<char, 16> kDigits{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

std::string hexText(std::uint32_t value, bool lower)
{
    std::string text;
    // Digits come out lowest first and are put in front. The body runs once before the test, so 0
    // gives "0" and not an empty text; 0x7E0010 gives "7e0010" in lower case.
    do {
        const char digit = kDigits[value & 0xF];
        text.insert(text.begin(), lower && digit >= 'A' ? static_cast<char>(digit - 'A' + 'a') : digit);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

std::variant<Status, ReplyError> parseStatus(std::string_view reply)
{
    std::string_view rest = withoutNewline(reply);
    // The closing newline is gone by now; left in place, it would itself count as a control
    // character.
    if (!printable(rest)) return malformed("the status holds control characters");
    if (rest == "GET_STATUS CONTENTLESS") return Status{};
    if (!takeWord(rest, "GET_STATUS")) return malformed("not a reply to GET_STATUS");
    Status status;
    status.stateWord = std::string(takeField(rest));
    if (status.stateWord == "PLAYING") {
        status.state = Status::State::Playing;
    } else if (status.stateWord == "PAUSED") {
        // Any other word is kept in stateWord and accepted without reading further. A comma in it
        // means that the state is missing and the game's fields began at once, which is malformed.
        status.state = Status::State::Paused;
    } else if (!status.stateWord.empty() && status.stateWord.find(',') == std::string::npos) {
        status.state = Status::State::Other;
        return status;
    } else {
        return malformed("no state in the status");
    }
    // "<system>,<content>,crc32=<hex>": the content's name may hold commas,
    // the system's does not.
    const auto firstComma = rest.find(',');
    // Searched from the end, so that a name may hold this text itself. In "super_nes,Some Game,
    // Part 2,crc32=1A2B3C4D" the first comma is at 9 and this at 27, which leaves the 17
    // characters of "Some Game, Part 2" between them.
    const auto crcAt = rest.rfind(",crc32=");
    if (firstComma == std::string_view::npos || crcAt == std::string_view::npos || crcAt < firstComma) {
        return malformed("the status does not name the system, the game and its CRC");
    }
    status.system = std::string(rest.substr(0, firstComma));
    status.content = std::string(rest.substr(firstComma + 1, crcAt - firstComma - 1));
    // 7 is the length of ",crc32=". The number must take up all the rest, so text after the digits
    // makes the status malformed.
    const auto crc = hexNumber(rest.substr(crcAt + 7));
    if (status.system.empty() || !crc) return malformed("the status does not name the system, the game and its CRC");
    status.crc32 = crc;
    return status;
}

std::string readRequest(std::string_view command, std::uint32_t address, std::size_t count)
{
    // The address is hexadecimal and the count decimal: 16 bytes at 0x7E0010 are asked for with
    // "7e0010 16" after the command.
    return std::string(command) + " " + hexText(address, true) + " " + std::to_string(count);
}

std::variant<std::vector<std::uint8_t>, ReplyError> parseRead(std::string_view reply, std::string_view command,
                                                              std::uint32_t address, std::size_t count)
{
    std::string_view rest = withoutNewline(reply);
    if (rest.substr(0, command.size()) != command || rest.size() == command.size() || rest[command.size()] != ' ') {
        // "READ_CORE_RAM 0" for no bytes has no space after the address.
        return malformed("not a reply to " + std::string(command));
    }
    rest.remove_prefix(command.size() + 1);
    const auto space = rest.find(' ');
    const auto echoed = hexNumber(rest.substr(0, space));
    if (!echoed) return malformed("the reply names no address");
    if (*echoed != address) return malformed("the reply is for another address");
    if (space == std::string_view::npos) {
        rest = {};
        if (count != 0) return malformed("the reply holds fewer bytes than asked");
    } else {
        rest.remove_prefix(space + 1);
        // Looked for before the length is checked: for a single byte, "-1" has just the two
        // characters expected and would be reported as bad digits instead of a refusal.
        if (auto refused = refusal(rest)) return *refused;
        if (count == 0) return malformed("the reply holds more than the bytes asked");
    }
    // Exactly `count` bytes, each two hex digits and a space before the next.
    const std::size_t expected = count == 0 ? 0 : count * 3 - 1;
    if (rest.size() != expected) {
        return malformed(rest.size() < expected ? "the reply holds fewer bytes than asked"
                                                : "the reply holds more than the bytes asked");
    }
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * 3;
        const int high = hexDigit(rest[at]);
        const int low = hexDigit(rest[at + 1]);
        // The count is tested before the separator is read, as the last byte has none and its
        // position lies past the end of the text.
        if (high < 0 || low < 0 || (i + 1 < count && rest[at + 2] != ' ')) {
            return malformed("byte " + std::to_string(i + 1) + " of the reply is not two hex digits");
        }
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

// Two bytes 0x0A and 0xFF at 0x10 give "10 0A FF" after the command, with the address in lower
// case and the bytes in upper. Each byte adds three characters, so the size of the datagram grows
// with `count`, which the caller has to limit.
std::string writeRequest(std::string_view command, std::uint32_t address, const std::uint8_t* bytes, std::size_t count)
{
    std::string request = std::string(command) + " " + hexText(address, true);
    request.reserve(request.size() + count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        request += ' ';
        request += kDigits[bytes[i] >> 4];
        request += kDigits[bytes[i] & 0xF];
    }
    return request;
}

// The result is the error, so an empty one means that all `count` bytes were written.
std::optional<ReplyError> parseWriteMemory(std::string_view reply, std::uint32_t address, std::size_t count)
{
    std::string_view rest = withoutNewline(reply);
    if (!takeWord(rest, "WRITE_CORE_MEMORY")) return malformed("not a reply to WRITE_CORE_MEMORY");
    const auto echoed = hexNumber(takeField(rest));
    if (!echoed) return malformed("the reply names no address");
    if (*echoed != address) return malformed("the reply is for another address");
    // Comes before the count is read, since decimalNumber takes no minus sign and would turn a
    // refusal into a malformed reply.
    if (auto refused = refusal(rest)) return refused;
    const auto written = decimalNumber(rest);
    if (!written) return malformed("the reply gives no count of bytes written");
    // A write of only some of the bytes is an error too, although RetroArch did not refuse it.
    if (*written != count) return malformed("RetroArch wrote " + std::to_string(*written) + " of the bytes");
    return std::nullopt;
}

}  // namespace quillmoor::retroarch
