/*
 * Reads and writes the game's work memory by sending text commands over a Channel, one at a time,
 * and checking what comes back. A command with a reply goes through request, and the functions of
 * Replies build the memory commands and parse the answers; a failure leaves as a CommandFailure
 * whose kind tells the caller what happened. The calls share access_, which starts as Unknown and
 * is settled by reading: the CORE_RAM commands are tried first, the CORE_MEMORY ones after. A
 * write depends on that choice, so it reads a byte first when none has been made.
 */
#include "retroarch/CommandClient.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace quillmoor::retroarch {

std::string enableCommandPortHint(const Endpoint& endpoint)
{
    return "start RetroArch with its network commands on (Settings > Network > Network Commands, or "
           "network_cmd_enable = \"true\" and network_cmd_port = \"" +
           std::to_string(endpoint.port) + "\" in retroarch.cfg) and load the game";
}

CommandClient::CommandClient(Channel& channel, Endpoint endpoint, std::chrono::milliseconds timeout)
    : channel_(channel), endpoint_(std::move(endpoint)), timeout_(timeout)
{
}

void CommandClient::noAnswer(const char* what, bool refused) const
{
    throw CommandFailure(
        CommandFailure::Kind::NoAnswer,
        "RetroArch does not answer at " + toText(endpoint_) + " (" + what +
            (refused ? ": nothing listens on the port" : ", waited " + std::to_string(timeout_.count()) + " ms") +
            "): " + enableCommandPortHint(endpoint_));
}

void CommandClient::send(const std::string& datagram)
{
    std::string error;
    // Success means only that the datagram left: UDP does not tell whether it arrived.
    if (!channel_.send(datagram, error)) {
        throw CommandFailure(CommandFailure::Kind::Socket, "cannot send to " + toText(endpoint_) + ": " + error);
    }
}

std::string CommandClient::request(const std::string& datagram, const char* what)
{
    // Has to come before the send; after it, the reply just asked for could be dropped as well.
    channel_.discardWaiting();
    send(datagram);
    const Received reply = channel_.receive(timeout_);
    switch (reply.kind) {
    case Received::Kind::Datagram: break;
    // noAnswer always throws, so neither of these cases runs on into the next.
    case Received::Kind::TimedOut: noAnswer(what, false);
    case Received::Kind::Refused: noAnswer(what, true);
    case Received::Kind::Failed:
        throw CommandFailure(CommandFailure::Kind::Socket,
                             "cannot receive from " + toText(endpoint_) + ": " + reply.bytes);
    }
    // Checked before any parser sees the bytes, as a cut reply could otherwise pass for a short
    // one.
    if (reply.truncated) {
        throw CommandFailure(CommandFailure::Kind::BadReply,
                             "RetroArch at " + toText(endpoint_) + " sent a reply longer than any reply");
    }
    return reply.bytes;
}

Status CommandClient::status()
{
    const auto parsed = parseStatus(request("GET_STATUS", "GET_STATUS"));
    if (const auto* error = std::get_if<ReplyError>(&parsed)) {
        throw CommandFailure(
            CommandFailure::Kind::BadReply,
            "RetroArch at " + toText(endpoint_) + " gave a status that cannot be read: " + error->detail);
    }
    return std::get<Status>(parsed);
}

