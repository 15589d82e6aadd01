// Scenes drawn by more than one back end's tests, so each back end is checked
// against the same reviewed picture.
#pragma once

#include <cstdint>
#include <vector>

#include "base/maths/Transformation.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
class CRenderer;
}

namespace RenderTest
{
// A material over a texture the resource manager had the renderer make,
// filled from RGBA rows.
Engine::CTypedResourceHandle<Engine::CMaterial> MakePixelMaterial(Engine::CResourceManager& _Manager,
                                                                  const char* _szName, uint32_t _uWidth,
                                                                  uint32_t _uHeight, const std::vector<uint8_t>& _Rgba,
                                                                  int32_t _Flags);

// Logical pixels (origin top left, y down) to clip space.
Maths::CTransformation PixelProjection(uint32_t _uWidth, uint32_t _uHeight);

// 64 x 48: a 2 x 2 texture of red, green, blue and half-transparent white
// on a quad, and an additive quad of half-transparent light blue over it.
constexpr uint32_t TwoQuadWidth = 64;
constexpr uint32_t TwoQuadHeight = 48;
// Begins a frame on the default target and records the quads; the caller
// renders the targets and reads the frame.
void RecordTwoQuads(Engine::CRenderer& _Renderer, Engine::CResourceManager& _Manager);

// Two render textures of 8 x 8 requested in one frame, side by side in one
// atlas: red drawn into the first reaches 16 pixels past its right edge,
// nothing is drawn into the second. The frame shows the first picture at
// (0, 0) and the second at (16, 0), each 8 x 8, on black.
void RecordNeighbourPictures(Engine::CRenderer& _Renderer, Engine::CResourceManager& _Manager);
} // namespace RenderTest
