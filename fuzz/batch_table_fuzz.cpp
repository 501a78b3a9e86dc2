// libFuzzer target: the batch tables' CSV reader, which --resume and --merge-shards run on
// tables a killed run cut short or a user edited, must take any bytes without reading past
// them. The records it finds follow one another through the text, and each, written again,
// reads back as the same fields; the runs of records per image lie inside the text, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/cli/batch_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t end = 0;
  for (const CsvRecordSpan& record : ReadCsvRecords(text)) {
    if (record.Begin != end || record.End <= record.Begin || record.End > size) std::abort();
    end = record.End;
    const std::string again = CsvRecord(record.Fields);
    const auto back = ReadCsvRecords(again);
    if (back.size() != 1 || back[0].Fields != record.Fields || back[0].End != again.size()) std::abort();
  }
  std::size_t last = 0;
  for (const ImageRecords& run : ReadFeatureRuns(text).Runs) {
    if (run.Begin < last || run.End <= run.Begin || run.End > size || run.Count == 0) std::abort();
    last = run.End;
  }
  return 0;
}
