/*
 * Runs the game again and again on copies of its data in which files have been damaged, and judges
 * how each run ends. The worker half plays the story line inside a child process and writes one
 * line per event to its output. The coordinator half, CDataSoak, keeps one data copy per job slot;
 * for each case it damages the copy, starts a worker on it, reads the output back, judges it and
 * restores the copy. RunBaseline has to come before Run, because Judge measures a run against the
 * reports, fields and opened files of an undamaged run. The case lists come from AllDataSoakCases
 * or the shorter SampleDataSoakCases, both built on the sorted names from ListDataFiles.
 */
#include "tests/support/DataSoak.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/Assert.h"
#include "base/Cores.h"
#include "base/Exception.h"
#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/Logger.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/MasterFileData.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "td/app/LevelProgression.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/ProgramRun.h"

// What a worker writes, one line each, as it goes (a worker may end at any
// moment: what it wrote before stays):
//   LOG <line>           every line the game logs, its folder written "<data>"
//   ASSERT <report>      an assertion reported
//   NOSTART              the start was refused
//   NOMENU               no main menu came
//   NOPROFILE            the profile screen did not lead to the level list
//   STORY <n>            the story line offers n fields
//   FIELD <i> PLAYED     the field played its seconds and was left
//   FIELD <i> REFUSED <note>   not entered: the level list says so
//   FIELD <i> BAD <what> anything else
//   STOPPED <why>        the soak could not go on through the menus
//   EXCEPTION <message>  what left the game's frame
//   QUIT <code>          the game's own end, with its code
namespace TestSupport
{
namespace fs = std::filesystem;

namespace
{
// Game time each field is played.
constexpr unsigned PlayFrames = 180;
// Frames a field's choice may take to be entered or refused.
constexpr unsigned ChoiceFrames = 600;
// One frame in so many is drawn.
constexpr unsigned DrawEvery = 8;

// Keeps one event on one line: ReadReport reads the output with getline, so a line break inside a
// message would be taken for the start of another event.
std::string OneLine(std::string _strText)
{
    for (char& c : _strText)
        c = c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    return _strText;
}

// Works from left to right and searches on behind the text just put in, so a replacement that
// contains the searched text is not replaced again. Replace("aa", "a", "aa") gives "aaaa": the
// second search starts at 2, the third at 4, where the text ends.
std::string Replace(std::string _strText, const std::string& _strFrom, const std::string& _strTo)
{
    // An empty text is found at each position, so the loop below would never come to an end.
    if (_strFrom.empty())
        return _strText;
    for (size_t uAt = _strText.find(_strFrom); uAt != std::string::npos;
         uAt = _strText.find(_strFrom, uAt + _strTo.size()))
        _strText.replace(uAt, _strFrom.size(), _strTo);
    return _strText;
}

std::string Lower(std::string _strText)
{
    // The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
    // char holds for bytes above 127 where char is signed.
    for (char& c : _strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return _strText;
}

// The worker's lines go out at once: the worker may end in the next call.
class CWorkerOutput : public Base::CLogger::CListener
{
public:
    // The stream is borrowed and stays open when this object goes. The data folder's path is kept
    // so that Write can take it out of the lines.
    CWorkerOutput(std::FILE* _pOut, const std::string& _strDataFolder) : m_pOut(_pOut), m_strData(_strDataFolder)
    {
        // Set before the sink is installed, since Sink drops a report when it finds no instance.
        s_pInstance = this;
        Base::CLogger::GetInstance().AddListener(this);
        // The sink found here is still called after this one, and is put back by the destructor.
        m_pPreviousSink = Base::SetAssertionSink(&Sink);
    }
    ~CWorkerOutput() override
    {
        // Undone in the reverse order of the constructor, so that neither the sink nor the logger
        // reaches an object that is going away.
        Base::SetAssertionSink(m_pPreviousSink);
        Base::CLogger::GetInstance().RemoveListener(this);
        s_pInstance = nullptr;
    }
    // The logger and s_pInstance hold this object's address. A copy would be registered nowhere,
    // yet its destructor would take the original's sink away.
    CWorkerOutput(const CWorkerOutput&) = delete;
    CWorkerOutput& operator=(const CWorkerOutput&) = delete;

    void Call(const Base::CString& _strLine) override { Write("LOG " + std::string(_strLine.c_str())); }

    void Write(const std::string& _strLine)
    {
        // Each slot has its data under another temporary path. With the path written as "<data>",
        // the same warning from two slots gives the same text, which the comparison with the
        // baseline's reports depends on.
        std::fprintf(m_pOut, "%s\n", OneLine(Replace(_strLine, m_strData, "<data>")).c_str());
        // Output to a file is buffered, and a process killed by a signal loses what is still in
        // its buffer.
        std::fflush(m_pOut);
    }

private:
    // A static function has no object of its own, so it finds the output through s_pInstance.
    // After writing the report it passes it on to the sink that was there before.
    static void Sink(const char* _szReport)
    {
        if (s_pInstance != nullptr)
        {
            // A null report is written as an empty one, because building a std::string from a null
            // pointer is undefined.
            s_pInstance->Write(std::string("ASSERT ") + (_szReport != nullptr ? _szReport : ""));
            if (s_pInstance->m_pPreviousSink != nullptr)
                s_pInstance->m_pPreviousSink(_szReport);
        }
    }

    // Allows for one output at a time in a process: a second one would take over the pointer, and
    // its destructor would clear it for both.
    static inline CWorkerOutput* s_pInstance = nullptr;
    std::FILE* m_pOut;
    std::string m_strData;
    Base::AssertionSink m_pPreviousSink = nullptr;
};

// The fields of the story line in turn, from the main menu.
void PlayFields(CGameHarness& _Harness, CWorkerOutput& _Out)
{
    CMenuDriver Menus(_Harness);
    // Lets the game run on for some frames after the menus failed, so that what it logs or reports
    // in that time still reaches the output. Ends early when Step returns false.
    auto Idle = [&](unsigned _uFrames)
    {
        for (unsigned i = 0; i < _uFrames; ++i)
            if (!_Harness.Step())
                return;
    };
    // Waits at most 600 frames for the main menu. The mark written on failure ends up in the
    // report's m_Marks, where Judge looks for it.
    if (!_Harness.StepUntil([&] { return Menus.Screen("MainMenu") != nullptr; }, 600))
    {
        _Out.Write("NOMENU");
        Idle(PlayFrames);
        return;
    }
    if (!Menus.ToTheLevelList("Soak"))
    {
        _Out.Write("NOPROFILE");
        Idle(PlayFrames);
        return;
    }
    // Every field open, the list shown anew to show them so.
    TD::CLevelProgression* pStory = _Harness.Game().GetStoryLine();
    // A missing story line counts as one with no fields. It is reported as "STORY 0", which Judge
    // treats differently from a run that wrote no STORY line.
    const uint32_t uCount = pStory != nullptr ? pStory->GetProgressionStepCount() : 0;
    for (uint32_t i = 0; i < uCount; ++i)
        pStory->GetLevelInfo(i)->Unlock();
    _Out.Write("STORY " + std::to_string(uCount));
    // The order of the three conditions matters: Play is pressed only after Back has worked, and
    // the list is looked for only after both.
    if (!Menus.Press(Menus.Screen("Levels"), "Back") || !Menus.Press(Menus.Screen("MainMenu"), "Play") ||
        Menus.Screen("Levels") == nullptr)
    {
        _Out.Write("STOPPED the level list did not come again");
        return;
    }
    for (uint32_t i = 0; i < uCount; ++i)
    {
        // For field 3 this is "FIELD 3 ". ReadReport splits the line at these spaces, so the
        // trailing one has to stay.
        const std::string strField = "FIELD " + std::to_string(i) + " ";
        // Looked up again for each field, because the form from the round before has been left and
        // may be gone.
        GUI::CForm* pList = Menus.Screen("Levels");
        if (pList == nullptr)
        {
            _Out.Write("STOPPED no level list before field " + std::to_string(i));
            return;
        }
        // Before the click, which may replace the list.
        const Base::SHandleId ListBefore = Base::CHandle<GUI::CForm>(pList).GetId();
        // The buttons are named by the field's index, "Level0" for the first. A missing one is
        // this field's failure alone: the list is still on show, so the loop goes on with the next
        // field.
        if (!Menus.Press(pList, ("Level" + std::to_string(i)).c_str()))
        {
            _Out.Write(strField + "BAD no button on the level list");
            continue;
        }
        // A refusal shows the list anew with its note: another form, told
        // by its handle's id (a new one may take the old one's address),
        // whatever the note's words (the texts may be what failed).
        auto Refused = [&]
        {
            // Four things make a refusal: no current level, no loading under way, a list with
            // another id than before the click, and a message that is not empty. The id keeps the
            // old list, still on show just after the click, from being taken for the answer.
            GUI::CForm* pShown = Menus.Screen("Levels");
            return _Harness.Game().GetCurrentLevel() == nullptr && !_Harness.Game().IsLoading() &&
                   pShown != nullptr && !(Base::CHandle<GUI::CForm>(pShown).GetId() == ListBefore) &&
                   !CMenuDriver::TextOf(pShown, "Message").empty();
        };
        auto SetUp = [&]
        {
            // A current level is not enough, as it may exist before it is set up; only one that
            // says it is set up counts as entered.
            const TD::CLevel* pLevel = _Harness.Game().GetCurrentLevel();
            return pLevel != nullptr && pLevel->IsSetUp();
        };
        // Ends at whichever answer comes first. Which one it was is asked again below, so a
        // time-out is seen as neither.
        _Harness.StepUntil([&] { return Refused() || SetUp(); }, ChoiceFrames);
        if (Refused())
        {
            _Out.Write(strField + "REFUSED " + CMenuDriver::TextOf(Menus.Screen("Levels"), "Message"));
            continue;
        }
        // With neither answer it is not known where the menus stand, so the remaining fields are
        // not tried. Judge then lets this one BAD stand for the fields after it.
        if (!SetUp())
        {
            _Out.Write(strField + "BAD neither entered nor refused within " + std::to_string(ChoiceFrames) +
                       " frames");
            return;
        }
        // Can also fail because the game left the field during its opening. The list then gets 60
        // more frames to show its refusal before the field is called BAD.
        if (!Menus.SkipOpening())
        {
            // Left again by the game itself, back on the list that says so.
            if (_Harness.StepUntil(Refused, 60))
            {
                _Out.Write(strField + "REFUSED " + CMenuDriver::TextOf(Menus.Screen("Levels"), "Message"));
                continue;
            }
            _Out.Write(strField + "BAD entered, but its play does not start");
            return;
        }
        // A handle rather than the raw pointer: the game may destroy the level during a step, and
        // the handle can still be asked whether it is alive.
        const Base::CHandle<TD::CLevel> Level(_Harness.Game().GetCurrentLevel());
        // When Step returns false the function returns without a line for this field, so it counts
        // as not reached if the baseline played it.
        for (unsigned uFrame = 0; uFrame < PlayFrames && Level.IsAlive(); ++uFrame)
            if (!_Harness.Step())
                return;
        // The level went away before its 180 frames were over. That is accepted as a refusal if
        // the list comes back with a message within 60 frames.
        if (!Level.IsAlive())
        {
            if (_Harness.StepUntil(Refused, 60))
            {
                _Out.Write(strField + "REFUSED " + CMenuDriver::TextOf(Menus.Screen("Levels"), "Message"));
                continue;
            }
            _Out.Write(strField + "BAD left while played, and the level list does not say why");
            return;
        }
        // Written before the way out is tried, so a failing pause dialog does not cost the field
        // its result; that trouble gets a STOPPED line of its own.
        _Out.Write(strField + "PLAYED");
        if (!Menus.ThroughThePauseDialog("Menu") ||
            !_Harness.StepUntil([&] { return Menus.Screen("MainMenu") != nullptr; }, 60))
        {
            _Out.Write("STOPPED field " + std::to_string(i) + " could not be left through its pause dialog");
            Idle(PlayFrames);
            return;
        }
        // Brings the level list back for the next round, which begins by looking for it. This is
        // done after the last field too.
        if (!Menus.Press(Menus.Screen("MainMenu"), "Play") ||
            !_Harness.StepUntil([&] { return Menus.Screen("Levels") != nullptr; }, 60))
        {
            _Out.Write("STOPPED Play on the main menu shows no level list after field " + std::to_string(i));
            return;
        }
    }
}
} // namespace

// The order is part of the behaviour: both case builders pick damages by their index here, so
// moving an entry changes which file meets which damage. A damage missing from this list is
// neither tried nor found by DataDamageFromName.
const std::vector<EDataDamage>& AllDataDamages()
{
    static const std::vector<EDataDamage> Damages = {EDataDamage::Missing,   EDataDamage::Empty,
                                                     EDataDamage::Garbage,   EDataDamage::CutInHalf,
                                                     EDataDamage::Folder,    EDataDamage::NamedPipe,
                                                     EDataDamage::OtherType, EDataDamage::Huge,
                                                     EDataDamage::Liar,      EDataDamage::Throw,
                                                     EDataDamage::Loop};
    return Damages;
}

// These words also serve as input, since DataDamageFromName compares against them. A new damage
// needs a case here of its own, or it is called "?".
const char* DataDamageName(EDataDamage _Damage)
{
    switch (_Damage)
    {
    case EDataDamage::Missing:
        return "missing";
    case EDataDamage::Empty:
        return "empty";
    case EDataDamage::Garbage:
        return "garbage";
    case EDataDamage::CutInHalf:
        return "half";
    case EDataDamage::Folder:
        return "folder";
    case EDataDamage::NamedPipe:
        return "pipe";
    case EDataDamage::OtherType:
        return "othertype";
    case EDataDamage::Huge:
        return "huge";
    case EDataDamage::Liar:
        return "liar";
    case EDataDamage::Throw:
        return "throw";
    case EDataDamage::Loop:
        return "loop";
    }
    return "?";
}

// Writes _Damage only when the name is found; for an unknown name it returns false and leaves the
// caller's value as it was.
bool DataDamageFromName(const std::string& _strName, EDataDamage& _Damage)
{
    for (EDataDamage Damage : AllDataDamages())
        if (_strName == DataDamageName(Damage))
        {
            _Damage = Damage;
            return true;
        }
    return false;
}

// Gives paths relative to the folder with forward slashes, such as "Scripts/TYX.bhsproj". The
// start-up list and the open watch use the same form, so the names can be compared as plain
// strings.
std::vector<std::string> ListDataFiles(const std::string& _strFolder)
{
    std::vector<std::string> Files;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(_strFolder))
        if (Entry.is_regular_file())
            Files.push_back(fs::relative(Entry.path(), _strFolder).generic_string());
    // A directory iterator promises no order. Sorting makes the cases, and the first file of each
    // type, the same from run to run.
    std::sort(Files.begin(), Files.end());
    return Files;
}

// The ending in lower case without its dot: "Scripts/TYX.bhsproj" gives "bhsproj". The dot has to
// come after the last slash, so "a.b/c" gives an empty type, as does a name with no dot.
std::string DataFileType(const std::string& _strFile)
{
    const size_t uSlash = _strFile.rfind('/');
    const size_t uDot = _strFile.rfind('.');
    return uDot != std::string::npos && (uSlash == std::string::npos || uDot > uSlash) ? Lower(_strFile.substr(uDot + 1))
                                                                                        : std::string();
}

// Three fixed names, and with them whatever the script project lists. Judge accepts a refused
// start only when one of these files was damaged.
std::set<std::string> StartUpDataFiles(const std::string& _strFolder)
{
    std::set<std::string> Files = {"Params.ahsgameparams", "ResourcePaths.ahsgameresourcepaths", "Scripts/TYX.bhsproj"};
    // If the project cannot be opened, the loop reads nothing and the three fixed names remain.
    std::ifstream Project(_strFolder + "/Scripts/TYX.bhsproj");
    std::string strWord;
    while (Project >> strWord)
        if (strWord.rfind("Data/", 0) == 0)
            Files.insert(strWord.substr(5));
    return Files;
}

std::vector<SDataSoakCase> AllDataSoakCases(const std::vector<std::string>& _Files)
{
    // Rounds of every file once, each round with another damage for each
    // file; within a round the types in turn, a file of each, each type and
    // each next file of a type with another damage: a run cut short has
    // still taken in every type and every damage, and after its first
    // round every file.
    std::map<std::string, std::vector<std::string>> ByType;
    // The size of the largest type, which is how far the index below has to run. With no files it
    // stays 0 and no case is made.
    size_t uMostOfType = 0;
    for (const std::string& strFile : _Files)
    {
        std::vector<std::string>& OfType = ByType[DataFileType(strFile)];
        OfType.push_back(strFile);
        uMostOfType = std::max(uMostOfType, OfType.size());
    }
    const size_t uDamages = AllDataDamages().size();
    std::vector<SDataSoakCase> Cases;
    // With type A holding a1 and a2 and type B holding b1, round 0 gives a1 damage 0, b1 damage 1,
    // then a2 damage 1; round 1 gives a1 damage 1, b1 damage 2, a2 damage 2. As there are as many
    // rounds as damages, each file meets each damage once.
    for (size_t uRound = 0; uRound < uDamages; ++uRound)
        for (size_t uIndex = 0; uIndex < uMostOfType; ++uIndex)
        {
            size_t uType = 0;
            for (const auto& [strType, Files] : ByType)
            {
                if (uIndex < Files.size())
                    Cases.push_back({Files[uIndex], AllDataDamages()[(uRound + uType + uIndex) % uDamages], {}});
                // Counted even when the type has no file left at this index, so that a type keeps
                // its shift of the damages throughout the round.
                ++uType;
            }
        }
    return Cases;
}

// The case's own file comes first, then those damaged along with it. Damaging, judging and
// restoring all go through this list.
std::vector<std::pair<std::string, EDataDamage>> SDataSoakCase::GetDamagedFiles() const
{
    std::vector<std::pair<std::string, EDataDamage>> Files = {{m_strFile, m_Damage}};
    Files.insert(Files.end(), m_Together.begin(), m_Together.end());
    return Files;
}

// Reads like "a.x missing + b.y empty", in the order of GetDamagedFiles.
std::string SDataSoakCase::Describe() const
{
    std::string strText;
    for (const auto& [strFile, Damage] : GetDamagedFiles())
        strText += (strText.empty() ? "" : " + ") + strFile + " " + DataDamageName(Damage);
    return strText;
}

std::vector<SDataSoakCase> SampleDataSoakCases(const std::vector<std::string>& _Files,
                                               const std::set<std::string>& _ReadFiles, size_t _uPerRun,
                                               const std::set<std::string>& _StartUpFiles)
{
    // A file the game reads, and one it can start without, where the type
    // has one.
    std::map<std::string, std::string> FirstOfType;
    // Three passes, the best candidates first. emplace leaves an existing entry alone, so a later
    // pass fills in just the types that the earlier ones left without a file.
    for (const std::string& strFile : _Files)
        if (_ReadFiles.count(strFile) != 0 && _StartUpFiles.count(strFile) == 0)
            FirstOfType.emplace(DataFileType(strFile), strFile);
    // Second choice: a file the game reads, even if it cannot start without it.
    for (const std::string& strFile : _Files)
        if (_ReadFiles.count(strFile) != 0)
            FirstOfType.emplace(DataFileType(strFile), strFile);
    // Last choice: a file the baseline did not open, so that each type is at least present in the
    // sample.
    for (const std::string& strFile : _Files)
        FirstOfType.emplace(DataFileType(strFile), strFile);
    std::vector<SDataSoakCase> Cases;
    // Runs on through the damages across both loops below. With 4 types the first loop uses
    // damages 0 to 3, and the later one puts 4 to 10 on the same four files again, 11 cases in
    // all. With 11 types or more nothing is left over.
    size_t uNext = 0;
    for (const auto& [strType, strFile] : FirstOfType)
        Cases.push_back({strFile, AllDataDamages()[uNext++ % AllDataDamages().size()], {}});
    // The start-up files first, together: any of them ends the start, which
    // would hide what the others do.
    std::stable_partition(Cases.begin(), Cases.end(),
                          [&](const SDataSoakCase& _Case) { return _StartUpFiles.count(_Case.m_strFile) != 0; });
    // Fewer types than damages: the damages left on the first files again.
    for (size_t i = 0; uNext < AllDataDamages().size(); ++i)
        Cases.push_back({Cases[i % FirstOfType.size()].m_strFile, AllDataDamages()[uNext++], {}});
    // Zero and one both mean a single damaged file per run.
    if (_uPerRun <= 1)
        return Cases;
    // Together: never one file twice in a run.
    std::vector<SDataSoakCase> Runs;
    // Each case is offered to the last run only, so the order made above is kept. If it does not
    // fit there, it starts a new run.
    for (const SDataSoakCase& Case : Cases)
    {
        auto Together = [&](const SDataSoakCase& _Run)
        {
            // The run's own file is not in m_Together, hence the + 1: with three files per run, a
            // run with two in m_Together is full. Start-up files and others are not mixed, as a
            // refused start would hide the others' effect.
            if (_Run.m_Together.size() + 1 >= _uPerRun ||
                (_StartUpFiles.count(_Run.m_strFile) != 0) != (_StartUpFiles.count(Case.m_strFile) != 0))
                return false;
            // A second damage to the same file would work on the result of the first, and neither
            // would be tested as such.
            for (const auto& [strFile, Damage] : _Run.GetDamagedFiles())
                if (strFile == Case.m_strFile)
                    return false;
            return true;
        };
        if (!Runs.empty() && Together(Runs.back()))
            Runs.back().m_Together.emplace_back(Case.m_strFile, Case.m_Damage);
        else
            Runs.push_back(Case);
    }
    return Runs;
}

// Returns the game's exit code cut to 8 bits, or ends the process itself after an exception. The
// lines written on the way are what the coordinator goes by, together with the exit status.
int RunDataSoakWorker(const std::string& _strDataFolder, bool _bUnsafe, std::FILE* _pOut)
{
    // Declared before the harness and so destroyed after it: what the game logs while it is torn
    // down is still written.
    CWorkerOutput Out(_pOut, _strDataFolder);
    std::unique_ptr<CGameHarness> pHarness;
    // What ends the run before the game has started is a refused start, as
    // the program's entry reports it.
    auto Refused = [&] { return pHarness == nullptr || !pHarness->IsStarted(); };
    try
    {
        pHarness = std::make_unique<CGameHarness>(_strDataFolder, _bUnsafe ? "-unsafe" : "");
        CGameHarness& Harness = *pHarness;
        // What the soak holds a run to is its end, its log and its fields,
        // not its pictures: the frames it waits through (start-up, menus,
        // loads, openings) are drawn as sparsely as those it plays, and each
        // is still drawn in turn.
        Harness.DrawEvery(DrawEvery);
        // A false result while the application is quitting is a refused start. If it is not
        // quitting, the run goes on to PlayFields, which reports NOMENU if no menu appears.
        if (!Harness.StartAndRun())
        {
            if (Engine::CApplication::IsQuitting())
            {
                Out.Write("NOSTART");
                const int32_t iCode = Harness.Finish();
                Out.Write("QUIT " + std::to_string(iCode));
                // An exit status keeps 8 bits. A code of -1 becomes 255, the one Judge accepts for
                // a refused start.
                return iCode & 0xFF;
            }
        }
        PlayFields(Harness, Out);
        const int32_t iCode = Harness.Finish();
        Out.Write("QUIT " + std::to_string(iCode));
        return iCode & 0xFF;
    }
    catch (const Base::CException& Exception)
    {
        // An exception before the game has started is marked as a refused start as well, and the
        // EXCEPTION line follows in either case. Judge looks at the mark first and uses the
        // message only if the refusal is not accepted.
        if (Refused())
            Out.Write("NOSTART");
        Out.Write("EXCEPTION " + std::string(Exception.GetMessage().c_str()));
    }
    catch (const std::exception& Exception)
    {
        if (Refused())
            Out.Write("NOSTART");
        Out.Write(std::string("EXCEPTION ") + Exception.what());
    }
    // As the program's entry ends after an error: the objects left to the
    // process's end.
    std::fflush(_pOut);
    // _exit runs no destructors and flushes no streams, which is why the output is flushed just
    // before.
    _exit(255);
}

// ---------------------------------------------------------------------------
// The coordinator.

namespace
{
// What is known of one finished run: ReadReport fills in what the worker wrote, RunWorker how the
// process ended.
struct SWorkerReport
{
    // False when the run had to be killed at its time limit. Judge asks this first, since the
    // status then tells only of that kill.
    bool m_bEnded = false;
    // The raw status from waitpid, to be read through the WIFSIGNALED and WEXITSTATUS macros, not
    // as an exit code.
    int m_iStatus = 0;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Asserts;
    // By field index, with the text after the index: "PLAYED", "REFUSED ..." or "BAD ...". A
    // second line for the same field replaces the first.
    std::map<unsigned, std::string> m_Fields;
    // The whole lines NOSTART, NOMENU, NOPROFILE and STOPPED, the last with its reason.
    std::vector<std::string> m_Marks;
    std::string m_strException;
    std::string m_strSanitizer;
    // -1 means that no STORY line came, 0 that the story line offered no field; Judge treats the
    // two differently.
    int m_iStoryCount = -1;
    // Set by the QUIT line. A process that ends with code 0 but without this line did not go
    // through the game's own end, and counts as a failure.
    bool m_bQuit = false;
};

// Sorts the worker's output by the first word of each line. Lines that fit nothing are dropped,
// and a file that cannot be opened gives an empty report, which Judge then sees as a run without
// its quit.
SWorkerReport ReadReport(const std::string& _strFile)
{
    SWorkerReport Report;
    std::ifstream In(_strFile);
    std::string strLine;
    while (std::getline(In, strLine))
    {
        // A line without a space is taken whole as its first word, and the rest is then empty.
        const std::string strWord = strLine.substr(0, strLine.find(' '));
        const std::string strRest = strLine.size() > strWord.size() ? strLine.substr(strWord.size() + 1) : "";
        if (strWord == "LOG")
            Report.m_Log.push_back(strRest);
        else if (strWord == "ASSERT")
            Report.m_Asserts.push_back(strRest);
        else if (strWord == "FIELD")
        {
            // From "3 REFUSED note" the number is read first; getline then gives " REFUSED note"
            // with its leading space, which substr(1) takes off.
            std::istringstream Words(strRest);
            unsigned uField = 0;
            Words >> uField;
            std::string strWhat;
            std::getline(Words, strWhat);
            Report.m_Fields[uField] = strWhat.empty() ? strWhat : strWhat.substr(1);
        }
        else if (strWord == "STORY")
            Report.m_iStoryCount = std::atoi(strRest.c_str());
        else if (strWord == "EXCEPTION")
            Report.m_strException = strRest;
        else if (strWord == "QUIT")
            Report.m_bQuit = true;
        else if (strWord == "NOSTART" || strWord == "NOMENU" || strWord == "NOPROFILE" || strWord == "STOPPED")
            Report.m_Marks.push_back(strLine);
        else if (Report.m_strSanitizer.empty() &&
                 (strLine.find("ERROR: ") != std::string::npos || strLine.find("runtime error:") != std::string::npos ||
                  strLine.find("SUMMARY: ") != std::string::npos))
            // The sanitizers' first word on what ended the run.
            Report.m_strSanitizer = strLine;
    }
    return Report;
}

// Tells warnings and errors by the level tag in the logger's line. If the logger's wording
// changes, this has to change with it, or no run will seem to report anything.
bool IsReport(const std::string& _strLine)
{
    return _strLine.find("[Warning] ") != std::string::npos || _strLine.find("[Error] ") != std::string::npos ||
           _strLine.find("[Critical Error] ") != std::string::npos;
}

// A line as the runs compare it: figures and the user folder aside.
std::string Comparable(const std::string& _strLine)
{
    // Each digit becomes one '#', so "frame 12" and "frame 57" compare equal, while "frame 9"
    // stays different because it has fewer digits.
    std::string strLine;
    for (char c : _strLine)
        strLine += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
    return strLine;
}

// Looks for the last part of the path only, without regard to case: "Levels/One.ahslevelinfo" is
// named by a line that has "one.ahslevelinfo" in any folder. A name without a slash is used whole,
// as npos + 1 is 0.
bool NamesFile(const std::string& _strLine, const std::string& _strFile)
{
    const std::string strLine = Lower(Replace(_strLine, "\\", "/"));
    const std::string strFile = Lower(_strFile);
    return strLine.find(strFile.substr(strFile.rfind('/') + 1)) != std::string::npos;
}

// Compares the beginning only, because a STOPPED line goes on with its reason.
bool Marked(const SWorkerReport& _Report, const std::string& _strMark)
{
    return std::any_of(_Report.m_Marks.begin(), _Report.m_Marks.end(),
                       [&](const std::string& _strLine) { return _strLine.rfind(_strMark, 0) == 0; });
}
// The files opened under a folder, as the system tells of each open.
class COpenWatch
{
public:
    // Non-blocking, so that Drain returns once the queue is empty instead of waiting, and closed
    // on exec, so that the worker does not inherit the descriptor.
    explicit COpenWatch(const std::string& _strFolder) : m_iFile(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_iFile < 0)
            return;
        Watch(_strFolder, "");
        // An inotify watch covers one folder and not those below it, so each subfolder needs its
        // own. Folders made later are not watched.
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(_strFolder))
            if (Entry.is_directory())
                Watch(Entry.path().string(), fs::relative(Entry.path(), _strFolder).generic_string() + "/");
    }
    ~COpenWatch()
    {
        // Closing the descriptor ends its watches with it.
        if (m_iFile >= 0)
            close(m_iFile);
    }
    // Two objects with the same descriptor would close it twice.
    COpenWatch(const COpenWatch&) = delete;
    COpenWatch& operator=(const COpenWatch&) = delete;