// One request for at most kMostBytesPerRead bytes; the callers do the splitting. `bytes` is filled
// only after the whole reply has been parsed, so a chunk that fails leaves its part of the buffer
// as it was.
void CommandClient::readChunk(std::uint32_t address, std::uint8_t* bytes, std::size_t count)
{
    // Unknown counts as RAM here, which is what makes the first read a trial of READ_CORE_RAM.
    const bool ram = access_ != Access::CoreMemory;
    const char* command = ram ? "READ_CORE_RAM" : "READ_CORE_MEMORY";
    // Work-memory address 0x10 is asked for as 0x10, or as 0x7E0010 on the bus.
    const std::uint32_t at = ram ? address : kWorkMemoryBusAddress + address;
    std::string reply;
    try {
        reply = request(readRequest(command, at, count), command);
    } catch (const CommandFailure& failure) {
        // Other builds of RetroArch lack READ_CORE_RAM and do not answer it:
        // when the same RetroArch answers GET_STATUS, ask the memory map.
        if (access_ != Access::Unknown || failure.kind() != CommandFailure::Kind::NoAnswer) throw;
        // Throws when RetroArch is silent here too, so access_ stays Unknown and a later call
        // tries READ_CORE_RAM again.
        status();
        // Set before the call below, which then uses the other command and passes its own failures
        // on: the recursion goes one level deep.
        access_ = Access::CoreMemory;
        readChunk(address, bytes, count);
        return;
    }
    const auto parsed = parseRead(reply, command, at, count);
    if (const auto* error = std::get_if<ReplyError>(&parsed)) {
        const bool refused = error->kind == ReplyError::Kind::Refused;
        throw CommandFailure(
            refused ? CommandFailure::Kind::Refused : CommandFailure::Kind::BadReply,
            std::string("RetroArch ") +
                (refused ? "could not read the game's work memory (" + error->detail + ")"
                         : "gave a reply to " + std::string(command) + " that cannot be read: " + error->detail));
    }
    const auto& got = std::get<std::vector<std::uint8_t>>(parsed);
    // parseRead gives exactly `count` bytes or an error, so the copy fits the caller's buffer.
    std::copy(got.begin(), got.end(), bytes);
    if (access_ == Access::Unknown) access_ = ram ? Access::CoreRam : Access::CoreMemory;
}

void CommandClient::read(std::uint32_t address, std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        // 20000 bytes go as 16384 and then 3616. When a later chunk throws, the earlier ones are
        // already in the buffer.
        const std::size_t chunk = std::min(count - done, kMostBytesPerRead);
        readChunk(address + static_cast<std::uint32_t>(done), bytes + done, chunk);
        done += chunk;
    }
}

void CommandClient::write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count)
{
    // The branch below takes whatever is not CoreRam for CoreMemory, so Unknown must not reach it.
    // An empty write sends nothing at all.
    if (access_ == Access::Unknown && count > 0) {
        // The first read tells which commands this RetroArch has.
        std::uint8_t probe = 0;
        read(address, &probe, 1);
    }
    // 700 bytes go as 320, 320 and 60. A failure part way does not undo the chunks already
    // written.
    for (std::size_t done = 0; done < count;) {
        const std::size_t chunk = std::min(count - done, kMostBytesPerWrite);
        const auto at = address + static_cast<std::uint32_t>(done);
        if (access_ == Access::CoreRam) {
            // This command bypasses request, which would wait for a reply that never comes, so it
            // has to drop waiting datagrams itself.
            channel_.discardWaiting();
            send(writeRequest("WRITE_CORE_RAM", at, bytes + done, chunk));
            // WRITE_CORE_RAM has no reply: a read of the same bytes waits
            // until RetroArch has taken the write (a burst of datagrams that
            // outruns it would be dropped) and tells whether it arrived.
            std::vector<std::uint8_t> arrived(chunk);
            try {
                readChunk(at, arrived.data(), chunk);
            } catch (const CommandFailure& failure) {
                // Whatever kind the reading back failed with, the write had already been sent, so
                // the caller must not take it for one that never happened. The text keeps the
                // cause.
                throw CommandFailure(CommandFailure::Kind::Unconfirmed, failure.what());
            }
            if (!std::equal(arrived.begin(), arrived.end(), bytes + done)) {
                throw CommandFailure(CommandFailure::Kind::Unconfirmed,
                                     "RetroArch did not apply the write of " + std::to_string(chunk) +
                                         " bytes at work-memory address " + std::to_string(at));
            }
        } else {
            const std::uint32_t bus = kWorkMemoryBusAddress + at;
            // This command has a reply with the address and the count, so there is no reading back
            // here.
            const auto error = parseWriteMemory(
                request(writeRequest("WRITE_CORE_MEMORY", bus, bytes + done, chunk), "WRITE_CORE_MEMORY"), bus, chunk);
            if (error) {
                const bool refused = error->kind == ReplyError::Kind::Refused;
                throw CommandFailure(
                    refused ? CommandFailure::Kind::Refused : CommandFailure::Kind::BadReply,
                    std::string("RetroArch ") +
                        (refused ? "could not write the game's work memory (" + error->detail + ")"
                                 : "gave a reply to WRITE_CORE_MEMORY that cannot be read: " + error->detail));
            }
        }
        done += chunk;
    }
}

}  // namespace quillmoor::retroarch
