#include "engine/folders/folder_copies.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/cleanup/original_likeness.h"
#include "engine/platform/file_system.h"
#include "engine/platform/path.h"

namespace corvane {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Spreads a group's number over 64 bits (splitmix64), so that sums of many tell multisets apart.
std::uint64_t Spread(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27U)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31U);
}
constexpr std::uint64_t kSecondSeed = 0x632BE59BD9B4E019ULL;

// One copy of a group, by its places in the index.
struct FileRef {
  std::uint32_t group;
  std::uint32_t location;
};

// What the pass knows of one folder. Its path is a view into the index's strings: a parent's path
// is the start of its child's.
struct Node {
  std::string_view path;
  std::uint32_t parent = kNone;
  std::uint32_t firstChild = kNone;
  std::uint32_t nextSibling = kNone;
  std::uint32_t order = kNone;  // walk order of the first folder with files at or below it
  std::uint32_t accepted = 0;   // its own files the index took
  std::uint32_t ownGrouped = 0;
  std::uint32_t filesBegin = 0;  // its own grouped files in FolderPass::files_
  std::uint32_t files = 0;       // grouped files at any depth
  std::int64_t bytes = 0;
  // Commutative sums of the files' contents: equal multisets give equal sums.
  std::uint64_t sumA = 0;
  std::uint64_t sumB = 0;
  std::uint32_t copyClass = kNone;
  bool holdsUnique = false;  // a file in no group lies at some depth
  bool holdsLeftOut = false;
  bool withinScan = false;
};

struct ClassKey {
  std::uint64_t sumA;
  std::uint64_t sumB;
  std::uint32_t files;
  std::int64_t bytes;
  friend bool operator==(const ClassKey&, const ClassKey&) = default;
};
struct ClassKeyHash {
  std::size_t operator()(const ClassKey& key) const {
    return static_cast<std::size_t>(key.sumA ^ (key.sumB >> 7U) ^ key.files);
  }
};

class FolderPass {
 public:
  FolderPass(const DuplicateIndex& groups, const ScannedFolders& scanned)
      : groups_(groups), scanned_(scanned) {}

