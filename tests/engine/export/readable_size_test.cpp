#include "engine/export/readable_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace corvane {
namespace {

struct SizeCase {
  std::int64_t bytes;
  std::string readable;
  std::string withBytes;
};

// Units change at 1000, with one decimal rounded half up; a size that rounds up to 1000 of a
// unit is said in the next one; the largest sizes keep their last bytes.
TEST(ReadableSizeTest, SaysSizesInDecimalUnitsWithOneDecimal) {
  const SizeCase cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1, "1 byte", "1 byte"},
      {999, "999 bytes", "999 bytes"},
      {1000, "1.0 kB", "1.0 kB (1,000 bytes)"},
      {1049, "1.0 kB", "1.0 kB (1,049 bytes)"},
      {1050, "1.1 kB", "1.1 kB (1,050 bytes)"},
      {999'949, "999.9 kB", "999.9 kB (999,949 bytes)"},
      {999'950, "1.0 MB", "1.0 MB (999,950 bytes)"},
      {776'497'230, "776.5 MB", "776.5 MB (776,497,230 bytes)"},
      {316'424'550, "316.4 MB", "316.4 MB (316,424,550 bytes)"},
      {4'400'000'000, "4.4 GB", "4.4 GB (4,400,000,000 bytes)"},
      {1'234'567'890'123, "1.2 TB", "1.2 TB (1,234,567,890,123 bytes)"},
      {std::numeric_limits<std::int64_t>::max(), "9.2 EB",
       "9.2 EB (9,223,372,036,854,775,807 bytes)"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ReadableSize(c.bytes), c.readable);
    EXPECT_EQ(ReadableSizeWithBytes(c.bytes), c.withBytes);
  }
  EXPECT_EQ(ReadableSizeAndBytes(776'497'230), "776.5 MB, 776,497,230 bytes");
  EXPECT_EQ(ReadableSizeAndBytes(999), "999 bytes");
  EXPECT_EQ(ExactBytes(-1'500), "-1,500 bytes");
}

}  // namespace
}  // namespace corvane
