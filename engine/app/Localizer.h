// Answers the program's and the scripts' lookups of texts and localized file
// names in the current language. The language follows the operating system
// unless the command line forced one; either falls back to English when the
// texts lack it, which is only known once they have loaded.
#pragma once

#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/app/Language.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CLocalizer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CLocalizer, Base::IUncopyable)
public:
    CLocalizer();
    ~CLocalizer() override;

    // The language is settled at once when the texts have loaded already,
    // otherwise when they do.
    void SetTexts(const CTypedResourceHandle<CLocalizedTexts>& _Texts);
    // Ignored while a supported forced language holds.
    void SetLanguage(Language::Type _Language);
    void SetForcedLanguage(Language::Type _Language);
    Language::Type GetLanguage() const { return m_Language; }
    Language::Type GetForcedLanguage() const { return m_ForcedLanguage; }

    // The placeholder of the language while there are no texts.
    const Base::CString& LocalizeText(const Base::CString& _strIdentifier) const;
    // Fatal without texts: a missing file has no stand-in.
    const Base::CFileName& LocalizeResource(const Base::CString& _strIdentifier) const;
    // Whether LocalizeResource would find the file, in the current language.
    bool HasResource(const Base::CString& _strIdentifier) const;
    bool AreTextsAvailable() const;
    // The game's loaders add the records of their own files to it.
    const CTypedResourceHandle<CLocalizedTexts>& GetLocalizedTexts() const { return m_Texts; }

private:
    void OnTextsLoaded();
    bool IsSupported(Language::Type _Language) const { return m_Texts->IsLanguageSupported(_Language); }
    bool AreTextsLoaded() const { return m_Texts.Get() != nullptr && m_Texts->IsLoaded(); }
    void Unsubscribe();

    Base::CEventMemberSubscriber<CLocalizer, void()> m_TextsLoadedSubscriber;
    CTypedResourceHandle<CLocalizedTexts> m_Texts;
    Language::Type m_Language = Language::French;
    Language::Type m_ForcedLanguage = Language::None;
};
} // namespace Engine
