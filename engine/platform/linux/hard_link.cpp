#include "engine/platform/hard_link.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/platform/check_result.h"
#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/refused_calls.h"
#include "engine/platform/linux/same_content.h"
#include "engine/platform/linux/system_calls.h"
#include "engine/platform/path.h"

namespace corvane::platform {
namespace {

constexpr int kAttempts = 100;

// Links `keptName` in `keptFolder` under a private name in `folder`, written down in `note` first;
// empty when that fails.
std::string LinkUnderPrivateName(int keptFolder, const std::string& keptName, int folder,
                                 const ScannedCopy& copy, const FileIdentity& kept,
                                 AsideNote& note) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = PrivateName();
    note = NoteLink(folder, name, copy.name, copy.identity, kept);
    if (!note) {
      errno = note.Error().value();
      break;
    }
    if (sys::LinkAt(keptFolder, keptName.c_str(), folder, name.c_str(), 0) == 0) {
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// A folder that takes new names but gives none up (append-only, or immutable): a link of ours
// made there could not be taken away again.
bool KeepsEveryName(int folder) {
  struct statx facts {};
  return sys::StatX(folder, "", AT_EMPTY_PATH, 0, facts) == 0 &&
         (facts.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

bool Exchange(int folder, const std::string& one, const std::string& other) {
  return sys::RenameAt(folder, one.c_str(), folder, other.c_str(), RENAME_EXCHANGE) == 0;
}

// The kept copy's identity after a link to it was put under `name` in `folder`: the link moved
// its change time. The scan's, should `name` no longer lead to it. Asked of the file system
// itself: a FUSE mount's cache may still hold the change time from before the link, and the next
// copy's check, answered afresh, would take the kept copy for changed.
FileIdentity KeptAfterLink(int folder, const std::string& name, const FileIdentity& kept) {
  struct stat facts {};
  if (CheckFresh(folder, name, kept, Match::SameNode, &facts).state == CopyState::AsScanned) {
    return IdentityOf(facts);
  }
  return kept;
}

class Linker {
 public:
  Linker(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders& open)
      : copy_(copy), kept_(kept), open_(open) {}

  LinkResult Run() {
    result_.keptNow = kept_.identity;
    CopyCheck check;
    const int keptFolder = OpenFolder(kept_.folder, open_, check);
    if (keptFolder >= 0) check = CheckFresh(keptFolder, kept_.name, kept_.identity);
    if (check.state != CopyState::AsScanned) return Fail(LinkOutcome::KeptChanged, check.error);
    folder_ = OpenFolder(copy_.folder, open_, check);
    if (folder_ >= 0) check = CheckInFolder(folder_, copy_.name, copy_.identity);
    if (check.state != CopyState::AsScanned) return Fail(ResultOfCheck<LinkResult>(check));
    if (copy_.identity.device != kept_.identity.device) {
      return Fail(LinkOutcome::OtherFileSystem, std::make_error_code(std::errc::cross_device_link));
    }
    if (copy_.identity.SameFileAs(kept_.identity)) {  // already one file
      result_.freedSpace = false;
      return result_;
    }
    if (KeepsEveryName(folder_)) {
      return Fail(LinkOutcome::SystemRefused,
                  std::make_error_code(std::errc::operation_not_permitted));
    }
    return LinkAndExchange(keptFolder);
  }

 private:
  LinkResult LinkAndExchange(int keptFolder) {
    link_ = LinkUnderPrivateName(keptFolder, kept_.name, folder_, copy_, kept_.identity, note_);
    if (link_.empty()) return Fail(LinkOutcome::SystemRefused, LastError());
    // The kept name may have been swapped between its check and the link: the new link must be
    // the file the scan met.
    if (CheckInFolder(folder_, link_, kept_.identity, Match::SameNode).state !=
        CopyState::AsScanned) {
      RemoveLink();
      return Fail(LinkOutcome::KeptChanged, {});
    }
    const CopyCheck check = LeaseAndCheck(folder_, copy_.name, copy_.identity, lease_);
    if (check.state != CopyState::AsScanned) {
      RemoveLink();
      return Fail(ResultOfCheck<LinkResult>(check));
    }
    const std::uint64_t device = copy_.identity.device;
    if (IsRefused(device, Refused::RenameFlags)) return ReplaceThroughAside();
    if (!Exchange(folder_, link_, copy_.name)) {
      const std::error_code error = LastError();
      if (FlagsRefused(error.value())) {
        NoteRefused(device, Refused::RenameFlags);
        return ReplaceThroughAside();
      }
      RemoveLink();
      return Fail(LinkOutcome::SystemRefused, error);
    }
    // What came out under the private name is what stood under the copy's name at the exchange.
    struct stat outFacts {};
    const CopyCheck out = CheckInFolder(folder_, link_, copy_.identity, Match::SameNode, &outFacts);
    if (out.state != CopyState::AsScanned) return Undo(out);
    if (const CopyCheck same = SameAsKept(link_, lease_); same.state != CopyState::AsScanned) {
      return Undo(same);
    }
    // Opened for writing since its check: it may no longer be what the scan met.
    if (lease_.Broken()) return Undo({CopyState::Changed, {}});
    result_.freedSpace = outFacts.st_nlink <= 1;
    if (sys::UnlinkAt(folder_, link_.c_str(), 0) != 0) {
      // The copy's name holds the kept content already; the old copy stays under the private name.
      note_.Leave();
      return Fail(LinkOutcome::SystemRefused, LastError(), JoinPath(copy_.folder, link_));
    }
    result_.keptNow = KeptAfterLink(folder_, copy_.name, kept_.identity);
    return result_;
  }

  // Where the exchange is refused (FUSE): the copy is set aside under a private name and checked
  // there, and the link takes its name, unless someone else took the name in the moment it was
  // free; then the copy is put back.
  LinkResult ReplaceThroughAside() {
    AsideResult aside = SetAside(folder_, copy_.name, copy_.identity);
    if (aside.check.state == CopyState::AsScanned) {
      aside.check = SameAsKept(aside.privateName, aside.lease);
    }
    // Opened for writing since its check; once the link takes its name, the copy is not put back.
    if (aside.check.state == CopyState::AsScanned && (lease_.Broken() || aside.lease.Broken())) {
      aside.check = {CopyState::Changed, {}};
    }
    if (aside.check.state != CopyState::AsScanned && !aside.privateName.empty()) {
      aside.strayName = PutBack(folder_, aside.privateName, copy_.name, copy_.identity.device);
    }
    // A copy left under its private name keeps its record, so the next start names it.
    if (!aside.strayName.empty()) aside.note.Leave();
    if (aside.check.state != CopyState::AsScanned) {
      RemoveLink();
      LinkResult result = ResultOfCheck<LinkResult>(aside.check);
      if (!aside.strayName.empty()) result.movedTo = JoinPath(copy_.folder, aside.strayName);
      return Fail(std::move(result));
    }
    if (sys::LinkAt(folder_, link_.c_str(), folder_, copy_.name.c_str(), 0) != 0) {
      const std::error_code error = LastError();
      const std::string stray =
          PutBack(folder_, aside.privateName, copy_.name, copy_.identity.device);
      if (!stray.empty()) aside.note.Leave();
      RemoveLink();
      return Fail(LinkOutcome::SystemRefused, error,
                  stray.empty() ? std::string() : JoinPath(copy_.folder, stray));
    }
    RemoveLink();
    result_.freedSpace = aside.links <= 1;
    if (sys::UnlinkAt(folder_, aside.privateName.c_str(), 0) != 0) {
      return Fail(LinkOutcome::SystemRefused, LastError(),
                  JoinPath(copy_.folder, aside.privateName));
    }
    result_.keptNow = KeptAfterLink(folder_, copy_.name, kept_.identity);
    return result_;
  }

  // Another file came out of the exchange: it gets its name back, and the link goes.
  LinkResult Undo(const CopyCheck& out) {
    LinkResult result = out.state == CopyState::SystemError
                            ? LinkResult{LinkOutcome::SystemRefused, out.error, {}, {}}
                            : ResultOfCheck<LinkResult>(out);
    if (Exchange(folder_, link_, copy_.name)) {
      RemoveLink();
    } else {
      result.movedTo = JoinPath(copy_.folder, link_);
      note_.Leave();
    }
    return Fail(std::move(result));
  }

  void RemoveLink() const { sys::UnlinkAt(folder_, link_.c_str(), 0); }

  // The copy, now under `aside`, against the kept content our link names, where the scan grouped
  // them by a stored print or no lease watched the copy.
  CopyCheck SameAsKept(const std::string& aside, const ReadLease& lease) const {
    if (!copy_.groupedByStoredPrint && !kept_.groupedByStoredPrint && !Unguarded(lease)) {
      return {};
    }
    return CompareContent(folder_, aside, copy_.identity, folder_,
                          link_ == aside ? copy_.name : link_, kept_.identity);
  }

  LinkResult Fail(LinkResult result) {
    CloseAll(open_);
    result.keptNow = kept_.identity;
    return result;
  }

  LinkResult Fail(LinkOutcome outcome, std::error_code error, std::string movedTo = {}) {
    return Fail(LinkResult{outcome, error, std::move(movedTo), {}});
  }

  const ScannedCopy& copy_;
  const ScannedCopy& kept_;
  OpenFolders& open_;
  int folder_ = -1;
  std::string link_;
  AsideNote note_;   // the link under its private name, written down until it is settled
  ReadLease lease_;  // on the copy, from its last check until it is replaced
  LinkResult result_;
};

}  // namespace

LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders* open) {
  OpenFolders ownFolders;
  return Linker(copy, kept, open != nullptr ? *open : ownFolders).Run();
}

}  // namespace corvane::platform
