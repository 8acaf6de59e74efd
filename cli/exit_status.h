#pragma once

#include <array>
#include <csignal>

namespace corvane::cli {

// The statuses corvane-scan ends with; its --help and its manual page describe each of them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotAllRead = 3;
inline constexpr int kExitInterrupted = 128 + SIGINT;

inline constexpr std::array kExitStatuses = {kExitOk, kExitFailed, kExitUsage, kExitNotAllRead,
                                             kExitInterrupted};

}  // namespace corvane::cli