    // Reads what has come; often enough that the system's queue never fills.
    void Drain()
    {
        // Aligned for the event structure, because the bytes are read through a pointer to it.
        alignas(inotify_event) char Buffer[64 * 1024];
        for (;;)
        {
            // If inotify could not be started the read is skipped and nothing is recorded. An
            // empty queue gives -1 as well and ends the loop.
            const ssize_t Read = m_iFile >= 0 ? read(m_iFile, Buffer, sizeof(Buffer)) : -1;
            if (Read <= 0)
                return;
            for (ssize_t uAt = 0; uAt < Read;)
            {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(Buffer + uAt);
                const auto It = m_Folders.find(pEvent->wd);
                // Events without a name concern the watched folder itself, and those with IN_ISDIR
                // a folder inside it; neither is a file. An event for an unknown watch is passed
                // over.
                if (It != m_Folders.end() && pEvent->len > 0 && (pEvent->mask & IN_ISDIR) == 0)
                    m_Opened.insert(It->second + pEvent->name);
                // Events vary in length: a fixed head of 16 bytes, then len bytes of name with its
                // padding. A head with a 16-byte name moves on by 32.
                uAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
        }
    }
    const std::set<std::string>& GetOpened() const { return m_Opened; }

private:
    // The prefix is the folder relative to the root, "Levels/" for instance, and empty for the
    // root itself. Joined with the event's name it gives the form ListDataFiles uses. A folder
    // that cannot be watched is left out.
    void Watch(const std::string& _strPath, const std::string& _strPrefix)
    {
        const int iWatch = inotify_add_watch(m_iFile, _strPath.c_str(), IN_OPEN);
        if (iWatch >= 0)
            m_Folders[iWatch] = _strPrefix;
    }

    int m_iFile;
    std::map<int, std::string> m_Folders;
    std::set<std::string> m_Opened;
};
} // namespace

