// Comparison of a rendered 32-bit surface with a stored golden picture in the test data folder.
// Set MIRA_UPDATE_GOLDEN to write the picture anew after a deliberate change.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/dibx.h"
#include "platform/image_codecs.h"
#include "platform/png_encoder.h"

namespace mira::test {

inline void ExpectGoldenPicture(TDIBX& surface, const std::string& name) {
  std::string png, error;
  ASSERT_TRUE(platform::EncodePng(surface.Lock(0, 0), surface.Pitch(), surface.Width(), surface.Height(), png, error))
      << error;
  const std::string path = std::string(MIRA_TEST_DATA) + "/" + name;
  if (std::getenv("MIRA_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << png;
    GTEST_SKIP() << "golden picture written: " << path;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::DecodedImage want, got;
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(golden.data()), golden.size(), want, error));
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), got, error));
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.bgr, want.bgr) << "the picture differs from " << path;
}

}  // namespace mira::test
