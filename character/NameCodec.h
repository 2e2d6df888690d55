#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillmoor::character {

// The game's own character set for names: entry k is the text of code k, one
// character or empty. Capitals, digits and marks follow character code - 32;
// the small letters follow the same rule ("a" = 65 ... "z" = 90), so a name
// read and written back keeps its bytes.
using NameCharacterTable = std::array<std::string, 93>;

const NameCharacterTable& nameCharacters();

// The text of one stored code: zero or one character. Never fails.
std::string decodeNameByte(std::uint8_t code);

// The code of the character at position (from 1) of the name text, or nullopt
// when there is no character there or its code is below 32. The text is one
// byte a character.
std::optional<std::uint8_t> encodeNameCharacter(const std::string& name, int position);

// The eight stored codes joined; codes without a character leave no gap.
std::string decodeName(const std::array<std::uint8_t, 8>& codes);

// Whether typing this character into a name field is allowed: exactly the
// characters whose code reads back as the same character.
bool isNameCharacter(char32_t character);

}  // namespace quillmoor::character
