/*
 * Feeds reply texts straight to the parsers and compares built requests with their exact text,
 * with no channel or peer involved. parseRead and parseStatus return either a value or a
 * ReplyError, while parseWriteMemory returns an error or nothing. The parsers for reads and writes
 * are told what was asked, so a well-formed reply to another request is turned down too.
 */
#include "retroarch/Replies.h"

#include <gtest/gtest.h>

using namespace quillmoor::retroarch;

namespace {

// The reply is a std::string because one case holds a zero byte, where a plain C string would end;
// that case gives its length, 10, by hand.
struct ReadCase {
    const char* name;
    std::string reply;
    bool taken;
};

const std::string kCommand = "READ_CORE_RAM";

TEST(ParseRead, TakesOnlyTheReplyAskedFor)
{
    // Asked: READ_CORE_RAM 1f2c 3.
    const ReadCase cases[] = {
        {"exact", "READ_CORE_RAM 1f2c 0A FF 00\n", true},
        {"without newline", "READ_CORE_RAM 1f2c 0A FF 00", true},
        {"upper-case address", "READ_CORE_RAM 1F2C 0a ff 00\n", true},
        {"short", "READ_CORE_RAM 1f2c 0A FF\n", false},
        {"long", "READ_CORE_RAM 1f2c 0A FF 00 01\n", false},
        {"a trailing space", "READ_CORE_RAM 1f2c 0A FF 00 \n", false},
        {"two newlines", "READ_CORE_RAM 1f2c 0A FF 00\n\n", false},
        {"another address", "READ_CORE_RAM 1f2d 0A FF 00\n", false},
        {"another command", "READ_CORE_MEMORY 1f2c 0A FF 00\n", false},
        {"a prefix of the command", "READ_CORE_RAMX 1f2c 0A FF 00\n", false},
        {"one digit a byte", "READ_CORE_RAM 1f2c A FF 000\n", false},
        {"not hex", "READ_CORE_RAM 1f2c 0G FF 00\n", false},
        {"a sign", "READ_CORE_RAM 1f2c +A FF 00\n", false},
        {"tabs", "READ_CORE_RAM 1f2c 0A\tFF\t00\n", false},
        {"a nine-digit address", "READ_CORE_RAM 000001f2c 0A FF 00\n", false},
        {"garbage", std::string("\x00\xff garbage", 10), false},
        {"empty", "", false},
        {"the command alone", "READ_CORE_RAM", false},
    };
    for (const auto& c : cases) {
        // Three bytes were asked for at 0x1F2C. Letter case may differ and the newline may be
        // missing, but the separators, the digit pairs and the count must match exactly.
        const auto parsed = parseRead(c.reply, kCommand, 0x1F2C, 3);
        EXPECT_EQ(std::holds_alternative<std::vector<std::uint8_t>>(parsed), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(std::get<std::vector<std::uint8_t>>(parsed), (std::vector<std::uint8_t>{0x0A, 0xFF, 0x00}))
                << c.name;
        } else {
            EXPECT_EQ(std::get<ReplyError>(parsed).kind, ReplyError::Kind::Malformed) << c.name;
        }
    }
}

TEST(ParseRead, RefusalAndNoBytes)
{
    // The -1 where the bytes would be marks a refusal, and the text after it becomes the detail.
    const auto refused =
        parseRead("READ_CORE_MEMORY 7e0000 -1 no memory map defined\n", "READ_CORE_MEMORY", 0x7E0000, 16);
    ASSERT_TRUE(std::holds_alternative<ReplyError>(refused));
    EXPECT_EQ(std::get<ReplyError>(refused).kind, ReplyError::Kind::Refused);
    EXPECT_EQ(std::get<ReplyError>(refused).detail, "no memory map defined");
    // A refusal for another address is not this request's.
    EXPECT_EQ(std::get<ReplyError>(parseRead("READ_CORE_RAM 10 -1\n", kCommand, 0, 4)).kind,
              ReplyError::Kind::Malformed);
    // When zero bytes are asked for, the bare address is the whole answer and even one byte is too
    // many.
    EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(parseRead("READ_CORE_RAM 0\n", kCommand, 0, 0)).empty());
    EXPECT_TRUE(std::holds_alternative<ReplyError>(parseRead("READ_CORE_RAM 0 00\n", kCommand, 0, 0)));
}

