#include "cli/CommandError.h"
#include "cli/CommandLine.h"
#include "cli/DescriptorOutput.h"
#include "storage/ProcessSetup.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // A command on a compressed save state makes and drops a few buffers of
    // about a megabyte (the inflated state, its written copy, the encoded
    // file). Past glibc's default threshold each is a mapping of its own,
    // faulted in page by page and unmapped at its free; from the heap, the
    // next one reuses the last one's pages. The process lives for one command.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    quillmoor::storage::prepareProcess();
    // A reader that goes away must not end the process in the middle of a
    // write to a save state: writes to the closed pipe fail instead, and the
    // command ends as SIGPIPE would have ended it once its work is done.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    {
        quillmoor::cli::DescriptorOutput output(STDOUT_FILENO);
        std::ostream out(&output);
        status = quillmoor::cli::runCommandLine(argc, argv, {std::cin, out, std::cerr});
    }
    if (status == quillmoor::cli::kOutputClosed) {
        std::signal(SIGPIPE, SIG_DFL);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
        std::raise(SIGPIPE);
    }
    return status;
}
