// The GUI's built-in look: one 64 x 64 grey texture drawn in code (radio
// buttons, check boxes, grey and white patches) and the named materials that
// show its parts. They exist from the GUI manager's start to its release, so
// the GUI has something to draw with when no style file gives anything.
#pragma once

#include <vector>

#include "base/Buffer.h"
#include "base/String.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"

namespace GUI
{
class CDefaultStyleManager
{
    BASE_DECLARE_ROOT_TYPE(CDefaultStyleManager)
public:
    static constexpr uint32_t kTextureSize = 64;

    // Builds the texture and the materials at once, whatever the resource
    // manager's deferred-loading setting.
    CDefaultStyleManager();
    // Lets the materials and the process-wide default style go.
    virtual ~CDefaultStyleManager();
    CDefaultStyleManager(const CDefaultStyleManager&) = delete;
    CDefaultStyleManager& operator=(const CDefaultStyleManager&) = delete;

    // The built-in material whose name equals the text exactly (letter case
    // included); otherwise an invalid handle.
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetMaterial(const Base::CString& _strName) const;
    const std::vector<Engine::CTypedResourceHandle<Engine::CMaterial>>& GetMaterials() const { return m_Materials; }

    // The texture's pixels: rows of 64 RGBA pixels, top row first, opaque grey.
    static Base::CBuffer BuildPixels();

private:
    std::vector<Engine::CTypedResourceHandle<Engine::CMaterial>> m_Materials;
};
} // namespace GUI
