// Times the folder pass against the scan it follows, and what it adds to the memory.
// Usage: folder_pass_timing ROOT [--any-name]
// Prints the scan's and the pass's seconds, their ratio, and the heap the pass takes at its peak
// beyond what the scan left, per file scanned, counted by this program's own operator new.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/folders/folder_copies.h"
#include "engine/scan/scan_engine.h"

namespace {

std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void* Take(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const long long now = heapNow += static_cast<long long>(malloc_usable_size(block));
  long long peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Give(void* block) noexcept {
  if (block == nullptr) return;
  heapNow -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: folder_pass_timing ROOT [--any-name]\n", stderr);
    return 2;
  }
  corvane::ScanOptions options;
  options.anyName = argc > 2 && std::string(argv[2]) == "--any-name";
  corvane::ScanEngine engine;
  const auto scanStart = std::chrono::steady_clock::now();
  engine.Run({argv[1]}, options);
  const double scanSeconds = SecondsSince(scanStart);
  const long long afterScan = heapNow.load();
  const long long scanPeak = heapPeak.load();
  heapPeak = afterScan;

  const auto passStart = std::chrono::steady_clock::now();
  const std::vector<corvane::FolderCopySet> sets =
      corvane::FindFolderCopies(engine.Groups(), engine.Folders());
  const double passSeconds = SecondsSince(passStart);
  const long long passPeak = heapPeak.load();

  const double files = engine.FilesScanned() > 0 ? engine.FilesScanned() : 1;
  std::printf("files scanned: %d\ngroups: %zu\nfolders counted: %zu\nfolder sets: %zu\n",
              engine.FilesScanned(), engine.Groups().Count(), engine.Folders().Counts().size(),
              sets.size());
  std::printf("scan: %.3f s\nfolder pass: %.3f s\npass / scan: %.4f\n", scanSeconds, passSeconds,
              passSeconds / scanSeconds);
  std::printf("heap: scan peak %lld, after scan %lld, pass peak %lld bytes\n", scanPeak, afterScan,
              passPeak);
  std::printf("pass's peak beyond the scan's result, per file: %.1f bytes\n",
              static_cast<double>(passPeak - afterScan) / files);
  // What the run kept for the pass: one entry a folder, with its slot in a hash table.
  const double kept = static_cast<double>(engine.Folders().Counts().capacity()) *
                      (sizeof(corvane::ScannedFolders::Counted) + 48);
  std::printf("kept by the scan for the pass, per file: about %.1f bytes\n", kept / files);
  return 0;
}
