/*
 * Decides whether a folder lies in a protected one, by written prefix, real path or device and
 * inode. The constructor resolves each protected folder once. Hold looks in the cache `known_`,
 * and on a miss FactsOf climbs to the first known ancestor and learns the rest from the top down.
 * Learn then finds a folder's parent already cached: a held parent holds the child, and a
 * directory's real path is built from its parent's real path. Anything else is resolved by the
 * system and learnt through its real path.
 */
#include "engine/cleanup/protected_folders.h"

#include <algorithm>
#include <system_error>

#include "engine/platform/file_system.h"
#include "engine/platform/folder_check.h"
#include "engine/platform/path.h"

namespace corvane {
namespace {

// The folder that holds `folder` as written; nothing at a top ("/", "C:", a relative name).
std::optional<std::string_view> ParentOf(std::string_view folder) {
  // A name with no separator has no parent.
  const std::size_t last = folder.rfind(kPathSeparator);
  if (last == std::string_view::npos) return std::nullopt;
  std::string_view parent = folder.substr(0, last);
  while (!parent.empty() && parent.back() == kPathSeparator) parent.remove_suffix(1);
  // Trailing separators are trimmed, so "/a//b" gives "/a". A lone root survives as its first
  // character: "/a" gives "/".
  if (parent.empty()) parent = folder.substr(0, 1);
  // For "/" itself the parent comes out as "/", which ends the climb.
  if (parent == folder) return std::nullopt;
  return parent;
}

std::string_view LastName(std::string_view folder) {
  const std::size_t last = folder.rfind(kPathSeparator);
  // "/a/b" gives "b", and "/a/" gives the empty name, which GoesDown rejects.
  return last == std::string_view::npos ? folder : folder.substr(last + 1);
}

// A name that goes one folder down: not ".", "..", nor the empty name after a trailing separator.
bool GoesDown(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

ProtectedFolders::ProtectedFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    // An entry whose path cannot be resolved keeps an empty real path and no id, and is then
    // matched only as written.
    Protected entry{ScanRootOf(folder), {}, std::nullopt};
    std::error_code error;
    entry.real = platform::RealFolderPath(folder, error);
    if (!error) entry.id = IdOf(entry.real);
    folders_.push_back(std::move(entry));
  }
}

bool ProtectedFolders::Hold(std::string_view folder) const {
  // With nothing protected, the system is never asked.
  if (folders_.empty()) return false;
  const auto found = known_.find(folder);
  // On a miss the folder is learnt as written, never as already real.
  return found != known_.end() ? found->second.held : FactsOf(folder, false).held;
}

const ProtectedFolders::Facts& ProtectedFolders::FactsOf(std::string_view folder,
                                                         bool isReal) const {
  // Known folders end the climb: a clean-up over many copies asks the system once per folder.
  std::vector<std::string_view> unknown;
  // The climb stops at the first known ancestor or at a top, and gathers the unknown folders
  // bottom first.
  for (std::optional<std::string_view> at = folder; at && !known_.contains(*at);
       at = ParentOf(*at)) {
    unknown.push_back(*at);
  }
  // Walking in reverse learns the top first, so each Learn finds its parent in `known_`.
  // try_emplace keeps any entry that a nested resolution already stored.
  for (auto at = unknown.rbegin(); at != unknown.rend(); ++at) {
    Facts facts = Learn(*at, isReal);
    known_.try_emplace(std::string(*at), std::move(facts));
  }
  // Always found, since the folder was either known or has just been inserted. Elements of
  // unordered_map keep their address across later inserts, so the reference stays valid.
  return known_.find(folder)->second;
}

ProtectedFolders::Facts ProtectedFolders::Learn(std::string_view folder, bool isReal) const {
  const bool heldAsWritten = HeldAsWritten(folder);
  const std::optional<std::string_view> parent = ParentOf(folder);
  const std::string_view name = LastName(folder);
  if (parent && GoesDown(name)) {
    // Present, because FactsOf learnt the parent first.
    const Facts& above = known_.find(*parent)->second;
    // IsProtected matches only equal folders; being below one is carried down through this flag.
    if (above.held) return {{}, true};
    platform::NodeStatus status;
    if (!above.real.empty() && platform::StatPath(std::string(folder), status) &&
        status.kind == platform::EntryKind::Directory) {
      // For example, a parent whose real path is "/data" and the name "photos" give "/data/photos"
      // without asking the system to resolve it.
      std::string real = JoinPath(above.real, name);
      const FolderId id{status.identity.device, status.identity.inode};
      const bool held = heldAsWritten || IsProtected(real, id);
      return {std::move(real), held};
    }
  }
  if (isReal) {
    // A top needs no resolving; anything else here changed since it was resolved.
    if (!parent) return Settle(std::string(folder), heldAsWritten);
    // With the real path unknown, only the written match and the device and inode can hold it.
    return {{}, heldAsWritten || IsProtected({}, IdOf(std::string(folder)))};
  }
  // A top, a symbolic link, "..", or a folder whose parent could not be resolved.
  std::error_code error;
  std::string real = platform::RealFolderPath(std::string(folder), error);
  if (error) return {{}, heldAsWritten || IsProtected({}, IdOf(std::string(folder)))};
  // When the real path equals the path as written, it is settled directly rather than looked up
  // again under the same key.
  if (real == folder) return Settle(std::move(real), heldAsWritten);
  // The written path then shares the real path's facts, including every ancestor of the real path
  // learnt on the way.
  Facts resolved = FactsOf(real, true);
  resolved.held = resolved.held || heldAsWritten;
  return resolved;
}

ProtectedFolders::Facts ProtectedFolders::Settle(std::string real, bool heldAsWritten) const {
  const bool held = heldAsWritten || IsProtected(real, IdOf(real));
  return {std::move(real), held};
}

bool ProtectedFolders::HeldAsWritten(std::string_view folder) const {
  return std::any_of(folders_.begin(), folders_.end(), [folder](const Protected& entry) {
    // A prefix test, so any folder at or below a protected path as written counts.
    return IsAtOrBelow(folder, entry.written);
  });
}

bool ProtectedFolders::IsProtected(std::string_view real, const std::optional<FolderId>& id) const {
  return std::any_of(folders_.begin(), folders_.end(), [&](const Protected& entry) {
    // An empty real path never matches, and ids are compared only when both are known.
    return (!real.empty() && real == entry.real) || (id && entry.id && *id == *entry.id);
  });
}

std::optional<ProtectedFolders::FolderId> ProtectedFolders::IdOf(const std::string& path) {
  platform::NodeStatus status;
  // A failed stat or anything other than a directory gives no id.
  if (!platform::StatPath(path, status) || status.kind != platform::EntryKind::Directory) {
    return std::nullopt;
  }
  return FolderId{status.identity.device, status.identity.inode};
}

}  // namespace corvane
