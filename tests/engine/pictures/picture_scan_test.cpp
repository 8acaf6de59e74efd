// Pictures in a scan: grouped by how they look, taken from the print store when unchanged, and
// cleaned up only while each is still the picture the scan saw.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/pictures/picture_cleanup.h"
#include "engine/pictures/picture_names.h"
#include "engine/store/print_store.h"
#include "tests/engine/pictures/fake_picture_decoder.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pictures written a moment ago count as settled, and are remembered: the clock reads an hour on.
int ClockAnHourOn(clockid_t clock, timespec* time) {
  // Only the wall clock moves: CLOCK_REALTIME is read and pushed 3,600 seconds on, and any other
  // clock is returned as read.
  const int result = platform::RealSystemCalls().clock_gettime(clock, time);
  if (clock == CLOCK_REALTIME) time->tv_sec += 3600;
  return result;
}

// Each group's pictures as full paths, in the engine's order, with the reference first.
std::vector<std::vector<std::string>> PicturePaths(const std::vector<SimilarPictureGroup>& groups) {
  std::vector<std::vector<std::string>> paths;
  for (const SimilarPictureGroup& group : groups) {
    std::vector<std::string>& one = paths.emplace_back();
    for (const SimilarPicture& picture : group.pictures) one.push_back(picture.FullPath());
  }
  return paths;
}

// Writes `content` in place of the file's, keeping its modification time.
void RewriteKeepingTimes(const std::string& path, const std::string& content) {
  // Only the access and modification times are put back. The status-change time moves on with both
  // the write and utimensat, and it cannot be set back.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    // Opening with in and out does not truncate the file, and writes from its start, so the file
    // keeps its inode.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out << content;
  }
  // The first entry sets the access time and the second the modification time, each to its value
  // before the write.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class PictureScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // From here on, every clock_gettime made through the fake sees the wall clock an hour ahead.
    clock_.Calls().clock_gettime = ClockAnHourOn;
    // In the tests below, the 640 by 480 and 320 by 240 pictures, made with the same last
    // argument, are found alike; the PNG, made with another, is not.
    tree_.File("a/photo.jpg", FakePicture(640, 480, 0));
    tree_.File("b/photo-small.JPG", FakePicture(320, 240, 0));
    tree_.File("c/other.png", FakePicture(640, 480, 1));
  }

  // A scan for look-alikes with the fake decoder, and the store at `storePath` when given.
  void Scan(ScanEngine& engine, const std::string& storePath = {}) {
    // With no path given there is no store, and the engine scans with a null store.
    std::unique_ptr<PrintStore> store =
        storePath.empty() ? nullptr : PrintStore::Open(storePath, nullptr);
    ScanOptions options;
    options.similarPictures = true;
    engine.UsePictureDecoder(&decoder_);
    engine.UsePrintStore(store.get());
    engine.Run({tree_.Root()}, options);
    // The store is cleared before it is destroyed at the end of this function, so the engine keeps
    // no pointer to it.
    engine.UsePrintStore(nullptr);
  }

  std::string StorePath() const { return cache_.Path("prints.sqlite"); }

  FakeSystemCalls clock_;
  TempTree tree_;
  TempTree cache_;
  TempTree data_;
  // Points the data home into data_, so moving a file to the trash puts it under data_'s
  // data/Trash, as one test checks.
  const ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.Path("data")};
  FakePictureDecoder decoder_;
};

TEST(PictureNames, AreKnownByTheirExtensionWhateverTheLetterCase) {
  for (const char* name : {"a.jpg", "b.JPEG", "c.Png", "d.heic", "e.cr3", "f.rw2", "g.webp"}) {
    EXPECT_TRUE(LooksLikePicture(name)) << name;
  }
  // Refused in turn: a name with no stem, a dot with nothing before it, an extension that is not
  // the last one, another extension, an empty extension and a longer one.
  for (const char* name : {"jpg", ".jpg", "a.jpg.txt", "a.mp4", "a.", "a.jpgx"}) {
    EXPECT_FALSE(LooksLikePicture(name)) << name;
  }
}

