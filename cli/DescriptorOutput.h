#pragma once

#include <array>
#include <streambuf>

namespace quillmoor::cli {

// Standard output as the command line writes it: buffered, straight to the
// file descriptor, keeping the system's reason for the first write that
// failed. errno alone would not do: by the time the command ends, later calls
// have long overwritten it. After a failure every further write fails at
// once, so a command whose reader went away spends no time on its output.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor) : descriptor_(descriptor)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The errno of the failed write; 0 while every write went through.
    int error() const { return error_; }

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    bool drain();

    int descriptor_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_{};
};

}  // namespace quillmoor::cli
