#include "storage/ReplaceFile.h"
#include "tests/support/SaveStateFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quillmoor::storage {

namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path)
{
    const auto bytes = testing::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// What is at the output path decides how it is written: replaced whole when
// it is a regular file or nothing, followed when a link, written into as it
// is otherwise.
TEST(OutputFile, WritesWhatThePathNamesTheWayTheShellWould)
{
    testing::TemporaryFolder folder;
    const auto regular = folder.write("old.json", {'o', 'l', 'd'});
    const auto linked = folder.write("target.json", {'o', 'l', 'd'});
    fs::create_symlink(linked, folder.file("link.json"));
    fs::create_symlink("nowhere.json", folder.file("dangling.json"));

    struct Case {
        const char* name;
        fs::path path;
        fs::path written;    // where the text then is
        fs::file_type type;  // what the path is afterwards (not following a link)
    };
    const std::vector<Case> cases{
        {"nothing there", folder.file("new.json"), folder.file("new.json"), fs::file_type::regular},
        {"a regular file", regular, regular, fs::file_type::regular},
        {"a link to a file", folder.file("link.json"), linked, fs::file_type::symlink},
        {"a link to nothing", folder.file("dangling.json"), folder.file("nowhere.json"), fs::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeOutputFile(c.path, "{}\n"), std::nullopt);
        EXPECT_EQ(textOf(c.written), "{}\n");
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.type);
    }

    // A device is written into, never replaced by a file.
    EXPECT_EQ(writeOutputFile("/dev/null", "{}\n"), std::nullopt);
    EXPECT_EQ(fs::symlink_status("/dev/null").type(), fs::file_type::character);
    EXPECT_EQ(writeOutputFile(folder.path(), "{}\n"), "Is a directory");
}

TEST(OutputFile, AFifoIsWrittenToItsReaderOrRefusedAtOnce)
{
    testing::TemporaryFolder folder;
    const auto fifo = folder.file("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(writeOutputFile(fifo, "{}\n"), "a FIFO (named pipe) that no program is reading");

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeOutputFile(fifo, "{}\n"), std::nullopt);
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    EXPECT_EQ(std::string(got), "{}\n");
    ::close(reader);
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace quillmoor::storage
