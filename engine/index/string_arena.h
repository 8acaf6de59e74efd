#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {

// A string that lives in a StringArena: one pointer, its length stored just before the bytes.
class ArenaString {
 public:
  ArenaString() = default;

  bool IsNull() const { return data_ == nullptr; }
  std::string_view View() const {
    if (data_ == nullptr) return {};
    std::uint32_t length = 0;
    std::memcpy(&length, data_ - sizeof length, sizeof length);
    return {data_, length};
  }
  friend bool operator==(ArenaString a, ArenaString b) { return a.data_ == b.data_; }
  // Tells stored strings apart by where they live, as operator== does.
  const void* Address() const { return data_; }

 private:
  friend class StringArena;
  explicit ArenaString(const char* data) : data_(data) {}
  const char* data_ = nullptr;
};

// Holds many short strings in few large blocks; nothing is freed before the arena is cleared.
class StringArena {
 public:
  ArenaString Store(std::string_view text);
  void Clear();

 private:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace corvane
