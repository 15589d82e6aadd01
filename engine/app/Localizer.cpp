/*
 * Keeps one current language and passes it with each lookup to a shared texts resource. Before
 * that resource has loaded, a chosen language is stored unchecked. OnTextsLoaded then settles it,
 * called by the load event or directly by SetTexts, and later changes are checked at once.
 */
#include "engine/app/Localizer.h"

#include "base/Assert.h"
#include "base/Logger.h"

namespace Engine
{
CLocalizer::CLocalizer()
{
    m_TextsLoadedSubscriber.Set(this, &CLocalizer::OnTextsLoaded);
}

CLocalizer::~CLocalizer()
{
    // The texts can outlive this object through other handles, and would then call back into a
    // destroyed localizer.
    Unsubscribe();
}

void CLocalizer::Unsubscribe()
{
    if (m_Texts.Get() != nullptr)
        m_Texts->UnregisterFromEventLoaded(&m_TextsLoadedSubscriber);
}

void CLocalizer::SetTexts(const CTypedResourceHandle<CLocalizedTexts>& _Texts)
{
    // Texts given again must not leave the old ones calling back, nor
    // subscribe twice.
    Unsubscribe();
    m_Texts = _Texts;
    if (m_Texts.Get() == nullptr)
        return;
    if (m_Texts->IsLoaded())
    {
        // The load is already over, so the language is settled here instead of waiting for its
        // event.
        OnTextsLoaded();
        return;
    }
    m_Texts->RegisterToEventLoaded(&m_TextsLoadedSubscriber);
}

void CLocalizer::OnTextsLoaded()
{
    Unsubscribe();
    if (m_Texts.Get() == nullptr)
        return;
    // None equals Count, so this comparison is false when no language is forced.
    if (m_ForcedLanguage < Language::Count)
    {
        if (IsSupported(m_ForcedLanguage))
            m_Language = m_ForcedLanguage;
        else
            Base::CLogger::GetInstance().Log("Forced language is not supported", Base::LogLevel::Information, 0);
    }
    // Also catches a refused forced language. If Swedish was forced before loading and the texts
    // hold only French and English, m_Language is still Swedish here and becomes English.
    if (!IsSupported(m_Language))
        m_Language = Language::English;
}

void CLocalizer::SetLanguage(Language::Type _Language)
{
    Language::Type Lang = _Language;
    if (m_Texts.Get() != nullptr)
    {
        const bool bLoaded = m_Texts->IsLoaded();
        if (bLoaded && m_ForcedLanguage < Language::Count && IsSupported(m_ForcedLanguage))
            return;
        // Support can be judged only after loading; until then the request is kept as given.
        if (bLoaded && !IsSupported(Lang))
            Lang = Language::English;
    }
    m_Language = Lang;
}

void CLocalizer::SetForcedLanguage(Language::Type _Language)
{
    m_ForcedLanguage = _Language;
    // With loaded texts, an unsupported value leaves the current language alone. None counts as
    // unsupported, so passing it lifts the forcing without changing the language shown.
    if (!(AreTextsLoaded() && !IsSupported(_Language)))
        m_Language = _Language;
}

const Base::CString& CLocalizer::LocalizeText(const Base::CString& _strIdentifier) const
{
    // Texts whose file failed never come: their failure was told once, and
    // every text stays the placeholder without a report of its own.
    if (m_Texts.Get() == nullptr || m_Texts->IsLoadFailed())
        return CLocalizedTexts::GetPlaceholder(m_Language);
    return m_Texts->LocalizeText(m_Language, _strIdentifier);
}

const Base::CFileName& CLocalizer::LocalizeResource(const Base::CString& _strIdentifier) const
{
    if (m_Texts.Get() == nullptr)
    {
        const Base::CString strMessage = "No Text data in Localizer, unable to localize resource called " + _strIdentifier;
        Base::FatalError("0", strMessage.c_str());
    }
    return m_Texts->LocalizeResource(m_Language, _strIdentifier);
}

bool CLocalizer::HasResource(const Base::CString& _strIdentifier) const
{
    return m_Texts.Get() != nullptr && m_Texts->HasResource(m_Language, _strIdentifier);
}

bool CLocalizer::AreTextsAvailable() const
{
    return AreTextsLoaded();
}
} // namespace Engine
