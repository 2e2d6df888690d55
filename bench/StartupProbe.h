#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace quillmoor::bench {

// Runs a program that shows one window and, at the window's first paint,
// prints the microseconds since QUILLMOOR_BENCH_START_NS (a CLOCK_MONOTONIC
// time the benchmark driver took just before starting the process) and ends.
int runStartupProbe(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow);

}  // namespace quillmoor::bench
