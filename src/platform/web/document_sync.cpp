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
  inFlight_ = false;
  if (again_) {
    again_ = false;
    wrote();
  }
}

void DocumentSync::watch(const rt::EventLog& log) {
  const auto& events = log.pending();
  bool write = false;
  if (events.size() < seen_) {
    // Taken since the last look: what was added before the take is gone unseen.
    write = true;
    seen_ = 0;
  }
  for (; seen_ < events.size(); ++seen_) {
    const nlohmann::json& e = events[seen_];
    if (e.value("kind", "") == "file" && e.value("action", "") == "write") write = true;
  }
  if (write) wrote();
}

}  // namespace platform::web