// The coordinator's state. While Run's threads are working they share the options and the sets
// without a lock, so these must be filled beforehand and left alone until the threads have ended;
// each thread writes only to its own slot and to files under it.
struct CDataSoak::SImpl
{
    // One job's place: a temporary folder with its own copy of the data, the worker's output file
    // and its home folder. Slots share no files, so their runs cannot disturb each other.
    struct SSlot
    {
        std::unique_ptr<CTempDir> m_pTemp;
        std::string m_strData;
        std::string m_strOutput;
        // Above 0 only while a worker runs; the destructor of CDataSoak goes by this to find those
        // still to be ended.
        pid_t m_Pid = -1;
        ProgramClock::time_point m_Start;
        size_t m_uCase = 0;
    };

    SDataSoakOptions m_Options;
    // Sized once in the constructor. Run's threads keep pointers to the elements, so it must not
    // grow while they run.
    std::vector<SSlot> m_Slots;
    // The clean run's reports, comparable, and the fields it played.
    std::set<std::string> m_CleanReports;
    // The fields a damaged run is expected to reach as well, unless it has an accepted reason not
    // to.
    std::set<unsigned> m_CleanFields;
    // The files the clean run opened.
    std::set<std::string> m_ReadFiles;
    std::set<std::string> m_StartUpFiles;
    // A file of another type for each type: the first of the type after it.
    std::map<std::string, std::string> m_OtherType;

