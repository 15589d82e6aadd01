// Storing the game into a save record and applying a record to the game,
// over a story line and challenge and extra categories read from real
// progression files, and an achievement manager.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/AchievementManager.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "td/app/LevelProgression.h"
#include "td/app/TDSave.h"
#include "td/data/DataFileTypes.h"
#include "td/data/save/TDSaveData.h"
#include "td/level/TDLevelInfo.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/td/app/ProgressionFiles.h"

namespace
{
// Carries game state into a save record and back. SetUp writes a story, two challenge categories
// and one extra category, creates three achievements and points m_State at them. StoreSaveData
// then fills the record from that state, and ApplySaveData writes a record back into the same
// objects. Describe turns locks, results, achievements and mode into one text, so a round trip is
// checked by comparing two strings. m_State only borrows its pointers, so the fixture's objects
// must outlive every store and apply.
class SaveApply : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        ResourceDataFixtures::CDataFolderTest::SetUp();
        // Both loader tables must be in place before the Load calls below.
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetProgressionLoaderTypes()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetDataFileLoaderRows()));
        // Story: S1 S2 S3. Challenges: Farm (F1, F2) and Moon (M1, and S1
        // once more). Extras: Bonus (B1).
        const auto Write = [this](const std::string& _strName, const std::string& _strBody)
        { WriteResource(_strName, _strBody); };
        ProgressionFiles::WriteLevels(Write, "Data/Story.ahsprogression", {"S1", "S2", "S3"}, 4);
        ProgressionFiles::WriteLevels(Write, "Data/Farm.ahsprogression", {"F1", "F2"}, 4);
        // This writes the level info of S1 a second time with the same body. Story and Moon thus
        // name one level file, which gives two steps with the same save key.
        ProgressionFiles::WriteLevels(Write, "Data/Moon.ahsprogression", {"M1", "S1"}, 4);
        ProgressionFiles::WriteLevels(Write, "Data/Bonus.ahsprogression", {"B1"}, 4);
        Categories("Challenges", {"Farm", "Moon"});
        Categories("Extras", {"Bonus"});

        m_pStory = std::make_unique<TD::CLevelProgression>();
        m_pStory->SetProgressionData(Load("Story"));
        m_pChallenges = std::make_unique<TD::CChallengeCategories>();
        m_pChallenges->SetProgressionData(Load("Challenges"));
        m_pExtras = std::make_unique<TD::CDLCCategories>();
        m_pExtras->SetProgressionData(Load("Extras"));
        m_pAchievements = std::make_unique<Game::CAchievementManager>();
        // Creation order sets the indices used by Achievement(): 0 is FirstWin, 1 is AllCows, 2 is
        // Moon.
        m_pAchievements->CreateAchievement("FirstWin");
        m_pAchievements->CreateAchievement("AllCows");
        m_pAchievements->CreateAchievement("Moon");
        m_pRecord = Manager().GetNamedResource<TD::CTDSaveData>("Saves/test.bhstyxsave");

        // Raw pointers into the unique_ptr members. Replacing one of those objects later would
        // need the matching pointer set again.
        m_State.m_pStoryLine = m_pStory.get();
        m_State.m_pChallenges = m_pChallenges.get();
        m_State.m_pExtras = m_pExtras.get();
        m_State.m_pAchievements = m_pAchievements.get();
    }
    void TearDown() override
    {
        // Assigning an empty handle gives up the fixture's hold on the record while the manager is
        // still up.
        m_pRecord = Engine::CTypedResourceHandle<TD::CTDSaveData>();
        m_pAchievements.reset();
        m_pExtras.reset();
        m_pChallenges.reset();
        m_pStory.reset();
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetProgressionLoaderTypes()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // A progression whose steps name the level progressions of those names.
    void Categories(const std::string& _strName, const std::vector<std::string>& _Names)
    {
        std::vector<std::string> Files;
        for (const std::string& strName : _Names)
        {
            // The step files live in their own folder and point back to the level progressions in
            // "Data/", which SetUp writes before calling this.
            Files.push_back("Data/C/" + strName + ".ahsprogressionstep");
            WriteResource(Files.back(), ProgressionFiles::Rooted("StepFileName Data/" + strName +
                                                                 ".ahsprogression\r\n"));
        }
        WriteResource("Data/" + _strName + ".ahsprogression", ProgressionFiles::StepsBody(Files));
    }
    static Engine::CTypedResourceHandle<Game::CProgressionData> Load(const std::string& _strName)
    {
        return Game::CProgression::LoadProgressionData(
            Base::CFileName("Data/" + _strName + ".ahsprogression"));
    }
    TD::CLevelProgression& Category(TD::CLevelCategories& _Categories, const std::string& _strName)
    {
        TD::CLevelProgression* pLevels =
            _Categories.GetLevelCategory(Base::CFileName("Data/" + _strName + ".ahsprogression"));
        EXPECT_NE(pLevels, nullptr) << _strName;
        return *pLevels;
    }
    Game::CAchievement& Achievement(uint32_t _Index)
    {
        return *m_pAchievements->GetAchievementByIndex(_Index);
    }
    // Every lock, result and achievement, as one text.
    std::string Describe()
    {
        std::string strText;
        // Appends one progression, level by level. An untouched S3 reads "S3 locked 0/0/0/0/0/0
        // 0/0/0/0/0/0 ", normal results first and veteran second.
        const auto Levels = [&strText](const TD::CLevelProgression& _Levels)
        {
            for (uint32_t i = 0; i < _Levels.GetProgressionStepCount(); ++i)
            {
                const TD::CTDLevelInfo& Level = *_Levels.GetLevelInfo(i);
                // The spaces around the words matter to the searches in the tests: " locked " does
                // not match inside " unlocked ".
                strText += Level.GetShortName() + (Level.IsLocked() ? " locked " : " open ");
                for (bool bVeteran : {false, true})
                {
                    const TD::SLevelResults& R = Level.GetResults(bVeteran);
                    strText += std::to_string(R.m_uPlayedCount) + "/" +
                               std::to_string(R.m_uWonCount) + "/" +
                               std::to_string(R.m_uLostCount) + "/" +
                               std::to_string(R.m_uCogsCollected) + "/" +
                               std::to_string(R.m_uTimeInLevel) + "/" +
                               std::to_string(R.m_uBestScore) + " ";
                }
            }
            strText += "| ";
        };
        Levels(*m_pStory);
        // The casts give the list one element type; the two pointers have different classes, so a
        // braced list could not be deduced from them.
        for (TD::CLevelCategories* pCategories :
             {static_cast<TD::CLevelCategories*>(m_pChallenges.get()),
              static_cast<TD::CLevelCategories*>(m_pExtras.get())})
        {
            for (uint32_t i = 0; i < pCategories->GetProgressionStepCount(); ++i)
            {
                Game::CProgressionStep* pStep = pCategories->GetStep(i);
                strText += pStep->IsLocked() ? "category locked: " : "category open: ";
                // The file a category step names is the key to its level list.
                Levels(*pCategories->GetLevelCategory(pStep->GetStepFileName()));
            }
        }
        for (uint32_t i = 0; i < m_pAchievements->GetAchievementCount(); ++i)
            strText +=
                Achievement(i).GetName() + (Achievement(i).IsLocked() ? " locked " : " unlocked ");
        return strText + (m_State.m_bVeteranMode ? "veteran" : "normal");
    }

    std::unique_ptr<TD::CLevelProgression> m_pStory;
    std::unique_ptr<TD::CChallengeCategories> m_pChallenges;
    std::unique_ptr<TD::CDLCCategories> m_pExtras;
    std::unique_ptr<Game::CAchievementManager> m_pAchievements;
    Engine::CTypedResourceHandle<TD::CTDSaveData> m_pRecord;
    // Mode, total time and statistics are held by value here, so applying a record changes them in
    // place.
    TD::CSaveGameState m_State;
};