TEST(Requests, AreWhatRetroArchReads)
{
    // Addresses are lower-case hexadecimal without padding, the count is decimal and data bytes
    // are two upper-case digits; no newline ends a request.
    EXPECT_EQ(readRequest("READ_CORE_RAM", 0x1F2C, 4096), "READ_CORE_RAM 1f2c 4096");
    const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(writeRequest("WRITE_CORE_RAM", 0, bytes, 3), "WRITE_CORE_RAM 0 0A FF 00");
    EXPECT_EQ(writeRequest("WRITE_CORE_MEMORY", 0x7E0010, bytes, 1), "WRITE_CORE_MEMORY 7e0010 0A");
}

TEST(ParseWriteMemory, NeedsTheAddressAndTheWholeCount)
{
    // No value means success. A count of 1 for 2 bytes is an error, so a write done in part is not
    // taken for a whole one.
    EXPECT_FALSE(parseWriteMemory("WRITE_CORE_MEMORY 7e0014 2\n", 0x7E0014, 2).has_value());
    EXPECT_EQ(parseWriteMemory("WRITE_CORE_MEMORY 7e0014 1\n", 0x7E0014, 2)->kind, ReplyError::Kind::Malformed);
    EXPECT_EQ(parseWriteMemory("WRITE_CORE_MEMORY 7e0015 2\n", 0x7E0014, 2)->kind, ReplyError::Kind::Malformed);
    EXPECT_EQ(parseWriteMemory("WRITE_CORE_MEMORY 7e0014 2x\n", 0x7E0014, 2)->kind, ReplyError::Kind::Malformed);
    EXPECT_EQ(parseWriteMemory("WRITE_CORE_MEMORY 7e0014 -1 no memory map defined\n", 0x7E0014, 2)->kind,
              ReplyError::Kind::Refused);
}

TEST(ParseStatus, ReadsTheGameAndRefusesTheRest)
{
    // The content's name may hold commas: the system ends at the first one and the checksum
    // follows the last, which leaves "Quest, part 2" between them.
    const auto playing = std::get<Status>(parseStatus("GET_STATUS PLAYING super_nes,Quest, part 2,crc32=ffd5541a\n"));
    EXPECT_EQ(playing.state, Status::State::Playing);
    EXPECT_EQ(playing.system, "super_nes");
    EXPECT_EQ(playing.content, "Quest, part 2");
    EXPECT_EQ(playing.crc32, 0xFFD5541Au);
    EXPECT_EQ(std::get<Status>(parseStatus("GET_STATUS PAUSED bsnes-mercury,test,crc32=1")).state,
              Status::State::Paused);
    EXPECT_EQ(std::get<Status>(parseStatus("GET_STATUS CONTENTLESS")).state, Status::State::Contentless);
    // In order: no details, no checksum, an empty system, a checksum that is not hexadecimal, no
    // state, another command's reply, and a control byte in the name.
    for (const char* bad : {"GET_STATUS PLAYING", "GET_STATUS PLAYING super_nes,test", "GET_STATUS PLAYING ,x,crc32=1",
                            "GET_STATUS PLAYING super_nes,test,crc32=xyz", "GET_STATUS", "VERSION 1.14.0",
                            "GET_STATUS PLAYING super_nes,te\x01st,crc32=1"}) {
        EXPECT_TRUE(std::holds_alternative<ReplyError>(parseStatus(bad))) << bad;
    }
}

}  // namespace
