/*
 * Registers the whole script interface on a compiler of the test's own and checks it from both
 * sides: declarations are looked up in the engine, and small scripts are built and run against a
 * real player and map. Scripts answer through Record and RecordInt, which append to one shared
 * list that the tests compare in order. Handlers subscribed by scripts are kept in the
 * CGameSubscriptions singleton, which outlives a test, so tests that subscribe also unsubscribe or
 * clear. The last three tests drive that singleton directly, without a script, and require it to
 * be empty when they begin.
 */
#include "td/app/ScriptAPI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Actor.h"
#include "game/GameScriptApi.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/ExecuteContext.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptApi.h"
#include "td/actors/ActorScriptApi.h"
#include "td/actors/creeps/Creep.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "td/script/GameHandlers.h"
#include "td/script/GameSubscriptions.h"
#include "tests/support/TestSupport.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using Strings = std::vector<std::string>;
using namespace AngelScript;

// What the scripts recorded, in order of the calls. Numbers are stored as decimal text, so one
// list holds names and values alike.
Strings g_Records;
// The functions registered with the engine are plain functions without a test object, so they
// reach the current fixture's player and map through these two pointers. The fixture sets them in
// its constructor and nulls them in its destructor.
TD::CTYXPlayer* g_pPlayer = nullptr;
TD::CMap* g_pMap = nullptr;

void Record(const Base::CString& _strText)
{
    g_Records.push_back(_strText);
}
void RecordInt(int64_t _iValue)
{
    g_Records.push_back(std::to_string(_iValue));
}
TD::CTYXPlayer* TestPlayer()
{
    return g_pPlayer;
}
TD::CMap* TestMap()
{
    return g_pMap;
}

// Adds a script engine to the player fixture. A test calls Build with a source and then Run with
// the declaration of one of its functions; both work on m_pModule, so Run needs a Build before it.
class ScriptAPITest : public PlayerTest::PlayerFixture
{
protected:
    ScriptAPITest()
    {
        // Script destructors may still record while an earlier test's engine shuts down, so the
        // list is emptied here and not at the end of a test.
        g_Records.clear();
        g_pPlayer = m_pPlayer.get();
        g_pMap = m_pMap.get();
        m_Compiler.Init();
        {
            // The recorder covers the registration of the game's interface alone: its scope closes
            // before the test's own functions are added. The count is kept for the first test,
            // which expects zero.
            TestSupport::CAssertionRecorder Assertions;
            std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
            // The game's step is put into the standard list at the step named Sound, and the TD
            // interface is registered once the list has run.
            Scripting::InsertScriptApiStep(Steps, "Sound", {"Game", &Game::RegisterGameScriptAPI});
            Scripting::RegisterScriptApi(&m_Compiler, Steps);
            TD::RegisterScriptAPI(&m_Compiler);
            m_uRegistrationAssertions = Assertions.GetCount();
        }
        // These come after the interface because their declarations name CString, CPlayer and
        // CMap; the engine parses a declaration when it is registered and refuses a type it does
        // not know yet.
        Scripting::RegisterGlobalFunction(&m_Compiler, "void Record(const CString&in)", &Record);
        Scripting::RegisterGlobalFunction(&m_Compiler, "void RecordInt(int64)", &RecordInt);
        Scripting::RegisterGlobalFunction(&m_Compiler, "CPlayer@ TestPlayer()", &TestPlayer);
        Scripting::GuiBinding::RegisterCheckedGlobal(&m_Compiler, "CMap@ TestMap()", []() { return TestMap(); });
    }
    ~ScriptAPITest() override
    {
        // The module belongs to the engine, so it is discarded before the compiler shuts the
        // engine down. The pointer is null when a test built nothing.
        if (m_pModule != nullptr)
            m_pModule->Discard();
        m_Compiler.Shutdown();
        // Cleared last, so that script code run by the discard or the shutdown can still reach the
        // player and the map.
        g_pPlayer = nullptr;
        g_pMap = nullptr;
    }

    asIScriptEngine* Engine() { return m_Compiler.GetASEngine(); }

    // Compiles the source as the only section of a new module and tells whether that worked. The
    // module built before is discarded first, and with it its functions and global variables, so
    // nothing carries over from one Build to the next.
    bool Build(const std::string& _strSource)
    {
        if (m_pModule != nullptr)
            m_pModule->Discard();
        // The flag asks for a new, empty module under that name, so sections of an earlier source
        // cannot mix with this one. m_pModule is set even when the build fails, which lets the
        // next Build or the destructor discard it.
        m_pModule = Engine()->GetModule("Test", asGM_ALWAYS_CREATE);
        m_pModule->AddScriptSection("Test", _strSource.c_str(), _strSource.size());
        // AngelScript reports errors as negative numbers; zero or more is success.
        return m_pModule->Build() >= 0;
    }

    // Runs the function of that declaration; the script exception's text,
    // empty when it ran through. _Result reads what it answered.
    std::string Run(const char* _szDeclaration, const std::function<void(asIScriptContext*)>& _Result = {})
    {
        asIScriptFunction* pFunction = m_pModule->GetFunctionByDecl(_szDeclaration);
        EXPECT_NE(pFunction, nullptr) << _szDeclaration;
        // The answer is not empty, so a caller comparing with an empty string fails too, and no
        // context is prepared with a null function.
        if (pFunction == nullptr)
            return "missing";
        asIScriptContext* pContext = Engine()->CreateContext();
        pContext->Prepare(pFunction);
        const int r = pContext->Execute();
        std::string strException;
        // The exception's text is copied into a string and the return value is read by _Result
        // while the context still exists, because both belong to it. _Result is not called after
        // an exception, so a caller's variable then keeps its starting value.
        if (r == asEXECUTION_EXCEPTION)
            strException = pContext->GetExceptionString();
        else if (_Result)
            _Result(pContext);
        pContext->Release();
        return strException;
    }

    Scripting::CAngelScriptCompiler m_Compiler;
    asIScriptModule* m_pModule = nullptr;
    size_t m_uRegistrationAssertions = 0;
};

// ---- Registration ----

struct SDeclarations
{
    // One script type by name, with the methods that must be found on it.
    const char* m_szType;
    std::vector<const char*> m_Declarations;
};