TEST_F(PictureScan, GroupsLookAlikesBesideExactCopiesAndNamesWhatItCouldNotDecode) {
  tree_.File("notes.jpg", "just some text, no picture");
  // It has the same bytes as a photo but is never decoded, since only files with picture names
  // are.
  tree_.File("readme.txt", FakePicture(640, 480, 0));  // not a picture's name: never decoded
  tree_.File("a/copy.txt", "the same bytes");
  tree_.File("b/copy.txt", "the same bytes");
  // A second name for the same inode, which must count as one picture.
  fs::create_hard_link(tree_.Path("a/photo.jpg"), tree_.Path("a/second-name.jpg"));

  ScanEngine engine;
  Scan(engine);

  // The photo under whichever of its names the walk met first.
  EXPECT_THAT(
      PicturePaths(engine.PictureGroups()),
      ElementsAre(ElementsAre(AnyOf(tree_.Path("a/photo.jpg"), tree_.Path("a/second-name.jpg")),
                              tree_.Path("b/photo-small.JPG"))));
  const SimilarPicture& small = engine.PictureGroups().at(0).pictures.at(1);
  EXPECT_EQ(small.width, 320u);
  EXPECT_EQ(small.height, 240u);
  EXPECT_EQ(small.format, "jpeg");
  EXPECT_EQ(small.likenessPercent, 100);
  EXPECT_FALSE(small.featuresFromStore);
  EXPECT_EQ(engine.Groups().Count(), 1u);  // the exact copies, as ever
  // photo.jpg (once, under either name), photo-small.JPG, other.png and notes.jpg make 4.
  // notes.jpg fails to decode, which leaves 3 decoded.
  EXPECT_EQ(engine.PicturesMet(), 4);      // the second name of a file counts once
  EXPECT_EQ(engine.PicturesDecoded(), 3);
  const UnreadSummary unread = engine.Unread();
  EXPECT_EQ(unread.files, 1);
  ASSERT_EQ(unread.examples.size(), 1u);
  EXPECT_EQ(unread.examples[0].path, tree_.Path("notes.jpg"));
  EXPECT_EQ(unread.examples[0].Why(), "not a picture");
}

TEST_F(PictureScan, ARescanTakesUnchangedPicturesFromTheStoreAndDecodesWhatChanged) {
  ScanEngine engine;
  Scan(engine, StorePath());
  const auto first = PicturePaths(engine.PictureGroups());
  EXPECT_EQ(engine.PicturesDecoded(), 3);
  EXPECT_EQ(engine.PicturesFromStore(), 0);

  // The decoder's own count shows the second scan makes no more calls to it.
  const int decodesBefore = decoder_.Decodes();
  Scan(engine, StorePath());
  EXPECT_EQ(decoder_.Decodes(), decodesBefore);
  EXPECT_EQ(engine.PicturesDecoded(), 0);
  EXPECT_EQ(engine.PicturesFromStore(), 3);
  EXPECT_EQ(PicturePaths(engine.PictureGroups()), first);
  EXPECT_TRUE(engine.PictureGroups().at(0).pictures.at(1).featuresFromStore);

  // Now like the photo: its stored features are another picture's, and it is decoded again.
  RewriteKeepingTimes(tree_.Path("c/other.png"), FakePicture(640, 480, 0));
  Scan(engine, StorePath());
  EXPECT_EQ(engine.PicturesDecoded(), 1);
  EXPECT_EQ(engine.PicturesFromStore(), 2);
  ASSERT_EQ(engine.PictureGroups().size(), 1u);
  EXPECT_EQ(engine.PictureGroups()[0].pictures.size(), 3u);
}

TEST_F(PictureScan, TrashWithTheLargestPictureKeepsTheReference) {
  ScanEngine engine;
  Scan(engine);
  PictureRecheck recheck(decoder_, Likeness::High);
  // The recheck is given the groups before clean-up, so each picture can be checked against what
  // the scan saw before anything is done to it.
  recheck.Know(engine.PictureGroups());
  const CleanupResult result =
      CleanUpPictures(engine.PictureGroups(), std::nullopt, CleanupAction::MoveToTrash, recheck);
  // One copy, the smaller photo, is moved to the trash, while the larger reference stays.
  EXPECT_EQ(result.copiesDone, 1u);
  EXPECT_THAT(result.notCleaned, IsEmpty());
  EXPECT_TRUE(fs::exists(tree_.Path("a/photo.jpg")));
  EXPECT_FALSE(fs::exists(tree_.Path("b/photo-small.JPG")));
  EXPECT_TRUE(fs::exists(data_.Path("data/Trash/files/photo-small.JPG")));
  // The engine's groups are empty after the clean-up.
  EXPECT_THAT(engine.PictureGroups(), IsEmpty());
}

TEST_F(PictureScan, HardLinksAndSharedBlocksAreRefusedForLookAlikes) {
  ScanEngine engine;
  Scan(engine);
  PictureRecheck recheck(decoder_, Likeness::High);
  recheck.Know(engine.PictureGroups());
  for (const CleanupAction action : {CleanupAction::HardLink, CleanupAction::ShareSpace}) {
    // Neither action applies to look-alikes, so nothing is done; the link count of 1 below shows
    // that no hard link was made.
    EXPECT_FALSE(ActsOnLookAlikes(action));
    const CleanupResult result =
        CleanUpPictures(engine.PictureGroups(), std::nullopt, action, recheck);
    EXPECT_EQ(result.copiesDone, 0u);
  }
  struct stat small {};
  ASSERT_EQ(::stat(tree_.Path("b/photo-small.JPG").c_str(), &small), 0);
  EXPECT_EQ(small.st_nlink, 1u);
  // The group stays, since nothing was cleaned.
  EXPECT_EQ(engine.PictureGroups().size(), 1u);
}

