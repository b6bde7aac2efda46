#pragma once
// What every JPEG the program writes must be, read from the bytes as the JPEG standard lays
// them out: a baseline frame (SOF0, no progressive SOF2) of three components, at quality 90,
// which scales the standard luminance table's first entry, 16, to 3.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace ramiflor::test {

inline void ExpectBaselineColourQuality90(const std::string& jpg) {
  const std::size_t sof0 = jpg.find("\xFF\xC0");
  ASSERT_NE(sof0, std::string::npos);
  EXPECT_EQ(jpg.find("\xFF\xC2"), std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(jpg[sof0 + 9]), 3);
  const std::size_t dqt = jpg.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(jpg[dqt + 5]), 3);
}

}  // namespace ramiflor::test
