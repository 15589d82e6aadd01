// Writes bitmap fonts: the material's file name, the style values, then one
// "Char" node per character in the font's map order.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsFontSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsFontSaver, CResourceSaver)
public:
    // An invalid handle is reported and nothing is written; a font without
    // material writes an empty "Material".
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsFontSaverFactory = CResourceSaverFactoryOf<CAhsFontSaver>;
} // namespace Engine
