/*
 * Decides whether two files hold the same bytes, and makes their prints: a head print of the first
 * block and a 128-bit content print of the whole file. A ContentComparer holds one candidate
 * between BeginCandidate and EndCandidate, and compares other files with it through CompareWith or
 * CompareAndPrint. The candidate is opened and its first block read at most once, and only when
 * known prints cannot decide. Prints made on the way go to the sink through Record, and failed
 * opens and reads go to the unread list. The free functions print one-block files for the walker
 * and compare two paths outright.
 */
#include "engine/scan/content_compare.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane {
namespace {

// Both prints come from one 128-bit hash: a block's print is its lower half. A file of one block
// is then hashed once for both, where a hash for each cost a scan with the store 2 % more.
FilePrints BlockPrints(const std::byte* data, std::int64_t size, bool whole) {
  // The one-shot hash gives the same value as the streaming state fed the same bytes, so prints
  // made here and in PrintRest compare equal.
  const XXH128_hash_t digest = XXH3_128bits(data, static_cast<std::size_t>(size));
  FilePrints prints{digest.low64, std::nullopt};
  if (whole) prints.content = ContentPrint{digest.low64, digest.high64};
  return prints;
}

// The print of the bytes hashed so far, which a hash of them alone would give.
Fingerprint PrintSoFar(const XXH3_state_t* state) { return XXH3_128bits_digest(state).low64; }

// Size zero compares equal, which ends the later-block loops when both files stop on a block
// boundary.
bool SameBytes(const std::byte* a, const std::byte* b, std::int64_t size) {
  return std::memcmp(a, b, static_cast<std::size_t>(size)) == 0;
}

constexpr auto kFirstBlock = static_cast<std::int64_t>(ContentComparer::kBlockSize);
// After the first block, files that are still alike are read in larger pieces: fewer system
// calls for the same bytes.
constexpr std::int64_t kLaterBlock = std::int64_t{1} << 20;

// Reads the block of `size` bytes at `offset`: how many bytes it holds, or -1 when the read fails
// or brings other than the file's size when opened leaves there (a whole block, the rest, or
// nothing at the end). More says the file has grown since, less that it has shrunk: either way it
// no longer holds the content the scan met. `error` is set only when a read failed.
std::int64_t ReadBlock(const platform::ReadOnlyFile& file, std::int64_t offset, std::byte* buffer,
                       std::error_code& error, std::int64_t size = kFirstBlock) {
  // Example with kLaterBlock: a file of 1,500,000 bytes when opened, read at offset 1,048,576,
  // expects 451,424 bytes and asks 451,425. At its end it expects 0 and asks 1, so a count of 0
  // means the file is unchanged.
  const std::int64_t expected = std::clamp<std::int64_t>(file.Size() - offset, 0, size);
  // One byte more than should be there: a single read then brings the last piece and shows
  // whether the file grew.
  const std::int64_t asked = std::min(size, expected + 1);
  const std::int64_t count = file.ReadAt(offset, buffer, static_cast<std::size_t>(asked),
                                         static_cast<std::size_t>(expected), error);
  // When expected already equals size, no extra byte is asked, so growth shows only on the next
  // read.
  return count == expected ? count : -1;
}

// The part of a path before its last separator, and the part after.
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string_view::npos) return {{}, path};
  // A separator at position 0 keeps "/" as the folder, so "/a" gives "/" and "a". With no
  // separator, the folder is empty and the whole path is the name.
  return {path.substr(0, separator == 0 ? 1 : separator), path.substr(separator + 1)};
}

}  // namespace

void ContentComparer::PrintStateDeleter::operator()(XXH3_state_s* state) const {
  XXH3_freeState(state);
}

ContentComparer::ContentComparer()
    : firstBuffer_(
          std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(kLaterBlock))),
      candidateBuffer_(
          std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(kLaterBlock))),
      candidateHead_(std::make_unique_for_overwrite<std::byte[]>(kBlockSize)),
      printState_(XXH3_createState()),
      candidatePrintState_(XXH3_createState()) {
  if (!printState_ || !candidatePrintState_) throw std::bad_alloc();
}

ContentComparer::~ContentComparer() = default;

// Only a pointer to the candidate is kept, so it must outlive the calls up to EndCandidate. Every
// per-candidate flag is reset, but the cached folder stays for a next candidate in the same
// folder.
void ContentComparer::BeginCandidate(const FileToCompare& candidate,
                                     const std::atomic<bool>* stop) {
  candidate_ = &candidate;
  matchedByStore_ = false;
  stop_ = stop;
  candidateLoaded_ = false;
  candidateUsable_ = false;
  candidateContentPrint_.reset();
}