// Checks the interface as a script would spell it. Methods are looked up by their full signature:
// a changed return type, argument or const makes the lookup fail even when the name is still
// there.
TEST_F(ScriptAPITest, EveryQuotedDeclarationIsRegisteredWithoutAnAssertion)
{
    EXPECT_EQ(m_uRegistrationAssertions, 0u);
    // The engine parses these texts before comparing, so spaces before brackets or const and a
    // parameter's name make no difference. Method names count letter by letter, so IsEmtpy and
    // GetLevelCatergoryInfoCount stand here as they are registered. CLevelInfo has two entries,
    // and each is checked on its own.
    const SDeclarations aTypes[] = {
        {"CSlot",
         {"void SetTemplate(const CFileName&in)", "CDeckElementTemplate GetTemplate() const",
          "CMaterial GetPreview() const", "uint GetCost() const", "float GetReuseTime() const", "bool IsEmtpy() const",
          "CSlot& opAssign(const CSlot&in)", "const CString& GetName() const", "void SetName(const CString&in)"}},
        {"CDeck",
         {"void AddSlot(const CSlot&in)", "void RemoveSlot(const CSlot&in)", "bool IsSlotInDeck(const CSlot&in) const",
          "uint32 GetSlotCount() const", "uint GetMaxSlotCount() const", "const CSlot& GetSlot(uint) const",
          "void Clear()", "bool HasGenerator() const", "bool IsEmpty() const"}},
        {"CDeckElement",
         {"const CString& GetName() const", "const CString& GetDescription() const",
          "const CString& GetDamageText() const", "const CString& GetRangeText() const",
          "const CString& GetRateText() const", "const CString& GetCooldownText() const",
          "const CString& GetCostText() const", "const CFileName& GetSkinName() const",
          "const CFileName& GetPreviewAnimationName() const", "uint GetCost() const"}},
        {"CDeckObject", {"CBomb@ opCast()", "CExplosiveBarrel@ opCast()"}},
        {"CBomb",
         {"CDeckObject@ opImplCast()", "void RegisterToEventExploded(CBombExplodedEventHandler@+)",
          "void UnregisterFromEventExploded(CBombExplodedEventHandler@+)"}},
        {"CExplosiveBarrel",
         {"CDeckObject@ opImplCast()", "void RegisterToEventExploded(CExplosiveBarrelExplodedEventHandler@+)",
          "void UnregisterFromEventExploded(CExplosiveBarrelExplodedEventHandler@+)"}},
        {"CEngineTower",
         {"const CString& GetName() const", "uint GetCost() const", "CDeckElement@ opImplCast()",
          "void RegisterToEventOverclocked(CTowerEventHandler@+)",
          "void UnregisterFromEventOverclocked(CTowerEventHandler@+)"}},
        {"CAlien",
         {"const CString& GetName() const", "const CString& GetDescription() const",
          "const CString& GetResistanceText() const", "const CString& GetSpeedText() const",
          "const CFileName& GetSkinName() const", "const CFileName& GetPreviewAnimationName() const",
          "bool IsZapped()const", "void RegisterToEventDied(CAlienEventHandler@+)",
          "void UnregisterFromEventDied(CAlienEventHandler@+)"}},
        {"CBarney",
         {"const CFloat2& GetPosition()const", "float SetAnimation(const CString&in)", "float GetAnimationLength()const",
          "void ChangeState(const CString&in)", "void PushState(const CString&in)", "void PopState()",
          "float GetGenerationDelay()", "void GenerateCog()", "bool DoesGenerateCogs() const",
          "uint GetMinGearLimit() const", "void SetDefaultStateName(const CString&in)"}},
        {"CPlayerHand",
         {"void ToggleZapper ()", "void ToggleCowBell ()", "void ToggleScrapper ()", "bool IsUsingTool() const",
          "void ToggleBuildTower (const CDeckElementTemplate&in)", "void DropCurrentTool ()",
          "void SetDefaultCursor(const CFileName&in)", "void SetDefaultCursorAnim(const CFileName&in)"}},
        {"CPlayerTool",
         {"void Activate()", "void Deactivate()", "bool IsActive() const", "void Lock()", "void Unlock()",
          "bool IsLocked() const", "void RegisterToEventGrabbed(CPlayerToolEventHandler@+)",
          "void UnregisterFromEventGrabbed(CPlayerToolEventHandler@+)",
          "void RegisterToEventDropped(CPlayerToolEventHandler@+)",
          "void UnregisterFromEventDropped(CPlayerToolEventHandler@+)", "CZapper@ opCast()", "CScrapper@ opCast()",
          "CCowBell@ opCast()", "CBuildTower@ opCast()"}},
        {"CZapper",
         {"void Lock()", "CPlayerTool@ opImplCast()", "uint GetOverheatLevel() const", "bool IsZapping() const",
          "void RegisterToEventBroken(CZapperEventHandler@+)", "void UnregisterFromEventBroken(CZapperEventHandler@+)",
          "void RegisterToEventRepaired(CZapperEventHandler@+)",
          "void UnregisterFromEventRepaired(CZapperEventHandler@+)",
          "void RegisterToEventOverHeatLevelChanged(CZapperEventHandler@+)",
          "void UnregisterFromEventOverHeatLevelChanged(CZapperEventHandler@+)"}},
        {"CScrapper", {"void Unlock()", "CPlayerTool@ opImplCast()"}},
        {"CCowBell", {"bool IsLocked() const", "CPlayerTool@ opImplCast()"}},
        {"CBuildTower",
         {"CPlayerTool@ opImplCast()", "void RegisterToEventElementBuilt(CTowerBuiltEventHandler@+)",
          "void UnregisterFromEventElementBuilt(CTowerBuiltEventHandler@+)"}},
        {"CPlayer",
         {"CDeck@ GetDeck() const", "CPlayerHand@ GetPlayerHand() const", "CZapper@ GetZapperTool() const",
          "CScrapper@ GetScrapperTool() const", "CCowBell@ GetCowBellTool() const",
          "CBuildTower@ GetBuildTowerTool() const", "void AddSlot(const CSlot&in)", "uint GetSlotCount() const",
          "const CSlot& GetSlot(uint32) const", "uint32 GetCogCount()const", "void AddCogs(uint32)",
          "void RemoveCogs(uint32)", "void RegisterToEventCogCountChanged(CGearCountChangedHandler@+)",
          "void UnregisterFromEventCogCountChanged(CGearCountChangedHandler@+)"}},
        {"CCow",
         {"bool IsCarried() const", "void RegisterToEventTeleported(CCowEventHandler@+)",
          "void UnregisterFromEventTeleported(CCowEventHandler@+)"}},
        {"CBarn",
         {"const CFloat2& GetPosition() const", "const CDeckElement@ GetDeckElementForPosition(const CFloat2&in) const",
          "int GetDeckElementIndexForPosition(const CFloat2&in) const",
          "int GetDeckElementIndexForTemplate(const CDeckElementTemplate&in) const",
          "const CDeckElement@ GetDeckElementForIndex(uint) const", "uint GetElementCount() const",
          "void SelectDeckElement(int)", "void UnselectDeckElement(int)",
          "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
          "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)"}},
        {"CShip",
         {"const CFloat2& GetPosition() const", "const CAlien@ GetAlienForPosition(const CFloat2&in)const",
          "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
          "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)"}},
        {"CMap",
         {"uint GetCowCount()", "CCow@ GetCow(uint) const", "bool IsThereAGenerator() const",
          "uint GetTowerCount() const", "uint GetObstacleCount() const", "uint GetCogCount() const",
          "const CFloat2& GetPosition() const", "void RegisterToEventPortalClosed(CPortalEventHandler@+)",
          "void UnregisterFromEventPortalClosed(CPortalEventHandler@+)",
          "void RegisterToEventAlienDestroyed(CAlienEventHandler@+)",
          "void UnregisterFromEventAlienDestroyed(CAlienEventHandler@+)",
          "void RegisterToEventAlienCreated(CAlienEventHandler@+)",
          "void UnregisterFromEventAlienCreated(CAlienEventHandler@+)",
          "void RegisterToEventCowDestroyed(CCowEventHandler@+)",
          "void UnregisterFromEventCowDestroyed(CCowEventHandler@+)", "void RegisterToEventCowCreated(CCowEventHandler@+)",
          "void UnregisterFromEventCowCreated(CCowEventHandler@+)",
          "void RegisterToEventDeckObjectCreated(CDeckObjectEventHandler@+)",
          "void UnregisterFromEventDeckObjectCreated(CDeckObjectEventHandler@+)",
          "void RegisterToEventDeckObjectDestroyed(CDeckObjectEventHandler@+)",
          "void UnregisterFromEventDeckObjectDestroyed(CDeckObjectEventHandler@+)",
          "void RegisterToEventCogGenerated(CCogGeneratedEventHandler@+)",
          "void UnregisterFromEventCogGenerated(CCogGeneratedEventHandler@+)",
          "void RegisterToEventPositionChanged(CPositionChangedEventHandler@+)",
          "void UnregisterFromEventPositionChanged(CPositionChangedEventHandler@+)",
          "void RegisterToEventNinjaLogHit(CNinjaLogHitEventHandler@+)",
          "void UnregisterFromEventNinjaLogHit(CNinjaLogHitEventHandler@+)",
          "void RegisterToEventPortalOpened(CPortalEventHandler@+)",
          "void UnregisterFromEventPortalOpened(CPortalEventHandler@+)"}},
        {"CLevelInfo", {"uint GetCowCount()const", "const CFileName& GetLevelName() const", "bool IsLocked() const"}},
        {"CLevel",
         {"void Activate()", "void Deactivate()", "bool IsActive() const", "void PopState()", "CMap@ GetMap()",
          "CBarney@ GetBarney()const", "CBarn@ GetBarn()", "CShip@ GetShip()", "const CLevelInfo@ GetLevelInfo() const",
          "void Start()", "void StartPreviews()", "void StopPreviews()", "void ResumeAssault()", "void PauseAssault()",
          "bool IsAssaultPaused() const", "bool IsThereLivingAlien() const", "bool IsLastWave() const",
          "bool IsNextToLastWave() const", "void GoToBarn()", "void GoToField()", "void GoToShip()",
          "void UnlockZapper()", "void UnlockBoomer()", "void UnlockCowBell()", "void LaunchScript()",
          "bool IsBarnAvailable() const", "bool IsShipAvailable() const", "void ChangeMusic(const CFileName&in)",
          "const CFileName& GetLevelMusicFileName() const", "float GetLevelLength() const",
          "void RegisterToEventLevelEnded(CEndLevelEventHandler@+)",
          "void RegisterToEventLevelStarted(CStartLevelEventHandler@+)",
          "void RegisterToEventPreviewsStarted(CPreviewEventHandler@+)",
          "void RegisterToEventPreviewsStopped(CPreviewEventHandler@+)",
          "void RegisterToEventToolUnlocked(CPlayerToolEventHandler@+)",
          "void UnregisterFromEventLevelEnded(CEndLevelEventHandler@+)",
          "void UnregisterFromEventLevelStarted(CStartLevelEventHandler@+)",
          "void UnregisterFromEventPreviewsStarted(CPreviewEventHandler@+)",
          "void UnregisterFromEventToolUnlocked(CPlayerToolEventHandler@+)",
          "void UnregisterFromEventPreviewsStopped(CPreviewEventHandler@+)"}},
        {"CStoryLine",
         {"CLevelInfo@ GetCurrentLevelInfo() const", "int GetLevelIndex(const CFileName&in)",
          "CLevelInfo@ GetLevelInfo(uint) const", "uint32 GetLevelInfoCount() const", "void Progress()",
          "bool IsOver()const"}},
        {"CLevelInfo",
         {"uint GetCowCount()const", "const CFileName& GetLevelName() const", "const CFileName& GetPreviewName() const",
          "const CFileName& GetMenuRtcName() const", "const CString& GetWinRtcIdentifier() const",
          "const CString& GetLoseRtcIdentifier() const", "const CString& GetLocalizedName() const",
          "const CString& GetLocalizedDescription() const", "const CString& GetCategory() const",
          "bool IsLocked() const", "uint8 GetBestScore() const", "uint8 GetPreviousBestScore() const",
          "bool IsPerfected(bool) const", "bool IsWon(bool) const", "uint GetCogDecayed() const",
          "uint GetCogCollected() const", "uint GetWonCount() const"}},
        {"CLevelCategoryInfo",
         {"const CString& GetLocalizedDescription() const", "const CString& GetLocalizedName() const",
          "const CFileName& GetPreviewName() const", "const CFileName& GetLevelCategoryName() const",
          "bool IsLocked() const"}},
        {"CLevelCategory", {"CLevelInfo@ GetLevelInfo(uint) const", "uint GetLevelInfoCount() const"}},
        {"CLevelCategories",
         {"uint GetLevelCatergoryInfoCount() const", "CLevelCategoryInfo@ GetLevelCategoryInfo(uint) const",
          "CLevelCategoryInfo@ GetCurrentLevelCategoryInfo() const", "void SetCurrentCategory(uint)",
          "CLevelCategory@ GetLevelCategory(const CFileName&in)", "bool AreLocked() const"}},
        {"CSave",
         {"const CString& GetName() const", "bool IsDamaged() const", "bool ReplaceDamagedFile()",
          "CString GetSaveProblem() const"}},
        {"CSaveManager",
         {"uint GetSaveCount() const", "CSave@ GetSave(uint) const", "void SaveCurrentSave() const",
          "void SetAsCurrentSave(const CString&in)", "void SetAsCurrentSave(CSave@)", "void DeleteSave(uint)",
          "CSave@ GetCurrentSave() const", "CSave@ GetNewestSave() const", "bool DoesSaveExist(const CString&in) const",
          "CSave@ CreateNewSave(const CString&in)", "void ParseDirForSaves()"}},
        {"CGame",
         {"CLocalizer@ GetLocalizer() const", "CRtcPlayer@ GetRtcPlayer() const", "CSoundPlayer@ GetSoundPlayer() const",
          "void LoadLocalizedTexts(const CFileName&in)", "bool IsFullScreen() const", "void SetFullScreen(bool)",
          "void AutoUpdate()", "CAdsManager@ GetAdsManager()const",
          "void RegisterToEventMouseButtonDown(CApplicationMouseButtonEventHandler@+)",
          "void RegisterToEventMouseButtonUp(CApplicationMouseButtonEventHandler@+)",
          "void RegisterToEventKeyDown(CApplicationKeyEventHandler@+)",
          "void UnregisterFromEventMouseButtonDown(CApplicationMouseButtonEventHandler@+)",
          "void UnregisterFromEventMouseButtonUp(CApplicationMouseButtonEventHandler@+)",
          "void UnregisterFromEventKeyDown(CApplicationKeyEventHandler@+)", "CProfileManager@ GetProfileManager()",
          "bool IsLoading() const", "void LoadSoundMix(const CFileName&in)",
          "void RegisterToEventLoadEnded(CLoadEndedEventHandler@+)",
          "void UnregisterFromEventLoadEnded(CLoadEndedEventHandler@+)", "CPlayer@ GetPlayer() const",
          "CSaveManager@ GetSaveManager() const", "CAchievementManager@ GetAchievementManager() const",
          "CStoryLine@ GetStoryLine() const",
          "void SetCurrentLevel(CLevelInfo@)", "bool IsLevelRefused(CLevelInfo@) const",
          "CLevelCategories@ GetChallengeCategories() const",
          "CLevelCategories@ GetDLCCategories() const", "void SetStoryLineFromFile(const CFileName&in)",
          "void SetChallengeCategoriesFromFile(const CFileName&in)", "void SetDLCCategoriesFromFile(const CFileName&in)",
          "void EndCurrentLevel()", "bool EndCurrentLevelForRestart()", "void ShowCredits()", "void HideCredits()",
          "CLevel@ GetLevel()", "void Pause()", "void Resume()", "bool IsPaused() const",
          "bool IsServiceAvailable() const", "bool IsUpToDate() const", "bool IsAutoUpdateEnabled() const",
          "bool CanHaveExternalLinks() const", "float GetSplashScreenDelay() const", "uint GetSplashScreenCount() const",
          "void CacheSplashScreens()", "void ClearSplashScreens()",
          "const CMaterial& GetSplashScreenMaterial(uint) const", "const CString& GetVersion() const",
          "void SetVeteranMode(bool)",
          "bool IsVeteranModeEnabled()const", "void RegisterToEventGameResumed(CGameEventHandler@+)",
          "void RegisterToEventGamePaused(CGameEventHandler@+)", "void RegisterToEventCreditsAsked(CGameEventHandler@+)",
          "void RegisterToEventCreditsEnded(CGameEventHandler@+)",
          "void UnregisterFromEventGameResumed(CGameEventHandler@+)",
          "void UnregisterFromEventGamePaused(CGameEventHandler@+)",
          "void UnregisterFromEventCreditsAsked(CGameEventHandler@+)",
          "void UnregisterFromEventCreditsEnded(CGameEventHandler@+)"}},
        {"CEngineSkill", {"void Activate()", "void Deactivate()", "bool IsActive() const"}},
        {"CAchievement",
         {"void Unlock()", "void Lock()", "bool IsLocked()const", "const CString& GetName()const",
          "const CString& GetLocalizedName()const", "const CString& GetLocalizedDescription()const",
          "const CMaterial& GetPreviewMaterial()const", "uint GetID()const",
          "void AddAchievementNeeded(CAchievement@ _pAchievement)",
          "void RegisterToEventUnlocked(CAchievementEventHandler@+)",
          "void UnregisterFromEventUnlocked(CAchievementEventHandler@+)"}},
        {"CAchievementManager",
         {"CAchievement@ CreateAchievement(const CString&in, const CString&in, const CString&in, const CFileName&in)",
          "void DestroyAchievement(CAchievement@)", "CAchievement@ GetAchievementByName(const CString&in)",
          "uint GetAchievementCount()const", "CAchievement@ GetAchievementByIndex(uint)",
          "CAchievement@ GetAchievementByID(uint)"}},
        {"CProfile", {"const CString& GetName() const"}},
        {"CProfileManager",
         {"uint32 GetProfileCount() const", "bool DoesProfileExist(const CString&in) const",
          "CProfile@ GetCurrentProfile() const"}},
    };
    // A missing type ends the test, since there would be nothing to ask for methods. A missing
    // method is only noted, so one run lists them all up to that point.
    for (const SDeclarations& Type : aTypes)
    {
        asITypeInfo* pType = Engine()->GetTypeInfoByName(Type.m_szType);
        ASSERT_NE(pType, nullptr) << Type.m_szType;
        for (const char* szDeclaration : Type.m_Declarations)
            EXPECT_NE(pType->GetMethodByDecl(szDeclaration), nullptr) << Type.m_szType << " " << szDeclaration;
    }

    // Each handler class with the function type its callback takes.
    const std::pair<const char*, const char*> aHandlers[] = {
        {"CBombExplodedEventHandler", "void BombExplodedEvent(CBomb@, uint)"},
        {"CExplosiveBarrelExplodedEventHandler", "void ExplosiveBarrelExplodedEvent(CExplosiveBarrel@, uint)"},
        {"CTowerEventHandler", "void TowerEvent(CEngineTower@)"},
        {"CAlienEventHandler", "void AlienEvent(CAlien@)"},
        {"CPlayerToolEventHandler", "void PlayerToolEvent(CPlayerTool@)"},
        {"CZapperEventHandler", "void ZapperEvent(CZapper@)"},
        {"CTowerBuiltEventHandler", "void TowerBuiltEvent(CBuildTower@, CDeckElement@)"},
        {"CGearCountChangedHandler", "void GearCountChanged(uint, uint)"},
        {"CCowEventHandler", "void CowEvent(CCow@)"},
        {"CPositionChangedEventHandler", "void PositionChangedEvent(const CFloat2&in)"},
        {"CCogGeneratedEventHandler", "void CogGeneratedEvent()"},
        {"CDeckObjectEventHandler", "void DeckObjectEvent(CDeckObject@)"},
        {"CPortalEventHandler", "void PortalEvent(CPortal@)"},
        {"CNinjaLogHitEventHandler", "void NinjaLogHitEvent()"},
        {"CEndLevelEventHandler", "void EndLevelEvent(LevelEnding)"},
        {"CStartLevelEventHandler", "void StartLevelEvent()"},
        {"CPreviewEventHandler", "void PreviewEvent()"},
        {"CGameEventHandler", "void GameEvent()"},
        {"CApplicationMouseButtonEventHandler",
         "bool ApplicationMouseButtonEvent(const CMouseInfo@, MouseButton, bool)"},
        {"CApplicationKeyEventHandler", "bool ApplicationKeyEvent(const CKeyboardInfo@, ScanCode, bool)"},
        {"CLoadEndedEventHandler", "void LoadEndedEvent()"},
        {"CSkillEventHandler", "void SkillEvent(CEngineSkill@)"},
        {"CAchievementEventHandler", "void AchievementEvent(CAchievement@)"},
    };
    for (const auto& [szHandler, szFuncdef] : aHandlers)
    {
        asITypeInfo* pHandler = Engine()->GetTypeInfoByName(szHandler);
        ASSERT_NE(pHandler, nullptr) << szHandler;
        // A handler holds its listener and a listener usually holds its handler. Counting
        // references cannot free such a ring, so the handler classes have to take part in garbage
        // collection.
        EXPECT_NE(pHandler->GetFlags() & asOBJ_GC, 0u) << szHandler;
        const std::string strFuncdef = std::string(szFuncdef);
        // Cuts the name out between the first space and the first bracket. For "void GameEvent()"
        // these are at 4 and 14, so nine characters from position 5 are taken: "GameEvent". The
        // return type must therefore be a single word.
        const std::string strName = strFuncdef.substr(strFuncdef.find(' ') + 1, strFuncdef.find('(') - strFuncdef.find(' ') - 1);
        const std::string strSetCallback = "void SetCallback(IEventHandler@, " + strName + "@)";
        EXPECT_NE(pHandler->GetMethodByDecl(strSetCallback.c_str()), nullptr) << szHandler;
        asITypeInfo* pFuncdef = nullptr;
        // Function types are searched by index until the first one of that name is found. The
        // search compares the bare name, and the full signature is compared afterwards.
        for (asUINT i = 0; i < Engine()->GetFuncdefCount() && pFuncdef == nullptr; ++i)
        {
            if (strName == Engine()->GetFuncdefByIndex(i)->GetName())
                pFuncdef = Engine()->GetFuncdefByIndex(i);
        }
        ASSERT_NE(pFuncdef, nullptr) << strName;
        // Here the text itself is compared with what the engine prints, so unlike in the method
        // table the spacing must match the engine's: a comma and one space between arguments and
        // no parameter names.
        EXPECT_EQ(std::string(pFuncdef->GetFuncdefSignature()->GetDeclaration(false)), strFuncdef);
    }
    EXPECT_NE(Engine()->GetGlobalFunctionByDecl("CGame@ GetGame()"), nullptr);
    EXPECT_NE(Engine()->GetGlobalFunctionByDecl("void ExitGame()"), nullptr);
    EXPECT_NE(Engine()->GetTypeInfoByName("ITargetable"), nullptr);
}