// What a picture is made into between the scan and the clean-up, and whether the scan took its
// features from the store.
struct ChangeBehindTheScan {
  const char* what;
  bool fromStore;
  void (*change)(const TempTree& tree);
};

// The first case keeps the modification time and leaves the content as the only sign of change.
// The second gives the name a new inode.
const ChangeBehindTheScan kChangesBehindTheScan[] = {
    {"its content changed and its times put back, after a scan from the store", true,
     [](const TempTree& tree) {
       RewriteKeepingTimes(tree.Path("b/photo-small.JPG"), FakePicture(320, 240, 1));
     }},
    {"another file swapped in under its name", false,
     [](const TempTree& tree) {
       tree.File("swap.tmp", FakePicture(320, 240, 0));
       fs::rename(tree.Path("swap.tmp"), tree.Path("b/photo-small.JPG"));
     }},
};

TEST_F(PictureScan, APictureChangedBehindTheScansBackIsNotRemoved) {
  for (const ChangeBehindTheScan& change : kChangesBehindTheScan) {
    SCOPED_TRACE(change.what);
    // Written again each round, so the previous round's change does not carry over.
    tree_.File("b/photo-small.JPG", FakePicture(320, 240, 0));
    ScanEngine engine;
    // A first scan fills the store, so the second one takes the features from it.
    if (change.fromStore) Scan(engine, StorePath());
    Scan(engine, change.fromStore ? StorePath() : std::string());
    ASSERT_EQ(engine.PictureGroups().size(), 1u);
    ASSERT_EQ(engine.PictureGroups()[0].pictures.at(1).featuresFromStore, change.fromStore);
    change.change(tree_);
    PictureRecheck recheck(decoder_, Likeness::High);
    recheck.Know(engine.PictureGroups());
    // Both removing actions must refuse, giving ChangedSinceScan as the reason.
    for (const CleanupAction action : {CleanupAction::Delete, CleanupAction::MoveToTrash}) {
      const CleanupResult result =
          CleanUpPictures(engine.PictureGroups(), std::nullopt, action, recheck);
      EXPECT_EQ(result.copiesDone, 0u);
      ASSERT_EQ(result.notCleaned.size(), 1u);
      EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
    }
    EXPECT_TRUE(fs::exists(tree_.Path("b/photo-small.JPG")));
    EXPECT_TRUE(fs::exists(tree_.Path("a/photo.jpg")));
  }
}

// The store's word that a picture looks like its reference is checked on the picture itself:
// here the store holds a row that says so for a picture that does not.
TEST_F(PictureScan, AStoredLikenessThatNoLongerHoldsRemovesNothing) {
  {
    ScanEngine engine;
    Scan(engine, StorePath());
  }
  {
    const std::unique_ptr<PrintStore> store = PrintStore::Open(StorePath(), nullptr);
    ASSERT_TRUE(store);
    std::vector<StoredPicture> stored = store->PicturesIn(tree_.Folder("a"));
    ASSERT_EQ(stored.size(), 1u);
    struct stat other {};
    ASSERT_EQ(::stat(tree_.Path("c/other.png").c_str(), &other), 0);
    FileIdentity identity{other.st_dev,
                          other.st_ino,
                          other.st_size,
                          {other.st_mtim.tv_sec, static_cast<std::int32_t>(other.st_mtim.tv_nsec)},
                          {other.st_ctim.tv_sec, static_cast<std::int32_t>(other.st_ctim.tv_nsec)}};
    // other.png's own current identity, paired with the photo's facts from folder a, so the store
    // claims that other.png looks like the photo.
    const LearntPicture forged{tree_.Folder("c"), "other.png", identity, stored[0].facts};
    store->RememberPictures(std::span(&forged, 1));
  }
  ScanEngine engine;
  Scan(engine, StorePath());
  ASSERT_EQ(engine.PictureGroups().size(), 1u);
  ASSERT_EQ(engine.PictureGroups()[0].pictures.size(), 3u);  // the store's word alone
  PictureRecheck recheck(decoder_, Likeness::High);
  recheck.Know(engine.PictureGroups());
  const CleanupResult result =
      CleanUpPictures(engine.PictureGroups(), std::nullopt, CleanupAction::Delete, recheck);
  EXPECT_EQ(result.copiesDone, 1u);  // the small photo, which still looks like the reference
  ASSERT_EQ(result.notCleaned.size(), 1u);
  // The recheck decodes other.png, finds it unlike the reference, and leaves it in place.
  EXPECT_EQ(result.notCleaned[0].path, tree_.Path("c/other.png"));
  EXPECT_TRUE(fs::exists(tree_.Path("c/other.png")));
  EXPECT_TRUE(fs::exists(tree_.Path("a/photo.jpg")));
}

}  // namespace
}  // namespace corvane::testing