  std::vector<FolderCopySet> Run() {
    TakeCounts();
    TakeGroupedFiles();
    // Only needed to find folders by their paths: given back before the classes are made.
    decltype(byPath_)().swap(byPath_);
    decltype(byAddress_)().swap(byAddress_);
    const std::vector<std::uint32_t> topDown = TopDownOrder();
    SumBottomUp(topDown);
    SortIntoClasses(topDown);
    std::vector<std::pair<std::uint32_t, FolderCopySet>> found;
    for (std::uint32_t c = 0; c + 1 < classBegin_.size(); ++c) {
      if (ClassSize(c) < 2) continue;
      std::vector<std::uint32_t> members(members_.begin() + classBegin_[c],
                                         members_.begin() + classBegin_[c + 1]);
      ConfirmExactly(ShownMembers(members), found);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FolderCopySet> sets;
    sets.reserve(found.size());
    for (auto& [order, set] : found) sets.push_back(std::move(set));
    return sets;
  }

 private:
  bool WithinScan(std::string_view path) const {
    return std::any_of(scanned_.Roots().begin(), scanned_.Roots().end(),
                       [path](const std::string& root) { return IsAtOrBelow(path, root); });
  }

  std::uint32_t Create(std::string_view path) {
    const auto made = static_cast<std::uint32_t>(nodes_.size());
    Node node;
    node.path = path;
    node.withinScan = WithinScan(path);
    nodes_.push_back(node);
    byPath_.emplace(path, made);
    return made;
  }

  void Link(std::uint32_t child, std::uint32_t parent) {
    nodes_[child].parent = parent;
    nodes_[child].nextSibling = nodes_[parent].firstChild;
    nodes_[parent].firstChild = child;
  }

  // The folder's node, made with every missing folder above it that lies within the scan; a loop,
  // not a recursion, as a tree may be of any depth.
  std::uint32_t NodeOf(std::string_view path) {
    if (const auto found = byPath_.find(path); found != byPath_.end()) return found->second;
    const std::uint32_t first = Create(path);
    std::uint32_t child = first;
    while (nodes_[child].withinScan) {
      const std::optional<std::string_view> parent = ParentFolder(nodes_[child].path);
      if (!parent || !WithinScan(*parent)) break;
      if (const auto found = byPath_.find(*parent); found != byPath_.end()) {
        Link(child, found->second);
        break;
      }
      const std::uint32_t made = Create(*parent);
      Link(child, made);
      child = made;
    }
    return first;
  }

  void TakeCounts() {
    const std::vector<ScannedFolders::Counted>& counts = scanned_.Counts();
    for (std::size_t k = 0; k < counts.size(); ++k) {
      Node& node = nodes_[NodeOf(counts[k].folder.View())];
      node.accepted += counts[k].files;
      node.holdsLeftOut = node.holdsLeftOut || counts[k].leftOut;
      node.order = std::min(node.order, static_cast<std::uint32_t>(k));
    }
    for (const ArenaString folder : scanned_.FoldersWithLeftOut()) {
      nodes_[NodeOf(folder.View())].holdsLeftOut = true;
    }
  }

  // The node of a copy's folder: the index names each folder by one stored string, and copies
  // come folder by folder, so most are found without hashing.
  std::uint32_t NodeOfFolder(ArenaString folder) {
    if (folder == lastFolder_) return lastNode_;
    const auto [at, added] = byAddress_.try_emplace(folder.Address(), kNone);
    if (added) at->second = NodeOf(folder.View());
    lastFolder_ = folder;
    lastNode_ = at->second;
    return lastNode_;
  }

  // Every copy of every group under its folder's node, in one array sorted by node: counted
  // first, then placed.
  void TakeGroupedFiles() {
    std::size_t total = 0;
    ForEachCopy([&](std::uint32_t node, FileRef) {
      ++nodes_[node].ownGrouped;
      ++total;
    });
    std::uint32_t begin = 0;
    for (Node& node : nodes_) {
      node.filesBegin = begin;
      begin += node.ownGrouped;
      node.holdsUnique = node.accepted > node.ownGrouped;
    }
    files_.resize(total);
    std::vector<std::uint32_t> placed(nodes_.size(), 0);
    ForEachCopy([&](std::uint32_t node, FileRef file) {
      files_[nodes_[node].filesBegin + placed[node]++] = file;
    });
  }

  template <typename Visit>
  void ForEachCopy(const Visit& visit) {
    for (std::uint32_t g = 0; g < groups_.Count(); ++g) {
      const DuplicateGroup& group = groups_[g];
      for (std::uint32_t i = 0; i < group.LocationCount(); ++i) {
        visit(NodeOfFolder(group.LocationAt(i).folder), FileRef{g, i});
      }
    }
  }

  std::vector<std::uint32_t> TopDownOrder() const {
    std::vector<std::uint32_t> order;
    order.reserve(nodes_.size());
    for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
      if (nodes_[n].parent == kNone) order.push_back(n);
    }
    for (std::size_t next = 0; next < order.size(); ++next) {
      for (std::uint32_t c = nodes_[order[next]].firstChild; c != kNone;
           c = nodes_[c].nextSibling) {
        order.push_back(c);
      }
    }
    return order;
  }

  void SumBottomUp(const std::vector<std::uint32_t>& topDown) {
    for (Node& node : nodes_) {
      for (std::uint32_t f = node.filesBegin; f < node.filesBegin + node.ownGrouped; ++f) {
        const std::uint32_t group = files_[f].group;
        node.sumA += Spread(group);
        node.sumB += Spread(group ^ kSecondSeed);
        node.bytes += groups_[group].Size();
      }
      node.files = node.ownGrouped;
    }
    for (auto n = topDown.rbegin(); n != topDown.rend(); ++n) {
      const Node& child = nodes_[*n];
      if (child.parent == kNone) continue;
      Node& parent = nodes_[child.parent];
      parent.sumA += child.sumA;
      parent.sumB += child.sumB;
      parent.files += child.files;
      parent.bytes += child.bytes;
      parent.holdsUnique = parent.holdsUnique || child.holdsUnique;
      parent.holdsLeftOut = parent.holdsLeftOut || child.holdsLeftOut;
      parent.order = std::min(parent.order, child.order);
    }
  }

