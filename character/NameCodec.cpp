/*
 * Converts between stored name codes and text, where a code is the character's number minus 32.
 * One table, built on first use, decides which codes have a character, and both decoding and the
 * check on typed characters go through it.
 */
#include "character/NameCodec.h"

namespace quillmoor::character {

namespace {

NameCharacterTable buildNameCharacters()
{
    NameCharacterTable table{};
    for (int code = 1; code <= 90; ++code) {
        const char character = static_cast<char>(code + 32);
        const bool noCharacter = character == '$' || character == '@' || (character >= '[' && character <= '`');
        if (!noCharacter) table[code] = std::string(1, character);
    }
    return table;  // 0, 91 and 92 stay empty
}

}  // namespace

const NameCharacterTable& nameCharacters()
{
    static const NameCharacterTable table = buildNameCharacters();
    return table;
}

std::string decodeNameByte(std::uint8_t code)
{
    const auto& table = nameCharacters();
    return code < table.size() ? table[code] : std::string();
}

std::optional<std::uint8_t> encodeNameCharacter(const std::string& name, int position)
{
    if (position < 1 || position > static_cast<int>(name.size())) return std::nullopt;
    // Without the unsigned cast, bytes above 127 could turn negative and be compared wrongly with
    // 32.
    const auto characterCode = static_cast<unsigned char>(name[static_cast<std::size_t>(position - 1)]);
    if (characterCode < 32) return std::nullopt;
    return static_cast<std::uint8_t>(characterCode - 32);
}

std::string decodeName(const std::array<std::uint8_t, 8>& codes)
{
    std::string name;
    for (auto code : codes) name += decodeNameByte(code);
    return name;
}

bool isNameCharacter(char32_t character)
{
    // The range check keeps the narrowing casts below honest: character 321 would otherwise wrap
    // to code 33 and to "A", and pass as a name character.
    if (character < 33 || character > 122) return false;
    return decodeNameByte(static_cast<std::uint8_t>(character - 32)) == std::string(1, static_cast<char>(character));
}

}  // namespace quillmoor::character