TEST_F(SaveApply, StoredStateComesBackAfterANewRecordClearedIt)
{
    TD::CTDLevelInfo& S1 = *m_pStory->GetLevelInfo(0);
    S1.Unlock();
    S1.IncrementPlayed(false);
    S1.IncrementWon(false);
    // GetResults gives a reference, so this writes into the level itself.
    S1.GetResults(false).m_uCogsCollected = 250;
    // Too large for 16 bits, so a time cut short on its way through the record would show.
    S1.GetResults(false).m_uTimeInLevel = 90000000;
    S1.SetScore(3, false);
    S1.IncrementPlayed(true);
    S1.IncrementLost(true);
    m_pStory->GetLevelInfo(1)->Unlock();
    TD::CTDLevelInfo& F2 = *Category(*m_pChallenges, "Farm").GetLevelInfo(1);
    F2.Unlock();
    F2.IncrementPlayed(true);
    F2.IncrementWon(true);
    m_pChallenges->GetStep(0)->Unlock();
    // Same level file as the story's S1, but a separate level info with its own lock and results.
    TD::CTDLevelInfo& MoonS1 = *Category(*m_pChallenges, "Moon").GetLevelInfo(1);
    MoonS1.Unlock();
    MoonS1.IncrementLost(false);
    m_pChallenges->GetStep(1)->Unlock();
    Category(*m_pExtras, "Bonus").GetLevelInfo(0)->Unlock();
    m_pExtras->GetStep(0)->Unlock();
    Achievement(0).Unlock();
    Achievement(2).Unlock();
    m_State.m_bVeteranMode = true;
    m_State.m_uTotalTime = 5000;
    m_State.m_Statistics.m_uCowsSaved = 17;
    // Above the 32-bit range, so the distance has to keep its full width through the record.
    m_State.m_Statistics.m_uCowLiftedDistance = 3ull << 40;
    m_State.m_Statistics.m_uZapperBreakdowns = 2;
    // A copy, because applying the empty record resets the statistics in m_State.
    const TD::SSavedStatistics Statistics = m_State.m_Statistics;

    TD::StoreSaveData(*m_pRecord, m_State);
    // The story, then every challenge category, then the extras; S1 is
    // reached twice and stored twice; locked levels are left out.
    std::vector<uint32_t> Keys;
    for (const TD::SSavedLevel& Level : m_pRecord->m_Levels)
        Keys.push_back(Level.m_uKey);
    const auto Key = [](const std::string& _strName)
    {
        // The key is the CRC32 of the level path spelled with backslashes, although the
        // progression files write forward slashes. Forward slashes here would give other keys.
        const std::string strFile = "Data\\Levels\\" + _strName + ".ahslevel";
        return Base::CCRC32::Compute(strFile.data(), strFile.size());
    };
    // S3, F1 and M1 were never unlocked, so five entries remain.
    EXPECT_EQ(Keys, (std::vector<uint32_t>{Key("S1"), Key("S2"), Key("F2"), Key("S1"), Key("B1")}));
    // Entry 3 is Moon's S1 and holds its own single loss; the story's S1 has none in normal mode.
    EXPECT_EQ(m_pRecord->m_Levels[3].m_Normal.m_uLostCount, 1u);
    // Applying gives a level the first record of its key, wherever it stands.
    MoonS1.GetResults(false) = S1.GetResults(false);
    MoonS1.GetResults(true) = S1.GetResults(true);
    // Taken after the copy above, since both S1 steps will read entry 0 on applying. Moon's S1
    // therefore comes back with the story's 250 cogs and without its own loss.
    const std::string strBefore = Describe();
    // Identifiers are stored in index order, and the locked achievement 1 is left out.
    EXPECT_EQ(m_pRecord->m_UnlockedAchievements,
              (std::vector<uint32_t>{Achievement(0).GetID(), Achievement(2).GetID()}));
    EXPECT_EQ(m_pRecord->m_uTotalTime, 5000u);
    EXPECT_EQ(m_pRecord->m_Statistics, Statistics);

    // A new record locks and clears everything.
    auto Empty = Manager().GetNamedResource<TD::CTDSaveData>("Saves/empty.bhstyxsave");
    TD::ApplySaveData(*Empty, m_State);
    const std::string strCleared = Describe();
    // This finds open levels only. Categories are written as "category open: ", with a colon after
    // the word, and need the search below.
    EXPECT_EQ(strCleared.find(" open "), std::string::npos) << strCleared;
    EXPECT_EQ(strCleared.find("category open"), std::string::npos) << strCleared;
    EXPECT_EQ(strCleared.find(" unlocked "), std::string::npos) << strCleared;
    // A 1 between slashes is a won, lost, cog or time value. Before clearing, S1 had
    // "1/1/0/250/90000000/3" in normal mode, which matches.
    EXPECT_EQ(strCleared.find("/1/"), std::string::npos) << strCleared;
    EXPECT_FALSE(m_State.m_bVeteranMode);
    // The running time never goes back; the statistics do.
    EXPECT_EQ(m_State.m_uTotalTime, 5000u);
    EXPECT_EQ(m_State.m_Statistics, TD::SSavedStatistics());

    // Lowered so that the record now holds the larger time. Applying takes the higher of the two:
    // 5000 was kept against the empty record, and 100 gives way to 5000 here.
    m_State.m_uTotalTime = 100;
    TD::ApplySaveData(*m_pRecord, m_State);
    EXPECT_EQ(Describe(), strBefore);
    EXPECT_EQ(m_State.m_uTotalTime, 5000u);
    EXPECT_EQ(m_State.m_Statistics, Statistics);
    // The story's current level is the last one open.
    EXPECT_EQ(m_pStory->GetCurrentIndex(), 1u);
    // S3 was never opened, so the story cannot be over.
    EXPECT_FALSE(m_pStory->IsOver());
}

