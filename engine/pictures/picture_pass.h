#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/pictures/picture_decoder.h"
#include "engine/pictures/picture_grouping.h"
#include "engine/pictures/similar_pictures.h"
#include "engine/platform/file_identity.h"
#include "engine/scan/unread_items.h"

namespace corvane {

class RememberedPictures;

// The pictures a scan met, decoded (or taken from the print store) and grouped by how they look.
// Fed by the walk on one thread; run once the walk is done.
class PicturePass {
 public:
  // Pictures decoded at once at most: decoders are large, and the walk's disk is shared.
  static constexpr unsigned kDecodersAtOnce = 2;

  PicturePass(PictureDecoder& decoder, const std::atomic<bool>& stop, UnreadItems& unread)
      : decoder_(decoder), stop_(stop), unread_(unread) {}

  // A picture met by the walk; a file met again under another name (a hard link) counts once.
  void Add(std::string_view folder, std::string_view name, const FileIdentity& identity);
  std::size_t Count() const { return met_.size(); }

  // Decodes what the store does not hold, honouring the stop between pictures, and groups.
  std::vector<SimilarPictureGroup> Run(Likeness level, RememberedPictures* remembered);

  std::int64_t Decoded() const { return decoded_.load(); }
  std::int64_t FromStore() const { return fromStore_; }

 private:
  struct Met {
    std::string folder;
    std::string name;
    FileIdentity identity;
  };
  struct FileKey {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FileKey&, const FileKey&) = default;
  };
  struct FileKeyHash {
    std::size_t operator()(const FileKey& key) const {
      return static_cast<std::size_t>((key.inode * 0x9E3779B97F4A7C15ULL) ^ key.device);
    }
  };

  void DecodeOne(const Met& met, SimilarPicture& picture, bool& read, bool wantPixelHash,
                 RememberedPictures* remembered);

  PictureDecoder& decoder_;
  const std::atomic<bool>& stop_;
  UnreadItems& unread_;
  std::vector<Met> met_;
  std::unordered_set<FileKey, FileKeyHash> files_;
  std::atomic<std::int64_t> decoded_{0};
  std::int64_t fromStore_ = 0;
};

// Decodes the open file and makes its features; false with the reason when it is no picture.
bool DecodePicture(PictureDecoder& decoder, int descriptor, std::string_view name,
                   bool wantPixelHash, SimilarPicture& picture, std::string& notRead);

}  // namespace corvane
