#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/index/string_arena.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/file_system.h"
#include "engine/platform/read_only_file.h"
#include "engine/scan/unread_items.h"

struct XXH3_state_s;

namespace corvane {

enum class CompareResult { Identical, Different, Stopped };

// How reading a file for a print ended.
enum class PrintResult { Printed, Unreadable, Stopped };

// A hash of a file's first block. Two files whose prints differ are different; equal prints
// still need the comparison byte by byte.
using Fingerprint = std::uint64_t;

// A hash of a file's whole content, to tell apart files that share their first block. As with
// Fingerprint, only unequal prints settle anything, except for prints a scan took from the
// print store: those decide, and the copies they grouped are compared once more before any of
// them is removed.
struct ContentPrint {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend bool operator==(const ContentPrint&, const ContentPrint&) = default;
};

struct ContentPrintHash {
  std::size_t operator()(const ContentPrint& print) const {
    return static_cast<std::size_t>(print.low);
  }
};

// What a scan learnt of a file by reading it: the print of its first block, and of its whole
// content where it was read to its end.
struct FilePrints {
  std::optional<Fingerprint> head;
  std::optional<ContentPrint> content;

  bool Any() const { return head || content; }
};

// A file a scan read, and what it learnt of it.
struct LearntFile {
  std::string_view folder;
  std::string_view name;
  FileIdentity identity;
  FilePrints prints;
};

// Where the prints learnt while comparing go: to the print store. Called on the thread that read
// the files, with several at once where it read many in a row: each call takes a lock.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual void Learnt(std::span<const LearntFile> files) = 0;
};

// A file to compare: where it is and what the scan met there.
struct FileToCompare {
  std::string path;
  FileIdentity identity;
  // Where known, the folder as the scan keeps it and the name in it: candidates of one folder
  // are then opened from that folder, whose path is walked once.
  ArenaString folder{};
  std::string_view name{};
  // The print of its first block, where it was read before: a file that cannot equal the other
  // is then not opened again.
  std::optional<Fingerprint> headPrint{};
  // The print of its whole content as the print store kept it for the identity above: two files
  // whose content prints are known are told equal or not without reading them.
  std::optional<ContentPrint> storedContent{};
  // Whether its bytes were read in this run, kept where the scan keeps the file: the comparer
  // sets it at its first read of the file and counts the file then, so that a file read again
  // and again counts once. Not counted when null.
  bool* readInRun = nullptr;
};

// Compares one candidate file with the first copies of one or more groups, block by block. The
// candidate is opened and its first block read once however many groups it meets; the buffers
// live as long as the comparer, so a scan allocates them once.
class ContentComparer {
 public:
  static constexpr std::size_t kBlockSize = 65'536;

  ContentComparer();
  ~ContentComparer();
  ContentComparer(const ContentComparer&) = delete;
  ContentComparer& operator=(const ContentComparer&) = delete;

  void BeginCandidate(const FileToCompare& candidate, const std::atomic<bool>* stop = nullptr);
  // A file that cannot be opened or read, is no longer the file the scan met, or grows or
  // shrinks while it is read, compares as different. The stop flag is read between blocks: a file
  // of one block is always compared to its end, so that the files already walked when a stop comes
  // are still grouped. `firstPrint` is the other file's print when known, and is filled in once its
  // first block has been read.
  CompareResult CompareWith(const FileToCompare& first, std::optional<Fingerprint>& firstPrint);
  // Compares as CompareWith does and prints both files' whole content on the way: a file that
  // differs is still read to its end, so that neither need be read again for its print. Gives
  // the other file's first-block print and content print where it could read them; the
  // candidate's content print is kept for CandidateContentPrint.
  CompareResult CompareAndPrint(const FileToCompare& first, std::optional<Fingerprint>& firstHead,
                                std::optional<ContentPrint>& firstContent);
  // The print of the candidate's first block; none when it cannot be read.
  std::optional<Fingerprint> CandidateHeadPrint();
  // The print of the candidate's whole content, read once however often it is asked for.
  PrintResult CandidateContentPrint(ContentPrint& print);
  // The prints of another file: of its first block, and of its whole content, read with the
  // stop flag read between blocks.
  PrintResult HeadPrintOf(const FileToCompare& file, Fingerprint& print);
  PrintResult ContentPrintOf(const FileToCompare& file, ContentPrint& print);
  void EndCandidate();
  // Where the files that could not be opened or read are recorded; none when null. A file that
  // changed since the scan met it is not recorded: it was not refused.
  void NoteUnreadIn(UnreadItems* unread) { unread_ = unread; }
  // Lets go of the candidates' folder: at the end of a run, so that nothing stays open, and
  // before the folders' strings are freed.
  void ReleaseFolder();
  // Where the prints of the files read go, and where the bytes read are counted; none when null.
  void RecordPrintsIn(PrintSink* sink) { sink_ = sink; }
  void CountBytesIn(std::atomic<std::int64_t>* counter) { bytesRead_ = counter; }
  void CountFilesIn(std::atomic<std::int64_t>* counter) { filesRead_ = counter; }
  // Whether the last comparison found the two files identical by a print from the store rather
  // than by their bytes.
  bool MatchedByStoredPrint() const { return matchedByStore_; }