void ContentComparer::EndCandidate() {
  // A small file printed on its way here was recorded then, with its whole content.
  const bool knownBefore = candidate_->headPrint && candidate_->identity.size <= kFirstBlock;
  // The candidate's head print, and its content print when one was made, are recorded once, as the
  // candidate is left.
  if (candidateLoaded_ && candidateUsable_ && !knownBefore) {
    Record(*candidate_, {candidatePrint_, candidateContentPrint_});
  }
  candidateFile_ = {};
  candidate_ = nullptr;
}

void ContentComparer::Record(const FileToCompare& file, const FilePrints& prints) const {
  if (sink_ == nullptr || !prints.Any()) return;
  // A file met by the walk carries its folder; one given only by path is split at its last
  // separator.
  if (!file.folder.IsNull()) {
    const LearntFile learnt{file.folder.View(), file.name, file.identity, prints};
    sink_->Learnt({&learnt, 1});
    return;
  }
  const auto [folder, name] = FolderAndName(file.path);
  const LearntFile learnt{folder, name, file.identity, prints};
  sink_->Learnt({&learnt, 1});
}

void ContentComparer::ReleaseFolder() {
  candidateFolder_ = {};
  candidateFolderKey_ = {};
}

// Candidates come in the order walked, so most are in the folder of the one before.
platform::ReadOnlyFile ContentComparer::OpenCandidate() {
  if (candidate_->folder.IsNull()) {
    return OpenOther(*candidate_);
  }
  if (candidate_->folder != candidateFolderKey_) {
    candidateFolder_ = platform::FolderToRead(std::string(candidate_->folder.View()));
    candidateFolderKey_ = candidate_->folder;
  }
  std::error_code error;
  // The open checks the file against the identity the scan saw. On failure the error is noted and
  // a closed file is returned, which callers treat as Different.
  platform::ReadOnlyFile file = platform::ReadOnlyFile::OpenExpectedIn(
      candidateFolder_, candidate_->name, candidate_->identity, error);
  if (error) NoteUnread(*candidate_, error);
  return file;
}

platform::ReadOnlyFile ContentComparer::OpenOther(const FileToCompare& file) const {
  std::error_code error;
  platform::ReadOnlyFile opened =
      platform::ReadOnlyFile::OpenExpected(file.path, file.identity, error);
  if (error) NoteUnread(file, error);
  return opened;
}

std::int64_t ContentComparer::ReadOf(const FileToCompare& file,
                                     const platform::ReadOnlyFile& opened, std::int64_t offset,
                                     std::byte* buffer, std::int64_t size) const {
  std::error_code error;
  const std::int64_t count = ReadBlock(opened, offset, buffer, error, size);
  if (error) NoteUnread(file, error);
  if (count > 0) CountRead(file, count);
  return count;
}

void ContentComparer::CountRead(const FileToCompare& file, std::int64_t count) const {
  if (bytesRead_ != nullptr) bytesRead_->fetch_add(count, std::memory_order_relaxed);
  // readInRun is the file's own flag: the first read in the run sets it and counts the file once,
  // and a file without the flag adds only to the byte count.
  if (file.readInRun == nullptr || *file.readInRun) return;
  *file.readInRun = true;
  if (filesRead_ != nullptr) filesRead_->fetch_add(1, std::memory_order_relaxed);
}

// Another name of the candidate is the candidate's own file, counted with it; on Windows the
// open candidate refuses a second opening of it besides.
void ContentComparer::NoteUnread(const FileToCompare& file, std::error_code reason) const {
  if (unread_ == nullptr) return;
  if (candidate_ != nullptr && &file != candidate_ &&
      file.identity.SameFileAs(candidate_->identity)) {
    return;
  }
  unread_->AddFile(file.path, file.identity, reason);
}

