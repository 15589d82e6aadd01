// The game's own data files on arbitrary bodies, one target per type
// (GAME_DATA_EXTENSION picks it): the body is put behind a sound header, so
// the type's parser is what the input reaches. Whatever loads is then used as
// the game uses it: tables looked up by every id and name they hold,
// modifiers made, run on a target and written out again. Damage must end in a
// report or a Base::CException, and nothing may stay alive afterwards.
#include <cstddef>
#include <cstdint>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzSupport.h"
#include "game/modifiers/AhsModifierLoader.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierFactory.h"
#include "game/params/GameParamsLoaders.h"
#include "game/params/GameParamsManager.h"

OSTRAVEL_FUZZ_MAX_LEN(8192)

namespace
{
class CFuzzTarget : public Game::IHasAlterableLife, public Game::IHasAlterableSpeed
{
    BASE_DECLARE_TYPE2(CFuzzTarget, Game::IHasAlterableLife, Game::IHasAlterableSpeed)
public:
    float GetValue() const override { return m_fValue; }
    float GetBaseValue() const override { return 50.0f; }
    void SetValue(float _fValue) override { m_fValue = _fValue; }

private:
    float m_fValue = 100.0f;
};

void UseParams(const Engine::CTypedResourceHandle<Game::CGameParamsData>& _Data)
{
    Game::CGameParamsManager Params(_Data);
    for (uint32_t uId = 0; uId < _Data->GetCount(); ++uId)
        Params.SetParam(uId, Params.GetParam(uId) + Params.GetParam(_Data->GetNames()[uId]));
}

void UsePaths(const Engine::CTypedResourceHandle<Game::CGameResourcePathsData>& _Data)
{
    Game::CGameResourcePathManager Paths(_Data);
    // A name answers its first entry, never a later one.
    for (uint32_t uId = 0; uId < _Data->GetCount(); ++uId)
    {
        const Base::CFileName* pByName = &Paths.GetPath(_Data->GetNames()[uId]);
        if (pByName > &Paths.GetPath(uId))
            __builtin_trap();
    }
}

void UseModifier(const Engine::CTypedResourceHandle<Game::CModifierData>& _Data)
{
    CFuzzTarget Target;
    if (Game::CModifier* pModifier = Game::CModifierFactoryManager::GetInstance().CreateModifier(_Data))
    {
        pModifier->SetTarget(static_cast<Game::IHasAlterableLife*>(&Target));
        for (int i = 0; i < 4 && pModifier->IsAlive(); ++i)
            pModifier->Update(0.25f);
        pModifier->Restart();
        delete pModifier;
    }
    Base::CBuffer Saved;
    Base::CStreamWriter Writer(&Saved);
    FuzzSupport::GetResourceManager().SaveResourceToStream(_Data, Writer, Base::CCRCString("ahsmodifier"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    Engine::CResourceManager& Manager = FuzzSupport::GetResourceManager();
    static FuzzSupport::CRegisteredTypes s_Types({Game::GetGameParamsLoaderTypes(), Game::GetModifierLoaderTypes()},
                                                 {Game::GetModifierSaverTypes()});
    const Base::CString strExtension = GAME_DATA_EXTENSION;
    {
        const Base::CString strFile = FuzzSupport::WithHeader(strExtension, _pData, _Size);
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Data/Fuzz/input." + strExtension;
        try
        {
            Engine::CResourceHandle Resource = Manager.LoadResourceFromStream(
                strName, Base::CFileName(strName), Reader, Base::CCRCString(strExtension),
                static_cast<uint32_t>(strFile.size()));
            if (Resource.IsValidHandle() && Resource.GetResource()->IsLoaded())
            {
                if (strExtension == "ahsgameparams")
                    UseParams(Resource);
                else if (strExtension == "ahsgameresourcepaths")
                    UsePaths(Resource);
                else
                    UseModifier(Resource);
            }
        }
        catch (const Base::CException&)
        {
        }
    }
    FuzzSupport::CheckNothingLeft();
    return 0;
}
