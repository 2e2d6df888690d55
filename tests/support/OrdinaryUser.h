#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace quillmoor::testing {

// Permission bits do not bind the superuser, so a test run as root takes on
// an ordinary user's identity while it checks what a locked file allows. The
// folder is opened up so that user can reach the files in it.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const std::filesystem::path& folder)
    {
        if (::geteuid() != 0) return;
        ::chmod(folder.c_str(), 0755);
        active_ = ::seteuid(65534) == 0;
        failed_ = !active_;
    }
    ~OrdinaryUser()
    {
        if (active_) static_cast<void>(::seteuid(0));
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Running as root and unable to leave it: the test cannot see a locked file.
    bool failed() const { return failed_; }

private:
    bool active_ = false;
    bool failed_ = false;
};

// Takes away every write permission of a file.
inline void makeReadOnly(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace quillmoor::testing