bool ContentComparer::LoadCandidate() {
  // Opening and reading the head happen once per candidate; a failure leaves it unusable for every
  // later comparison, with no second try.
  if (!candidateLoaded_) {
    candidateLoaded_ = true;
    candidateFile_ = OpenCandidate();
    candidateHeadSize_ =
        candidateFile_.IsOpen() ? ReadOf(*candidate_, candidateFile_, 0, candidateHead_.get()) : -1;
    candidateUsable_ = candidateHeadSize_ >= 0;
    if (candidateUsable_) {
      // A file of one block is read whole: its content print costs no reading.
      const FilePrints prints =
          BlockPrints(candidateHead_.get(), candidateHeadSize_,
                      sink_ != nullptr && candidateHeadSize_ == candidate_->identity.size);
      candidatePrint_ = *prints.head;
      // Stays empty unless a sink is set and the block held the whole size the scan saw.
      candidateContentPrint_ = prints.content;
    }
  }
  return candidateUsable_;
}

std::optional<Fingerprint> ContentComparer::KnownCandidatePrint() const {
  // Once loaded, the print read from the file wins; before that the stored head print is used,
  // which may be absent, and nothing is read.
  if (candidateLoaded_) {
    return candidateUsable_ ? std::optional<Fingerprint>(candidatePrint_) : std::nullopt;
  }
  return candidate_->headPrint;
}

CompareResult ContentComparer::CompareWith(const FileToCompare& first,
                                           std::optional<Fingerprint>& firstPrint) {
  matchedByStore_ = false;
  if (candidateLoaded_ && !candidateUsable_) return CompareResult::Different;
  // firstPrint goes in and out: a print the caller already has spares a read, and a print made
  // here is handed back for the next candidate.
  if (!firstPrint) firstPrint = first.headPrint;
  const std::optional<Fingerprint> candidatePrint = KnownCandidatePrint();
  if (firstPrint && candidatePrint && *firstPrint != *candidatePrint) {
    return CompareResult::Different;
  }
  std::optional<ContentPrint> firstContent;
  // When either file has a stored content print, content prints decide. wholeOther false lets the
  // other file's printing stop after its first block when that already differs.
  if (const auto decided = DecideByStoredPrints(first, firstPrint, firstContent, false)) {
    return *decided;
  }

  const platform::ReadOnlyFile firstFile = OpenOther(first);
  if (!firstFile.IsOpen()) return CompareResult::Different;
  std::int64_t count = ReadOf(first, firstFile, 0, firstBuffer_.get());
  if (count < 0) return CompareResult::Different;
  FilePrints learnt;
  // Only an unknown head print is made here; with a sink and a file of one block, its content
  // print comes with it.
  if (!firstPrint) {
    learnt =
        BlockPrints(firstBuffer_.get(), count, sink_ != nullptr && count == first.identity.size);
    firstPrint = learnt.head;
  }
  const CompareResult result = CompareRest(first, firstFile, count, *firstPrint, learnt);
  // learnt is empty unless this call printed the first block or found the files identical with a
  // sink, and Record ignores it then.
  Record(first, learnt);
  return result;
}

// The files' first blocks, then the rest of both while they are alike. With a sink, the bytes
// are printed on the way: two identical files then need no reading for their prints.
CompareResult ContentComparer::CompareRest(const FileToCompare& first,
                                           const platform::ReadOnlyFile& firstFile,
                                           std::int64_t count, Fingerprint firstPrint,
                                           FilePrints& learnt) {
  // A candidate printed before is opened only when it may equal the other file.
  const std::optional<Fingerprint> candidatePrint = KnownCandidatePrint();
  if (candidatePrint && firstPrint != *candidatePrint) return CompareResult::Different;
  if (!LoadCandidate()) return CompareResult::Different;
  // Head lengths differ only when the sizes differ. Equal heads are checked byte for byte, not by
  // print.
  if (count != candidateHeadSize_ || !SameBytes(firstBuffer_.get(), candidateHead_.get(), count)) {
    return CompareResult::Different;
  }
  // The candidate's content print is built from the first file's bytes, which equal its own block
  // by block. This is skipped when the print is already known.
  const bool printing = sink_ != nullptr && !candidateContentPrint_;
  if (printing) {
    XXH3_128bits_reset(printState_.get());
    XXH3_128bits_update(printState_.get(), firstBuffer_.get(), static_cast<std::size_t>(count));
  }
  // The loop goes on while each read fills what was wanted. With block size B, files of B + 1 MiB
  // + 10 bytes read 1 MiB, then 10, then stop. Files of exactly B read 0 bytes once, which compare
  // equal and end the loop.
  for (std::int64_t offset = count, wanted = kFirstBlock; count == wanted; offset += count) {
    if (StopRequested()) return CompareResult::Stopped;
    wanted = kLaterBlock;
    count = ReadOf(first, firstFile, offset, firstBuffer_.get(), wanted);
    const std::int64_t candidateCount =
        count < 0 ? -1
                  : ReadOf(*candidate_, candidateFile_, offset, candidateBuffer_.get(), wanted);
    if (count < 0 || count != candidateCount ||
        !SameBytes(firstBuffer_.get(), candidateBuffer_.get(), count)) {
      return CompareResult::Different;
    }
    if (printing) {
      XXH3_128bits_update(printState_.get(), firstBuffer_.get(), static_cast<std::size_t>(count));
    }
  }
  if (printing) {
    const XXH128_hash_t digest = XXH3_128bits_digest(printState_.get());
    candidateContentPrint_ = ContentPrint{digest.low64, digest.high64};
  }
  // The files are identical, so the first file takes the candidate's content print.
  if (sink_ != nullptr) {
    learnt.head = firstPrint;
    learnt.content = candidateContentPrint_;
  }
  return CompareResult::Identical;
}

