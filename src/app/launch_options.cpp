/*
 * Fills in the options a launch starts from: the documents folder, the banner unit and the random
 * seed.
 */
#include "app/launch_options.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace game {

rt::Options launchOptions(std::filesystem::path documents) {
  rt::Options options;
  options.documents = std::move(documents);
  const char* unit = std::getenv("GRAVOK_BANNER_UNIT");
  // An empty variable counts as unset.
  options.bannerUnit = unit && *unit ? unit : kTestBannerUnit;
  options.seed = static_cast<std::uint64_t>(std::time(nullptr));
  return options;
}

}  // namespace game
