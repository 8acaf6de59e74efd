#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/store/print_store.h"

namespace corvane {

// One run's use of the print store's pictures: what earlier decodes gave for the pictures met,
// where a picture is still the file it was then, and what this run decodes, kept for the next.
class RememberedPictures {
 public:
  // Decoded pictures are written in batches of this many: a scan that is killed keeps the rest.
  static constexpr std::size_t kBatch = 64;

  // `roots` as the run walks them; made before the run decodes anything.
  RememberedPictures(PrintStore& store, const std::vector<std::string>& roots);
  ~RememberedPictures();
  RememberedPictures(const RememberedPictures&) = delete;
  RememberedPictures& operator=(const RememberedPictures&) = delete;

  // What was kept for the picture, while its whole identity is still the one it was kept with
  // (and, when asked for, with the hash of its pixels). On one thread.
  std::optional<PictureFacts> Recall(std::string_view folder, std::string_view name,
                                     const FileIdentity& identity, bool wantPixelHash);
  // Keeps what a decode gave, when the picture had settled before the run began. Any thread.
  void Learnt(LearntPicture picture);
  // Writes what waits; after a run that met every folder it could, also forgets the pictures
  // remembered below its roots that it did not meet.
  void Finish(bool everyFolderRead);

 private:
  struct Folder {
    std::vector<StoredPicture> pictures;
    std::vector<bool> met;
  };
  Folder& FolderOf(std::string_view path);
  void WritePending();

  PrintStore& store_;
  FileTime settled_;
  std::unordered_set<std::string> stored_;  // the folders below the roots holding pictures
  std::unordered_map<std::string, Folder> folders_;
  std::mutex pendingMutex_;
  std::vector<LearntPicture> pending_;
};

}  // namespace corvane
