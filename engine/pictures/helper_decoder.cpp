#include "engine/pictures/helper_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/pictures/decoder_process.h"

namespace corvane {
namespace {

constexpr const char* kDecoderProgramName = "corvane-picture-decoder";

DecodedPicture NotRead(std::string_view reason) {
  DecodedPicture picture;
  picture.notReadReason = std::string(reason);
  return picture;
}

// At most `processes` decoder processes, each decoding one picture at a time; one that crashed
// or was killed is replaced by a fresh one when it is next needed.
class HelperPictureDecoder final : public PictureDecoder {
 public:
  explicit HelperPictureDecoder(PictureDecoderProcesses settings)
      : settings_(std::move(settings)) {}

  DecodedPicture Decode(const DecodeRequest& request) override {
    // A descriptor that is not open would fail the send and pass for a crash.
    if (request.descriptor < 0 || fcntl(request.descriptor, F_GETFD) == -1) {
      return NotRead(picture_not_read::kUnreadable);
    }
    std::unique_ptr<DecoderProcess> process = Take();
    if (!process) return NotRead(picture_not_read::kDecoderMissing);
    DecoderProcess::Answer answer = process->Decode(request, settings_.timeLimit);
    if (answer.outcome != DecoderProcess::Outcome::Answered) process.reset();
    GiveBack(std::move(process));
    switch (answer.outcome) {
      case DecoderProcess::Outcome::Answered:
        return std::move(answer.picture);
      case DecoderProcess::Outcome::TookTooLong:
        return NotRead(picture_not_read::kDecoderTookTooLong);
      case DecoderProcess::Outcome::Crashed:
        break;
    }
    return NotRead(picture_not_read::kDecoderCrashed);
  }

 private:
  // An idle process, or a new one where fewer than the most are running; null where a new one
  // could not be started.
  std::unique_ptr<DecoderProcess> Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !idle_.empty() || running_ < settings_.processes; });
    if (!idle_.empty()) {
      std::unique_ptr<DecoderProcess> process = std::move(idle_.back());
      idle_.pop_back();
      return process;
    }
    ++running_;
    lock.unlock();
    std::unique_ptr<DecoderProcess> process =
        DecoderProcess::Start(settings_.command, settings_.memoryLimit);
    if (!process) GiveBack(nullptr);
    return process;
  }

  // A process done with its picture; null for one that is gone.
  void GiveBack(std::unique_ptr<DecoderProcess> process) {
    {
      const std::scoped_lock lock(mutex_);
      if (process) {
        idle_.push_back(std::move(process));
      } else {
        --running_;
      }
    }
    changed_.notify_one();
  }

  const PictureDecoderProcesses settings_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<DecoderProcess>> idle_;
  int running_ = 0;  // idle ones and those decoding
};

}  // namespace

std::string InstalledPictureDecoderProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = self.parent_path() / kDecoderProgramName;
    if (access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return CORVANE_PICTURE_DECODER_PATH;
}

std::unique_ptr<PictureDecoder> MakePictureDecoder() {
  PictureDecoderProcesses processes;
  processes.command = {InstalledPictureDecoderProgram()};
  return MakePictureDecoder(processes);
}

std::unique_ptr<PictureDecoder> MakePictureDecoder(const PictureDecoderProcesses& processes) {
  return std::make_unique<HelperPictureDecoder>(processes);
}

}  // namespace corvane
