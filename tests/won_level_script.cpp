// won-level-script: the tests' bot wins a level headless, and its lines are printed as a script
// that plays the same game from the title in a window (the seed in its first line, the progress
// file it needs named in a comment), ending on the won jingle and the fade that follows.
//
// usage: won-level-script LEVEL SEED

#include <iostream>
#include <string>

#include "support/bot.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: won-level-script LEVEL SEED\n";
    return 2;
  }
  int level = 0;
  std::uint64_t seed = 0;
  try {
    level = std::stoi(argv[1]);
    seed = std::stoull(argv[2]);
  } catch (const std::exception&) {
    std::cerr << "won-level-script: LEVEL and SEED are whole numbers\n";
    return 2;
  }
  if (level < 1 || level > 9) {
    std::cerr << "won-level-script: LEVEL is 1 to 9\n";
    return 2;
  }
  const testing_support::PlayedLevel played = testing_support::playLevel(level, seed);
  if (!played.won) {
    std::cerr << "won-level-script: the bot did not win level " << level << " (seed " << seed
              << "): " << played.why << "\n";
    return 1;
  }
  std::cout << "#!gravok --seed " << seed << "\n"
            << "# Level " << level << " won by the tests' bot, from the title;\n"
            << "# the documents folder holds gravok/level.txt = \"9\" at the start.\n"
            << played.before << played.play;
  return std::cout.good() ? 0 : 1;
}