  bool IsCandidate(const Node& node) const {
    return node.withinScan && node.files > 0 && !node.holdsUnique;
  }

  // A folder whose parent holds no other file than those below it is that parent's content
  // again: the parent stands for both, so a folder is never set beside one inside itself.
  bool SameAsParent(const Node& node) const {
    if (node.parent == kNone) return false;
    const Node& parent = nodes_[node.parent];
    return IsCandidate(parent) && parent.files == node.files;
  }

  // Classes of equal sums, made of the highest folder of each chain of folders that hold the
  // same files; a folder lower in such a chain takes its top's class. Sorting by the sums puts
  // each class in one run, without a hash table of its own.
  void SortIntoClasses(const std::vector<std::uint32_t>& topDown) {
    std::vector<std::pair<ClassKey, std::uint32_t>> tops;
    for (const std::uint32_t n : topDown) {
      const Node& node = nodes_[n];
      if (IsCandidate(node) && !SameAsParent(node)) {
        tops.emplace_back(ClassKey{node.sumA, node.sumB, node.files, node.bytes}, n);
      }
    }
    std::sort(tops.begin(), tops.end(), [](const auto& a, const auto& b) {
      const ClassKey& x = a.first;
      const ClassKey& y = b.first;
      return std::tie(x.sumA, x.sumB, x.files, x.bytes) <
             std::tie(y.sumA, y.sumB, y.files, y.bytes);
    });
    members_.reserve(tops.size());
    for (std::size_t i = 0; i < tops.size(); ++i) {
      if (i == 0 || !(tops[i].first == tops[i - 1].first)) {
        classBegin_.push_back(static_cast<std::uint32_t>(members_.size()));
      }
      nodes_[tops[i].second].copyClass = static_cast<std::uint32_t>(classBegin_.size() - 1);
      members_.push_back(tops[i].second);
    }
    classBegin_.push_back(static_cast<std::uint32_t>(members_.size()));
    for (const std::uint32_t n : topDown) {
      Node& node = nodes_[n];
      if (IsCandidate(node) && SameAsParent(node)) node.copyClass = nodes_[node.parent].copyClass;
    }
  }

  std::size_t ClassSize(std::uint32_t copyClass) const {
    return classBegin_[copyClass + 1] - classBegin_[copyClass];
  }

  bool InCopyClass(std::uint32_t n) const {
    const std::uint32_t copyClass = nodes_[n].copyClass;
    return copyClass != kNone && ClassSize(copyClass) >= 2;
  }

