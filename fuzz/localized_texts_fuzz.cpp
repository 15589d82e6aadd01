// Arbitrary bytes as the body of a localized-texts file, read by its loader
// into a table: damage must end in the loader's exception or in a table that
// answers every lookup from its own lists. Whatever was read, saved as
// records and read again, keeps every language's texts.
#include <cstddef>
#include <cstdint>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/AhsLocalizedTextLoader.h"
#include "engine/app/Application.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/AhsDocument.h"

namespace
{
void IgnoreReport(const char*) {}
[[noreturn]] void ThrowOnFatal(const char*)
{
    throw 0;
}

class CFuzzApplication : public Engine::CApplication
{
public:
    CFuzzApplication() = default;
    ~CFuzzApplication() override = default;
    Engine::CResourceManager m_Manager;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    static const bool s_bQuiet = [] {
        Base::SetAssertionSink(&IgnoreReport);
        Base::SetFatalHandler(&ThrowOnFatal);
        return true;
    }();
    (void)s_bQuiet;
    namespace Language = Engine::Language;

    CFuzzApplication Application;
    Engine::CAhsLocalizedTextLoader Loader;
    Engine::CTypedResourceHandle<Engine::CLocalizedTexts> Texts = Loader.CreateResource("Data/Fuzz.ahslocalizedtexts");
    Base::CBuffer File(_pData, _Size);
    Base::CStreamReader Reader(&File);
    try
    {
        Loader.Load(Texts, Reader, static_cast<uint32_t>(_Size));
    }
    catch (const Base::CException&)
    {
        return 0;
    }

    Engine::CLocalizedTextArray Records;
    // Past the last record the answer is the record count, which may equal
    // the language count: the count is asked for once and bounds the walk.
    const uint32_t uRecords = Texts->GetTextRecords(UINT32_MAX, &Records);
    for (uint32_t Index = 0; Index < uRecords; ++Index)
    {
        Texts->GetTextRecords(Index, &Records);
        for (int32_t i = 0; i < Language::Count; ++i)
            Texts->GetText(static_cast<Language::Type>(i), Index);
    }
    Texts->LocalizeText(Language::None, "Play");

    Engine::CAhsDocument Document;
    Engine::WriteLocalizedTexts(*Document.GetRoot(), Records, Engine::CLocalizedFileNameArray());
    Base::CBuffer Written;
    {
        Base::CStreamWriter Writer(&Written);
        // Texts the ahs text cannot carry (line breaks, outer blanks) are
        // refused by the writer; nothing to compare then.
        if (!Document.Write(Writer))
            return 0;
    }
    Base::CStreamReader Again(&Written);
    Engine::CAhsDocument Reread;
    if (!Reread.Parse(Again))
        __builtin_trap();
    Engine::CLocalizedTextArray Back;
    Engine::ReadLocalizedTexts(*Reread.GetRoot(), &Back, nullptr);
    Engine::CLocalizedTexts Reloaded;
    for (const Engine::CLocalizedTextInfo& Info : Back)
        Reloaded.AddLocalizedText(Info);
    for (int32_t i = 0; i < Language::Count; ++i)
    {
        const auto Lang = static_cast<Language::Type>(i);
        if (Reloaded.GetTextCount(Lang) != Texts->GetTextCount(Lang))
            __builtin_trap();
    }
    return 0;
}
