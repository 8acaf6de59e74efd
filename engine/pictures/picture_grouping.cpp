/*
 * Sorts the pictures into a reference order (most pixels, larger file, path) and records each
 * picture's rank in it. Candidate matches are then found by equal pixel hashes for the exact
 * level, or by near prints checked with a likeness measure for the other levels. Each match is
 * stored under whichever of the pair ranks first. A single greedy pass in reference order then
 * lets each ungrouped picture take its own ungrouped matches as a group, which keeps groups
 * disjoint and centred on one reference.
 */
#include "engine/pictures/picture_grouping.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <utility>

#include "engine/pictures/picture_likeness.h"
#include "engine/pictures/print_neighbours.h"

namespace corvane {
namespace {

// The reference order: the most pixels, then the larger file, then the path.
std::vector<std::size_t> ReferenceOrder(std::span<const PictureToGroup> pictures) {
  std::vector<std::size_t> order(pictures.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Equal pixels, sizes and paths keep their input order, because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const PictureToGroup& left = pictures[a];
    const PictureToGroup& right = pictures[b];
    if (left.pixels != right.pixels) {
      return left.pixels > right.pixels;
    }
    if (left.fileSize != right.fileSize) {
      return left.fileSize > right.fileSize;
    }
    return left.path < right.path;
  });
  return order;
}

bool SameFeatures(const PictureFeatures& a, const PictureFeatures& b) {
  return a.print == b.print && a.detail == b.detail && a.thumbnail == b.thumbnail;
}

// A picture without detail matches only what is, to all appearances, the same file.
std::optional<int> PairLikeness(const PictureToGroup& reference, const PictureToGroup& other,
                                Likeness level) {
  // Prints of flat pictures are noise, so such a pair matches only when its features, pixel counts
  // and file sizes are all equal. Such a match always counts as 100 percent.
  if (!HasDetail(reference.features) || !HasDetail(other.features)) {
    const bool same = SameFeatures(reference.features, other.features) &&
                      reference.pixels == other.pixels && reference.fileSize == other.fileSize;
    return same ? std::optional<int>(100) : std::nullopt;
  }
  return MatchingLikeness(reference.features, other.features, level);
}

// Each picture's matches among those after it in the reference order.
using Matches = std::vector<std::vector<PictureMatch>>;

Matches LookAlikes(std::span<const PictureToGroup> pictures, const std::vector<std::size_t>& rank,
                   Likeness level) {
  std::vector<PicturePrint> prints;
  prints.reserve(pictures.size());
  for (const PictureToGroup& picture : pictures) {
    prints.push_back(picture.features.print);
  }
  const LikenessThresholds thresholds = ThresholdsOf(level);
  // These are pairs whose full prints lie within the level's print distance.
  std::vector<PrintPair> candidates = NearPrintPairs(prints, thresholds.printDistance);
  // A negative coarse distance turns off the second pass on the low-frequency bits alone. When the
  // pass runs, its pairs are merged in and duplicates are removed by sorting, so a pair found
  // twice is checked once.
  if (thresholds.coarseDistance >= 0) {
    const std::vector<PrintPair> coarse =
        NearPrintPairs(prints, thresholds.coarseDistance, LowFrequencyBits(kCoarseSide));
    candidates.insert(candidates.end(), coarse.begin(), coarse.end());
    std::sort(candidates.begin(), candidates.end(), [](const PrintPair& a, const PrintPair& b) {
      return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const PrintPair& a, const PrintPair& b) {
                                   return a.first == b.first && a.second == b.second;
                                 }),
                     candidates.end());
  }
  Matches matches(pictures.size());
  for (const PrintPair& pair : candidates) {
    // The pair is ordered so that the earlier-ranked picture becomes the reference. A match is
    // kept only under the picture that could lead it.
    const auto [reference, other] = rank[pair.first] < rank[pair.second]
                                        ? std::pair(pair.first, pair.second)
                                        : std::pair(pair.second, pair.first);
    if (const std::optional<int> percent =
            PairLikeness(pictures[reference], pictures[other], level)) {
      matches[reference].push_back({other, *percent});
    }
  }
  return matches;
}

Matches SamePixels(std::span<const PictureToGroup> pictures,
                   const std::vector<std::size_t>& order) {
  Matches matches(pictures.size());
  // The key joins the hash and the pixel count, so equal hashes of different sizes never match.
  // Walking in reference order makes the first picture with a key the one the others are listed
  // under.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> firstWith;
  for (const std::size_t index : order) {
    const PictureToGroup& picture = pictures[index];
    // A zero hash means the picture has no hash, and it never matches.
    if (picture.pixelHash == 0) {
      continue;
    }
    const auto [first, isNew] = firstWith.try_emplace({picture.pixelHash, picture.pixels}, index);
    if (!isNew) {
      matches[first->second].push_back({index, 100});
    }
  }
  return matches;
}

}  // namespace

std::vector<PictureGroup> GroupPictures(std::span<const PictureToGroup> pictures, Likeness level) {
  const std::vector<std::size_t> order = ReferenceOrder(pictures);
  // `rank` inverts `order`: if order is {2, 0, 1}, then rank[2] is 0, rank[0] is 1 and rank[1] is
  // 2.
  std::vector<std::size_t> rank(pictures.size());
  for (std::size_t position = 0; position < order.size(); ++position) {
    rank[order[position]] = position;
  }
  Matches matches =
      level == Likeness::Exact ? SamePixels(pictures, order) : LookAlikes(pictures, rank, level);

  // Each picture not yet in a group, in the reference order, takes the pictures not yet in a
  // group that match it: only matches of the reference join, never matches of matches.
  std::vector<bool> grouped(pictures.size(), false);
  std::vector<PictureGroup> groups;
  for (const std::size_t reference : order) {
    if (grouped[reference]) {
      continue;
    }
    std::vector<PictureMatch>& candidates = matches[reference];
    // Dropped here are matches already taken by an earlier reference. With A before B before C,
    // where A matches B and B matches C but A does not match C, A takes B. B is then skipped, and
    // C stays alone.
    std::erase_if(candidates, [&](const PictureMatch& match) { return grouped[match.picture]; });
    // A reference with nothing left to take joins no group. Later references cannot take it
    // either, because matches are stored only under the earlier-ranked picture.
    if (candidates.empty()) {
      continue;
    }
    // Sorting by rank lists the group's members in reference order after the reference.
    std::sort(candidates.begin(), candidates.end(),
              [&](const PictureMatch& a, const PictureMatch& b) {
                return rank[a.picture] < rank[b.picture];
              });
    PictureGroup group;
    group.pictures.push_back({reference, 100});
    grouped[reference] = true;
    for (const PictureMatch& match : candidates) {
      group.pictures.push_back(match);
      grouped[match.picture] = true;
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace corvane
