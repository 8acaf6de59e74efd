/*
 * Tests the decoder that hands each picture to a separate program, built by MakePictureDecoder
 * from a PictureDecoderProcesses holding the command, a time limit and a memory limit. Before each
 * test the fixture writes a 96 by 64 marked PNG, and DecodeAs opens it and passes its descriptor
 * together with a name. The misbehaving program acts on that name: "crash.png" and "hang.png" make
 * it fail, and "limits" makes it report its limits as the reason text. The tests check that a
 * crash or a hang costs only that one call, that two threads can decode at once, that the child
 * gets its memory limit and none of the test's descriptors, and that a missing program is reported
 * as such.
 */
#include "engine/pictures/helper_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/pictures/test_pictures.h"

namespace corvane {
namespace {

// A hang is cut off after this limit, so the hang cases finish in about a second and a half.
constexpr std::chrono::milliseconds kShortTimeLimit{1500};

class HelperDecoderTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any SetUp writes the picture through vips.
  static void SetUpTestSuite() { testing::StartVipsForTests(); }

  void SetUp() override {
    SavePicture(testing::MarkedPicture(96, 64).get(), folder_.PathOf("good.png"));
  }

  // The command comes from the build, and the short time limit applies to every decode that this
  // decoder makes.
  static std::unique_ptr<PictureDecoder> MisbehavingDecoder() {
    PictureDecoderProcesses processes;
    processes.command = {CORVANE_MISBEHAVING_DECODER};
    processes.timeLimit = kShortTimeLimit;
    return MakePictureDecoder(processes);
  }

  // Decodes `file` under the name `name`, which the misbehaving decoder obeys.
  DecodedPicture DecodeAs(PictureDecoder& decoder, const std::string& file,
                          const std::string& name) const {
    const platform::FileDescriptor picture = testing::OpenPicture(folder_.PathOf(file));
    EXPECT_TRUE(picture.IsOpen());
    return decoder.Decode({picture.Get(), name, false});
  }

  static void SavePicture(VipsImage* image, const std::string& path) {
    testing::SavePicture(image, path);
  }

  testing::PictureFolder folder_;
};

TEST_F(HelperDecoderTest, TheInstalledDecoderProgramDecodesAndRefuses) {
  PictureDecoderProcesses processes;
  processes.command = {CORVANE_PICTURE_DECODER};
  const std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(processes);
  ASSERT_TRUE(decoder);
  const DecodedPicture good = DecodeAs(*decoder, "good.png", "good.png");
  ASSERT_TRUE(good.sample) << good.notReadReason;
  EXPECT_EQ(good.sample->format, "png");
  EXPECT_EQ(good.sample->width, 96U);
  EXPECT_TRUE(testing::ShowsMarkTopLeft(*good.sample));

  folder_.Write("notes.jpg", "not a picture at all");
  const DecodedPicture notes = DecodeAs(*decoder, "notes.jpg", "notes.jpg");
  EXPECT_FALSE(notes.sample);
  EXPECT_EQ(notes.notReadReason, picture_not_read::kNotAPicture);
}

// The calls run one after another on one decoder, so each good decode that follows a crash or a
// hang shows that the failure did not carry over to the next picture.
TEST_F(HelperDecoderTest, ACrashOrAHangCostsOnePictureAndTheNextDecodes) {
  const std::unique_ptr<PictureDecoder> decoder = MisbehavingDecoder();
  EXPECT_EQ(DecodeAs(*decoder, "good.png", "crash.png").notReadReason,
            picture_not_read::kDecoderCrashed);
  EXPECT_TRUE(DecodeAs(*decoder, "good.png", "good.png").sample);
  EXPECT_EQ(DecodeAs(*decoder, "good.png", "hang.png").notReadReason,
            picture_not_read::kDecoderTookTooLong);
  const DecodedPicture after = DecodeAs(*decoder, "good.png", "good.png");
  ASSERT_TRUE(after.sample) << after.notReadReason;
  EXPECT_TRUE(testing::ShowsMarkTopLeft(*after.sample));
}

// This thread's three good decodes must all succeed while the other thread's hang and crash are
// being handled, and the other thread's good decode must also succeed after its own two failures.
TEST_F(HelperDecoderTest, TwoThreadsDecodeAtOnceWhileOneOfThemHangs) {
  const std::unique_ptr<PictureDecoder> decoder = MisbehavingDecoder();
  std::vector<DecodedPicture> first(3);
  std::vector<DecodedPicture> second(3);
  std::thread other([&] {
    first[0] = DecodeAs(*decoder, "good.png", "hang.png");
    first[1] = DecodeAs(*decoder, "good.png", "crash.png");
    first[2] = DecodeAs(*decoder, "good.png", "good.png");
  });
  for (DecodedPicture& each : second) each = DecodeAs(*decoder, "good.png", "good.png");
  other.join();
  EXPECT_EQ(first[0].notReadReason, picture_not_read::kDecoderTookTooLong);
  EXPECT_EQ(first[1].notReadReason, picture_not_read::kDecoderCrashed);
  EXPECT_TRUE(first[2].sample) << first[2].notReadReason;
  for (const DecodedPicture& each : second) EXPECT_TRUE(each.sample) << each.notReadReason;
}

TEST_F(HelperDecoderTest, TheDecoderRunsWithItsMemoryLimitAndNoneOfOurDescriptors) {
  // Open without close-on-exec: the decoder must still not get it.
  const platform::FileDescriptor leaky(open(folder_.PathOf("good.png").c_str(), O_RDONLY));
  ASSERT_TRUE(leaky.IsOpen());
  PictureDecoderProcesses processes;
  processes.command = {CORVANE_MISBEHAVING_DECODER};
  processes.memoryLimit = std::uint64_t{1} << 30;
  const std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(processes);
  // With a limit of 1 << 30, the program reports "address space 1073741824, descriptors 0", so the
  // test checks both the limit it received and that the leaky descriptor never reached it.
  const std::string told = DecodeAs(*decoder, "good.png", "limits").notReadReason;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  EXPECT_NE(told.find("descriptors 0"), std::string::npos) << told;
#else
  EXPECT_EQ(told, "address space " + std::to_string(std::uint64_t{1} << 30) + ", descriptors 0");
#endif
}

// The path is inside the test folder but was never written. MakePictureDecoder still returns a
// decoder, and the missing program only shows up as the reason when a decode is attempted.
TEST_F(HelperDecoderTest, AMissingDecoderProgramIsSaidToBe) {
  PictureDecoderProcesses processes;
  processes.command = {folder_.PathOf("no-such-decoder")};
  const std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(processes);
  EXPECT_EQ(DecodeAs(*decoder, "good.png", "good.png").notReadReason,
            picture_not_read::kDecoderMissing);
}

}  // namespace
}  // namespace corvane