std::optional<CompareResult> ContentComparer::DecideByStoredPrints(
    const FileToCompare& first, std::optional<Fingerprint>& firstHead,
    std::optional<ContentPrint>& firstContent, bool wholeOther) {
  const std::optional<ContentPrint>& stored = candidate_->storedContent;
  // Only when at least one side has a stored content print is the verdict made here; otherwise the
  // caller compares bytes.
  if (!first.storedContent && !stored) return std::nullopt;
  ContentPrint mine;
  if (stored) {
    mine = *stored;
  } else {
    // Without a stored print the candidate is read whole, unless its first block already differs
    // from the other file's head print.
    if (!LoadCandidate()) return CompareResult::Different;
    if (firstHead && *firstHead != candidatePrint_) return CompareResult::Different;
    // Both paths use printState_, so the candidate's print is finished before the other file's
    // begins.
    const PrintResult printed = CandidateContentPrint(mine);
    if (printed == PrintResult::Stopped) return CompareResult::Stopped;
    if (printed == PrintResult::Unreadable) return CompareResult::Different;
  }
  ContentPrint theirs;
  if (first.storedContent) {
    theirs = *first.storedContent;
    if (!firstHead) firstHead = first.headPrint;
  } else {
    // With wholeOther false, the other file is read past its first block only when its head print
    // matches the candidate's; a mismatch comes back as Unreadable, and so as Different.
    const PrintResult printed =
        PrintOther(first, firstHead, theirs, wholeOther ? std::nullopt : KnownCandidatePrint());
    if (printed == PrintResult::Stopped) return CompareResult::Stopped;
    if (printed == PrintResult::Unreadable) return CompareResult::Different;
  }
  firstContent = theirs;
  // matchedByStore_ tells the caller the verdict came from content prints rather than from
  // comparing bytes.
  matchedByStore_ = mine == theirs;
  return matchedByStore_ ? CompareResult::Identical : CompareResult::Different;
}

PrintResult ContentComparer::PrintOther(const FileToCompare& file, std::optional<Fingerprint>& head,
                                        ContentPrint& print, std::optional<Fingerprint> unless) {
  if (file.storedContent) {
    print = *file.storedContent;
    if (!head) head = file.headPrint;
    return PrintResult::Printed;
  }
  const platform::ReadOnlyFile opened = OpenOther(file);
  if (!opened.IsOpen()) return PrintResult::Unreadable;
  const std::int64_t count = ReadOf(file, opened, 0, firstBuffer_.get());
  if (count < 0) return PrintResult::Unreadable;
  XXH3_128bits_reset(printState_.get());
  XXH3_128bits_update(printState_.get(), firstBuffer_.get(), static_cast<std::size_t>(count));
  head = PrintSoFar(printState_.get());
  // It cannot equal a file of another first block: not worth reading on.
  if (unless && *unless != *head) {
    // Only the head print is recorded. Unreadable here means no content print was made, not that a
    // read failed.
    Record(file, {head, {}});
    return PrintResult::Unreadable;
  }
  // PrintRest continues the same state, so the content print covers the head block and the rest.
  const PrintResult result = PrintRest(file, opened, count, firstBuffer_.get(), print);
  Record(file, {head, result == PrintResult::Printed ? std::optional(print) : std::nullopt});
  return result;
}

