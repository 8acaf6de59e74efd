// The changes to a folder's remembered files, packed in one value: read back as written, damage
// passed over, and made in turn by the identity rule.

#include "engine/store/print_store_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvane::print_store {
namespace {

// Only the inode varies between identities from this helper; device, size and both times are
// fixed, so two calls with one inode give equal identities.
FileIdentity Identity(std::uint64_t inode) {
  return {64769, inode, 5000, {1'700'000'000, 123'456'789}, {1'700'000'001, 5}};
}

// Prints default to empty, so a file built without them carries neither a head nor a content
// print.
StoredFile File(std::string name, FileIdentity identity, FilePrints prints = {}) {
  return {std::move(name), identity, prints};
}

// A change as text, to compare whole lists in one line.
std::string Describe(const Change& change) {
  // A forget is described by its name alone, so its identity and prints never take part in a
  // comparison.
  if (change.forget) return std::string(change.name) + " forgotten";
  const FileIdentity& id = change.identity;
  std::string text =
      std::string(change.name) + " " + std::to_string(id.device) + " " + std::to_string(id.inode) +
      " " + std::to_string(id.size) + " " + std::to_string(id.modified.seconds) + "." +
      std::to_string(id.modified.nanoseconds) + " " + std::to_string(id.changed.seconds) + "." +
      std::to_string(id.changed.nanoseconds);
  // Each print is added to the text only when present, so a missing print and a present one never
  // describe alike.
  if (change.prints.head) text += " head " + std::to_string(*change.prints.head);
  if (change.prints.content) {
    text += " content " + std::to_string(change.prints.content->low) + ":" +
            std::to_string(change.prints.content->high);
  }
  return text;
}

std::vector<std::string> Described(const std::vector<Change>& changes) {
  std::vector<std::string> texts;
  for (const Change& change : changes) texts.push_back(Describe(change));
  return texts;
}

// Stored files go through AsChanges first, so a list of files and a list of changes compare in one
// text form.
std::vector<std::string> Described(const std::vector<StoredFile>& files) {
  return Described(AsChanges(files));
}

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
// The length is given so that the string keeps its embedded NUL and the 0xff byte, three bytes in
// all.
const std::string kOddName("b\0\xff", 3);
const std::string kLongName(300, 'c');

// These are an all-zero identity, the largest values with negative seconds, a forget, and a
// 300-byte name with a head print but no content print.
std::vector<Change> OddChanges() {
  return {
      {"", "a", {0, 0, 0, {0, 0}, {0, 0}}, {}},
      {"",
       kOddName,
       {kLargest,
        kLargest,
        std::numeric_limits<std::int64_t>::max(),
        {-5'000'000'000, 999'999'999},
        {-1, 1}},
       {kLargest, ContentPrint{kLargest, 1}}},
      {"", "a", {}, {}, true},
      {"", kLongName, Identity(7), {12345, std::nullopt}},
  };
}

TEST(PrintStoreFolder, ChangesComeBackAsPackedWhateverTheirValues) {
  const std::vector<Change> changes = OddChanges();
  EXPECT_EQ(Described(Unpack(Pack(changes))), Described(changes));
  // Empty input unpacks to no changes at all.
  EXPECT_TRUE(Unpack("").empty());
}

TEST(PrintStoreFolder, DamagedBytesGiveOnlyTheChangesWrittenSoundly) {
  const std::vector<std::string> all = Described(OddChanges());
  const std::string packed = Pack(OddChanges());
  // Cut anywhere: the changes before the cut, whole, and nothing made up.
  for (std::size_t size = 0; size < packed.size(); ++size) {
    const std::vector<std::string> read = Described(Unpack(packed.substr(0, size)));
    // Every cut falls before the end of the packed bytes, so fewer changes than were written must
    // come back.
    ASSERT_LT(read.size(), all.size()) << size;
    EXPECT_EQ(read, std::vector<std::string>(
                        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(read.size())))
        << size;
  }
  // Values no scan writes are passed over, and the changes after them still read.
  FileIdentity badTime = Identity(1);
  // Nanoseconds run from 0 to 999,999,999, so this value lies outside what a scan can write.
  badTime.changed.nanoseconds = 1'000'000'000;
  const std::vector<Change> mixed = {
      {"", "bad time", badTime, {1, std::nullopt}},
      {"", "content alone", Identity(2), {std::nullopt, ContentPrint{1, 2}}},
      {"", "", Identity(3), {3, std::nullopt}},
      {"", "good", Identity(4), {4, ContentPrint{5, 6}}},
  };
  // Of the four changes, only "good" survives: a bad time, a content print without a head, and an
  // empty name are each dropped.
  EXPECT_EQ(Described(Unpack(Pack(mixed))), Described(std::vector<Change>{mixed[3]}));
}

// Folders met in turn, over two lists of changes: each folder's value holds its changes in the
// order they came, and after a write only what came since.
TEST(PrintStoreFolder, ChangesArePackedByFolderInTheOrderTheyCame) {
  const std::vector<Change> first = {
      {"/a", "1", Identity(1), {1, std::nullopt}},
      {"/a", "2", Identity(2), {2, std::nullopt}},
      {"/b", "1", Identity(3), {3, std::nullopt}},
      {"/a", "1", {}, {}, true},
      {"/c", kLongName, Identity(4), {4, ContentPrint{5, 6}}},
  };
  const std::vector<Change> second = {
      {"/b", "2", Identity(5), {5, std::nullopt}},
      {"/a", "3", Identity(6), {6, std::nullopt}},
  };
  const auto listOf = [](const std::vector<Change>& changes) {
    ChangeList list;
    for (const Change& change : changes) list.Add(change);
    return list;
  };
  const auto valuesOf = [](const PackedChanges& packed) {
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    // Each folder's bytes are unpacked and described in the order Each gives them, paired with the
    // folder's name.
    packed.Each([&](std::string_view folder, std::string_view bytes) {
      values.emplace_back(folder, Described(Unpack(bytes)));
      return true;
    });
    return values;
  };
  const auto folderOf = [&](std::string_view folder, std::initializer_list<const Change*> changes) {
    std::vector<std::string> texts;
    for (const Change* change : changes) texts.push_back(Describe(*change));
    return std::pair{std::string(folder), texts};
  };

  // Folders keep the order in which they were first met, /a, /b, /c. The forget of /a "1" stays
  // among /a's changes, and second's /a change is appended after it.
  PackedChanges packed;
  packed.Add(listOf(first));
  packed.Add(listOf(second));
  EXPECT_THAT(
      valuesOf(packed),
      ::testing::ElementsAre(folderOf("/a", {&first[0], &first[1], &first[3], &second[1]}),
                             folderOf("/b", {&first[2], &second[0]}), folderOf("/c", {&first[4]})));

  // After Clear, only the second list is present, so /b now comes before /a because /b arrives
  // first in it.
  packed.Clear();
  EXPECT_TRUE(packed.Empty());
  packed.Add(listOf(second));
  EXPECT_THAT(valuesOf(packed),
              ::testing::ElementsAre(folderOf("/b", {&second[0]}), folderOf("/a", {&second[1]})));
}

TEST(PrintStoreFolder, ChangesKeepPrintsOnlyWhileTheIdentityIsTheSame) {
  const std::vector<StoredFile> stored = {
      File("edited", Identity(1), {10, ContentPrint{11, 12}}),
      File("gone", Identity(2), {20, std::nullopt}),
      File("kept", Identity(3), {30, std::nullopt}),
      File("read on", Identity(4), {40, std::nullopt}),
  };
  FileIdentity edited = Identity(1);
  // A one-nanosecond change in the change time is enough to make the identity differ.
  edited.changed.nanoseconds += 1;
  const std::vector<Change> changes = {
      {"", "read on", Identity(4), {std::nullopt, ContentPrint{41, 42}}},
      {"", "new", Identity(5), {50, std::nullopt}},
      {"", "edited", edited, {13, std::nullopt}},
      {"", "gone", {}, {}, true},
      {"", "new", Identity(5), {std::nullopt, ContentPrint{51, 52}}},
      {"", "forgotten and back", {}, {}, true},
      {"", "forgotten and back", Identity(6), {60, std::nullopt}},
  };
  // In the trace, "edited" loses its stored head 10 and content print because its identity moved,
  // and keeps only head 13. "gone" is dropped. "read on" has the same identity, so head 40 is kept
  // and content 41:42 is added. The two "new" changes merge into 50 and 51:52. "forgotten and
  // back" keeps only its later entry. The expected files are listed in name order.
  EXPECT_EQ(Described(Apply(stored, changes)),
            Described({
                File("edited", edited, {13, std::nullopt}),
                File("forgotten and back", Identity(6), {60, std::nullopt}),
                stored[2],
                File("new", Identity(5), {50, ContentPrint{51, 52}}),
                File("read on", Identity(4), {40, ContentPrint{41, 42}}),
            }));
}

}  // namespace
}  // namespace corvane::print_store
