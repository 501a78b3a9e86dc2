// The bytes of an image together with a serial that names them.
//
// Two objects with the same serial hold the same bytes. An object draws a new serial from one
// counter of the process when it is made and whenever it is written; only a copy or a move of
// another image's bytes takes that image's serial with them. So the undo history can tell that
// the image is still the one it captured without comparing megabytes; different serials say
// nothing, and the bytes are compared then.
//
// Reading looks like reading a std::vector; writing goes only through the members below, each
// of which gives the object its new serial before it changes a byte. Write through the pointer
// MutableData() returns at once: a write made after the serial has been read again (by a
// capture of the undo history) would go unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A serial no image of this process has had yet (never 0).
std::uint64_t NewImageSerial() noexcept;

class ImageBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using const_iterator = std::vector<std::uint8_t>::const_iterator;
  using iterator = const_iterator;

  ImageBytes() noexcept : serial_(NewImageSerial()) {}
  explicit ImageBytes(std::vector<std::uint8_t> bytes) noexcept : bytes_(std::move(bytes)), serial_(NewImageSerial()) {}
  ImageBytes(const ImageBytes&) = default;
  ImageBytes(ImageBytes&& other) noexcept : bytes_(std::move(other.bytes_)), serial_(other.serial_) {
    other.bytes_.clear();
    other.serial_ = NewImageSerial();
  }
  ~ImageBytes() = default;

  ImageBytes& operator=(const ImageBytes& other) {
    if (this == &other) return *this;
    serial_ = NewImageSerial();  // the copy may fail half-way
    bytes_ = other.bytes_;
    serial_ = other.serial_;
    return *this;
  }
  ImageBytes& operator=(ImageBytes&& other) noexcept {
    if (this == &other) return *this;
    bytes_ = std::move(other.bytes_);
    serial_ = other.serial_;
    other.bytes_.clear();
    other.serial_ = NewImageSerial();
    return *this;
  }
  ImageBytes& operator=(std::vector<std::uint8_t> bytes) noexcept {
    bytes_ = std::move(bytes);
    serial_ = NewImageSerial();
    return *this;
  }

  void assign(std::size_t count, std::uint8_t value) {
    serial_ = NewImageSerial();
    bytes_.assign(count, value);
  }
  void resize(std::size_t count) {
    serial_ = NewImageSerial();
    bytes_.resize(count);
  }
  void clear() noexcept {
    serial_ = NewImageSerial();
    bytes_.clear();
  }
  // ReleaseStorage (base/release_storage.h) swaps with a new empty image.
  void swap(ImageBytes& other) noexcept {
    bytes_.swap(other.bytes_);
    std::swap(serial_, other.serial_);
  }
  std::uint8_t* MutableData() noexcept {
    serial_ = NewImageSerial();
    return bytes_.data();
  }

  const std::uint8_t* data() const noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }
  const_iterator begin() const noexcept { return bytes_.begin(); }
  const_iterator end() const noexcept { return bytes_.end(); }
  const std::uint8_t& operator[](std::size_t i) const noexcept { return bytes_[i]; }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  // Where a vector is asked for.
  operator const std::vector<std::uint8_t>&() const noexcept { return bytes_; }
  std::uint64_t Serial() const noexcept { return serial_; }

  friend bool operator==(const ImageBytes& a, const ImageBytes& b) { return a.bytes_ == b.bytes_; }
  friend bool operator==(const ImageBytes& a, const std::vector<std::uint8_t>& b) { return a.bytes_ == b; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t serial_;
};
