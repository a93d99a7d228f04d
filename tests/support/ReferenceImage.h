#pragma once
// Frames compared with committed reference pictures (tests/reference/<name>.png) within a
// tolerance. A failure, or a missing reference, writes the actual frame and a difference
// picture into the test's working folder; TD_UPDATE_REFERENCES=1 writes the reference
// instead (look at it before committing it).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ReferenceTolerance {
  int channel = 12;             // largest per-channel difference of a matching pixel
  double badFraction = 0.0005;  // share of pixels allowed beyond it (filtering, rounding)
};

// `pixels` are A8R8G8B8 rows from the top; alpha is ignored (back buffers hold anything).
::testing::AssertionResult MatchesReference(const std::string& name, const std::vector<std::uint32_t>& pixels,
                                            std::uint32_t width, std::uint32_t height,
                                            ReferenceTolerance tolerance = {});

// Reads an 8-bit PNG into A8R8G8B8 rows; false when it cannot.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, std::uint32_t& width,
             std::uint32_t& height);

}  // namespace test
