#pragma once

#include <QObject>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/cleanup/sharing_support.h"
#include "engine/index/duplicate_index.h"

namespace corvane {

// Learns, off the window's thread, which file systems of the scanned copies cannot share blocks
// between files, asking each once on a pair of its copies with a request that changes nothing.
// Asked the first time the user picks sharing blocks: the answer holds for the dialog's life.
class SharingCheck : public QObject {
  Q_OBJECT
 public:
  explicit SharingCheck(const DuplicateIndex& groups, QObject* parent = nullptr);
  // Waits for a check under way: the index must stay as it is until then.
  ~SharingCheck() override;
  SharingCheck(const SharingCheck&) = delete;
  SharingCheck& operator=(const SharingCheck&) = delete;

  // Starts the check unless it was started before.
  void Start();
  // Waits for a check under way to end; its answer comes as a queued Known all the same.
  void Wait();
  bool Started() const { return started_; }
  bool IsKnown() const { return known_; }
  // Once known: the file systems that cannot share.
  const std::vector<FileSystemCannotShare>& CannotShare() const { return cannotShare_; }
  bool CannotShareOn(std::uint64_t device) const;
  // Once known: no pair of copies was left that could share, on any file system.
  bool NoneCan() const { return noneCan_; }

 signals:
  void Known();

 private:
  const DuplicateIndex& groups_;
  bool started_ = false;
  bool known_ = false;
  bool noneCan_ = false;
  std::vector<FileSystemCannotShare> cannotShare_;
  std::jthread worker_;  // last: joined before the rest goes
};

}  // namespace corvane
