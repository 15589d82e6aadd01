#include "td/data/info/TDLevelInfoData.h"

#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "td/data/DataReading.h"

namespace TD
{
Engine::CResourceHandle CAhsTDLevelInfoLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CTDLevelInfoData>(_strName);
}

void CAhsTDLevelInfoLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                                 uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CTDLevelInfoData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Engine::CAhsNode& Root = *Document.GetRoot();
    ReadStepData(Engine::CTypedResourceHandle<Game::CProgressionStepData>(Data), _Reader, Root);
    if (const Engine::CAhsNode* pNode = Root.FindNode("MenuRtc"))
        Data->m_MenuRtc = pNode->GetValueAsFileName();
    if (const Engine::CAhsNode* pNode = Root.FindNode("WinRtcIdentifier"))
        Data->m_strWinRtcIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = Root.FindNode("LoseRtcIdentifier"))
        Data->m_strLoseRtcIdentifier = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = Root.FindNode("CowCount"))
        Data->m_uCowCount = DataFile::ReadUnsigned(pNode->GetValue());
    if (const Engine::CAhsNode* pNode = Root.FindNode("Category"))
        Data->m_strCategory = pNode->GetValue();
    if (const Engine::CAhsNode* pNode = Root.FindNode("LevelUnlocked"))
        Data->m_LevelUnlocked = pNode->GetValueAsFileName();
}
} // namespace TD
