/*
 * Joins each relative path to the documents folder, passes the work to the storage backend and
 * logs writes with their full text. Events carry the relative path as given, so they do not depend
 * on where the folder lies.
 */
#include "files.h"

#include "backend.h"
#include "event_log.h"

namespace rt {

Files::Files(std::filesystem::path documents, EventLog& log, FileBackend& storage)
    : docs_(std::move(documents)), log_(log), storage_(storage) {}

std::filesystem::path Files::resolve(std::string_view rel) const {
  // `rel` has to be relative: operator/ drops the left side when the right one is absolute.
  return docs_ / std::filesystem::path(rel);
}

bool Files::exists(std::string_view rel) const {
  return storage_.exists(resolve(rel));
}

std::optional<std::uintmax_t> Files::size(std::string_view rel) const {
  return storage_.size(resolve(rel));
}

std::optional<std::string> Files::read(std::string_view rel, std::size_t limit) const {
  return storage_.read(resolve(rel), limit);
}

bool Files::write(std::string_view rel, const std::string& text) {
  // A failure here leaves no event, unlike one in writeDurably.
  if (!storage_.write(resolve(rel), text)) return false;
  log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return true;
}

bool Files::writeDurably(std::string_view rel, const std::string& text, std::string* error) {
  std::string why;
  if (!storage_.writeDurably(resolve(rel), text, why)) {
    log_.add({{"kind", "file"}, {"action", "write-failed"}, {"path", std::string(rel)}, {"reason", why}});
    if (error) *error = why;
    return false;
  }
  log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return true;
}

}  // namespace rt