CompareResult ContentComparer::CompareAndPrint(const FileToCompare& first,
                                               std::optional<Fingerprint>& firstHead,
                                               std::optional<ContentPrint>& firstContent) {
  // Unlike CompareWith, both files are read to their ends whatever their heads hold, so each comes
  // out with a content print.
  matchedByStore_ = false;
  firstContent.reset();
  // wholeOther true: the other file is printed whole even when its head differs from the
  // candidate's.
  if (const auto decided = DecideByStoredPrints(first, firstHead, firstContent, true)) {
    return *decided;
  }
  if (!LoadCandidate()) return CompareResult::Different;
  const platform::ReadOnlyFile firstFile = OpenOther(first);
  if (!firstFile.IsOpen()) return CompareResult::Different;
  const std::int64_t headCount = ReadOf(first, firstFile, 0, firstBuffer_.get());
  if (headCount < 0) return CompareResult::Different;
  XXH3_128bits_reset(printState_.get());
  XXH3_128bits_update(printState_.get(), firstBuffer_.get(), static_cast<std::size_t>(headCount));
  firstHead = PrintSoFar(printState_.get());
  XXH3_128bits_reset(candidatePrintState_.get());
  XXH3_128bits_update(candidatePrintState_.get(), candidateHead_.get(),
                      static_cast<std::size_t>(candidateHeadSize_));
  bool same = headCount == candidateHeadSize_ &&
              SameBytes(firstBuffer_.get(), candidateHead_.get(), headCount);
  bool firstReadable = true;
  bool candidateReadable = true;
  // The loop covers the larger size seen at open. A file that ends earlier reads 0 bytes at each
  // later offset, which keeps it readable but makes the files differ.
  const std::int64_t end = std::max(firstFile.Size(), candidateFile_.Size());
  for (std::int64_t offset = kFirstBlock; offset < end && (firstReadable || candidateReadable);
       offset += kLaterBlock) {
    if (StopRequested()) return CompareResult::Stopped;
    const std::int64_t count =
        firstReadable ? ReadOf(first, firstFile, offset, firstBuffer_.get(), kLaterBlock) : -1;
    const std::int64_t candidateCount =
        candidateReadable
            ? ReadOf(*candidate_, candidateFile_, offset, candidateBuffer_.get(), kLaterBlock)
            : -1;
    // A side whose read fails is read no more and gets no content print, while the other side goes
    // on to its end.
    firstReadable = count >= 0;
    candidateReadable = candidateCount >= 0;
    if (firstReadable) {
      XXH3_128bits_update(printState_.get(), firstBuffer_.get(), static_cast<std::size_t>(count));
    }
    if (candidateReadable) {
      XXH3_128bits_update(candidatePrintState_.get(), candidateBuffer_.get(),
                          static_cast<std::size_t>(candidateCount));
    }
    // Once a read fails or counts or bytes differ, same stays false.
    same = same && firstReadable && count == candidateCount &&
           SameBytes(firstBuffer_.get(), candidateBuffer_.get(), count);
  }
  if (firstReadable) {
    const XXH128_hash_t digest = XXH3_128bits_digest(printState_.get());
    firstContent = ContentPrint{digest.low64, digest.high64};
  }
  if (candidateReadable) {
    const XXH128_hash_t digest = XXH3_128bits_digest(candidatePrintState_.get());
    candidateContentPrint_ = ContentPrint{digest.low64, digest.high64};
  }
  // The first file's content print is absent when any of its reads failed.
  Record(first, {firstHead, firstContent});
  return same ? CompareResult::Identical : CompareResult::Different;
}

std::optional<Fingerprint> ContentComparer::CandidateHeadPrint() {
  if (!candidateLoaded_ && candidate_->headPrint) return candidate_->headPrint;
  return LoadCandidate() ? std::optional<Fingerprint>(candidatePrint_) : std::nullopt;
}

PrintResult ContentComparer::CandidateContentPrint(ContentPrint& print) {
  // A stored content print is handed out without being cached, so candidateContentPrint_ holds
  // only a print made from the file.
  if (!candidateContentPrint_ && candidate_->storedContent) {
    print = *candidate_->storedContent;
    return PrintResult::Printed;
  }
  if (!candidateContentPrint_) {
    if (!LoadCandidate()) return PrintResult::Unreadable;
    // Reading resumes after the head already held in candidateHead_, so the first block is not
    // read twice.
    const PrintResult result = PrintWholeContent(*candidate_, candidateFile_, candidateHead_.get(),
                                                 candidateHeadSize_, candidateBuffer_.get(), print);
    if (result != PrintResult::Printed) return result;
    candidateContentPrint_ = print;
  }
  print = *candidateContentPrint_;
  return PrintResult::Printed;
}

