/*
 * Encodes and decodes the three messages between the engine and a decoder process as flat bytes.
 * Each message starts with a 32-bit mark, numbers are copied raw in the machine's order, and text
 * is a 16-bit length followed by its bytes. Writer appends to a growing buffer; Reader consumes a
 * span from the front and fails, without reading past its end, when too few bytes remain. Every
 * decode accepts a message only when its mark matches and every byte is used.
 */
#include "engine/pictures/picture_wire.h"

#include <cstdint>
#include <cstring>

namespace corvane::picture_wire {
namespace {

// A decoder of another build answers nothing this one takes.
constexpr std::uint32_t kRequestMark = 0x43565131;  // "CVQ1"
constexpr std::uint32_t kReplyMark = 0x43565231;    // "CVR1"
constexpr std::uint32_t kReadyMark = 0x43565331;    // "CVS1"
// A name may be longer than the other texts, which kMaxTextBytes limits.
constexpr std::size_t kMaxNameBytes = 1024;
constexpr std::size_t kMaxTextBytes = 256;

class Writer {
 public:
  template <typename Number>
  void Put(Number value) {
    // Copies the object's own bytes, so it suits only plain numbers of fixed size.
    PutBytes(&value, sizeof value);
  }
  void PutText(std::string_view text) {
    // Truncating to the limit the reader enforces keeps every sent text acceptable, and its length
    // always fits the 16-bit size.
    text = text.substr(0, kMaxTextBytes);
    Put(static_cast<std::uint16_t>(text.size()));
    PutBytes(text.data(), text.size());
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
  }
  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  template <typename Number>
  bool Get(Number& value) {
    return GetBytes(&value, sizeof value);
  }
  bool GetText(std::string& text, std::size_t limit) {
    std::uint16_t size = 0;
    // A length over the limit or over the bytes left fails here before any text is copied.
    if (!Get(size) || size > limit || size > bytes_.size()) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data()), size);
    bytes_ = bytes_.subspan(size);
    return true;
  }
  bool GetBytes(void* data, std::size_t size) {
    // A short message fails without copying, and value is left as it was.
    if (size > bytes_.size()) return false;
    std::memcpy(data, bytes_.data(), size);
    bytes_ = bytes_.subspan(size);
    return true;
  }
  bool AtEnd() const { return bytes_.empty(); }

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace

std::vector<std::byte> EncodeReady() {
  Writer writer;
  writer.Put(kReadyMark);
  return writer.Take();
}

bool IsReady(std::span<const std::byte> message) {
  Reader reader(message);
  std::uint32_t mark = 0;
  // The ready message must be exactly its 4-byte mark.
  return reader.Get(mark) && mark == kReadyMark && reader.AtEnd();
}

std::vector<std::byte> EncodeRequest(const Request& request) {
  Writer writer;
  writer.Put(kRequestMark);
  writer.Put(static_cast<std::uint8_t>(request.wantPixelHash ? 1 : 0));
  // Truncated to kMaxNameBytes so DecodeRequest's limit accepts it. The layout matches GetText: a
  // name "a.jpg" makes 4 + 1 + 2 + 5 = 12 bytes.
  const std::string_view name = std::string_view(request.name).substr(0, kMaxNameBytes);
  writer.Put(static_cast<std::uint16_t>(name.size()));
  writer.PutBytes(name.data(), name.size());
  return writer.Take();
}

std::optional<Request> DecodeRequest(std::span<const std::byte> message) {
  Reader reader(message);
  std::uint32_t mark = 0;
  std::uint8_t wantPixelHash = 0;
  Request request;
  if (!reader.Get(mark) || mark != kRequestMark || !reader.Get(wantPixelHash) ||
      !reader.GetText(request.name, kMaxNameBytes) || !reader.AtEnd()) {
    return std::nullopt;
  }
  request.wantPixelHash = wantPixelHash != 0;
  return request;
}

std::vector<std::byte> EncodeReply(const DecodedPicture& picture) {
  Writer writer;
  writer.Put(kReplyMark);
  writer.PutText(picture.notReadReason);
  // The flag tells the reader whether sample fields follow.
  writer.Put(static_cast<std::uint8_t>(picture.sample ? 1 : 0));
  if (picture.sample) {
    const PictureSample& sample = *picture.sample;
    writer.Put(sample.width);
    writer.Put(sample.height);
    writer.Put(sample.pixelHash);
    writer.PutText(sample.format);
    // The grey square is sent raw, 64 x 64 = 4096 bytes, which keeps a whole reply under
    // kMaxMessageBytes.
    writer.PutBytes(sample.grey.data(), sample.grey.size());
  }
  return writer.Take();
}

std::optional<DecodedPicture> DecodeReply(std::span<const std::byte> message) {
  Reader reader(message);
  std::uint32_t mark = 0;
  std::uint8_t hasSample = 0;
  DecodedPicture picture;
  if (!reader.Get(mark) || mark != kReplyMark ||
      !reader.GetText(picture.notReadReason, kMaxTextBytes) || !reader.Get(hasSample)) {
    return std::nullopt;
  }
  // Without a sample the reply ends after the flag, and picture.sample stays empty.
  if (hasSample != 0) {
    PictureSample sample;
    if (!reader.Get(sample.width) || !reader.Get(sample.height) || !reader.Get(sample.pixelHash) ||
        !reader.GetText(sample.format, kMaxTextBytes) ||
        !reader.GetBytes(sample.grey.data(), sample.grey.size())) {
      return std::nullopt;
    }
    picture.sample = std::move(sample);
  }
  // Bytes left over mean the message is not the reply this build writes.
  if (!reader.AtEnd()) return std::nullopt;
  return picture;
}

}  // namespace corvane::picture_wire
