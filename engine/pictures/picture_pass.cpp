/*
 * Collects the pictures the walk met, one per device and inode. Run then takes each picture's
 * facts from the print store where it holds them, decodes the rest on up to kDecodersAtOnce
 * threads, and groups what was read. DecodeOne opens the file against the identity the walk saw,
 * lists failures in the unread items and teaches the store. Every Add must come before Run, since
 * the decoding threads read met_ unlocked, and each thread writes only its own picture and read
 * flag.
 */
#include "engine/pictures/picture_pass.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#include "engine/platform/path.h"
#include "engine/platform/read_only_file.h"
#include "engine/store/remembered_pictures.h"

namespace corvane {

bool DecodePicture(PictureDecoder& decoder, int descriptor, std::string_view name,
                   bool wantPixelHash, SimilarPicture& picture, std::string& notRead) {
  const DecodedPicture decoded = decoder.Decode({descriptor, std::string(name), wantPixelHash});
  if (!decoded.sample) {
    // An empty reason from the decoder falls back to a fixed text, so the not-read list never
    // shows a blank reason.
    notRead = decoded.notReadReason.empty() ? "not a picture" : decoded.notReadReason;
    return false;
  }
  const PictureSample& sample = *decoded.sample;
  picture.width = sample.width;
  picture.height = sample.height;
  picture.format = sample.format;
  picture.features = FeaturesOf(sample);
  picture.pixelHash = sample.pixelHash;
  return true;
}

void PicturePass::Add(std::string_view folder, std::string_view name,
                      const FileIdentity& identity) {
  // insert reports false for a node already met, so a second name of the same node is dropped
  // here.
  if (!files_.insert({identity.device, identity.inode}).second) return;
  met_.push_back({std::string(folder), std::string(name), identity});
}

void PicturePass::DecodeOne(const Met& met, SimilarPicture& picture, bool& read, bool wantPixelHash,
                            RememberedPictures* remembered) {
  const std::string path = JoinPath(met.folder, met.name);
  // Opened as the scan opens a file to compare it, and checked on the descriptor to be the file
  // walked; a file that changed since is no longer the one met, and nobody refused it.
  std::error_code error;
  const platform::ReadOnlyFile file =
      platform::ReadOnlyFile::OpenExpected(path, met.identity, error);
  if (!file.IsOpen()) {
    // Only a failure that carries an error is listed. An open that fails with no error leaves the
    // file out of both the groups and the unread list.
    if (error) unread_.AddFile(path, met.identity, error);
    return;
  }
  std::string notRead;
  if (!DecodePicture(decoder_, file.Descriptor(), met.name, wantPixelHash, picture, notRead)) {
    unread_.AddFile(path, met.identity, std::move(notRead));
    return;
  }
  // Relaxed order is enough: the counter guards no other data.
  decoded_.fetch_add(1, std::memory_order_relaxed);
  // The flag is set only on success, so a picture that failed stays out of readPictures.
  read = true;
  if (remembered != nullptr) {
    // Teaching the store what was decoded lets a later Run Recall this node instead of decoding it
    // again.
    remembered->Learnt(
        {met.folder,
         met.name,
         met.identity,
         {picture.width, picture.height, picture.format, picture.features, picture.pixelHash}});
  }
}

std::vector<SimilarPictureGroup> PicturePass::Run(Likeness level, RememberedPictures* remembered) {
  // The pixel hash costs a full decode, so it is asked for only at the Exact level.
  const bool wantPixelHash = level == Likeness::Exact;
  std::vector<SimilarPicture> pictures(met_.size());
  // Not a vector<bool>: the decoders set their own elements at once.
  const auto read = std::make_unique<bool[]>(met_.size());
  std::vector<std::size_t> toDecode;
  for (std::size_t i = 0; i < met_.size(); ++i) {
    const Met& met = met_[i];
    SimilarPicture& picture = pictures[i];
    picture.folder = met.folder;
    picture.name = met.name;
    picture.identity = met.identity;
    const std::optional<PictureFacts> kept =
        remembered != nullptr
            ? remembered->Recall(met.folder, met.name, met.identity, wantPixelHash)
            : std::nullopt;
    if (!kept) {
      toDecode.push_back(i);
      continue;
    }
    picture.width = kept->width;
    picture.height = kept->height;
    picture.format = kept->format;
    picture.features = kept->features;
    picture.pixelHash = kept->pixelHash;
    // This marks the picture as never decoded in this scan, unlike one that went through
    // DecodeOne.
    picture.featuresFromStore = true;
    read[i] = true;
    ++fromStore_;
  }

  // Each decoder takes the next picture: no more than kDecodersAtOnce are ever in hand.
  std::atomic<std::size_t> next{0};
  const auto decodeWhileAny = [&] {
    while (!stop_.load(std::memory_order_relaxed)) {
      // fetch_add hands each slot of toDecode to exactly one thread. The stop is checked before
      // each take, so pictures not yet taken keep read false and drop out of grouping.
      const std::size_t taken = next.fetch_add(1);
      if (taken >= toDecode.size()) return;
      const std::size_t i = toDecode[taken];
      DecodeOne(met_[i], pictures[i], read[i], wantPixelHash, remembered);
    }
  };
  {
    std::vector<std::jthread> decoders;
    // The calling thread is one decoder itself, so only count - 1 threads start. With ten to
    // decode that is one jthread plus the caller; with none, no thread starts and the caller
    // returns at once.
    const std::size_t count = std::min<std::size_t>(kDecodersAtOnce, toDecode.size());
    for (std::size_t i = 1; i < count; ++i) decoders.emplace_back(decodeWhileAny);
    // Leaving the block joins the jthreads, so every picture and read flag is final before the
    // loop below reads them.
    decodeWhileAny();
  }

  std::vector<SimilarPicture> readPictures;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (read[i]) readPictures.push_back(std::move(pictures[i]));
  }
  std::vector<std::string> paths;
  // Reserved up front so that paths never reallocates while each toGroup entry is built from
  // paths.back().
  paths.reserve(readPictures.size());
  std::vector<PictureToGroup> toGroup;
  toGroup.reserve(readPictures.size());
  for (const SimilarPicture& picture : readPictures) {
    paths.push_back(picture.FullPath());
    toGroup.push_back({picture.features, picture.Pixels(),
                       static_cast<std::uint64_t>(picture.identity.size), paths.back(),
                       picture.pixelHash});
  }
  std::vector<SimilarPictureGroup> groups;
  // toGroup was built in readPictures' order, so match.picture indexes readPictures.
  for (const PictureGroup& found : GroupPictures(toGroup, level)) {
    // A group of one found nothing alike and is not reported.
    if (found.pictures.size() < 2) continue;
    SimilarPictureGroup& group = groups.emplace_back();
    for (const PictureMatch& match : found.pictures) {
      SimilarPicture& picture = group.pictures.emplace_back(readPictures[match.picture]);
      picture.likenessPercent = match.likenessPercent;
    }
  }
  return groups;
}

}  // namespace corvane