PrintResult ContentComparer::HeadPrintOf(const FileToCompare& file, Fingerprint& print) {
  if (file.headPrint) {
    print = *file.headPrint;
    return PrintResult::Printed;
  }
  const platform::ReadOnlyFile opened = OpenOther(file);
  if (!opened.IsOpen()) return PrintResult::Unreadable;
  const std::int64_t count = ReadOf(file, opened, 0, firstBuffer_.get());
  if (count < 0) return PrintResult::Unreadable;
  // With a sink and a file of one block, the content print comes from the same hash and is
  // recorded too.
  const FilePrints prints =
      BlockPrints(firstBuffer_.get(), count, sink_ != nullptr && count == file.identity.size);
  print = *prints.head;
  Record(file, prints);
  return PrintResult::Printed;
}

PrintResult ContentComparer::ContentPrintOf(const FileToCompare& file, ContentPrint& print) {
  // No `unless` print is passed, so the file is always read to its end; the head print made on the
  // way is dropped.
  std::optional<Fingerprint> head;
  return PrintOther(file, head, print);
}

PrintResult ContentComparer::PrintWholeContent(const FileToCompare& whose,
                                               const platform::ReadOnlyFile& file,
                                               const std::byte* head, std::int64_t headSize,
                                               std::byte* buffer, ContentPrint& print) {
  XXH3_128bits_reset(printState_.get());
  XXH3_128bits_update(printState_.get(), head, static_cast<std::size_t>(headSize));
  return PrintRest(whose, file, headSize, buffer, print);
}

PrintResult ContentComparer::PrintRest(const FileToCompare& whose,
                                       const platform::ReadOnlyFile& file, std::int64_t headSize,
                                       std::byte* buffer, ContentPrint& print) {
  // Reading goes on only when the last read filled what was wanted: a head shorter than a block
  // means the file ended there, and no further read is made.
  for (std::int64_t offset = headSize, count = headSize, wanted = kFirstBlock; count == wanted;
       offset += count) {
    if (StopRequested()) return PrintResult::Stopped;
    wanted = kLaterBlock;
    count = ReadOf(whose, file, offset, buffer, wanted);
    if (count < 0) return PrintResult::Unreadable;
    XXH3_128bits_update(printState_.get(), buffer, static_cast<std::size_t>(count));
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(printState_.get());
  print = {digest.low64, digest.high64};
  return PrintResult::Printed;
}

std::optional<Fingerprint> OneBlockPrint(const platform::FolderToRead& folder,
                                         std::string_view name, const FileIdentity& identity,
                                         std::byte* buffer) {
  return OneBlockPrints(folder, name, identity, buffer, false).head;
}

FilePrints OneBlockPrints(const platform::FolderToRead& folder, std::string_view name,
                          const FileIdentity& identity, std::byte* buffer, bool whole,
                          std::atomic<std::int64_t>* bytesRead) {
  // Only files within one block, by the size the walk saw, are printed here.
  if (identity.size > kFirstBlock) return {};
  const auto file = platform::ReadOnlyFile::OpenExpectedIn(folder, name, identity);
  if (!file.IsOpen()) return {};
  std::error_code ignored;  // the grouping reads it again when it must, and says so then
  const std::int64_t count = ReadBlock(file, 0, buffer, ignored);
  if (count < 0) return {};
  if (bytesRead != nullptr) bytesRead->fetch_add(count, std::memory_order_relaxed);
  return BlockPrints(buffer, count, whole);
}

bool IsIdentical(const std::string& pathA, const std::string& pathB) {
  platform::NodeStatus statusA;
  platform::NodeStatus statusB;
  if (!platform::StatPath(pathA, statusA) || !platform::StatPath(pathB, statusB)) {
    return false;
  }
  const FileToCompare a{pathA, statusA.identity};
  const FileToCompare b{pathB, statusB.identity};
  ContentComparer comparer;
  // b is the candidate and a the file compared with it; EndCandidate closes b's file before the
  // comparer goes.
  comparer.BeginCandidate(b);
  std::optional<Fingerprint> print;
  const bool identical = comparer.CompareWith(a, print) == CompareResult::Identical;
  comparer.EndCandidate();
  return identical;
}

}  // namespace corvane