TEST_F(SaveApply, StoringTwiceKeepsEachAchievementOnce)
{
    Achievement(1).Unlock();
    TD::StoreSaveData(*m_pRecord, m_State);
    // The second store must replace the list from the first; appending would leave the same
    // identifier twice.
    TD::StoreSaveData(*m_pRecord, m_State);
    EXPECT_EQ(m_pRecord->m_UnlockedAchievements, std::vector<uint32_t>{Achievement(1).GetID()});
}

TEST_F(SaveApply, AnOpenLevelNeverPlayedStaysOpenWithZeroResults)
{
    m_pStory->GetLevelInfo(2)->Unlock();
    TD::StoreSaveData(*m_pRecord, m_State);
    // Being listed in the record is what marks a level as open, so S3 needs an entry even with all
    // results at zero.
    ASSERT_EQ(m_pRecord->m_Levels.size(), 1u);
    EXPECT_EQ(m_pRecord->m_Levels[0].m_Normal, TD::SLevelResults());
    EXPECT_EQ(m_pRecord->m_Levels[0].m_Veteran, TD::SLevelResults());
    // Locked again so that the open state checked below can only come from the record.
    m_pStory->GetLevelInfo(2)->Lock();
    TD::ApplySaveData(*m_pRecord, m_State);
    EXPECT_FALSE(m_pStory->GetLevelInfo(2)->IsLocked());
}