  // Members whose parents are copies of one another show through their parents: of those, only
  // the first parent's children count. Siblings count together, as their parent is one folder.
  // When that leaves a set, it names every member, so that no folder equal to the others is
  // missing from it. Parents are taken for copies by their sums: a false match could only hide
  // a set here, while every set shown is compared exactly.
  std::vector<std::uint32_t> ShownMembers(std::vector<std::uint32_t>& members) const {
    std::sort(members.begin(), members.end(), [this](std::uint32_t a, std::uint32_t b) {
      return nodes_[a].order < nodes_[b].order;
    });
    std::unordered_map<std::uint32_t, std::uint32_t> firstParentOfClass;
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t m : members) {
      const std::uint32_t parent = nodes_[m].parent;
      if (parent == kNone || !InCopyClass(parent)) {
        shown.push_back(m);
        continue;
      }
      const auto [at, added] = firstParentOfClass.try_emplace(nodes_[parent].copyClass, parent);
      if (added || at->second == parent) shown.push_back(m);
    }
    return shown.size() >= 2 ? members : shown;
  }

  // Calls `visit` with the group of every file at any depth.
  template <typename Visit>
  void ForEachGroupBelow(std::uint32_t top, const Visit& visit) const {
    std::vector<std::uint32_t> pending{top};
    while (!pending.empty()) {
      const Node& node = nodes_[pending.back()];
      pending.pop_back();
      for (std::uint32_t f = node.filesBegin; f < node.filesBegin + node.ownGrouped; ++f) {
        visit(files_[f].group);
      }
      for (std::uint32_t c = node.firstChild; c != kNone; c = nodes_[c].nextSibling) {
        pending.push_back(c);
      }
    }
  }

  // The two folders' contents compared exactly, by a count per group that one adds to and the
  // other takes from: as both hold as many files, they are equal when every count of the first
  // is back at zero. The counts are left at zero for the next comparison.
  bool SameContent(std::uint32_t a, std::uint32_t b) {
    if (balance_.empty()) balance_.assign(groups_.Count(), 0);
    ForEachGroupBelow(a, [this](std::uint32_t group) { ++balance_[group]; });
    ForEachGroupBelow(b, [this](std::uint32_t group) { --balance_[group]; });
    bool same = nodes_[a].files == nodes_[b].files;
    ForEachGroupBelow(a, [&](std::uint32_t group) {
      same = same && balance_[group] == 0;
      balance_[group] = 0;
    });
    ForEachGroupBelow(b, [this](std::uint32_t group) { balance_[group] = 0; });
    return same;
  }

  // Equal sums make a set only once the contents compare equal; members that differ from the
  // first are sorted the same way among themselves.
  void ConfirmExactly(std::vector<std::uint32_t> members,
                      std::vector<std::pair<std::uint32_t, FolderCopySet>>& found) {
    while (members.size() >= 2) {
      std::vector<std::uint32_t> same{members.front()};
      std::vector<std::uint32_t> other;
      for (std::size_t i = 1; i < members.size(); ++i) {
        (SameContent(members.front(), members[i]) ? same : other).push_back(members[i]);
      }
      if (same.size() >= 2) {
        std::uint32_t firstOrder = kNone;
        for (std::uint32_t& m : same) {
          firstOrder = std::min(firstOrder, nodes_[m].order);
          m = HoldingFolder(m);
        }
        OriginalFirst(same);
        found.emplace_back(firstOrder, SetOf(same));
      }
      members = std::move(other);
    }
  }

  // The folder a person would call the original first: no copy mark on its name, the fewest
  // backup-like folders on its path, then walk order.
  void OriginalFirst(std::vector<std::uint32_t>& same) const {
    std::vector<std::pair<OriginalLikeness, std::uint32_t>> ranked;
    ranked.reserve(same.size());
    for (const std::uint32_t m : same) {
      ranked.emplace_back(LikenessOf(LastPart(nodes_[m].path), nodes_[m].path), m);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [this](const auto& a, const auto& b) {
      return std::tie(a.first, nodes_[a.second].order) < std::tie(b.first, nodes_[b.second].order);
    });
    for (std::size_t i = 0; i < same.size(); ++i) same[i] = ranked[i].second;
  }

  // Of a chain of folders that hold the same files, each the only one of its parent, the lowest:
  // the folder that holds them as they are laid out ("Backup/Pictures" rather than "Backup").
  std::uint32_t HoldingFolder(std::uint32_t top) const {
    std::uint32_t n = top;
    while (nodes_[n].ownGrouped == 0 && nodes_[n].accepted == 0) {
      std::uint32_t only = kNone;
      for (std::uint32_t c = nodes_[n].firstChild; c != kNone; c = nodes_[c].nextSibling) {
        if (nodes_[c].files == 0) continue;
        if (only != kNone) return n;
        only = c;
      }
      if (only == kNone) return n;
      n = only;
    }
    return n;
  }

  // The folder's path below the deepest root it lies in, so that a set of "05" folders reads
  // "Pictures/2019/05"; a root by its own last part.
  std::string NameBelowRoot(std::string_view path) const {
    std::string_view deepest;
    for (const std::string& root : scanned_.Roots()) {
      if (root.size() > deepest.size() && IsAtOrBelow(path, root)) deepest = root;
    }
    if (deepest.empty() || deepest.size() >= path.size()) return std::string(LastPart(path));
    std::string_view below = path.substr(deepest.size());
    while (!below.empty() && below.front() == kPathSeparator) below.remove_prefix(1);
    return std::string(below);
  }

  FolderCopySet SetOf(const std::vector<std::uint32_t>& members) const {
    FolderCopySet set;
    set.name = NameBelowRoot(nodes_[members.front()].path);
    set.sameNames = true;
    for (const std::uint32_t m : members) {
      const Node& node = nodes_[m];
      CopyFolder folder;
      folder.path = std::string(node.path);
      folder.files = node.files;
      folder.bytes = node.bytes;
      folder.holdsLeftOut = node.holdsLeftOut;
      platform::NodeStatus status;
      if (platform::StatPath(folder.path, status)) folder.modified = status.identity.modified;
      set.folders.push_back(std::move(folder));
      if (m != members.front() && set.sameNames) set.sameNames = SameLayout(members.front(), m);
    }
    return set;
  }

  static std::string_view LastPart(std::string_view path) {
    const std::size_t last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? path : path.substr(last + 1);
  }

  // Its files by name and content, and its subfolders that hold files, by name.
  std::vector<std::pair<std::string_view, std::uint32_t>> OwnFiles(const Node& node) const {
    std::vector<std::pair<std::string_view, std::uint32_t>> own;
    for (std::uint32_t f = node.filesBegin; f < node.filesBegin + node.ownGrouped; ++f) {
      own.emplace_back(groups_[files_[f].group].CopyName(files_[f].location), files_[f].group);
    }
    std::sort(own.begin(), own.end());
    return own;
  }
  std::vector<std::pair<std::string_view, std::uint32_t>> Subfolders(const Node& node) const {
    std::vector<std::pair<std::string_view, std::uint32_t>> subfolders;
    for (std::uint32_t c = node.firstChild; c != kNone; c = nodes_[c].nextSibling) {
      if (nodes_[c].files > 0) subfolders.emplace_back(LastPart(nodes_[c].path), c);
    }
    std::sort(subfolders.begin(), subfolders.end());
    return subfolders;
  }

  // The same names, each with the same content, in the same folders below both.
  bool SameLayout(std::uint32_t a, std::uint32_t b) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{a, b}};
    while (!pending.empty()) {
      const auto [left, right] = pending.back();
      pending.pop_back();
      if (OwnFiles(nodes_[left]) != OwnFiles(nodes_[right])) return false;
      const auto leftFolders = Subfolders(nodes_[left]);
      const auto rightFolders = Subfolders(nodes_[right]);
      if (leftFolders.size() != rightFolders.size()) return false;
      for (std::size_t i = 0; i < leftFolders.size(); ++i) {
        if (leftFolders[i].first != rightFolders[i].first) return false;
        pending.emplace_back(leftFolders[i].second, rightFolders[i].second);
      }
    }
    return true;
  }

  const DuplicateIndex& groups_;
  const ScannedFolders& scanned_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string_view, std::uint32_t> byPath_;
  std::unordered_map<const void*, std::uint32_t> byAddress_;
  ArenaString lastFolder_;
  std::uint32_t lastNode_ = kNone;
  std::vector<FileRef> files_;
  // The members of each class, class by class; class c's are [classBegin_[c], classBegin_[c + 1]).
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> classBegin_;
  std::vector<std::int32_t> balance_;  // by group; zero between comparisons
};

}  // namespace

std::vector<FolderCopySet> FindFolderCopies(const DuplicateIndex& groups,
                                            const ScannedFolders& scanned) {
  // Without groups no folder holds a copy; the folders' strings may be gone with the groups.
  if (groups.IsEmpty()) return {};
  return FolderPass(groups, scanned).Run();
}

}  // namespace corvane
