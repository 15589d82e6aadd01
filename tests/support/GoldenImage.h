// Frames read back from the software device, compared pixel for pixel with a
// reviewed PNG kept beside the tests. OSTRAVEL_UPDATE_GOLDENS=1 writes the
// image anew instead and skips the test (review the image before committing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RenderTest
{
// The device's 0xAARRGGBB pixels as RGBA rows, the layout the PNG files hold.
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& _Image);

// The whole file; an unreadable file fails the test and gives nothing.
std::vector<uint8_t> ReadBytes(const std::string& _strPath);

// Fails the test unless the RGBA frame equals the golden image at the path.
void ExpectMatchesGolden(const std::vector<uint8_t>& _Rgba, uint32_t _uWidth, uint32_t _uHeight,
                         const std::string& _strGolden);
} // namespace RenderTest