 private:
  struct PrintStateDeleter {
    void operator()(XXH3_state_s* state) const;
  };

  bool LoadCandidate();
  // The candidate's first-block print, where known without reading it now.
  std::optional<Fingerprint> KnownCandidatePrint() const;
  platform::ReadOnlyFile OpenCandidate();
  platform::ReadOnlyFile OpenOther(const FileToCompare& file) const;
  // A block of `file`, opened as `opened`, as ReadBlock reads it; a failed read is noted.
  std::int64_t ReadOf(const FileToCompare& file, const platform::ReadOnlyFile& opened,
                      std::int64_t offset, std::byte* buffer,
                      std::int64_t size = static_cast<std::int64_t>(kBlockSize)) const;
  void NoteUnread(const FileToCompare& file, std::error_code reason) const;
  void CountRead(const FileToCompare& file, std::int64_t count) const;
  // Prints a file whose first block is already in memory, reading the rest into `buffer`.
  PrintResult PrintWholeContent(const FileToCompare& whose, const platform::ReadOnlyFile& file,
                                const std::byte* head, std::int64_t headSize, std::byte* buffer,
                                ContentPrint& print);
  // The same, its first block of `headSize` bytes hashed already.
  PrintResult PrintRest(const FileToCompare& whose, const platform::ReadOnlyFile& file,
                        std::int64_t headSize, std::byte* buffer, ContentPrint& print);
  bool StopRequested() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  // Where either file's content print comes from the store, the prints decide; nothing
  // otherwise. Reads only the file whose print is not known, and that one, unless `wholeOther`,
  // only while its first block may equal the candidate's.
  std::optional<CompareResult> DecideByStoredPrints(const FileToCompare& first,
                                                    std::optional<Fingerprint>& firstHead,
                                                    std::optional<ContentPrint>& firstContent,
                                                    bool wholeOther);
  CompareResult CompareRest(const FileToCompare& first, const platform::ReadOnlyFile& firstFile,
                            std::int64_t count, Fingerprint firstPrint, FilePrints& learnt);
  // The other file's prints, read to its end unless its first block differs from `unless`.
  PrintResult PrintOther(const FileToCompare& file, std::optional<Fingerprint>& head,
                         ContentPrint& print, std::optional<Fingerprint> unless = std::nullopt);
  void Record(const FileToCompare& file, const FilePrints& prints) const;

  std::unique_ptr<std::byte[]> firstBuffer_;
  std::unique_ptr<std::byte[]> candidateBuffer_;
  std::unique_ptr<std::byte[]> candidateHead_;  // the candidate's first block
  std::unique_ptr<XXH3_state_s, PrintStateDeleter> printState_;
  std::unique_ptr<XXH3_state_s, PrintStateDeleter> candidatePrintState_;

  const FileToCompare* candidate_ = nullptr;
  const std::atomic<bool>* stop_ = nullptr;
  UnreadItems* unread_ = nullptr;
  platform::ReadOnlyFile candidateFile_;
  ArenaString candidateFolderKey_;
  platform::FolderToRead candidateFolder_;
  bool candidateLoaded_ = false;
  bool candidateUsable_ = false;
  std::int64_t candidateHeadSize_ = 0;
  Fingerprint candidatePrint_ = 0;
  std::optional<ContentPrint> candidateContentPrint_;  // read in this run
  PrintSink* sink_ = nullptr;
  std::atomic<std::int64_t>* bytesRead_ = nullptr;
  std::atomic<std::int64_t>* filesRead_ = nullptr;
  bool matchedByStore_ = false;
};

// The print of the first block of a file of at most one block, opened in `folder`; nothing when
// it cannot be read or is no longer the file the scan met. `buffer` holds one block.
std::optional<Fingerprint> OneBlockPrint(const platform::FolderToRead& folder,
                                         std::string_view name, const FileIdentity& identity,
                                         std::byte* buffer);
// The same, and with `whole` the print of its content too; nothing when it cannot be read or is
// no longer the file the scan met. `buffer` holds one block; the bytes read are added to
// `bytesRead` when given.
FilePrints OneBlockPrints(const platform::FolderToRead& folder, std::string_view name,
                          const FileIdentity& identity, std::byte* buffer, bool whole,
                          std::atomic<std::int64_t>* bytesRead = nullptr);

// True when the two regular files at these paths have byte-identical content.
bool IsIdentical(const std::string& pathA, const std::string& pathB);

}  // namespace corvane
