#pragma once

// Waits of the window tests for what they need, however long a loaded
// machine takes: the bound only ends a wait that would never end.

#include <QTest>
#include <QWidget>

#include <utility>

namespace quillmoor::testing {

inline constexpr int kLongerThanAnyLoad = 5 * 60 * 1000;  // milliseconds

template <typename Condition>
[[nodiscard]] bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(std::move(condition), kLongerThanAnyLoad);
}

[[nodiscard]] inline bool waitUntilActive(QWidget* window)
{
    return QTest::qWaitForWindowActive(window, kLongerThanAnyLoad);
}

[[nodiscard]] inline bool waitUntilExposed(QWidget* window)
{
    return QTest::qWaitForWindowExposed(window, kLongerThanAnyLoad);
}

}  // namespace quillmoor::testing
