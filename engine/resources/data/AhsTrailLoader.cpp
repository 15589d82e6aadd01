/*
 * Fills a trail resource from a parsed document in two stages. Load first works out life time,
 * sample count and size into locals, taking the trail's current value where the file has no entry,
 * and then sets them together. The material comes last, so a file refused for its text or its size
 * requests no other resource.
 */
#include "engine/resources/data/AhsTrailLoader.h"

#include "base/Array.h"
#include "base/Exception.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/TrailData.h"

namespace Engine
{
CResourceHandle CAhsTrailLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CTrailData>(_strName);
}

void CAhsTrailLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CTrailData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CResourceManager& Manager = GetResourceManager();
    CAhsDocument Document;
    ParseBody(Document, _Reader, _uLength);
    const CAhsNode* pRoot = Document.GetRoot();

    // Read before anything is set, so a refused file changes nothing. A
    // size made up from one word would draw a trail nobody wrote.
    const CAhsNode* pSize = pRoot->FindNode("SampleSize");
    if (pSize != nullptr)
    {
        // Only the number of words is checked here: "0.5" gives one word and is refused, "0.5 2"
        // gives two and passes. The numbers themselves are read further down.
        Base::CArray<Base::CString> Words;
        pSize->GetValue().Split(" ", Words);
        if (Words.GetSize() < 2)
            throw Base::CException("Words.GetSize() >= 2", "The trail " + Data->GetName() +
                                                               " has a SampleSize without two numbers: \"" +
                                                               pSize->GetValue() + "\"");
    }
    const CAhsNode* pLifeTime = pRoot->FindNode("SampleLifeTime");
    // Falling back to the current value lets the setters below run unconditionally: for a missing
    // entry they put back what was there.
    const float fLifeTime = pLifeTime != nullptr ? DataNumber::ReadFloat("SampleLifeTime", pLifeTime->GetValue())
                                                 : Data->GetSampleLifeTime();
    const CAhsNode* pCount = pRoot->FindNode("MaxSampleCount");
    // The trail's own limit, MostSamples, is handed to the reading along with the text.
    const uint32_t uCount = pCount != nullptr
                                ? DataNumber::ReadUnsigned("MaxSampleCount", pCount->GetValue(), CTrailData::MostSamples)
                                : Data->GetMaxSampleCount();
    // More than two words are reported by the reading and the first two kept.
    const CFloat2 Size =
        pSize != nullptr ? DataNumber::ReadFloat2("SampleSize", pSize->GetValue()) : Data->GetSampleSize();

    // From here on the trail changes, so a new check that can throw belongs above this line.
    Data->SetSampleLifeTime(fLifeTime);
    Data->SetMaxSampleCount(uCount);
    Data->SetSampleSize(Size);
    // Without this entry the material is left alone, and no request is made.
    if (const CAhsNode* pNode = pRoot->FindNode("SampleMaterial"))
        Data->SetSampleMaterial(CTypedResourceHandle<CMaterial>(Manager.LoadResource(pNode->GetValueAsFileName())));
}
} // namespace Engine
