// The number of rounds a randomised test runs: all of them in the normal build, fewer in the
// sanitizer build, whose checks make each round many times slower (the normal round keeps the
// full count, so the same inputs are still all tried on every run of the suite).
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// rounds in the normal build, sanitizedRounds in the sanitizer build.
constexpr int SeededRounds(int rounds, int sanitizedRounds) { return kSanitized ? sanitizedRounds : rounds; }

}  // namespace testsupport