    // Expects the slot's copy to be as shipped, which Restore sees to after each case.
    void Damage(const std::string& _strFolder, const SDataSoakCase& _Case) const
    {
        for (const auto& [strFile, Damage] : _Case.GetDamagedFiles())
            DamageFile(_strFolder, strFile, Damage);
    }

    void DamageFile(const std::string& _strFolder, const std::string& _strFile, EDataDamage _Damage) const
    {
        const std::string strPath = _strFolder + "/" + _strFile;
        const std::string strOriginal = m_Options.m_strBundledData + "/" + _strFile;
        // Taken from the shipped file, not from the copy. A name that is not in the shipped data
        // throws here, and Run records that as a failure of the soak itself.
        const uintmax_t uSize = fs::file_size(strOriginal);
        switch (_Damage)
        {
        case EDataDamage::Missing:
            fs::remove(strPath);
            break;
        case EDataDamage::Empty:
            // Opening with trunc and closing at once leaves a file of length 0.
            std::ofstream(strPath, std::ios::binary | std::ios::trunc);
            break;
        case EDataDamage::Garbage:
        {
            // The same garbage for the same file on every run.
            uint32_t uState = 2166136261u;
            // The name is hashed into the generator's starting state, so different files get
            // different bytes without a seed having to be kept.
            for (char c : _strFile)
                uState = (uState ^ static_cast<unsigned char>(c)) * 16777619u;
            // At least 64 bytes, so that an empty or tiny file gets real garbage too.
            std::string strBytes(std::max<uintmax_t>(uSize, 64), '\0');
            for (char& c : strBytes)
            {
                uState ^= uState << 13;
                uState ^= uState >> 17;
                uState ^= uState << 5;
                // One step of the shift generator per byte, of which the top eight bits are used.
                c = static_cast<char>(uState >> 24);
            }
            std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strBytes;
            break;
        }
        case EDataDamage::CutInHalf:
            // The first half stays: 1001 bytes become 500. The beginning of the file, its header
            // included if that is short enough, still looks right.
            fs::resize_file(strPath, uSize / 2);
            break;
        case EDataDamage::Folder:
            // An empty folder takes the file's name: the path exists, but cannot be read as a
            // file.
            fs::remove(strPath);
            fs::create_directory(strPath);
            break;
        case EDataDamage::NamedPipe:
            fs::remove(strPath);
            // Opening a pipe for reading normally blocks until someone opens it for writing, and
            // nobody does here. A game that opens it that way runs into the time limit.
            if (mkfifo(strPath.c_str(), 0600) != 0)
                throw std::runtime_error("cannot make a named pipe at " + strPath);
            break;
        case EDataDamage::OtherType:
            // The name stays and the content is that of the first file of the next type, so the
            // ending and the content disagree.
            fs::copy_file(m_Options.m_strBundledData + "/" + m_OtherType.at(DataFileType(_strFile)), strPath,
                          fs::copy_options::overwrite_existing);
            break;
        // Set to 1 GiB, which is 1 << 30 bytes. What a smaller file held stays at the front, and
        // the added part reads as zeros.
        case EDataDamage::Huge:
            // Sparse: it costs the disk nothing.
            fs::resize_file(strPath, uintmax_t{1} << 30);
            break;
        case EDataDamage::Liar:
            WriteLiar(strPath);
            break;
        case EDataDamage::Throw:
        case EDataDamage::Loop:
            // Works on scripts only. Other files, and scripts in which no function is found, stay
            // as shipped; Run notices this through IsUntouched and starts no worker. The master
            // file is brought up to date only after the script has been changed.
            if (DataFileType(_strFile) == "zrass" && WriteFailingScript(strPath, _strFile, _Damage))
                RecordInMasterFile(_strFolder, _strFile);
            break;
        }
    }

