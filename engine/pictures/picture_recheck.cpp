/*
 * Keeps, for every picture of the scan's groups, that group's first picture as its reference,
 * keyed by device and inode. StillLooksLike decodes the copy again from the descriptor it is
 * handed and asks GroupPictures, at the scan's level, whether the reference and the copy still
 * form one group of two. Know must run first; a node it never learnt answers false.
 */
#include "engine/pictures/picture_recheck.h"

#include <array>
#include <string>

#include "engine/pictures/picture_pass.h"

namespace corvane {

void PictureRecheck::Know(const std::vector<SimilarPictureGroup>& groups) {
  for (const SimilarPictureGroup& group : groups) {
    if (group.pictures.empty()) continue;
    const SimilarPicture& reference = group.pictures.front();
    for (const SimilarPicture& picture : group.pictures) {
      // A node that appears in several groups ends with the reference of the last one. The
      // reference is also mapped to itself.
      references_.insert_or_assign({picture.identity.device, picture.identity.inode}, reference);
    }
  }
}

bool PictureRecheck::StillLooksLike(int descriptor, const platform::ScannedCopy& copy,
                                    const platform::ScannedCopy& /*kept*/) const {
  const auto found = references_.find({copy.identity.device, copy.identity.inode});
  if (found == references_.end()) return false;  // not a picture of the scan: no word to act on
  const SimilarPicture& reference = found->second;
  SimilarPicture fresh;
  std::string notRead;
  // A copy that no longer decodes as a picture is reported as no longer alike.
  if (!DecodePicture(decoder_, descriptor, copy.name, level_ == Likeness::Exact, fresh, notRead)) {
    return false;
  }
  const std::string referencePath = reference.FullPath();
  const std::string copyPath = copy.folder + "/" + copy.name;
  const std::array<PictureToGroup, 2> pair = {
      PictureToGroup{reference.features, reference.Pixels(),
                     static_cast<std::uint64_t>(reference.identity.size), referencePath,
                     reference.pixelHash},
      PictureToGroup{fresh.features, fresh.Pixels(), static_cast<std::uint64_t>(copy.identity.size),
                     copyPath, fresh.pixelHash}};
  const std::vector<PictureGroup> grouped = GroupPictures(pair, level_);
  // Alike only when both land in one group. Two groups of one, or any other outcome, is false.
  return grouped.size() == 1 && grouped.front().pictures.size() == 2;
}

}  // namespace corvane
