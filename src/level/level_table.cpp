#include "level/level_table.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {
namespace {

// Layouts are drawn as text so they can be read and edited as maps:
// '.' free ground, '#' wall, '=' brick. A wrong character or row length fails the build.
constexpr Layout fromRows(const std::array<std::string_view, kBoardRows>& rows) {
  Layout out{};
  for (int r = 0; r < kBoardRows; ++r) {
    if (rows[r].size() != static_cast<std::size_t>(kBoardCols)) throw std::logic_error("layout row length");
    for (int c = 0; c < kBoardCols; ++c) {
      switch (rows[r][c]) {
        case '.':
          out[r][c] = kFree;
          break;
        case '#':
          out[r][c] = kWall;
          break;
        case '=':
          out[r][c] = kBrick;
          break;
        default:
          throw std::logic_error("layout cell");
      }
    }
  }
  return out;
}

// One text line per board row.
// clang-format off

// Levels 1 and 2: an open pillar grid to learn bombing on; a short free run from the start.
constexpr Layout kLayout1 = fromRows({"##############",
                                      "#......=.=...#",
                                      "#.#=#.#.#=#=.#",
                                      "#.=..=.=..=..#",
                                      "#=#.#=#.#=#.=#",
                                      "#..=..=.=..=.#",
                                      "#=#.#.#=#.#=.#",
                                      "#.=.=..=.=..=#",
                                      "#=..=.=...=..#",
                                      "##############"});

// Levels 3 and 4: paired wall blocks; each walker starts in its own pocket sealed by bricks.
constexpr Layout kLayout3 = fromRows({"##############",
                                      "#......=.=..=#",
                                      "#.##=.##.=##.#",
                                      "#=.=.=.=..=..#",
                                      "#.=.#.=.#.=.##",
                                      "#=.=..=.=.=..#",
                                      "###.=##..##=.#",
                                      "#.=..=.=.=...#",
                                      "#..=..=..=.=.#",
                                      "##############"});

// Level 5: vertical wall columns; only walker B plays, so walker A's cell may be wall.
constexpr Layout kLayout5 = fromRows({"##############",
                                      "#....==...=..#",
                                      "#..#.=..=#.#.#",
                                      "#.=#..#.=#=#=#",
                                      "#==.=.#..=...#",
                                      "#.=..=#.=.=#.#",
                                      "#..#=.=.=#.#.#",
                                      "#=.#..=.=#=..#",
                                      "#.=.=..=.==..#",
                                      "##############"});

// Level 6: two wall bars above and below an open middle band; one wall fewer, one brick more.
constexpr Layout kLayout6 = fromRows({"##############",
                                      "#...=..=..=..#",
                                      "#.#.=.#.=.#=.#",
                                      "#=.##.=.##=..#",
                                      "#.=..=#=..==.#",
                                      "#=.=.=.=.=.=.#",
                                      "#.=.##...##.=#",
                                      "#.=...#.=.#=.#",
                                      "#=..=.=..=.=.#",
                                      "##############"});

// Level 7: two long walls make a winding route; the right half of row 6 forces a detour to the door.
constexpr Layout kLayout7 = fromRows({"##############",
                                      "#....=..=...=#",
                                      "#.=.=..=.=#..#",
                                      "#=.#####.=#=.#",
                                      "#.=.=.=.=..=.#",
                                      "#..=.#.=.=.=.#",
                                      "#=...=..######",
                                      "#.=#.=.=..=.=#",
                                      "#..#..=.=..=.#",
                                      "##############"});

// Level 8: four rooms split by wall arms; the door room opens only through bricks.
constexpr Layout kLayout8 = fromRows({"##############",
                                      "#.....#.=..=.#",
                                      "#.=#=.#=.=#=.#",
                                      "#=.=..=....=.#",
                                      "#.###.=.=.####",
                                      "#=.=.=.=.=.=.#",
                                      "#.=.=#...#.=.#",
                                      "#=..=.#.=..#.#",
                                      "#.=..=#..=.=.#",
                                      "##############"});

// Level 9: the full pillar grid (the door takes one pillar's place); narrow lanes, little room.
constexpr Layout kLayout9 = fromRows({"##############",
                                      "#...=.=..=.=.#",
                                      "#.#=#.#=#.#=##",
                                      "#=.=..=.=.=..#",
                                      "#.#.#=#.#.#=##",
                                      "#=..=.=.=.=..#",
                                      "#.#.#=#.#=#.##",
                                      "#..=.=.=..=.=#",
                                      "#=#.#=#.#=#..#",
                                      "##############"});

// clang-format on

// number, seconds, bombs, power-up, walkers A B C, turret, unlock value, layout
constexpr std::array<LevelRow, kLevelCount> kRows{{
    {1, 120, 25, false, false, false, false, false, 2, &kLayout1},
    {2, 90, 15, true, false, false, false, false, 3, &kLayout1},
    {3, 90, 20, true, true, false, false, false, 4, &kLayout3},
    {4, 90, 20, true, true, true, true, false, 5, &kLayout3},
    {5, 90, 20, true, false, true, false, true, 6, &kLayout5},
    {6, 90, 20, true, true, true, true, true, 7, &kLayout6},
    {7, 110, 20, true, true, true, true, true, 8, &kLayout7},
    {8, 120, 20, true, true, true, true, true, 9, &kLayout8},
    // The last level unlocks nothing new, so it writes the same value as level 8.
    {9, 90, 20, true, true, true, true, true, 9, &kLayout9},
}};

}  // namespace

const LevelRow& levelRow(int n) {
  if (n < 1 || n > kLevelCount) throw std::out_of_range("no level " + std::to_string(n));
  return kRows[n - 1];
}

}  // namespace game
