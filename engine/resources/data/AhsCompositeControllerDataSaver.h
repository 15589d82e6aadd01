// Writes "ahscompositecontroller" bodies: the skeleton's text form.
#pragma once

#include "engine/resources/ResourceSaver.h"

namespace Engine
{
class CAhsCompositeControllerDataSaver : public CResourceSaver
{
    BASE_DECLARE_TYPE(CAhsCompositeControllerDataSaver, CResourceSaver)
public:
    // A handle that holds no CCompositeControllerData is refused before anything is written, since
    // the document goes to the writer in one last step.
    void Save(const CResourceHandle& _Resource, Base::CStreamWriter& _Writer) override;
};

using CAhsCompositeControllerDataSaverFactory = CResourceSaverFactoryOf<CAhsCompositeControllerDataSaver>;
} // namespace Engine
