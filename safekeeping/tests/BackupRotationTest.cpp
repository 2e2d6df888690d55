#include "safekeeping/Backups.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

namespace quillmoor::safekeeping {

namespace {

namespace fs = std::filesystem;
using testing::Bytes;

constexpr std::time_t kHour = 60 * 60;
constexpr std::time_t kDay = 24 * kHour;

// Local days follow TZ; each test names its own and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) old_ = old;
        set(zone);
    }
    ~ScopedTimeZone() { old_.empty() ? (::unsetenv("TZ"), ::tzset()) : set(old_.c_str()); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    static void set(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    std::string old_;
};

// Saves of one file at given times; each backup holds the save's number in
// its first two bytes, so the test knows which ones are left.
class Rotation : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    ScopedTimeZone zone{"UTC"};
    fs::path file = folder.write("game.zs1", Bytes(4000, 0));
    std::time_t start = 1767268800;  // 2026-01-01 12:00:00 UTC

    fs::path save(int number, std::time_t at)
    {
        Bytes bytes = testing::readFile(file);
        bytes[0] = static_cast<std::uint8_t>(number & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(number >> 8);
        testing::writeFile(file, bytes);
        const auto result = createBackup(file, at);
        EXPECT_TRUE(result.made()) << result.error;
        EXPECT_TRUE(fs::exists(result.backup)) << "reported a backup that is gone: " << result.backup;
        return result.backup;
    }

    // The save numbers the listed backups hold, newest first.
    std::vector<int> kept()
    {
        std::vector<int> numbers;
        for (const auto& backup : listBackups(file)) {
            const Bytes bytes = testing::readFile(backup.path);
            numbers.push_back(bytes[0] | bytes[1] << 8);
        }
        return numbers;
    }
};

// 60 saves across 40 days, one every 16 hours: the first, the newest of each
// of the last 30 days and the newest 20 stay, and nothing else.
TEST_F(Rotation, SixtySavesAcrossFortyDaysKeepWhatTheHelpPromises)
{
    std::vector<std::time_t> times;
    for (int i = 0; i < 60; ++i) {
        times.push_back(start + i * 16 * kHour);
        save(i, times.back());
    }
    const std::time_t now = times.back();
    std::set<int> promised{0};
    for (int i = 40; i < 60; ++i) promised.insert(i);
    std::map<std::time_t, int> newestOfDay;
    for (int i = 0; i < 60; ++i) {
        if (now - times[i] < 30 * kDay) newestOfDay[times[i] / kDay] = i;
    }
    for (const auto& [day, i] : newestOfDay) promised.insert(i);

    const auto numbers = kept();
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), promised);
    EXPECT_EQ(numbers.size(), promised.size()) << "listed twice";
    EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend())) << "newest first";
    EXPECT_EQ(numbers.back(), 0) << "the file as it was before its first save";
}

// After 20 saves, one made at an earlier time (a clock set back, or a move to
// another time zone) is the newest: kept, listed first, and the others with it.
TEST_F(Rotation, AClockSetBackLosesNoBackup)
{
    struct Case {
        const char* name;
        const char* zoneOfLastSave;
        std::time_t lastSaveAfterStart;  // UTC, from the first of the 20 saves
    };
    const std::vector<Case> cases{
        {"earlier UTC", "UTC", -2 * kHour},
        {"earlier local time, later UTC", "UTC+5", 30 * 60},  // local time five hours back
        {"a day earlier", "UTC", -kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.file("data"));
        ScopedTimeZone::set("UTC");
        for (int i = 0; i < 20; ++i) save(i, start + i * 60);
        ScopedTimeZone::set(c.zoneOfLastSave);
        const fs::path last = save(20, start + c.lastSaveAfterStart);

        const auto numbers = kept();
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), 20);
        EXPECT_EQ(listBackups(file).front().path, last);
        // The newest 20 (saves 1-20) and the first (save 0): all of them.
        EXPECT_EQ(numbers.size(), 21u);
        EXPECT_EQ(numbers.back(), 0);
    }
}

// Records written before backups were numbered have no sequence: they are
// older than every numbered one, and among themselves ordered by file time.
TEST_F(Rotation, OldRecordsComeBeforeNumberedOnes)
{
    const fs::path data = folder.file("data") / "quillmoor" / "backups";
    fs::create_directories(data);
    for (int i = 0; i < 3; ++i) {
        // Named later than the numbered backups, but made earlier.
        const fs::path old = data / ("game.zs1 2030-01-0" + std::to_string(3 - i) + " 00-00-00.bak");
        Bytes bytes(4000, 0);
        bytes[0] = static_cast<std::uint8_t>(100 + i);
        testing::writeFile(old, bytes);
        const std::string record = file.string() + "\n";
        testing::writeFile(old.string() + ".origin", Bytes(record.begin(), record.end()));
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    save(1, start);
    save(2, start - kHour);
    EXPECT_EQ(kept(), (std::vector<int>{2, 1, 102, 101, 100}));
}

}  // namespace
}  // namespace quillmoor::safekeeping