    // "TYPE NAME(...)" and perhaps "const", "override" or "final" after it:
    // a function's signature on one line (a constructor has no type).
    static bool IsSignature(const std::string& _strLine)
    {
        // For "void Touch(int a) const" the outer parentheses split the line into the head "void
        // Touch" and the tail " const". Using the first '(' and the last ')' lets parameters hold
        // parentheses of their own.
        const size_t uOpen = _strLine.find('(');
        const size_t uClose = _strLine.rfind(')');
        // A semicolon marks a declaration or a call, a brace a body on the same line; neither has
        // the shape that WriteFailingScript can add to.
        if (uOpen == std::string::npos || uClose == std::string::npos || uClose < uOpen ||
            _strLine.find_first_of(";{}") != std::string::npos)
            return false;
        std::istringstream After(_strLine.substr(uClose + 1));
        for (std::string strWord; After >> strWord;)
            if (strWord != "const" && strWord != "override" && strWord != "final")
                return false;
        std::string strHead = _strLine.substr(0, uOpen);
        // Blanks before the parenthesis are dropped. For a blank head find_last_not_of gives npos,
        // npos + 1 is 0, and the whole head is erased.
        strHead.erase(strHead.find_last_not_of(" \t") + 1);
        size_t uName = strHead.size();
        // Walks back from the parenthesis over the name, leaving uName at its first character.
        while (uName > 0 && (std::isalnum(static_cast<unsigned char>(strHead[uName - 1])) || strHead[uName - 1] == '_'))
            --uName;
        // Nothing that could be a name stands before the parenthesis, or it begins with a digit.
        if (uName == strHead.size() || std::isdigit(static_cast<unsigned char>(strHead[uName])))
            return false;
        const std::string strType = strHead.substr(0, uName);
        // An empty type means a constructor or a bare call such as "Foo(1)"; both are turned down.
        const size_t uTypeStart = strType.find_first_not_of(" \t");
        if (uTypeStart == std::string::npos || !(std::isalpha(static_cast<unsigned char>(strType[uTypeStart])) ||
                                                  strType[uTypeStart] == '_'))
            return false;
        // Keeps expressions out: for "x = Foo(1)" the type would be "x = ", and '=' is not among
        // the permitted characters.
        return std::all_of(strType.begin(), strType.end(),
                           [](char _c)
                           { return std::isalnum(static_cast<unsigned char>(_c)) || std::strchr("_:<>@&, \t", _c); });
    }

    // Every function whose signature stands on one line and whose body opens
    // on the next gets its damage as the body's first statement; the names
    // the damage adds carry the file's stem, so that the scripts of one
    // project keep apart.
    static bool WriteFailingScript(const std::string& _strPath, const std::string& _strFile, EDataDamage _Damage)
    {
        // Returns false without writing when no function fits, so the script stays byte for byte
        // as it was.
        std::ifstream In(_strPath, std::ios::binary);
        std::vector<std::string> Lines;
        for (std::string strLine; std::getline(In, strLine);)
            Lines.push_back(strLine);
        In.close();
        std::string strStem = _strFile.substr(_strFile.rfind('/') + 1);
        // The names built from it must be valid identifiers: "Scripts/My-Game.zrass" gives
        // "My-Game" and then "My_Game".
        strStem = strStem.substr(0, strStem.find('.'));
        for (char& c : strStem)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // Some statements have a signature's shape: "else if (x)" would pass IsSignature with
        // "else" as the type and "if" as the name. The first word of the line rules them out.
        static const std::set<std::string> Statements = {"if", "while", "for", "switch", "return", "else",
                                                         "case", "do", "catch", "new", "delete"};
        std::string strOut;
        size_t uCount = 0;
        for (size_t i = 0; i < Lines.size(); ++i)
        {
            strOut += Lines[i] + "\n";
            const std::string& strLine = Lines[i];
            const size_t uStart = strLine.find_first_not_of(" \t");
            // The first word ends at a blank, a tab or an opening parenthesis, so "if(x)" gives
            // "if" as well.
            const std::string strFirst =
                uStart == std::string::npos ? "" : strLine.substr(uStart, strLine.find_first_of(" \t(", uStart) - uStart);
            // The last line has no next one to hold the brace. Commented lines are left out, and
            // so are blank ones, for which both sides of the rfind comparison are npos unless a
            // match exists.
            if (i + 1 >= Lines.size() || Statements.count(strFirst) != 0 || strLine.rfind("//", uStart) == uStart ||
                !IsSignature(strLine))
                continue;
            const std::string& strNext = Lines[i + 1];
            // The next line may hold the opening brace and blanks, nothing more. With code behind
            // the brace, the added statement would no longer be the first in the body.
            if (strNext.find_first_not_of(" \t\r") == std::string::npos ||
                strNext.substr(strNext.find_first_not_of(" \t\r")).rfind("{", 0) != 0 ||
                strNext.find_first_not_of(" \t\r{") != std::string::npos)
                continue;
            // Writes the brace line here and steps over it, so that the loop does not handle it a
            // second time.
            strOut += Lines[++i] + "\n";
            // One counter per function, numbered in order of appearance:
            // "g_uSoakEntries_My_Game_0", then "_1".
            const std::string strCount = "g_uSoakEntries_" + strStem + "_" + std::to_string(uCount++);
            // Both damages strike on a function's second entry, so the first call passes
            // undisturbed. Throw calls a method through a null handle. Loop sets the script's flag
            // and spins for as long as it is set; since the flag is shared by the script's
            // functions, later entries do not start another loop.
            strOut += _Damage == EDataDamage::Throw
                          ? "if (++" + strCount + " == 2) { CSoakNull_" + strStem + "@ pSoakNull; pSoakNull.Touch(); }\n"
                          : "if (++" + strCount + " == 2 && !g_bSoakLooped_" + strStem + ") { g_bSoakLooped_" +
                                strStem + " = true; while (g_bSoakLooped_" + strStem + ") { ++g_uSoakSpins_" + strStem +
                                "; } }\n";
        }
        if (uCount == 0)
            return false;
        // Declares the names the added statements use: the class, the loop flag and the spin
        // counter once, and below them one entry counter for each changed function.
        strOut += "\nclass CSoakNull_" + strStem + " { void Touch() {} }\nbool g_bSoakLooped_" + strStem +
                  " = false;\nuint g_uSoakSpins_" + strStem + " = 0;\n";
        for (size_t i = 0; i < uCount; ++i)
            strOut += "uint g_uSoakEntries_" + strStem + "_" + std::to_string(i) + " = 0;\n";
        std::ofstream(_strPath, std::ios::binary | std::ios::trunc) << strOut;
        return true;
    }