TEST_F(SaveApply, ProgressionsReadAgainKeepWhatThePlayerHad)
{
    m_pStory->GetLevelInfo(0)->Unlock();
    m_pStory->GetLevelInfo(1)->Unlock();
    m_pStory->GetLevelInfo(1)->GetResults(false).m_uWonCount = 2;
    m_pStory->GetLevelInfo(1)->GetResults(true).m_uPlayedCount = 3;
    // Describe does not print the previous best score, hence the separate check after the reload.
    m_pStory->GetLevelInfo(1)->SetPreviousBestScore(4);
    // Opens the Moon category itself; its first level has a lock of its own, opened next.
    m_pChallenges->GetStep(1)->Unlock();
    Category(*m_pChallenges, "Moon").GetLevelInfo(0)->Unlock();
    const std::string strBefore = Describe();

    // The same files given again (a menu that names them on each visit):
    // the steps are made anew, with the player's locks and results.
    m_pStory->SetProgressionData(Load("Story"));
    // The category steps are remade as well, and the lock of the Moon step must carry over.
    m_pChallenges->SetProgressionData(Load("Challenges"));
    ASSERT_EQ(m_pStory->GetProgressionStepCount(), 3u);
    EXPECT_EQ(Describe(), strBefore);
    EXPECT_EQ(m_pStory->GetLevelInfo(1)->GetPreviousBestScore(), 4u);

    // So the next save still holds them.
    TD::StoreSaveData(*m_pRecord, m_State);
    // The three entries are S1, S2 and M1. The open category step adds none, as this list holds
    // levels.
    EXPECT_EQ(m_pRecord->m_Levels.size(), 3u);
}

TEST_F(SaveApply, TheStoryIsOverWhenItsLastLevelIsOpenAndWonInEitherMode)
{
    struct SCase
    {
        const char* m_szWhat;
        bool m_bOpen;
        uint16_t m_uNormalWins;
        uint16_t m_uVeteranWins;
        bool m_bOver;
    };
    // Two rows vary which mode holds the win, one has no win at all, and the last has wins in both
    // modes on a level that is not open.
    const SCase kCases[] = {
        {"won in veteran mode only", true, 0, 1, true},
        {"won in normal mode", true, 2, 0, true},
        {"open, never won", true, 0, 0, false},
        {"won, yet locked", false, 1, 1, false},
    };
    for (const SCase& Case : kCases)
    {
        TD::SSavedLevel Last;
        // The key is built from the level's own file name in full, so it matches the one
        // ApplySaveData looks for.
        const std::string strFile = m_pStory->GetLevelInfo(2)->GetStepFileName().GetFullFileName();
        Last.m_uKey = Base::CCRC32::Compute(strFile.data(), strFile.size());
        Last.m_Normal.m_uWonCount = Case.m_uNormalWins;
        Last.m_Veteran.m_uWonCount = Case.m_uVeteranWins;
        // Without this, the entry of the previous row would stay and keep the level open.
        m_pRecord->m_Levels.clear();
        // A locked level is expressed by leaving it out, so in the last row the wins never reach
        // the record.
        if (Case.m_bOpen)
            m_pRecord->m_Levels.push_back(Last);
        // The rows share one story. The third follows two that ended it, so applying must also
        // take the over flag back.
        TD::ApplySaveData(*m_pRecord, m_State);
        EXPECT_EQ(m_pStory->IsOver(), Case.m_bOver) << Case.m_szWhat;
    }
}
} // namespace
