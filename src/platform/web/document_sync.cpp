/*
 * Folds bursts of successful writes into few syncs: of three in a row, the first starts a sync and
 * its finished() starts one more for the other two.
 */
#include "platform/web/document_sync.h"

namespace platform::web {

void DocumentSync::wrote() {
  if (inFlight_) {
    again_ = true;
    return;
  }
  inFlight_ = true;
  ++started_;
  start_();
}

void DocumentSync::finished(bool ok) {
  if (!ok) ++failures_;
  // Cleared before wrote() runs below, which would otherwise just set again_ and start nothing.
  inFlight_ = false;
  if (again_) {
    again_ = false;
    wrote();
  }
}

bool SyncedFiles::write(const std::filesystem::path& file, const std::string& text) {
  if (!files_.write(file, text)) return false;
  sync_.wrote();
  return true;
}

bool SyncedFiles::writeDurably(const std::filesystem::path& file, const std::string& text, std::string& why) {
  if (!files_.writeDurably(file, text, why)) return false;
  sync_.wrote();
  return true;
}

}  // namespace platform::web
