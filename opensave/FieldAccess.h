#pragma once

#include "opensave/StepRunner.h"
#include "safekeeping/SaveStateFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmoor::opensave {

using safekeeping::SaveStateFile;

// Reads fields of an open save state, each read one step of the operation:
// nullopt means the read failed and the user chose to skip it.
class FieldReader {
public:
    FieldReader(SaveStateFile& file, StepRunner& steps) : file_(file), steps_(steps) {}

    std::optional<std::uint8_t> u8(std::uint32_t offset) { return checked(offset, file_.readU8(offset)); }
    std::optional<std::uint16_t> u16(std::uint32_t offset) { return checked(offset, file_.readU16(offset)); }
    std::optional<std::int16_t> s16(std::uint32_t offset) { return checked(offset, file_.readS16(offset)); }
    std::optional<std::int32_t> s32(std::uint32_t offset) { return checked(offset, file_.readS32(offset)); }

    // Bytes past the end of a short file read as 0 but are not the file's:
    // a save must not try to write them back.
    bool inFile(std::uint32_t offset, int width) const { return file_.contains(offset, width); }

private:
    template <typename T>
    std::optional<T> checked(std::uint32_t offset, std::optional<T> value)
    {
        if (!value) steps_.completeAt(false, offset, file_.lastError());
        return value;
    }

    SaveStateFile& file_;
    StepRunner& steps_;
};

// Writes fields of an open save state, each write one step of the operation.
// A value that cannot be written (it does not fit, or is not a number) is a
// failed step as well: report it with fail(), naming why.
class FieldWriter {
public:
    FieldWriter(SaveStateFile& file, StepRunner& steps) : file_(file), steps_(steps) {}

    bool u8(std::uint32_t offset, std::uint8_t value) { return written(offset, file_.writeU8(offset, value)); }
    bool u16(std::uint32_t offset, std::uint16_t value) { return written(offset, file_.writeU16(offset, value)); }
    bool s16(std::uint32_t offset, std::int16_t value) { return written(offset, file_.writeS16(offset, value)); }
    bool s32(std::uint32_t offset, std::int32_t value) { return written(offset, file_.writeS32(offset, value)); }
    // A field of several bytes (a name, an item's code and bank flag) in one
    // write: a save cut short leaves it all old or all new.
    bool bytes(std::uint32_t offset, const std::vector<std::uint8_t>& value)
    {
        return written(offset, file_.writeField(offset, value));
    }
    bool fail(std::uint32_t offset, std::string reason) { return steps_.completeAt(false, offset, std::move(reason)); }

private:
    bool written(std::uint32_t offset, bool succeeded)
    {
        return succeeded || steps_.completeAt(false, offset, file_.lastError());
    }

    SaveStateFile& file_;
    StepRunner& steps_;
};

}  // namespace quillmoor::opensave
