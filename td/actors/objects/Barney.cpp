/*
 * Runs an actor whose behaviour comes from the level script: the script supplies a state name,
 * Start enters that state, and script code may then call GenerateCog. The constructor keeps a
 * typed handle to the template, and the getters read through it, giving zero or false when it is
 * invalid.
 */
#include "td/actors/objects/Barney.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/field/MapLevel.h"

namespace TD
{
namespace
{
constexpr uint32_t ParamCogSpawnX = 20;
constexpr uint32_t ParamCogSpawnY = 21;
} // namespace

CBarney::CBarney(const Engine::CTypedResourceHandle<CBarneyTemplate>& _Template)
    : CTDActor(_Template), m_BarneyTemplate(_Template)
{
}

CBarney::~CBarney()
{
    // Undoes the AddRenderable of OnMapSet; without it the map's list would still name a destroyed
    // actor.
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
}

void CBarney::SetDefaultStateName(const Base::CString& _strName)
{
    if (CheckScriptStateName(_strName, "SetDefaultStateName"))
        m_strDefaultStateName = _strName;
}

void CBarney::Start()
{
    if (m_strDefaultStateName.empty())
    {
        static const char s_szMessage[] = "Call SetDefaultStateName from script on barney before launching the level";
        Base::AssertMsg(false, "!m_strDefaultStateName.IsEmpty()", s_szMessage, "", 0);
        throw Base::CException("!m_strDefaultStateName.IsEmpty()", s_szMessage);
    }
    ChangeState(m_strDefaultStateName);
}

float CBarney::GetGenerationDelay() const
{
    return m_BarneyTemplate.IsValidHandle() ? m_BarneyTemplate->GetGenerationDelay() : 0.0f;
}

uint32_t CBarney::GetMinGearLimit() const
{
    return m_BarneyTemplate.IsValidHandle() ? m_BarneyTemplate->GetCogLimit() : 0;
}

bool CBarney::DoesGenerateCogs() const
{
    // The order matters: the second handle is read through the first.
    return m_BarneyTemplate.IsValidHandle() && m_BarneyTemplate->GetGearTemplate().IsValidHandle();
}

void CBarney::GenerateCog()
{
    if (!DoesGenerateCogs())
    {
        static const char s_szMessage[] = "Do not change to this state if gearTemplate is invalid!!";
        Base::AssertMsg(false, "m_pTemplate->GetGearTemplate().IsValidHandle()", s_szMessage, "", 0);
        throw Base::CException("m_pTemplate->GetGearTemplate().IsValidHandle()", s_szMessage);
    }
    CTDActorManager* pManager = GetGameServices().GetActorManager();
    if (pManager == nullptr)
        return;
    // Both the map and its level can be null, and either case falls back to Barney's own parent.
    Base::CActor* pOwner = GetMap() != nullptr && GetMap()->GetLevel() != nullptr ? GetMap()->GetLevel()->AsActor()
                                                                                   : GetParentActor();
    const IGameServices& Services = GetGameServices();
    pManager->SpawnActor(SActorSpawn<CGear>{
        .m_Template = m_BarneyTemplate->GetGearTemplate(),
        .m_Position = CFloat2(Services.GetGameParam(ParamCogSpawnX), Services.GetGameParam(ParamCogSpawnY)),
        .m_pMap = GetMap(),
        .m_pParent = pOwner,
        .m_FirstState = [](CGear& _Gear) {
            // CGear::Start picks SpawnFromTower, so the Barney entry has to be asked for here;
            // both spawn states go on to Idle when their animation is over.
            CGearStateParams Params(&_Gear);
            _Gear.ChangeState<CGearSpawnFromBarneyState>(Params);
        }});
}

void CBarney::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddRenderable(this);
}

void CBarney::UpdateRenderKey()
{
    CTDActor::UpdateRenderKey();
    // Added after the base class has computed the key, so the top three bits are set whatever it
    // chose: 0x00001234 becomes 0xE0001234.
    SetRenderKey(GetRenderKey() | 0xE0000000u);
}
} // namespace TD