// The compile fuzzer's seeds for the game interface must stay scripts that
// compile, or they stop reaching past the declaration checks.
TEST_F(ScriptAPITest, TheFuzzSeedsOfTheGameInterfaceCompile)
{
    // The seeds lie outside the fixtures folder, so the path climbs two folders from it. An
    // unopened file ends the test, because an empty source would compile and hide the loss.
    for (const char* szSeed : {"seed-game-api", "seed-game-menus"})
    {
        SCOPED_TRACE(szSeed);
        std::ifstream File(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../fuzz/corpus/script_compile/" + szSeed);
        ASSERT_TRUE(File.good());
        // The inner brackets around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string strSource((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(Build(strSource));
    }
}

// One source and whether the compiler must accept it; m_szWhat names the case in a failure
// message.
struct SCompileCase
{
    const char* m_szWhat;
    const char* m_szSource;
    bool m_bCompiles;
};

// Guards the limits of the interface at compile time. The refused sources matter as much as the
// accepted ones: an additional factory, assignment or implicit cast would let one of them compile.
TEST_F(ScriptAPITest, ValueTypesAreDeclaredReferenceTypesComeOnlyFromGettersAndHandlerClassesStayApart)
{
    // A zapper becomes a tool by itself, through opImplCast, while the way back needs a written
    // cast. CStartLevelEventHandler and CPreviewEventHandler both call functions without arguments
    // and are still different types, so one is refused where the other is asked for.
    // CDeckElementTemplate can be copied when declared but not assigned later.
    const SCompileCase aCases[] = {
        {"value types", "void f() { CSlot s; CSlot t = s; CDeckElementTemplate e; CDeckElementTemplate c(e); }", true},
        {"a deck", "void f() { CDeck d; }", false},
        {"a level by its factory", "void f() { CLevel@ l = CLevel(); }", false},
        {"a player", "void f() { CPlayer p; }", false},
        {"a template has no assignment", "void f() { CDeckElementTemplate a; CDeckElementTemplate b; a = b; }", false},
        {"the zapper is a tool", "void f(CZapper@ z) { CPlayerTool@ t = z; }", true},
        {"a tool is no zapper without a cast", "void f(CPlayerTool@ t) { CZapper@ z = t; }", false},
        {"no cast between deck objects and deck elements", "void f(CDeckObject@ o) { CDeckElement@ e = o; }", false},
        {"the handler of its class", "void f(CLevel@ l) { l.RegisterToEventLevelStarted(CStartLevelEventHandler()); }",
         true},
        {"the handler of another class with the same arguments",
         "void f(CLevel@ l) { l.RegisterToEventLevelStarted(CPreviewEventHandler()); }", false},
        {"an alien handler for a cow event", "void f(CCow@ c) { c.RegisterToEventTeleported(CAlienEventHandler()); }",
         false},
    };
    // Each Build discards the module before it, so a refused source leaves nothing behind for the
    // next case.
    for (const SCompileCase& Case : aCases)
        EXPECT_EQ(Build(Case.m_szSource), Case.m_bCompiles) << Case.m_szWhat;
}

TEST_F(ScriptAPITest, LevelEndingValuesAndTheGameGlobal)
{
    // Packs the four values into one number, a decimal digit each. Lose 0, Win 1, Restart 2 and
    // End 3 give 0 + 100 + 20 + 3 = 123, so two swapped values would change the result.
    ASSERT_TRUE(Build("int Endings() { return int(LevelEnding::Lose) * 1000 + int(LevelEnding::Win) * 100 + int(LevelEnding::Restart) * 10 + int(LevelEnding::End); }"
                      "bool NoGame() { return GetGame() is null; }"));
    // A value the sum cannot give, so an answer that was not read shows up as -1.
    int iValue = -1;
    EXPECT_EQ(Run("int Endings()", [&](asIScriptContext* _p) { iValue = int(_p->GetReturnDWord()); }), "");
    EXPECT_EQ(iValue, 123);
    // The fixture has a player and a map but no game, so the script's GetGame must answer null.
    // Starting from false makes sure that the script's own answer is what passes.
    bool bNoGame = false;
    EXPECT_EQ(Run("bool NoGame()", [&](asIScriptContext* _p) { bNoGame = _p->GetReturnByte() != 0; }), "");
    EXPECT_TRUE(bNoGame);
}

// ---- Handlers ----

// A listener per name: "once" unregisters itself in its first call, "throw"
// raises a script exception.
const char g_szListeners[] = R"(
class Listener : IEventHandler
{
    CString m_Name;
    CGearCountChangedHandler@ m_Handler;
    Listener(const CString&in _Name)
    {
        m_Name = _Name;
        @m_Handler = CGearCountChangedHandler();
        m_Handler.SetCallback(this, GearCountChanged(this.OnChange));
    }
    ~Listener() { Record("gone " + m_Name); }
    void OnChange(uint _Old, uint _New)
    {
        Record(m_Name);
        RecordInt(_Old);
        RecordInt(_New);
        if (m_Name == "once")
            TestPlayer().UnregisterFromEventCogCountChanged(m_Handler);
        if (m_Name == "throw")
        {
            CDeck@ d = null;
            d.Clear();
        }
    }
}
Listener@ g_A;
Listener@ g_B;
void Subscribe(const CString&in _A, const CString&in _B)
{
    @g_A = Listener(_A);
    @g_B = Listener(_B);
    TestPlayer().RegisterToEventCogCountChanged(g_A.m_Handler);
    TestPlayer().RegisterToEventCogCountChanged(g_B.m_Handler);
}
void SubscribeOnceAndTwo() { Subscribe("once", "two"); }
void SubscribeThrowAndTwo() { Subscribe("throw", "two"); }
void SubscribeOneAndTwo() { Subscribe("one", "two"); }
void Drop() { @g_A = null; @g_B = null; }
void Unsubscribe()
{
    TestPlayer().UnregisterFromEventCogCountChanged(g_A.m_Handler);
    TestPlayer().UnregisterFromEventCogCountChanged(g_B.m_Handler);
}
void Cycle() { Listener@ l = Listener("cycle"); }
void SubscribeTwice()
{
    @g_A = Listener("twice");
    TestPlayer().RegisterToEventCogCountChanged(g_A.m_Handler);
    TestPlayer().RegisterToEventCogCountChanged(g_A.m_Handler);
}
void UnsubscribeA() { TestPlayer().UnregisterFromEventCogCountChanged(g_A.m_Handler); }
)";

