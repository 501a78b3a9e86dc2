// libFuzzer target: the group-file reader must refuse or accept any bytes without reading
// past them, and what it accepts must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/group_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const GroupFileContents c = DecodeGroupFile(data, size);
  if (!c.Valid) return 0;
  if (c.GroupCount > GroupCapacity || c.GroupMean.size() != std::size_t(c.GroupCount) * FeatureCount ||
      c.GroupVariance.size() != c.GroupMean.size())
    std::abort();
  ExampleGroupTable table;
  table.GroupCount = c.GroupCount;
  table.GroupMean = c.GroupMean;
  table.GroupVariance = c.GroupVariance;
  const std::vector<std::uint8_t> again = EncodeGroupFile(table);
  // The values survive bit for bit, NaN payloads included; the count may have been -0.0.
  if (again.size() != size || std::memcmp(again.data() + 4, data + 4, size - 4) != 0) std::abort();
  return 0;
}
