#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/pictures/picture_decoder.h"
#include "engine/pictures/picture_grouping.h"
#include "engine/pictures/similar_pictures.h"
#include "engine/platform/scanned_copy.h"

namespace corvane {

// What a picture about to go must still be: decoded again from the very node acted on, it looks
// like its group's reference at the scan's level. The clean-up asks it where it would compare a
// copy's bytes: for a picture whose features came from the print store, and for one no lease
// watched.
class PictureRecheck : public platform::LookAlikeCheck {
 public:
  PictureRecheck(PictureDecoder& decoder, Likeness level) : decoder_(decoder), level_(level) {}

  // Learns each picture's reference; the groups as the scan made them.
  void Know(const std::vector<SimilarPictureGroup>& groups);

  bool StillLooksLike(int descriptor, const platform::ScannedCopy& copy,
                      const platform::ScannedCopy& kept) const override;

 private:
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

  PictureDecoder& decoder_;
  Likeness level_;
  // Each picture's reference, by the picture's node.
  std::unordered_map<FileKey, SimilarPicture, FileKeyHash> references_;
};

}  // namespace corvane