// A handler that unregisters itself while the event is being raised must not make the event skip
// the next one.
TEST_F(ScriptAPITest, HandlersRunInOrderAndMayLeaveDuringTheirOwnCall)
{
    ASSERT_TRUE(Build(g_szListeners));
    EXPECT_EQ(Run("void SubscribeOnceAndTwo()"), "");
    // The first change, 0 to 5, reaches both listeners although "once" leaves in the middle of it.
    // The second, 5 to 7, reaches "two" alone.
    Player().AddCogs(5);
    Player().AddCogs(2);
    EXPECT_EQ(g_Records, (Strings{"once", "0", "5", "two", "0", "5", "two", "5", "7"}));
    // The handler of "once" has gone already; unregistering it again must pass without a script
    // exception.
    EXPECT_EQ(Run("void Unsubscribe()"), "");
    g_Records.clear();
    Player().AddCogs(1);
    EXPECT_TRUE(g_Records.empty());
    // The list is shared by the tests of this process, so an entry left here would still be there
    // for the next one.
    EXPECT_EQ(TD::CGameSubscriptions::Get().GetCount(), 0u);
}

// A handler that answers every change of the cogs with another change (a
// script's mistake) would have its changes told to it for ever, one call
// after the other, each within its own budget: the chain is stopped with a
// report, the count stays what the changes made it, and later changes are
// told again.
TEST_F(ScriptAPITest, HandlersThatAlwaysChangeTheCogsAgainAreStoppedWithAReport)
{
    // The listener answers with AddCogs(0), which is told as a change but leaves the count alone.
    // The count can then be checked exactly, however long the chain ran.
    ASSERT_TRUE(Build(R"(
uint g_Calls = 0;
class Echo : IEventHandler
{
    CGearCountChangedHandler@ m_Handler;
    Echo()
    {
        @m_Handler = CGearCountChangedHandler();
        m_Handler.SetCallback(this, GearCountChanged(this.OnChange));
    }
    void OnChange(uint _Old, uint _New)
    {
        // A stop of its own, so that a game without one still ends the test.
        if (++g_Calls < 100000)
            TestPlayer().AddCogs(0);
    }
}
Echo@ g_Echo;
void Subscribe() { @g_Echo = Echo(); TestPlayer().RegisterToEventCogCountChanged(g_Echo.m_Handler); }
void Unsubscribe() { TestPlayer().UnregisterFromEventCogCountChanged(g_Echo.m_Handler); }
uint Calls() { uint u = g_Calls; g_Calls = 0; return u; }
)"));
    EXPECT_EQ(Run("void Subscribe()"), "");
    // Reads the script's counter and sets it back to zero in the same call, so that two chains can
    // be measured apart.
    auto Calls = [this] {
        uint32_t uCalls = 0;
        EXPECT_EQ(Run("uint Calls()", [&](asIScriptContext* _p) { uCalls = _p->GetReturnDWord(); }), "");
        return uCalls;
    };
    {
        // Collects the reports raised while the chain runs. The report has to name the event, so
        // that a script's author can find the handler at fault.
        TestSupport::CAssertionRecorder Reports;
        Player().AddCogs(5);
        EXPECT_TRUE(Reports.Contains("CogCountChanged")) << testing::PrintToString(Reports.GetReports());
    }
    EXPECT_EQ(Player().GetCogCount(), 5u);
    const uint32_t uCalls = Calls();
    // Two calls or more show that the change made inside the handler was told again. Fewer than
    // 100000 show that the game ended the chain, not the script's own stop.
    EXPECT_GE(uCalls, 2u);
    EXPECT_LT(uCalls, 100000u);
    {
        TestSupport::CAssertionRecorder Reports;
        Player().RemoveCogs(2);
    }
    EXPECT_EQ(Player().GetCogCount(), 3u);
    // The second change starts a new chain of the same length. Had the first one used up a limit
    // for good, or left the event blocked, this count would be smaller.
    EXPECT_EQ(Calls(), uCalls);
    EXPECT_EQ(Run("void Unsubscribe()"), "");
}

// One handler registered twice is two entries: called twice a raise, and
// each unregistration takes one of them away.
TEST_F(ScriptAPITest, AHandlerRegisteredTwiceRunsTwiceUntilUnregisteredTwice)
{
    ASSERT_TRUE(Build(g_szListeners));
    EXPECT_EQ(Run("void SubscribeTwice()"), "");
    Player().AddCogs(1);
    // Both entries hear the same change from 0 to 1. After one unregistration the change from 1 to
    // 2 is heard once, and after the second nothing is heard.
    EXPECT_EQ(g_Records, (Strings{"twice", "0", "1", "twice", "0", "1"}));
    EXPECT_EQ(Run("void UnsubscribeA()"), "");
    g_Records.clear();
    Player().AddCogs(1);
    EXPECT_EQ(g_Records, (Strings{"twice", "1", "2"}));
    EXPECT_EQ(Run("void UnsubscribeA()"), "");
    g_Records.clear();
    Player().AddCogs(1);
    EXPECT_TRUE(g_Records.empty());
    EXPECT_EQ(TD::CGameSubscriptions::Get().GetCount(), 0u);
}

// A script's key handler that answers true has run, and the event still
// hears false: a script never marks a key as handled.
TEST_F(ScriptAPITest, AKeyHandlerAnsweringTrueIsHeardAsFalse)
{
    // Static, because the function given to the engine has to be a plain function pointer: the
    // lambda can capture nothing, and the plus sign before it forces that conversion.
    static TD::ScriptHandler::Key* s_pKept = nullptr;
    Scripting::RegisterGlobalFunction(&m_Compiler, "void Keep(CApplicationKeyEventHandler@)",
                                      +[](TD::ScriptHandler::Key* _pHandler) { s_pKept = _pHandler; });
    // Make hands over only the handler. The KeyWatch object is then named by no script variable
    // and lives on because the handler holds it as the listener of its callback.
    ASSERT_TRUE(Build(R"(
class KeyWatch : IEventHandler
{
    CApplicationKeyEventHandler@ m_Handler;
    KeyWatch()
    {
        @m_Handler = CApplicationKeyEventHandler();
        m_Handler.SetCallback(this, ApplicationKeyEvent(this.OnKey));
    }
    bool OnKey(const CKeyboardInfo@ _Keyboard, ScanCode _Key, bool _bHandled)
    {
        Record("key");
        return true;
    }
}
void Make() { Keep(KeyWatch().m_Handler); }
)"));
    EXPECT_EQ(Run("void Make()"), "");
    ASSERT_NE(s_pKept, nullptr);
    const Engine::CKeyboard Keyboard;
    // The handler is called directly, as the event would call it, with a native keyboard and key.
    // The record proves that the script's function ran, so the false is not that of a call that
    // did not happen.
    EXPECT_FALSE(s_pKept->Call(Keyboard, Engine::KeyScanCode::Return, false));
    EXPECT_EQ(g_Records, Strings{"key"});
    // The reference the script handed over.
    std::exchange(s_pKept, nullptr)->Release();
}

// A script exception ends that handler's call alone, told with the script's
// own words wherever the script runs; the event goes on to the next handler.
TEST_F(ScriptAPITest, AnExceptionInAHandlerIsReportedWithItsCause)
{
    ASSERT_TRUE(Build(g_szListeners));
    EXPECT_EQ(Run("void SubscribeThrowAndTwo()"), "");
    std::string strReport;
    // The listener writes to a local string by reference, so the previous one must be put back
    // before this test returns. The exchange also confines the capture to the one AddCogs call.
    const Scripting::ScriptFailureListener Previous = Scripting::SetScriptFailureListener(
        [&strReport](const Scripting::SScriptFailure& _Failure) { strReport += _Failure.m_strWhat; });
    // The script's exception must not come out as a C++ exception through the player's code, which
    // would cut the event short.
    EXPECT_NO_THROW(Player().AddCogs(3));
    Scripting::SetScriptFailureListener(Previous);
    // The words come from the engine: the listener calls Clear on a null CDeck handle.
    EXPECT_NE(strReport.find("Null pointer access"), std::string::npos) << strReport;
    // "throw" records its name and both values before it raises the exception, so its call shows
    // in full. The entries of "two" after it show that the event went on.
    EXPECT_EQ(g_Records, (Strings{"throw", "0", "3", "two", "0", "3"}));
    EXPECT_EQ(Player().GetCogCount(), 3u);
    // An exception does not unsubscribe a handler, so both are taken out here.
    EXPECT_EQ(Run("void Unsubscribe()"), "");
}

TEST_F(ScriptAPITest, AHandlerDroppedWhileSubscribedStaysAliveUntilItsSubscriptionGoes)
{
    ASSERT_TRUE(Build(g_szListeners));
    EXPECT_EQ(Run("void SubscribeOneAndTwo()"), "");
    // Drop clears the script's last names for the listeners. The full collection after it would
    // free them if the subscriptions did not count as holders.
    EXPECT_EQ(Run("void Drop()"), "");
    Engine()->GarbageCollect(asGC_FULL_CYCLE);
    g_Records.clear();
    // The subscriptions hold the handlers, and the handlers their listeners.
    Player().AddCogs(4);
    EXPECT_EQ(g_Records, (Strings{"one", "0", "4", "two", "0", "4"}));
    g_Records.clear();
    // With the subscriptions gone, only the rings of listener and handler are left. The collector
    // has to break them before the destructors record their names.
    TD::ReleaseScriptSubscriptions();
    Engine()->GarbageCollect(asGC_FULL_CYCLE);
    // The collector frees the two in an order of its own.
    EXPECT_THAT(g_Records, testing::UnorderedElementsAre("gone one", "gone two"));
    Player().AddCogs(1);
    // The size is still that of the two "gone" records, so the last change reached no handler.
    EXPECT_EQ(g_Records.size(), 2u);
}

// A program going takes out the handlers running its functions, also one
// given its function only after it was registered: that handler must not
// keep running a gone level's script.
TEST_F(ScriptAPITest, AHandlerArmedAfterItsRegistrationGoesWithItsProgram)
{
    // SetCallback comes after the registration, so at that moment the handler has no function from
    // which its module could be told. The module's end has to find it all the same.
    ASSERT_TRUE(Build(R"(
class Late : IEventHandler
{
    CGearCountChangedHandler@ m_Handler;
    void OnChange(uint _Old, uint _New) { Record("late"); }
}
Late@ g_Late;
void Subscribe()
{
    @g_Late = Late();
    @g_Late.m_Handler = CGearCountChangedHandler();
    TestPlayer().RegisterToEventCogCountChanged(g_Late.m_Handler);
    g_Late.m_Handler.SetCallback(g_Late, GearCountChanged(g_Late.OnChange));
}
)"));
    EXPECT_EQ(Run("void Subscribe()"), "");
    Player().AddCogs(1);
    // The handler works although it was armed late, which shows that the silence after
    // ForgetModule comes from that call.
    EXPECT_EQ(g_Records, Strings{"late"});
    g_Records.clear();
    // The module itself stays loaded; only its subscriptions are dropped. The script's global
    // still holds the listener and its handler, so being alive is not enough to be called.
    TD::CGameSubscriptions::Get().ForgetModule(m_pModule);
    Player().AddCogs(1);
    EXPECT_TRUE(g_Records.empty());
    EXPECT_EQ(TD::CGameSubscriptions::Get().GetCount(), 0u);
}

// The listener here was not subscribed anywhere. When Cycle returns, its local handle goes, but
// listener and handler still hold each other, so the destructor's record can only come from the
// collector.
TEST_F(ScriptAPITest, AHandlerAndItsListenerInACycleAreCollected)
{
    ASSERT_TRUE(Build(g_szListeners));
    EXPECT_EQ(Run("void Cycle()"), "");
    Engine()->GarbageCollect(asGC_FULL_CYCLE);
    EXPECT_EQ(g_Records, Strings{"gone cycle"});
}

// Follows one alien handle through its life: passed to the handler, kept by the script, used while
// the actor still exists and refused once it is gone.
TEST_F(ScriptAPITest, AlienDestroyedReachesTheScriptWithTheAlien)
{
    ASSERT_TRUE(Build(R"(
class Watch : IEventHandler
{
    CAlienEventHandler@ m_Handler;
    CAlien@ m_Last;
    Watch()
    {
        @m_Handler = CAlienEventHandler();
        m_Handler.SetCallback(this, AlienEvent(this.OnAlien));
        TestMap().RegisterToEventAlienDestroyed(m_Handler);
    }
    void OnAlien(CAlien@ _Alien) { @m_Last = _Alien; Record(_Alien is null ? "null" : "alien"); }
}
Watch@ g_Watch;
void Start() { @g_Watch = Watch(); }
void Zapped() { Record(g_Watch.m_Last.IsZapped() ? "zapped" : "calm"); }
void Stop() { TestMap().UnregisterFromEventAlienDestroyed(g_Watch.m_Handler); @g_Watch = null; }
)"));
    EXPECT_EQ(Run("void Start()"), "");
    auto Grunt = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
    auto* pCreep = Place<TD::CCreep>(Grunt, TileCenter(1, 1));
    ASSERT_NE(pCreep, nullptr);
    // Leaving the map raises the event, while the creep object itself still exists. That is why
    // the script can ask the kept handle afterwards and gets "calm" instead of an exception.
    m_pMap->RemoveCreep(pCreep);
    EXPECT_EQ(g_Records, Strings{"alien"});
    EXPECT_EQ(Run("void Zapped()"), "");
    EXPECT_EQ(g_Records, (Strings{"alien", "calm"}));
    // Once the alien is gone the handle the script kept is stale.
    pCreep->Destroy();
    // Destroy alone is not what the test relies on; the map's update runs before the handle is
    // tried again.
    m_pMap->Update(0.1f);
    // The stale handle raises a script exception with a text of its own, where a raw pointer would
    // read freed memory.
    EXPECT_NE(Run("void Zapped()").find("The actor was destroyed"), std::string::npos);
    // Takes the handler off the map and drops the script's listener, and with it the kept alien
    // handle.
    EXPECT_EQ(Run("void Stop()"), "");
}

// IsZapped is the zapper's hit flash, not the blink of any damage; the
// preview is the alien's own "Idle" under the name it gives it now (an
// alien under cover previews its cover).
TEST_F(ScriptAPITest, AnAlienIsZappedByTheHitFlashAndPreviewsItsOwnIdle)
{
    // The registered lambda captures nothing and reads this variable at each call. One script
    // function therefore serves both aliens, whichever the test has put here last.
    static TD::CCreep* s_pAlien = nullptr;
    Scripting::GuiBinding::RegisterCheckedGlobal(&m_Compiler, "CAlien@ TestAlien()", []() { return s_pAlien; });
    ASSERT_TRUE(Build(R"(
void Zapped() { Record(TestAlien().IsZapped() ? "zapped" : "calm"); }
void Preview() { Record(TestAlien().GetPreviewAnimationName().GetFullFileName()); }
)"));
    auto Incognito = MakeTemplate<TD::CCreepTemplate>("Data/Incognito.ahstemplate", "Incognito");
    // Both animations exist with file names of their own, so the recorded name tells which one was
    // chosen. With "Idle" alone missing, a wrong choice could not be told from a fallback.
    for (const char* szName : {"Idle", "IdleUnderCover"})
    {
        const std::string strFile = std::string("Data/") + szName + ".ahsanim";
        auto Animation = MakeAnimation(strFile.c_str(), 1.0f);
        // The script answers with the animation's file name, so the name has to be set on the
        // resource made here.
        Animation->SetFileName(Base::CFileName(strFile));
        Incognito->AddAnimation(szName, Animation);
    }
    s_pAlien = Place<TD::CCreep>(Incognito, TileCenter(1, 1));
    ASSERT_NE(s_pAlien, nullptr);
    EXPECT_EQ(Run("void Preview()"), "");

    auto Grunt = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
    TD::CCreepTemplate::CValues Values;
    // Well above the 10 points of damage dealt below, so that the alien survives to be asked
    // again.
    Values.m_fHitPoints = 100.0f;
    Grunt->SetValues(Values);
    s_pAlien = Place<TD::CCreep>(Grunt, TileCenter(1, 2));
    ASSERT_NE(s_pAlien, nullptr);
    EXPECT_EQ(Run("void Zapped()"), "");
    s_pAlien->Damage(10.0f);
    // Makes sure the blink of damage is really on. Without this check the second "calm" would say
    // nothing about telling the two effects apart.
    ASSERT_TRUE(s_pAlien->IsDamageBlinking());
    EXPECT_EQ(Run("void Zapped()"), "");
    m_pMap->Update(0.5f);
    s_pAlien->Zap();
    EXPECT_EQ(Run("void Zapped()"), "");
    // The expected name goes through CFileName as the script's answer does, so both are written
    // out in the same full form.
    const std::string strUnderCover(Base::CFileName("Data/IdleUnderCover.ahsanim").GetFullFileName().c_str());
    EXPECT_EQ(g_Records, (Strings{strUnderCover, "calm", "calm", "zapped"}));
    // The static outlives the test, while the alien belongs to this fixture's map.
    s_pAlien = nullptr;
}

// ---- The API of the deck, the player and the tools ----

TEST_F(ScriptAPITest, DeckSlotsAndCogsThroughTheScript)
{
    // A second template beside the cannon, so that slots can differ in template as well as in name
    // and cost.
    auto Other = MakeTemplate<TD::CTowerTemplate>("Data/Other.ahstemplate", "CannonTower");
    // FullDeck works on slots taken from the player and needs them offered first. The two Past
    // functions record "after" only if the bad index did not stop them. Cogs brings the count near
    // its upper end and ends with the largest 32-bit number.
    ASSERT_TRUE(Build(R"(
void FullDeck()
{
    CPlayer@ p = TestPlayer();
    CDeck@ d = p.GetDeck();
    for (uint i = 0; i < p.GetSlotCount(); ++i)
        d.AddSlot(p.GetSlot(i));
    RecordInt(d.GetSlotCount());
    RecordInt(d.GetMaxSlotCount());
    RecordInt(p.GetSlotCount());
    CSlot any = p.GetSlot(0);
    any.SetName("any");
    d.RemoveSlot(any);
    RecordInt(d.GetSlotCount());
    Record(d.GetSlot(0).GetName());
    Record(d.GetSlot(1).GetName());
    CSlot copy;
    copy = d.GetSlot(1);
    Record(copy.IsEmtpy() ? "empty" : "full");
    RecordInt(copy.GetCost());
    CFileName none;
    copy.SetTemplate(none);
    Record(copy.IsEmtpy() ? "empty" : "full");
    RecordInt(copy.GetCost());
}
void EmptySlot() { CSlot s; Record(s.IsEmtpy() ? "empty" : "full"); }
void PastTheDeck() { CSlot s = TestPlayer().GetDeck().GetSlot(9); Record("after"); }
void PastThePlayer() { CSlot s = TestPlayer().GetSlot(5); Record("after"); }
void Cogs()
{
    CPlayer@ p = TestPlayer();
    p.AddCogs(9990);
    p.AddCogs(8);
    RecordInt(p.GetCogCount());
    p.RemoveCogs(9998);
    p.AddCogs(9990);
    p.AddCogs(9);
    RecordInt(p.GetCogCount());
    p.AddCogs(4294967295);
    RecordInt(p.GetCogCount());
}
)"));
    // Five slots (cannon, other, cannon, other, cannon) offered by the player.
    for (int i = 0; i < 5; ++i)
    {
        TD::CSlot Slot;
        // Even slots take the cannon and odd ones the other template. The handle is converted
        // explicitly so that both sides of the choice have one type.
        Slot.SetTemplate(i % 2 == 0 ? Cannon() : Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Other));
        Slot.SetName(i == 0 ? "s0" : "s" + std::to_string(i));
        Slot.SetCost(uint32_t(10 + i));
        Player().AddSlot(Slot);
    }
    // The deck takes s0 to s3. The slot named "any" is a copy of s0, and removing it takes s0 by
    // its template while s2, with the same one, stays; s1, s2 and s3 are left. The copy made of
    // index 1 is s2, whose cost is 10 + 2 = 12.
    EXPECT_EQ(Run("void FullDeck()"), "");
    // Four of five fit; removal takes the first slot of that template only;
    // a copied slot keeps every field; no template's name empties the slot
    // and leaves its cost.
    EXPECT_EQ(g_Records, (Strings{"4", "4", "5", "3", "s1", "s2", "full", "12", "empty", "12"}));
    g_Records.clear();
    EXPECT_EQ(Run("void EmptySlot()"), "");
    EXPECT_EQ(g_Records, Strings{"empty"});
    g_Records.clear();
    // Index 9 lies beyond the deck, and 5 is the first index beyond the player's five slots. The
    // exception ends the function at that statement, so "after" is not recorded.
    EXPECT_EQ(Run("void PastTheDeck()"), "Index out of range");
    EXPECT_EQ(Run("void PastThePlayer()"), "Index out of range");
    EXPECT_TRUE(g_Records.empty());
    // 9990 + 8 gives 9998, which is accepted. After going back to 0 and up to 9990, adding 9 would
    // make 9999 and is refused whole, not cut to 9998. Adding 4294967295 would wrap to 9989 in 32
    // bits, and the count stays at 9990.
    EXPECT_EQ(Run("void Cogs()"), "");
    // 9999 is never reached, and no amount wraps around.
    EXPECT_EQ(g_Records, (Strings{"9998", "9990", "9990"}));
}

TEST_F(ScriptAPITest, HandToolsFromTheScript)
{
    // The handlers are registered through a CPlayerTool handle that holds the zapper. The
    // callbacks receive the base type too, so casting back inside them checks that the tool's real
    // class survives the trip.
    ASSERT_TRUE(Build(R"(
class Tools : IEventHandler
{
    CPlayerToolEventHandler@ m_Grabbed;
    CPlayerToolEventHandler@ m_Dropped;
    Tools()
    {
        @m_Grabbed = CPlayerToolEventHandler();
        m_Grabbed.SetCallback(this, PlayerToolEvent(this.OnGrabbed));
        @m_Dropped = CPlayerToolEventHandler();
        m_Dropped.SetCallback(this, PlayerToolEvent(this.OnDropped));
        CPlayerTool@ t = TestPlayer().GetZapperTool();
        t.RegisterToEventGrabbed(m_Grabbed);
        t.RegisterToEventDropped(m_Dropped);
    }
    void OnGrabbed(CPlayerTool@ _Tool) { Record(cast<CZapper>(_Tool) is null ? "grab other" : "grab zapper"); }
    void OnDropped(CPlayerTool@ _Tool) { Record(cast<CCowBell>(_Tool) is null ? "drop zapper" : "drop bell"); }
}
Tools@ g_Tools;
void Toggle()
{
    @g_Tools = Tools();
    CPlayerHand@ h = TestPlayer().GetPlayerHand();
    CZapper@ z = TestPlayer().GetZapperTool();
    Record(z.IsLocked() ? "locked" : "open");
    h.ToggleZapper();
    Record(h.IsUsingTool() ? "in hand" : "empty hand");
    z.Unlock();
    h.ToggleZapper();
    Record(h.IsUsingTool() ? "in hand" : "empty hand");
    h.ToggleZapper();
    Record(h.IsUsingTool() ? "in hand" : "empty hand");
    CPlayerTool@ t = TestPlayer().GetCowBellTool();
    Record(cast<CZapper>(t) is null ? "bell is no zapper" : "wrong");
}
void Stop()
{
    CPlayerTool@ t = TestPlayer().GetZapperTool();
    t.UnregisterFromEventGrabbed(g_Tools.m_Grabbed);
    t.UnregisterFromEventDropped(g_Tools.m_Dropped);
}
)"));
    EXPECT_EQ(Run("void Toggle()"), "");
    // The zapper starts locked, so the first toggle leaves the hand empty and raises no event.
    // After Unlock, "grab zapper" stands before "in hand" because the handler runs inside
    // ToggleZapper; the drop goes the same way. The cow bell cast to a zapper gives null.
    EXPECT_EQ(g_Records, (Strings{"locked", "empty hand", "grab zapper", "in hand", "drop zapper", "empty hand",
                                  "bell is no zapper"}));
    // Both handlers leave the tool, so that no subscription of this script remains in the shared
    // list.
    EXPECT_EQ(Run("void Stop()"), "");
}

// Entries of actors that died are let go while scripts go on subscribing,
// and looking for them costs each subscription a bounded share: a level's
// script subscribing once per alien does not go over the whole list again
// for each.
TEST(GameSubscriptionsTest, EntriesOfDeadOwnersAreLetGoAtACostLinearInTheSubscriptions)
{
    // Static, so that the lambda below can count without capturing. It is set to zero in the body
    // because a static keeps its value when the test is repeated in one process.
    static int s_iReleased = 0;
    s_iReleased = 0;
    const auto Remove = [](void*, void*) {};
    const auto Release = [](void*) { ++s_iReleased; };
    TD::CGameSubscriptions& Subscriptions = TD::CGameSubscriptions::Get();
    ASSERT_EQ(Subscriptions.GetCount(), 0u);
    // The counter belongs to the singleton and is not reset here, so the test works with the
    // difference from this value.
    const uint64_t uCheckedBefore = Subscriptions.GetOwnersChecked();
    constexpr int kDying = 1000;
    constexpr int kLiving = 3000;
    {
        // The actors die at the end of this block while their 1000 entries stay in the list. The
        // handle id stored with each entry is what tells later that its owner is gone, since the
        // bare pointer cannot.
        std::vector<std::unique_ptr<Base::CActor>> Actors;
        for (int i = 0; i < kDying; ++i)
        {
            Actors.push_back(std::make_unique<Base::CActor>());
            Subscriptions.Track(Actors.back().get(), Actors.back()->GetHandleId(), nullptr, nullptr, Remove,
                                Release);
        }
    }
    // Only the address of this variable matters; it serves as owner and as key. The empty handle
    // id names no actor, so these entries are not taken for those of a dead one.
    int iKey = 0;
    for (int i = 0; i < kLiving; ++i)
        Subscriptions.Track(&iKey, {}, &iKey, nullptr, Remove, Release);
    // No cleaning was asked for: the 3000 later calls of Track released the 1000 dead entries
    // along the way and left the living ones alone.
    EXPECT_EQ(s_iReleased, kDying);
    EXPECT_EQ(Subscriptions.GetCount(), size_t(kLiving));
    // The bound is 4 * (1000 + 3000) = 16000 checks. Going over the list anew for each living
    // entry would take at least about 3000 * 3000 / 2, or 4.5 million.
    EXPECT_LE(Subscriptions.GetOwnersChecked() - uCheckedBefore, uint64_t(4 * (kDying + kLiving)));
    Subscriptions.Clear();
    // Clear releases the living entries as well, 4000 releases in all. One more would mean that an
    // entry was released twice.
    EXPECT_EQ(s_iReleased, kDying + kLiving);
}

// A level's program going lets go of all its handlers in one pass over the
// list, however many it subscribed among those of the menus' program.
TEST(GameSubscriptionsTest, ForgettingAModuleLetsItsManyHandlersGoAndKeepsTheOthers)
{
    static int s_iReleased = 0;
    s_iReleased = 0;
    const auto Remove = [](void*, void*) {};
    const auto Release = [](void*) { ++s_iReleased; };
    TD::CGameSubscriptions& Subscriptions = TD::CGameSubscriptions::Get();
    ASSERT_EQ(Subscriptions.GetCount(), 0u);
    // The two variables stand for two modules. They are told apart by address alone, so their
    // equal values do not matter.
    const int iLevel = 0;
    const int iMenus = 0;
    int iKey = 0;
    // Enough that letting them go one erase at a time would not end in the
    // life of a test run.
    constexpr int kEach = 200000;
    // The entries of both modules alternate, so those to be forgotten are spread over the whole
    // list. Erasing them singly from an array would move the remaining ones again and again.
    for (int i = 0; i < kEach; ++i)
    {
        Subscriptions.Track(&iKey, {}, &iKey, nullptr, Remove, Release, &iLevel);
        Subscriptions.Track(&iKey, {}, &iKey, nullptr, Remove, Release, &iMenus);
    }
    Subscriptions.ForgetModule(&iLevel);
    // Only the handlers tracked with the first module's address were released, and the same number
    // stays for the other.
    EXPECT_EQ(s_iReleased, kEach);
    EXPECT_EQ(Subscriptions.GetCount(), size_t(kEach));
    Subscriptions.Clear();
    // The entries that stayed are released by Clear: 400000 in all, once each.
    EXPECT_EQ(s_iReleased, 2 * kEach);
}

// A script that unsubscribes its many handlers one by one: each finds its
// own entry without going over the others, and the first of the same pair
// made is the one that goes.
TEST(GameSubscriptionsTest, UnsubscribingEachOfManyFindsItsEntryAtOnce)
{
    // Remove is given the handler passed to Track, here a number dressed as a pointer and not read
    // through. The list thus shows which entry was taken out, and in what order.
    static std::vector<intptr_t> s_Removed;
    s_Removed.clear();
    const auto Remove = [](void*, void* _pHandler) { s_Removed.push_back(reinterpret_cast<intptr_t>(_pHandler)); };
    const auto Release = [](void*) {};
    TD::CGameSubscriptions& Subscriptions = TD::CGameSubscriptions::Get();
    ASSERT_EQ(Subscriptions.GetCount(), 0u);
    constexpr int kHandlers = 2000;
    // Sized once and not grown afterwards, because the addresses of its elements are the keys.
    std::vector<int> Keys(kHandlers);
    int iOwner = 0;
    // The handlers are numbered from 1 to 2000, so that none of them is a null pointer.
    for (int i = 0; i < kHandlers; ++i)
        Subscriptions.Track(&iOwner, {}, &Keys[size_t(i)], reinterpret_cast<void*>(intptr_t(i + 1)), Remove, Release);
    // The same handler twice on the same owner: the earlier entry goes first.
    Subscriptions.Track(&iOwner, {}, &Keys[0], reinterpret_cast<void*>(intptr_t(-1)), Remove, Release);
    // Taken after the entries were made, so that only the comparisons of the lookups below are
    // counted.
    const uint64_t uBefore = Subscriptions.GetEntriesCompared();
    // Runs from the newest key to the oldest. A search from the front would then pass nearly the
    // whole remaining list each time, about two million comparisons in all, against the 8000
    // allowed below.
    for (int i = kHandlers - 1; i >= 0; --i)
        EXPECT_TRUE(Subscriptions.Untrack(&iOwner, &Keys[size_t(i)], Remove));
    EXPECT_LE(Subscriptions.GetEntriesCompared() - uBefore, uint64_t(4 * kHandlers));
    ASSERT_EQ(s_Removed.size(), size_t(kHandlers));
    // The last key taken was Keys[0], which has two entries. The handler numbered 1 was made first
    // and went; the one numbered -1 is the entry still counted below.
    EXPECT_EQ(s_Removed.back(), 1);
    EXPECT_EQ(Subscriptions.GetCount(), 1u);
    EXPECT_TRUE(Subscriptions.Untrack(&iOwner, &Keys[0], Remove));
    EXPECT_EQ(s_Removed.back(), -1);
    // Both entries of the pair are gone by now, so Untrack answers false. The list is empty again
    // for whatever test runs next.
    EXPECT_FALSE(Subscriptions.Untrack(&iOwner, &Keys[0], Remove));
    EXPECT_EQ(Subscriptions.GetCount(), 0u);
}

} // namespace
