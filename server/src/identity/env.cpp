/*
 * Reads the clock: a pinned value wins over an installed source, which wins over system time.
 */
#include "identity/env.hpp"

#include <chrono>

namespace quandel::identity {

std::int64_t Clock::nowMs() const {
  auto pinned = pinned_.load();
  // Zero means unpinned, so time cannot be pinned at the epoch itself.
  if (pinned != 0) return pinned;
  if (source_) return source_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace quandel::identity
