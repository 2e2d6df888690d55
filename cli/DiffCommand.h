#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace quillmoor::cli {
class PlaceStore;
}

namespace quillmoor::cli {

struct DiffOptions {
    std::filesystem::path a;
    std::optional<std::filesystem::path> b;  // not given with backup
    std::optional<int> backup;               // compare `a` with its n-th newest backup (1 the newest)
    bool json = false;
};

// Lists the values that differ between two save states; both are only read.
// Returns 0 when the files hold the same bytes, 1 when anything differs, or
// throws a CommandError.
// A running game on either side is read through `places`.
int runDiff(const DiffOptions& options, std::ostream& out, std::ostream& err, PlaceStore* places = nullptr);

}  // namespace quillmoor::cli
