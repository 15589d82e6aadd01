// What every step of a progression (a level of the story line or of a level
// category) shows in the menus: its name and description identifiers, the
// file name that identifies it and its preview picture.
#pragma once

#include "base/FileName.h"
#include "base/String.h"
#include "engine/render/Material.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"

namespace Game
{
class CProgressionStepData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CProgressionStepData, Engine::IResource)
public:
    Base::CString m_strNameIdentifier;
    Base::CString m_strDescriptionIdentifier;
    Base::CFileName m_StepFileName;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Preview;
};
} // namespace Game