    // The master file of the copy records the file as it now is: its entry
    // is the CRC-32 of the file's name under "Data", with backslashes (the
    // data's own separator), and of its data, in the table chunk, whose own CRC and the
    // header's follow.
    void RecordInMasterFile(const std::string& _strFolder, const std::string& _strFile) const
    {
        // Works on the slot's copy; the shipped master file is left as it is.
        const std::string strMaster = _strFolder + "/" + MasterFileName();
        std::ifstream MasterIn(strMaster, std::ios::binary);
        const std::string strMasterFile((std::istreambuf_iterator<char>(MasterIn)), std::istreambuf_iterator<char>());
        MasterIn.close();
        std::ifstream DataIn(_strFolder + "/" + _strFile, std::ios::binary);
        const std::string strData((std::istreambuf_iterator<char>(DataIn)), std::istreambuf_iterator<char>());
        // The key is made from the name as the table knows it: "Scripts/A.zrass" becomes
        // "Data\Scripts\A.zrass" before the CRC is taken. With forward slashes no entry would
        // match.
        std::string strName = "Data/" + _strFile;
        std::replace(strName.begin(), strName.end(), '/', '\\');
        const uint32_t uKey = Base::CCRC32(strName.data(), strName.size()).GetValue();
        // Taken from the file as it is on disk now, so the damage has to be written before this
        // call.
        const uint32_t uCrc = Base::CCRC32(strData.data(), strData.size()).GetValue();

        Base::CBuffer File(strMasterFile.data(), strMasterFile.size());
        Base::CStreamReader Reader(&File);
        Engine::CResourceFileHeader Header(false);
        Header.Read(Reader);
        // The header's length is not assumed: the body begins where the reader stands after
        // reading it.
        std::string strBody = strMasterFile.substr(Reader.GetPosition());
        // Copied with memcpy because a word in the body need not be aligned for a uint32_t.
        auto Word = [&](size_t _uAt)
        {
            uint32_t uValue = 0;
            std::memcpy(&uValue, strBody.data() + _uAt, 4);
            return uValue;
        };
        // The root's header, then its children, each an id, a length, a
        // count of children and the CRC of its data.
        for (size_t uChunk = 16; uChunk + 16 <= strBody.size(); uChunk += 16 + Word(uChunk + 4))
        {
            // Other chunks are passed over. The loop moves on by the 16-byte chunk header and the
            // length the chunk gives for its data.
            if (Word(uChunk) != Engine::MasterFileChunk::CRCs)
                continue;
            const size_t uData = uChunk + 16;
            // Held to the bytes that are there, so a length that is too large does not lead past
            // the end of the body.
            const size_t uLength = std::min<size_t>(Word(uChunk + 4), strBody.size() - uData);
            // The table is made of 8-byte pairs, the name's CRC and then the data's: 24 bytes hold
            // pairs at 0, 8 and 16. The second word of a matching pair is replaced; a file with no
            // entry gets none.
            for (size_t uPair = uData; uPair + 8 <= uData + uLength; uPair += 8)
                if (Word(uPair) == uKey)
                    std::memcpy(strBody.data() + uPair + 4, &uCrc, 4);
            // Has to follow the change of the pairs, as it covers them. It goes into the fourth
            // word of the chunk header, at offset 12.
            const uint32_t uChunkCrc = Base::CCRC32(strBody.data() + uData, uLength).GetValue();
            std::memcpy(strBody.data() + uChunk + 12, &uChunkCrc, 4);
        }
        Header.SetDataLength(static_cast<uint32_t>(strBody.size()));
        // Last of the three checksums, because the body it covers includes the entry and the
        // table's CRC changed above.
        Header.SetDataCRC(Base::CCRC32(strBody.data(), strBody.size()));
        Base::CBuffer Out;
        {
            // The block ends the writer before the bytes are taken from Out.
            Base::CStreamWriter Writer(&Out);
            Header.Write(Writer);
        }
        std::ofstream(strMaster, std::ios::binary | std::ios::trunc)
            << std::string(reinterpret_cast<const char*>(Out.GetData()), Out.GetSize()) << strBody;
    }

    // Searched in the shipped data, where it is present whatever has been done to the copy. Only
    // the top folder is looked at, and the first file of the type is taken.
    std::string MasterFileName() const
    {
        for (const fs::directory_entry& Entry : fs::directory_iterator(m_Options.m_strBundledData))
            if (Entry.is_regular_file() && DataFileType(Entry.path().filename().string()) == "bhsmasterfile")
                return Entry.path().filename().string();
        return "MasterFile.bhsmasterfile";
    }

    // Whether every damaged file is still the shipped one, byte for byte.
    bool IsUntouched(const std::string& _strFolder, const SDataSoakCase& _Case) const
    {
        // A single changed file is enough for false, so a run with several files is skipped only
        // when none of its damages took effect.
        for (const auto& [strFile, Damage] : _Case.GetDamagedFiles())
        {
            const std::string strPath = _strFolder + "/" + strFile;
            const std::string strOriginal = m_Options.m_strBundledData + "/" + strFile;
            std::error_code Error;
            // symlink_status does not follow links, and a missing file, folder or pipe is told
            // here before anything is opened; opening a pipe would block. The size comparison also
            // spares reading a huge file.
            if (!fs::is_regular_file(fs::symlink_status(strPath, Error)) ||
                fs::file_size(strPath, Error) != fs::file_size(strOriginal, Error))
                return false;
            std::ifstream A(strPath, std::ios::binary);
            std::ifstream B(strOriginal, std::ios::binary);
            if (!std::equal(std::istreambuf_iterator<char>(A), std::istreambuf_iterator<char>(),
                            std::istreambuf_iterator<char>(B), std::istreambuf_iterator<char>()))
                return false;
        }
        return true;
    }

