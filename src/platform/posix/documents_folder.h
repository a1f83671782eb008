#pragma once

#include <filesystem>

namespace platform {

// The desktop's documents folder: XDG_DOCUMENTS_DIR (from the environment or
// ~/.config/user-dirs.dirs; empty or relative counts as unset), else ~/Documents, else ~.
std::filesystem::path desktopDocuments();

}  // namespace platform
