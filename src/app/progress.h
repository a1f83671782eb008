#pragma once

// The progress file: the one number the game keeps between runs, the count of unlocked
// levels, as decimal digits in "gravok/level.txt" under the documents folder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace game {

inline constexpr const char* kProgressPath = "gravok/level.txt";
inline constexpr int kPointCount = 9;
// The most of the file that is read: a count is a few digits, and a file of any size must
// neither stall the game nor fill its memory.
inline constexpr std::size_t kProgressReadLimit = 4096;

// The stored text, creating the file holding "1" when there is none. A file that cannot be
// created or read yields "1", so that level 1 stays playable whatever happened to the storage.
std::string readProgress(rt::Files& files);

// Stores the unlock value of a won level unless the file already holds a greater count, or
// is there but cannot be read. The file holds either its old or its new count at every
// moment, even if the write fails. False when a write was due and failed, with the reason in
// `error`.
bool writeProgress(rt::Files& files, int unlockValue, std::string* error = nullptr);

// The numeric value of a stored text: a decimal number with white space around it (and NUL
// bytes after it) ignored, an empty text reading as 0; nothing when the text is not a number
// or is longer than kProgressReadLimit.
std::optional<double> progressValue(std::string_view text);

// How many level points a stored text unlocks, from 1 to kPointCount: point k is unlocked when
// k - 1 is less than the stored number. Level 1 is always playable, also for a text that is
// not a number.
int unlockedPoints(std::string_view text);

}  // namespace game
