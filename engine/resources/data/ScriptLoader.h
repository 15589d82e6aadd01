// The base of the loaders of script and shader texts: the whole data of the
// file becomes the script's content unchanged. Derived loaders only choose
// which kind of script their extension creates.
#pragma once

#include "engine/resources/ResourceLoader.h"

namespace Engine
{
class CScriptLoader : public CResourceLoader
{
    BASE_DECLARE_TYPE(CScriptLoader, CResourceLoader)
public:
    void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength) override;
};
} // namespace Engine
