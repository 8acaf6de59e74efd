#include <utility>

#include "engine/store/print_store.h"

// The store every front end uses unless told otherwise.

namespace corvane {

std::unique_ptr<PrintStore> PrintStore::OpenDefault(std::function<void(const std::string&)> warn) {
  const std::string path = DefaultPath();
  if (!Available() || path.empty()) return nullptr;
  return Open(path, std::move(warn));
}

}  // namespace corvane