    // The lying content behind a header made right for it (the master
    // file's record still tells the change, unless the run is unsafe).
    static void WriteLiar(const std::string& _strPath)
    {
        std::ifstream In(_strPath, std::ios::binary);
        const std::string strFile((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        In.close();
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        Engine::CResourceFileHeader Header(false);
        // A file without these two first letters is left as it is, and the case then counts as
        // untouched unless another file of the run was changed.
        if (strFile.size() < 3 || strFile.compare(0, 2, "ZR") != 0)
            return;
        Header.Read(Reader);
        std::string strBody = strFile.substr(Reader.GetPosition());
        if (Header.IsBinary())
        {
            auto Word = [](uint32_t _uValue) { return std::string(reinterpret_cast<const char*>(&_uValue), 4); };
            // The one pair of words that really stands in the table built below.
            const std::string strPair = Word(1) + Word(2);
            // The root says 24 bytes of data and one child: 16 for the child's header and 8 for
            // the pair. The child claims 0x7FFFFFFF bytes, about 2 GiB, though 8 follow. Its CRC
            // is right for those 8, so the length is the lie to be found.
            strBody = Word(Engine::CBhsDocument::RootID) + Word(24) + Word(1) + Word(0) +
                      Word(Engine::MasterFileChunk::CRCs) + Word(0x7FFFFFFF) + Word(0) +
                      Word(Base::CCRC32(strPair.data(), strPair.size()).GetValue()) + strPair;
        }
        else
        {
            // A path with 100000 parts of "/a", some 200000 characters in all, which goes into the
            // first Step line below.
            std::string strManyParts = "Data/Levels";
            for (int i = 0; i < 100000; ++i)
                strManyParts += "/a";
            strManyParts += ".ahslevelinfo";
            std::istringstream Lines(strBody);
            std::string strLine;
            std::string strLied;
            bool bStepDone = false;
            while (std::getline(Lines, strLine))
            {
                // The indentation is kept when a line is rewritten; only the text behind it
                // changes.
                const size_t uStart = strLine.find_first_not_of("\t ");
                const std::string strKey =
                    uStart == std::string::npos ? "" : strLine.substr(uStart, strLine.find(' ', uStart) - uStart);
                // 3e38 is just below the largest single-precision float, about 3.4e38: it can
                // still be read as one, but doubling it overflows.
                if (strKey == "Length")
                    strLine = strLine.substr(0, uStart) + "Length 3e38";
                else if (strKey == "Speed")
                    strLine = strLine.substr(0, uStart) + "Speed 0";
                else if (strKey == "Step" && !bStepDone)
                {
                    strLine = strLine.substr(0, uStart) + "Step " + strManyParts;
                    bStepDone = true;
                }
                strLied += strLine + "\n";
            }
            strBody = strLied;
        }
        // Length and CRC are computed from the new body, so a check of the header finds nothing
        // amiss and the content itself has to be judged.
        Header.SetDataLength(static_cast<uint32_t>(strBody.size()));
        Header.SetDataCRC(Base::CCRC32(strBody.data(), strBody.size()));
        Base::CBuffer Out;
        {
            Base::CStreamWriter Writer(&Out);
            Header.Write(Writer);
        }
        std::ofstream(_strPath, std::ios::binary | std::ios::trunc)
            << std::string(reinterpret_cast<const char*>(Out.GetData()), Out.GetSize()) << strBody;
    }

    void Restore(const std::string& _strFolder, const SDataSoakCase& _Case) const
    {
        // The damages in this list are not used here; each file is put back in the same way
        // whatever was done to it.
        std::vector<std::pair<std::string, EDataDamage>> Files = _Case.GetDamagedFiles();
        // The script damages changed the master file's record too.
        Files.emplace_back(MasterFileName(), EDataDamage::Missing);
        for (const auto& [strFile, Damage] : Files)
        {
            const std::string strPath = _strFolder + "/" + strFile;
            std::error_code Error;
            // remove_all, because a folder may stand in the file's place. It has to go before the
            // copy, as copy_file refuses to write over an existing file. A file already missing is
            // no error here.
            fs::remove_all(strPath, Error);
            fs::copy_file(m_Options.m_strBundledData + "/" + strFile, strPath);
        }
    }

    // Starts the program again as a worker on the slot's data and returns its process id; the
    // caller must wait for it. Throws when the process cannot be started.
    pid_t Spawn(const SSlot& _Slot) const
    {
        std::vector<std::string> Arguments = {m_Options.m_strProgram, "--worker", _Slot.m_strData};
        if (m_Options.m_bUnsafe)
            Arguments.push_back("--unsafe");
        // Each slot has its own home, so parallel games do not share user files. The thread count
        // added below is the cores divided by the slots, at least one: 16 cores and 4 slots give
        // 4, 2 cores and 8 slots give 1.
        std::vector<std::string> Environment = HeadlessEnvironment(_Slot.m_pTemp->Join("home"));
        // The jobs share the cores: a game that drew on all of them would
        // only wait its turn for each frame (a choice made outside stays).
        if (std::getenv("OSTRAVEL_DEVICE_THREADS") == nullptr)
            Environment.push_back("OSTRAVEL_DEVICE_THREADS=" +
                                  std::to_string(std::max(1u, Base::GetUsableCoreCount() /
                                                                  static_cast<unsigned>(m_Slots.size()))));
        // The lists point into the strings above, so those must stay alive and unchanged until
        // posix_spawn has returned.
        std::vector<char*> Argv = ToPointerList(Arguments);
        std::vector<char*> Envp = ToPointerList(Environment);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncated at each start, so that nothing from the slot's previous run is read as part of
        // this one.
        posix_spawn_file_actions_addopen(&Actions, 1, _Slot.m_strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard error goes into the same file, which is how the sanitizers' messages reach
        // ReadReport.
        posix_spawn_file_actions_adddup2(&Actions, 1, 2);
        pid_t Pid = -1;
        const int iError = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
        posix_spawn_file_actions_destroy(&Actions);
        // posix_spawn returns the error number itself and does not report it through errno.
        if (iError != 0)
            throw std::runtime_error("cannot start " + m_Options.m_strProgram + ": " + std::strerror(iError));
        return Pid;
    }

    // One run on the slot's copy as it is, to its end or its time limit;
    // what it opened goes to the watch, when given.
    SWorkerReport RunWorker(SSlot& _Slot, COpenWatch* _pWatch = nullptr) const
    {
        _Slot.m_Pid = Spawn(_Slot);
        SWorkerReport Report;
        int iStatus = 0;
        const ProgramClock::time_point End = ProgramClock::now() + m_Options.m_TimeLimit;
        // Waits in steps of 20 ms, so the watch is emptied regularly during the run. The body also
        // runs once after the worker's end, which collects its last opens.
        do
        {
            Report.m_bEnded = WaitForExit(_Slot.m_Pid, std::chrono::milliseconds(20), iStatus);
            if (_pWatch != nullptr)
                _pWatch->Drain();
        } while (!Report.m_bEnded && ProgramClock::now() < End);
        if (!Report.m_bEnded)
        {
            // SIGKILL cannot be caught, so the wait after it comes to an end. The wait is needed
            // to clear the finished process from the system's table.
            kill(_Slot.m_Pid, SIGKILL);
            waitpid(_Slot.m_Pid, &iStatus, 0);
        }
        // Cleared as soon as the process has been waited for: its id may be given to another
        // process, which the destructor must not kill.
        _Slot.m_Pid = -1;
        // Kept aside, because the assignment from ReadReport replaces the whole report.
        const bool bEnded = Report.m_bEnded;
        Report = ReadReport(_Slot.m_strOutput);
        Report.m_bEnded = bEnded;
        Report.m_iStatus = iStatus;
        return Report;
    }

    // Turns a report into a list of failures; an empty list means that the run passed. A damaged
    // file may cost fields, or the start if it is a start-up file, as long as the log names it.
    SDataSoakResult Judge(const SDataSoakCase& _Case, const SWorkerReport& _Report) const
    {
        SDataSoakResult Result;
        Result.m_Case = _Case;
        std::vector<std::string>& Failures = Result.m_Failures;
        std::vector<std::string> NewReports;
        bool bNamed = false;
        for (const std::string& strLine : _Report.m_Log)
        {
            // Warnings that the baseline run gives as well say nothing about the damage.
            if (!IsReport(strLine) || m_CleanReports.count(Comparable(strLine)) != 0)
                continue;
            NewReports.push_back(strLine);
            // One named file is enough for the whole run. With several damaged together, the
            // others may go unnamed without a failure.
            for (const auto& [strFile, Damage] : _Case.GetDamagedFiles())
                bNamed = bNamed || NamesFile(strLine, strFile);
        }
        auto LastReport = [&]
        { return NewReports.empty() ? std::string("(no new warning or error)") : NewReports.back(); };

        // The order matters: a run killed at its limit also has a signal in its status, and the
        // exit code has a meaning only when no signal ended the process.
        if (!_Report.m_bEnded)
            Failures.push_back("hang: no end within " + std::to_string(m_Options.m_TimeLimit.count()) +
                               " s, killed; last new report: " + LastReport());
        else if (WIFSIGNALED(_Report.m_iStatus))
            Failures.push_back("ended by signal " + std::to_string(WTERMSIG(_Report.m_iStatus)) +
                               "; last new report: " + LastReport());
        else if (WEXITSTATUS(_Report.m_iStatus) != 0 || !_Report.m_bQuit)
        {
            const int iCode = WEXITSTATUS(_Report.m_iStatus);
            bool bStartUpFile = false;
            for (const auto& [strFile, Damage] : _Case.GetDamagedFiles())
                bStartUpFile = bStartUpFile || m_StartUpFiles.count(strFile) != 0;
            // A refused start is accepted when four things hold together: exit code 255, the
            // NOSTART mark, a new report that names a damaged file, and a start-up file among the
            // damaged ones.
            if (iCode == 255 && Marked(_Report, "NOSTART") && bNamed && bStartUpFile)
                Result.m_bStartRefused = true;
            else if (!_Report.m_strException.empty())
                Failures.push_back("ended with exit code " + std::to_string(iCode) +
                                   ", an exception out of the frame: " + _Report.m_strException);
            else
                Failures.push_back("ended with exit code " + std::to_string(iCode) +
                                   (_Report.m_bQuit ? "" : " without its quit") + "; last new report: " + LastReport());
        }
        // Counted on its own, whatever the exit looked like: a sanitizer's message is a failure
        // even if the run went through to its quit.
        if (!_Report.m_strSanitizer.empty())
            Failures.push_back("sanitizer: " + _Report.m_strSanitizer);
        if (!NewReports.empty() && !bNamed)
            Failures.push_back("the log does not name the file; first new report: " + NewReports.front());
        // Not a failure by itself: the result just records that no new warning or error came.
        Result.m_bUnnoticed = NewReports.empty();
        // True when the baseline opened none of the damaged files, which explains a run that
        // noticed nothing.
        Result.m_bUnread = true;
        for (const auto& [strFile, Damage] : _Case.GetDamagedFiles())
            Result.m_bUnread = Result.m_bUnread && m_ReadFiles.count(strFile) == 0;

        // The fields, held against the clean run's.
        const bool bStopped = Marked(_Report, "NOSTART") || Marked(_Report, "NOMENU") ||
                              Marked(_Report, "NOPROFILE") || Marked(_Report, "STOPPED");
        std::ostringstream Fields;
        for (const std::string& strMark : _Report.m_Marks)
            Fields << strMark << "; ";
        for (const auto& [uField, strWhat] : _Report.m_Fields)
        {
            // The first word is enough for the summary: "REFUSED some note" is shown as "REFUSED".
            Fields << uField << ": " << strWhat.substr(0, strWhat.find(' ')) << "; ";
            // substr(4) takes off "BAD " and leaves the reason. A refused field is a failure only
            // when the log names none of the damaged files.
            if (strWhat.rfind("BAD", 0) == 0)
                Failures.push_back("field " + std::to_string(uField) + ": " + strWhat.substr(4));
            else if (strWhat.rfind("REFUSED", 0) == 0 && !bNamed)
                Failures.push_back("field " + std::to_string(uField) + " cannot be played, and the log does not "
                                                                       "name the file");
        }
        // A field the clean run played and this one did not reach: only
        // where the menus themselves could not lead on, and said so.
        const bool bAnyBad = std::any_of(_Report.m_Fields.begin(), _Report.m_Fields.end(),
                                         [](const auto& _Field) { return _Field.second.rfind("BAD", 0) == 0; });
        // Unreached fields are not counted where something else accounts for them: a BAD field,
        // after which the worker may have stopped; menus that stopped with the file named; a
        // killed run; an accepted refusal to start; or an empty story line, which has its own
        // check below.
        for (unsigned uField : m_CleanFields)
            if (_Report.m_Fields.count(uField) == 0 && !bAnyBad && !(bStopped && bNamed) && _Report.m_bEnded &&
                !Result.m_bStartRefused && _Report.m_iStoryCount != 0)
                Failures.push_back("field " + std::to_string(uField) + " was never reached");
        if (_Report.m_iStoryCount == 0 && !bNamed)
            Failures.push_back("the story line offers no field, and the log does not name the file");
        Result.m_strFields = Fields.str();
        return Result;
    }
};

CDataSoak::CDataSoak(const SDataSoakOptions& _Options) : m_pImpl(new SImpl)
{
    m_pImpl->m_Options = _Options;
    m_pImpl->m_StartUpFiles = StartUpDataFiles(_Options.m_strBundledData);
    const std::vector<std::string> Files = ListDataFiles(_Options.m_strBundledData);
    std::map<std::string, std::string> FirstOfType;
    for (const std::string& strFile : Files)
        FirstOfType.emplace(DataFileType(strFile), strFile);
    // The types form a ring: with a, b and c, a gets the first file of b, b that of c, and c that
    // of a.
    for (auto It = FirstOfType.begin(); It != FirstOfType.end(); ++It)
    {
        auto Next = std::next(It);
        m_pImpl->m_OtherType[It->first] = (Next != FirstOfType.end() ? Next : FirstOfType.begin())->second;
    }
    // Zero jobs still give one slot, which RunBaseline needs.
    m_pImpl->m_Slots.resize(std::max(1u, _Options.m_uJobs));
    for (SImpl::SSlot& Slot : m_pImpl->m_Slots)
    {
        Slot.m_pTemp = std::make_unique<CTempDir>();
        Slot.m_strData = Slot.m_pTemp->Join("Data");
        Slot.m_strOutput = Slot.m_pTemp->Join("worker.txt");
        fs::copy(_Options.m_strBundledData, Slot.m_strData, fs::copy_options::recursive);
        fs::create_directory(Slot.m_pTemp->Join("home"));
    }
}

CDataSoak::~CDataSoak()
{
    // A worker can be left over when an exception came between its start and its end. It is killed
    // and waited for before the slots, and with them their folders, are deleted.
    for (SImpl::SSlot& Slot : m_pImpl->m_Slots)
        if (Slot.m_Pid > 0)
        {
            kill(Slot.m_Pid, SIGKILL);
            int iStatus = 0;
            waitpid(Slot.m_Pid, &iStatus, 0);
        }
    delete m_pImpl;
}

// Plays the data as shipped in the first slot and keeps its reports, fields and opened files as
// the measure for Run. Returns whether it is fit for that; _strWhy gets what was noticed and is
// empty if there was nothing.
bool CDataSoak::RunBaseline(std::string& _strWhy)
{
    // Set up before the worker starts, so that the files opened first are seen too.
    COpenWatch Watch(m_pImpl->m_Slots[0].m_strData);
    const SWorkerReport Report = m_pImpl->RunWorker(m_pImpl->m_Slots[0], &Watch);
    m_pImpl->m_ReadFiles = Watch.GetOpened();
    for (const std::string& strLine : Report.m_Log)
        if (IsReport(strLine))
            m_pImpl->m_CleanReports.insert(Comparable(strLine));
    // Only fields that were played to the end count; a refused or BAD one also makes the number
    // differ from the story's, and the baseline fails.
    for (const auto& [uField, strWhat] : Report.m_Fields)
        if (strWhat == "PLAYED")
            m_pImpl->m_CleanFields.insert(uField);
    std::ostringstream Why;
    if (!Report.m_bEnded || WIFSIGNALED(Report.m_iStatus) || WEXITSTATUS(Report.m_iStatus) != 0)
        Why << "the clean run did not end by its quit; ";
    // A count of 0 or -1 is caught before the cast, which would turn -1 into a huge number.
    if (Report.m_iStoryCount <= 0 || m_pImpl->m_CleanFields.size() != static_cast<size_t>(Report.m_iStoryCount))
        Why << "the clean run did not play every field (" << m_pImpl->m_CleanFields.size() << " of "
            << Report.m_iStoryCount << "); ";
    // The marks are told but do not decide: a STOPPED line after the last field was played leaves
    // the result true.
    for (const std::string& strMark : Report.m_Marks)
        Why << strMark << "; ";
    for (const std::string& strAssert : Report.m_Asserts)
        Why << "assertion: " << strAssert << "; ";
    _strWhy = Why.str();
    return m_pImpl->m_CleanFields.size() == static_cast<size_t>(std::max(0, Report.m_iStoryCount)) &&
           Report.m_iStoryCount > 0 && Report.m_bEnded && WIFEXITED(Report.m_iStatus) &&
           WEXITSTATUS(Report.m_iStatus) == 0 && Report.m_Asserts.empty();
}

// Empty until RunBaseline has run, so a sample drawn before that cannot prefer files the game
// reads.
const std::set<std::string>& CDataSoak::GetReadFiles() const
{
    return m_pImpl->m_ReadFiles;
}

// Works through the cases with one thread per slot. The results come in the order in which the
// runs end, which need not be that of _Cases.
std::vector<SDataSoakResult> CDataSoak::Run(const std::vector<SDataSoakCase>& _Cases,
                                            void (*_Done)(const SDataSoakResult&, void*), void* _pContext)
{
    std::vector<SDataSoakResult> Results;
    size_t uNext = 0;
    // Looked at only when m_StopAfter is above zero. It keeps new cases from being started; a run
    // under way goes on to its end.
    const ProgramClock::time_point Stop = ProgramClock::now() + m_pImpl->m_Options.m_StopAfter;
    std::vector<std::thread> Threads;
    std::mutex Lock;
    for (SImpl::SSlot& Slot : m_pImpl->m_Slots)
        Threads.emplace_back(
            [&, pSlot = &Slot]
            {
                for (;;)
                {
                    size_t uCase = 0;
                    {
                        std::lock_guard<std::mutex> Guard(Lock);
                        // Test and increment happen under the same lock, so that two threads
                        // cannot take the same case.
                        if (uNext == _Cases.size() || (m_pImpl->m_Options.m_StopAfter.count() > 0 &&
                                                       ProgramClock::now() > Stop))
                            return;
                        uCase = uNext++;
                    }
                    const SDataSoakCase& Case = _Cases[uCase];
                    const auto Start = ProgramClock::now();
                    SDataSoakResult Result;
                    try
                    {
                        m_pImpl->Damage(pSlot->m_strData, Case);
                        // No worker is spent on a case whose damage changed nothing; the result
                        // says so and counts as neither run nor failed.
                        if (m_pImpl->IsUntouched(pSlot->m_strData, Case))
                        {
                            Result.m_Case = Case;
                            Result.m_bUntouched = true;
                            Result.m_bUnnoticed = true;
                            Result.m_strFields = "left as shipped, not run";
                        }
                        else
                            Result = m_pImpl->Judge(Case, m_pImpl->RunWorker(*pSlot));
                    }
                    catch (const std::exception& Exception)
                    {
                        // A damage that could not be made or a worker that could not be started
                        // becomes this case's failure, and the thread goes on with the next case.
                        Result.m_Case = Case;
                        Result.m_Failures.push_back(std::string("the soak itself failed: ") + Exception.what());
                    }
                    // Done after a skipped or failed case too, since part of the damage may have
                    // been made before the exception. The next case relies on finding the copy as
                    // shipped.
                    m_pImpl->Restore(pSlot->m_strData, Case);
                    // Covers damaging, the run and restoring, not just the worker's time.
                    Result.m_fSeconds = std::chrono::duration<double>(ProgramClock::now() - Start).count();
                    std::lock_guard<std::mutex> Guard(Lock);
                    Results.push_back(Result);
                    // Called with the lock held, so calls do not overlap and the callback needs no
                    // lock of its own; while it runs, the other threads cannot take a case or hand
                    // in a result.
                    if (_Done != nullptr)
                        _Done(Result, _pContext);
                }
            });
    // The threads use this function's locals by reference, so they must have ended before it
    // returns.
    for (std::thread& Thread : Threads)
        Thread.join();
    return Results;
}
} // namespace TestSupport
