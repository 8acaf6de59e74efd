#include "engine/platform/block_sharing.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>

#include "engine/platform/check_result.h"
#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/shared_extents.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

// The file system compares each piece under its locks: small enough that a writer to either file
// never waits long, large enough that a big file takes few requests. A multiple of every block
// size, so that no piece but the last ends inside a block.
constexpr std::uint64_t kPiece = std::uint64_t{16} << 20;

// The kernel's dedupe request for one destination, laid out as it reads it: the header, then the
// destination's entry.
class DedupeRequest {
 public:
  DedupeRequest(int destination, std::uint64_t offset, std::uint64_t length)
      : range_(*::new (static_cast<void*>(storage_.data())) file_dedupe_range) {
    // Every field set: the kernel refuses a request whose reserved fields are not zero.
    range_.src_offset = offset;
    range_.src_length = length;
    range_.dest_count = 1;
    range_.reserved1 = 0;
    range_.reserved2 = 0;
    file_dedupe_range_info& entry = range_.info[0];
    entry.dest_fd = destination;
    entry.dest_offset = offset;
    entry.bytes_deduped = 0;
    entry.status = FILE_DEDUPE_RANGE_SAME;
    entry.reserved = 0;
  }
  DedupeRequest(const DedupeRequest&) = delete;
  DedupeRequest& operator=(const DedupeRequest&) = delete;

  file_dedupe_range& Range() { return range_; }
  const file_dedupe_range_info& Answer() const { return range_.info[0]; }

 private:
  static constexpr std::size_t kBytes = sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info);
  alignas(file_dedupe_range) std::array<unsigned char, kBytes> storage_{};
  file_dedupe_range& range_;
};

// Answers that say the file system makes no shared blocks at all. A request for no bytes has no
// other reason to be called invalid either.
bool SaysNotSupported(int error, bool emptyRequest) {
  return error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS ||
         (emptyRequest && error == EINVAL);
}

ShareResult Refusal(int error, bool emptyRequest) {
  const std::error_code reason(error, std::generic_category());
  if (SaysNotSupported(error, emptyRequest)) return {ShareOutcome::NotSupported, reason, 0};
  if (error == EXDEV) return {ShareOutcome::OtherFileSystem, reason, 0};
  return {ShareOutcome::SystemRefused, reason, 0};
}

// Whether the open file is still as the scan met it.
bool StillAsScanned(const FileDescriptor& file, const FileIdentity& expected) {
  struct stat facts {};
  return sys::FileStatus(file.Get(), facts) == 0 && Matches(facts, expected, Match::Whole);
}

class Sharer {
 public:
  Sharer(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders& open)
      : copy_(copy), kept_(kept), open_(open) {}

  // Opens and checks both; nothing when done, with the result then, such as a failed check.
  std::optional<ShareResult> Open() {
    CopyCheck check;
    const int keptFolder = OpenFolder(kept_.folder, open_, check);
    if (keptFolder >= 0)
      keptFile_ = OpenChecked(keptFolder, kept_.name, kept_.identity, Match::Whole, check);
    if (!keptFile_.IsOpen()) return Fail({ShareOutcome::KeptChanged, check.error, 0});
    const int folder = OpenFolder(copy_.folder, open_, check);
    if (folder >= 0)
      copyFile_ = OpenChecked(folder, copy_.name, copy_.identity, Match::Whole, check);
    if (!copyFile_.IsOpen()) return Fail(ResultOfCheck<ShareResult>(check));
    if (copy_.identity.device != kept_.identity.device) {
      return Fail(
          {ShareOutcome::OtherFileSystem, std::make_error_code(std::errc::cross_device_link), 0});
    }
    // One file by two names shares every block with itself.
    if (copy_.identity.SameFileAs(kept_.identity)) return ShareResult{};
    return std::nullopt;
  }

  ShareResult Probe() {
    DedupeRequest request(copyFile_.Get(), 0, 0);
    return Answer(request, true).value_or(ShareResult{});
  }

  ShareResult Share() {
    const std::int64_t size = copy_.identity.size;
    const std::optional<SharedExtents> sharedBefore = SharedBytes(copyFile_.Get(), size);
    std::int64_t countedShared = 0;
    std::optional<ShareResult> refused;
    const auto end = static_cast<std::uint64_t>(size);
    for (std::uint64_t offset = 0; offset < end;) {
      DedupeRequest request(copyFile_.Get(), offset, std::min(kPiece, end - offset));
      refused = Answer(request, false);
      if (refused) break;
      // The file system may share less than asked (its own limit per request); the rest follows.
      const std::uint64_t done = request.Answer().bytes_deduped;
      if (done == 0) {  // no way forward: asking again would get the same
        refused = ShareResult{ShareOutcome::SystemRefused,
                              std::make_error_code(std::errc::invalid_argument), 0};
        break;
      }
      offset += done;
      countedShared += static_cast<std::int64_t>(done);
    }
    ShareResult result = refused.value_or(ShareResult{});
    // Pieces shared before a refusal free their space all the same.
    const std::optional<SharedExtents> sharedAfter = SharedBytes(copyFile_.Get(), size);
    if (sharedBefore && sharedAfter) {
      result.bytesShared = std::max<std::int64_t>(sharedAfter->bytes - sharedBefore->bytes, 0);
      // The blocks given up were the copy's own, told before; those it shares now, the kept
      // copy's, told after. Either stored compressed: the space freed is less than the bytes.
      result.compressed = result.bytesShared > 0 && (sharedBefore->encoded || sharedAfter->encoded);
    } else if (!refused) {
      result.bytesShared = countedShared;  // without an extent map, the file system's own count
    }
    if (refused) CloseAll(open_);
    return result;
  }

 private:
  // The file system's answer to one request: nothing when it shared the piece.
  std::optional<ShareResult> Answer(DedupeRequest& request, bool emptyRequest) {
    if (sys::DedupeRange(keptFile_.Get(), request.Range()) != 0) {
      return Refusal(errno, emptyRequest);
    }
    const std::int32_t status = request.Answer().status;
    if (status == FILE_DEDUPE_RANGE_DIFFERS) {
      // Other bytes: one of the two was written to since its check.
      if (!StillAsScanned(keptFile_, kept_.identity)) {
        return ShareResult{ShareOutcome::KeptChanged, {}, 0};
      }
      return ShareResult{ShareOutcome::Changed, {}, 0};
    }
    if (status < 0) return Refusal(-status, emptyRequest);
    return std::nullopt;
  }

  ShareResult Fail(ShareResult result) {
    CloseAll(open_);
    return result;
  }

  const ScannedCopy& copy_;
  const ScannedCopy& kept_;
  OpenFolders& open_;
  FileDescriptor keptFile_;
  FileDescriptor copyFile_;
};

}  // namespace

ShareResult ShareBlocks(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders* open) {
  OpenFolders ownFolders;
  Sharer sharer(copy, kept, open != nullptr ? *open : ownFolders);
  if (std::optional<ShareResult> done = sharer.Open()) return *done;
  return sharer.Share();
}

ShareResult ProbeBlockSharing(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders* open) {
  OpenFolders ownFolders;
  Sharer sharer(copy, kept, open != nullptr ? *open : ownFolders);
  if (std::optional<ShareResult> done = sharer.Open()) return *done;
  return sharer.Probe();
}

}  // namespace corvane::platform
