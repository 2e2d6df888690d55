#pragma once

// A save state whose party and inventory hold one of each kind of value the
// tool must show, keep or rewrite, at offsets written out as plain numbers.

#include "tests/support/SaveStateFixture.h"

#include <cstdint>
#include <filesystem>
#include <map>

namespace quillmoor::testing {

// Character index 4 (tab "Character 1"): name "ALEX", Level 12, HP 120,
// Stamina 1200, status byte 0x03, weapon code byte 0x25 with bank flag 1 (item
// 293), talent bytes 0x81 and 0xFE, techniques 1-5 at 0x01 and 6 at 0x81.
// Character index 0: HP 0xFFFF (-1), name bytes 33 0 34 ("AB" with a gap).
// Character index 3: Evade 1000. Fol 123456, Encounters 300.
// Slot 1: item byte 0x2C, quantity byte 0x85 (item 300, 5). Slot 9: item byte
// 0x05, quantity byte 50 (not recognised). Every other byte 0.
Bytes partySaveState();

// Fails the test unless `after` differs from `before` exactly at these
// offsets, holding these values there.
void expectChangedBytes(const Bytes& before, const Bytes& after, const std::map<std::uint32_t, std::uint8_t>& expected);

// A file's modification time moved into the past, so a test can tell whether
// a command wrote to it at all.
void ageFile(const std::filesystem::path& path);
bool wasWritten(const std::filesystem::path& path);

}  // namespace quillmoor::testing
