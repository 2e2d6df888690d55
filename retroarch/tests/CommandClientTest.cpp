/*
 * Drives a CommandClient against a FakeRetroArch in memory, checking both the bytes that end up in
 * the peer and the request texts it received. The peer's public fields are set before the client's
 * first call and decide how it replies. Plain reads and writes come first, then the fallback to
 * the other pair of commands, then the failures and the kind each one carries.
 */
#include "retroarch/CommandClient.h"
#include "retroarch/testing/FakeRetroArch.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace quillmoor::retroarch;
using quillmoor::retroarch::testing::FakeRetroArch;

namespace {

const Endpoint kHere{"127.0.0.1", 55355};

std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(CommandClient, ReadsTheWholeWorkMemoryInChunks)
{
    FakeRetroArch peer;
    peer.memory = counting(0x20000);
    CommandClient client(peer, kHere);
    std::vector<std::uint8_t> got(0x20000);
    client.read(0, got.data(), got.size());
    EXPECT_EQ(got, peer.memory);
    EXPECT_EQ(peer.requests.size(), 0x20000 / kMostBytesPerRead);
    // The address is hexadecimal and the count decimal: the second chunk starts at 0x4000, just
    // past the first 16384 bytes. Comparing the bytes alone would not show this, since counting()
    // wraps after 255 and looks the same from each multiple of 256.
    EXPECT_EQ(peer.requests[1], "READ_CORE_RAM 4000 16384");
    EXPECT_EQ(client.access(), CommandClient::Access::CoreRam);
}

TEST(CommandClient, WritesInDatagramsRetroArchTakes)
{
    FakeRetroArch peer;
    CommandClient client(peer, kHere);
    const auto bytes = counting(1000);
    client.write(0x100, bytes.data(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), peer.memory.begin() + 0x100));
    // Each byte costs three characters, a space and two digits, so 320 bytes take 960 and leave
    // room under 1024 for the command and the address.
    for (const auto& request : peer.requests) EXPECT_LT(request.size(), 1024u);
    EXPECT_EQ(peer.writes(), 4u);  // 320 + 320 + 320 + 40
}

TEST(CommandClient, FallsBackToTheMemoryMapWithoutCoreRam)
{
    FakeRetroArch peer;
    peer.hasCoreRam = false;
    peer.memory[0x1234] = 0x56;
    CommandClient client(peer, kHere, std::chrono::milliseconds(0));
    std::uint8_t byte = 0;
    client.read(0x1234, &byte, 1);
    EXPECT_EQ(byte, 0x56);
    EXPECT_EQ(client.access(), CommandClient::Access::CoreMemory);
    const std::uint8_t two[] = {0xAB, 0xCD};
    client.write(0x10, two, 2);
    // Offset 0x10 of the work memory goes out as 7e0010, its address in the console's memory map.
    EXPECT_EQ(peer.requests.back(), "WRITE_CORE_MEMORY 7e0010 AB CD");
    EXPECT_EQ(peer.memory[0x11], 0xCD);
}

TEST(CommandClient, FailsWithoutWritingOnEveryBadReply)
{
    struct Case {
        const char* name;
        std::function<std::optional<std::string>(const std::string&, const std::optional<std::string>&)> rewrite;
        CommandFailure::Kind kind;
    };
    // Changes only the replies to requests that begin with READ, so a write that fails on them
    // shows that the client reads before it writes. The peer must have answered, for *reply is
    // taken.
    const auto onReads = [](auto change) {
        return [change](const std::string& request, const std::optional<std::string>& reply) {
            return request.rfind("READ", 0) == 0 ? change(*reply) : reply;
        };
    };
    // "short" cuts the last four characters (a space, two digits, the newline) and so leaves one
    // byte of the two; "long" adds a third.
    const Case cases[] = {
        {"garbage", onReads([](const std::string&) { return std::string("\x01\x02garbage"); }),
         CommandFailure::Kind::BadReply},
        {"short", onReads([](const std::string& r) { return r.substr(0, r.size() - 4) + "\n"; }),
         CommandFailure::Kind::BadReply},
        {"long", onReads([](const std::string& r) { return r.substr(0, r.size() - 1) + " 00\n"; }),
         CommandFailure::Kind::BadReply},
        {"wrong address", onReads([](const std::string&) { return std::string("READ_CORE_RAM 11 00 00\n"); }),
         CommandFailure::Kind::BadReply},
        {"refused", onReads([](const std::string&) { return std::string("READ_CORE_RAM 10 -1\n"); }),
         CommandFailure::Kind::Refused},
        {"silent", [](const std::string&, const std::optional<std::string>&) { return std::optional<std::string>(); },
         CommandFailure::Kind::NoAnswer},
    };
    for (const auto& c : cases) {
        FakeRetroArch peer;
        peer.rewrite = c.rewrite;
        CommandClient client(peer, kHere, std::chrono::milliseconds(0));
        const std::uint8_t two[] = {0xAB, 0xCD};
        try {
            client.write(0x10, two, 2);
            // ADD_FAILURE lets the loop go on to the other cases, where FAIL would leave the test.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CommandFailure& failure) {
            EXPECT_EQ(failure.kind(), c.kind) << c.name << ": " << failure.what();
        }
        EXPECT_EQ(peer.writes(), 0u) << c.name;
    }
}

TEST(CommandClient, SaysHowToTurnOnTheCommandPort)
{
    FakeRetroArch peer;
    peer.answers = false;
    // The port differs from kHere's, so the advice in the message must name the client's own
    // endpoint.
    CommandClient client(peer, {"127.0.0.1", 55400}, std::chrono::milliseconds(0));
    try {
        client.status();
        FAIL();
    } catch (const CommandFailure& failure) {
        EXPECT_EQ(failure.kind(), CommandFailure::Kind::NoAnswer);
        EXPECT_NE(std::string(failure.what()).find("network_cmd_enable = \"true\" and network_cmd_port = \"55400\""),
                  std::string::npos)
            << failure.what();
    }
}

}  // namespace
