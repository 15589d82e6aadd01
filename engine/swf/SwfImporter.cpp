#include "engine/swf/SwfImporter.h"

namespace Engine
{
// The import roads (skins, animations, composite controllers) come with the
// SWF parser; until then nothing is built.
CResourceHandle CSwfImporter::Import(CResourceImporterOptions* /*_pOptions*/)
{
    return CResourceHandle();
}

CResourceImporter* CSwfImporterFactory::Create(const Base::CCRCString& /*_Extension*/)
{
    return new CSwfImporter();
}

void CSwfImporterFactory::Destroy(CResourceImporter* _pImporter)
{
    delete _pImporter;
}
} // namespace Engine
