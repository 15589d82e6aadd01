#include "engine/resources/decoders/SoundLoaders.h"

#include <memory>
#include <utility>

#include "base/Assert.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/OggDecoder.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/decoders/WaveDecoder.h"
#include "engine/sound/Sound.h"

namespace Engine
{
namespace
{
// A refused header leaves the sound silent: the report says which file, or
// nobody could tell what to mend.
void ReportRefused(const IResource& _Sound, const SSoundProblem& _Problem)
{
    const Base::CString strFile =
        _Sound.GetFileName().IsValid() ? _Sound.GetFileName().GetShownName() : _Sound.GetName();
    const char* szMessage = _Problem.m_szMessage != nullptr ? _Problem.m_szMessage : "Unreadable sound header";
    Base::AssertMsg(false, _Problem.m_szExpression != nullptr ? _Problem.m_szExpression : "0",
                    (Base::CString(szMessage) + " in " + strFile + "; it stays silent").c_str(), "", 0);
}
} // namespace

CResourceHandle CSoundLoader::CreateResource(const Base::CString& _strName)
{
    return CreateNamedResource<CSound>(_strName);
}

void CSoundLoader::Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    CTypedResourceHandle<CSound> Sound(_Resource);
    if (!Sound.IsValidHandle())
        return;
    Base::CBuffer Bytes;
    _Reader.ReadBuffer(Bytes, _uLength);
    Sound->SetBuffer(std::move(Bytes));
    Base::CStreamReader BufferReader(&Sound->GetBuffer());
    std::unique_ptr<CSoundInfo> pInfo;
    SSoundProblem Problem;
    // A refused header leaves the sound silent rather than holding a
    // description that does not exist.
    if (!GetDecoder().ReadHeader(BufferReader, pInfo, &Problem) || pInfo == nullptr)
    {
        ReportRefused(*Sound.GetResource(), Problem);
        return;
    }
    Sound->SetDecoder(&GetDecoder());
    Sound->SetSoundInfo(std::move(pInfo));
}

void CSoundLoader::Stream(const CResourceHandle& _Resource, Base::CStream* _pStream)
{
    CTypedResourceHandle<CSound> Sound(_Resource);
    if (!Sound.IsValidHandle() || _pStream == nullptr)
        return;
    Base::CStreamReader Reader(_pStream);
    std::unique_ptr<CSoundInfo> pInfo;
    SSoundProblem Problem;
    const bool bReadable = GetDecoder().ReadHeader(Reader, pInfo, &Problem) && pInfo != nullptr;
    // Streamed even when the header is refused: a track of it then finds a
    // sound without a format and ends, where a sound neither streamed nor
    // ever loaded would keep its track waiting for good.
    Sound->SetStream(_pStream);
    if (!bReadable)
    {
        ReportRefused(*Sound.GetResource(), Problem);
        return;
    }
    Sound->SetDecoder(&GetDecoder());
    Sound->SetSoundInfo(std::move(pInfo));
}

CSoundDecoder& CWaveLoader::GetDecoder()
{
    return CWaveDecoder::GetInstance();
}

CSoundDecoder& COggLoader::GetDecoder()
{
    return COggDecoder::GetInstance();
}

} // namespace Engine
