/*
 * Reads the requested length of text into the script behind the handle; a handle that yields no
 * script returns before anything is read.
 */
#include "engine/resources/data/ScriptLoader.h"

#include "base/StreamReader.h"
#include "engine/resources/data/Script.h"

namespace Engine
{
void CScriptLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CScript> Script(_Resource);
    if (Script.Get() == nullptr)
        return;
    Script->SetContent(_Reader.ReadText(_uLength));
}
} // namespace Engine
