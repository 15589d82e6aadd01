// Every ahs loader of the game's own files on arbitrary bodies: the first
// byte picks the type from the table below, the rest is the body, put behind
// a sound header so that the type's parser is what the input reaches.
// Whatever loads is written out again by its saver, when it has one. Damage
// must end in a report or a Base::CException, and nothing may stay alive
// afterwards. The actor templates and the progression files are among them.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "game/progression/ProgressionData.h"
#include "td/app/LevelProgression.h"
#include "td/data/DataFileTypes.h"
#include "td/data/templates/AhsTemplateLoaders.h"
#include "td/level/TDLevelInfo.h"

OSTRAVEL_FUZZ_MAX_LEN(16384)

namespace
{
const char* const kExtensions[] = {
    "ahslevel",          "ahsmap",           "ahsbarn",             "ahsship",           "ahslevelinfo",
    "ahscowtemplate",    "ahsalientemplate", "ahsgeartemplate",     "ahstowertemplate",  "ahsobjecttemplate",
    "ahsobstacletemplate", "ahsbarneytemplate", "ahsgravetemplate", "ahszappertemplate", "ahstowerprojectile",
    "ahscratetemplate",  "ahsactortemplate", "ahsprogression",     "ahsprogressionstep",
};

// As the game uses a list: as a story line and as categories, opened and
// walked past its end.
void UseProgression(const Engine::CTypedResourceHandle<Game::CProgressionData>& _Data)
{
    TD::CLevelProgression Story;
    Story.SetProgressionData(_Data);
    TD::CChallengeCategories Categories;
    Categories.SetProgressionData(_Data);
    Categories.OpenEveryCategory();
    for (uint32_t i = 0; i <= Story.GetProgressionStepCount(); ++i)
    {
        Story.OpenCurrentStep();
        Story.Progress();
        if (TD::CTDLevelInfo* pLevel = Story.GetLevelInfo(i))
        {
            (void)pLevel->IsPerfected(false);
            (void)Story.GetProgressionStepIndex(pLevel->GetStepFileName());
        }
    }
    Story.Refresh();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    if (_Size == 0)
        return 0;
    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    static FuzzSupport::CRegisteredTypes s_Types(
        {TD::GetDataFileLoaderRows(), TD::GetTemplateLoaderRows(), Game::GetProgressionLoaderTypes()},
        {TD::GetDataFileSaverRows(), TD::GetTemplateSaverRows()});
    const Base::CString strExtension = kExtensions[_pData[0] % std::size(kExtensions)];
    {
        const Base::CString strFile = FuzzSupport::WithHeader(strExtension, _pData + 1, _Size - 1);
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Data/Fuzz/input." + strExtension;
        try
        {
            Engine::CResourceHandle Resource = Manager.LoadResourceFromStream(
                strName, Base::CFileName(strName), Reader, Base::CCRCString(strExtension),
                static_cast<uint32_t>(strFile.size()));
            if (Resource.IsValidHandle() && Resource.GetResource()->IsLoaded() &&
                Manager.GetSaverManager()->FindInfo(Base::CCRCString(strExtension)) != nullptr)
            {
                Base::CBuffer Saved;
                Base::CStreamWriter Writer(&Saved);
                Manager.SaveResourceToStream(Resource, Writer, Base::CCRCString(strExtension));
            }
            if (Resource.IsValidHandle() && Resource.GetResource()->IsLoaded() && strExtension == "ahsprogression")
                UseProgression(Resource);
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
