/*
 * Converts example groups to and from their file bytes and moves those bytes to and from disk.
 * WriteGroupFile encodes the whole table in memory before touching the disk, and ReadGroupFile
 * passes what it read to DecodeGroupFile, which fills the vectors only after the count and length
 * have passed. Failures come back as result fields with a reason worded to end a sentence.
 */
#include "document/group_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/safe_write.h"

namespace {

constexpr std::size_t ValueBytes = 4;
// A mean and a variance for each feature: 2 x 34 x 4 = 272 bytes.
constexpr std::size_t GroupBytes = 2 * FeatureCount * ValueBytes;

void PutFloat(std::vector<std::uint8_t>& out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Shifting the bits out low byte first fixes the file's byte order whatever the host's: 1.0,
  // bits 0x3F800000, is stored as 00 00 80 3F.
  for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(bits >> (8 * b)));
}

float GetFloat(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int b = 0; b < 4; ++b) bits |= std::uint32_t(at[b]) << (8 * b);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

GroupFileContents Refuse(std::string why) {
  GroupFileContents c;
  c.Problem = std::move(why);
  return c;
}

}  // namespace

std::vector<std::uint8_t> EncodeGroupFile(const ExampleGroupTable& table) {
  const std::size_t values = std::size_t(table.GroupCount) * FeatureCount;
  std::vector<std::uint8_t> out;
  out.reserve(ValueBytes + 2 * values * ValueBytes);
  PutFloat(out, float(table.GroupCount));
  for (std::size_t k = 0; k < values && k < table.GroupMean.size(); ++k) PutFloat(out, table.GroupMean[k]);
  for (std::size_t k = 0; k < values && k < table.GroupVariance.size(); ++k) PutFloat(out, table.GroupVariance[k]);
  return out;
}

GroupFileContents DecodeGroupFile(const std::uint8_t* bytes, std::size_t size) {
  if (size < ValueBytes) return Refuse("it is shorter than its count");
  const float count = GetFloat(bytes);
  if (std::isnan(count)) return Refuse("its count is not a number");
  if (count < 0) return Refuse("its count is negative");
  if (count != std::floor(count)) return Refuse("its count is not a whole number");
  // Infinity equals its own floor and is stopped only here. The conversion below needs this limit,
  // as casting a float outside the integer's range is undefined.
  if (count > float(GroupCapacity)) return Refuse("its count is above 20");
  const auto groups = std::uint32_t(count);
  if (size != ValueBytes + groups * GroupBytes) return Refuse("its length does not match its count");
  GroupFileContents c;
  c.Valid = true;
  c.GroupCount = groups;
  const std::size_t values = std::size_t(groups) * FeatureCount;
  c.GroupMean.resize(values);
  c.GroupVariance.resize(values);
  for (std::size_t k = 0; k < values; ++k) {
    c.GroupMean[k] = GetFloat(bytes + ValueBytes * (1 + k));
    // Variances start after all the means: with 2 groups values is 68, so the first lies at 4 x 69
    // = 276.
    c.GroupVariance[k] = GetFloat(bytes + ValueBytes * (1 + values + k));
  }
  return c;
}

GroupFileWrite WriteGroupFile(const std::string& path, const ExampleGroupTable& table) {
  GroupFileWrite result;
  const std::vector<std::uint8_t> bytes = EncodeGroupFile(table);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const WriteOutcome outcome = WriteFileSafely(path, text);
  if (outcome != WriteOutcome::Written) {
    result.Opened = outcome == WriteOutcome::NotWritten;
    // EIO stands in when errno is 0, whose text would not describe a failure.
    result.Problem = std::strerror(errno != 0 ? errno : EIO);
    return result;
  }
  result.Opened = true;
  result.Written = true;
  // Includes the count itself: 3 groups make 820 bytes, so 205 items.
  result.Items = std::uint32_t(bytes.size() / ValueBytes);
  return result;
}

GroupFileRead ReadGroupFile(const std::string& path) {
  GroupFileRead result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  result.Opened = true;
  // A group file is at most 4 + 20 x 272 bytes; reading one byte more is enough to refuse a
  // longer one without loading an arbitrarily large file.
  const std::size_t limit = ValueBytes + GroupCapacity * GroupBytes + 1;
  std::vector<std::uint8_t> bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(limit));
  // Reaching the end before the limit is normal and sets only eofbit and failbit; badbit marks a
  // real read error.
  if (in.bad()) {
    result.Contents = Refuse("it could not be read");
    return result;
  }
  bytes.resize(std::size_t(in.gcount()));
  result.Contents = DecodeGroupFile(bytes.data(), bytes.size());
  if (result.Contents.Valid) result.Items = std::uint32_t(bytes.size() / ValueBytes);
  return result;
}
