// The data soak: every shipped data file in turn replaced, in a copy of the
// data folder, by something broken (missing, empty, garbage, cut in half, a
// folder, a named pipe, a file of another type, a huge file, a file whose
// header is right and whose content lies), and the game started on the
// copy in a process of its own: through the menus, into every field the
// story line offers, a few seconds of play in each, then the ordinary quit.
// The rules each run is held to:
//   - the program ends by its quit, with exit code 0 (a start refused with
//     exit code 255 and a message naming the file is told apart where the
//     file is one the game cannot start without: see StartUpDataFiles);
//   - it never hangs: a run past its time limit is killed and counted;
//   - whatever the damage brought to the log names the file;
//   - a field that cannot be played says so on the level list and leaves
//     the player there, and the log names the file;
//   - every field that plays on the bundled data plays, or says it cannot.
// Assertion reports are not held against a run: a refused file is reported
// through them, naming it.
#pragma once

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
enum class EDataDamage
{
    Missing,
    Empty,
    Garbage,
    CutInHalf,
    Folder,
    NamedPipe,
    OtherType,
    // The file as shipped, grown to 1 GiB of zeros: its header still says
    // how little data it holds.
    Huge,
    // A file whose header is right for what follows, which lies: a chunk
    // tree whose table claims 0x7FFFFFFF bytes; in text, values that would
    // poison play (an animation's "Length 3e38", a template's "Speed 0") and
    // a story line's "Step" naming a file of 100,000 parts. A file with
    // nothing of the kind is left as it is.
    Liar,
    // A script whose functions each use a null handle the second time they
    // are entered (so that what runs once at the start runs, and what runs
    // again, a field's tick, a menu's handler, fails there). Only scripts
    // are changed, and the master file's record follows the change: the
    // script is read as a good one.
    Throw,
    // A script whose first function entered a second time loops for good,
    // once in each run of the script. As Throw for what is changed.
    Loop,
};

const std::vector<EDataDamage>& AllDataDamages();
const char* DataDamageName(EDataDamage _Damage);
// The damage of that name; false when there is none.
bool DataDamageFromName(const std::string& _strName, EDataDamage& _Damage);

// The regular files under the folder, relative, with '/', in order.
std::vector<std::string> ListDataFiles(const std::string& _strFolder);
// What follows the last dot of the file's name.
std::string DataFileType(const std::string& _strFile);

// One file and one damage, and any more damaged in the same run.
struct SDataSoakCase
{
    std::string m_strFile;
    EDataDamage m_Damage = EDataDamage::Missing;
    std::vector<std::pair<std::string, EDataDamage>> m_Together;

    // Every file of the run with its damage, this one first.
    std::vector<std::pair<std::string, EDataDamage>> GetDamagedFiles() const;
    // "file damage", joined by " + ".
    std::string Describe() const;
};

// The files the game refuses to start without (relative, with '/'): its
// parameters, its resource paths, its script project and the scripts it
// names.
std::set<std::string> StartUpDataFiles(const std::string& _strFolder);

// Every file with every damage, the types of file in turn.
std::vector<SDataSoakCase> AllDataSoakCases(const std::vector<std::string>& _Files);
// A few cases that still take in every type of file and every damage: the
// first file of each type that the game reads (of those given; the first of
// the type when it reads none), the damages taken in turn over the types,
// _uPerRun of them damaged together in each run. A start-up file is taken
// only for a type that has no other, and is damaged only with other
// start-up files.
std::vector<SDataSoakCase> SampleDataSoakCases(const std::vector<std::string>& _Files,
                                               const std::set<std::string>& _ReadFiles = {}, size_t _uPerRun = 1,
                                               const std::set<std::string>& _StartUpFiles = {});

// The game on a data folder, played as the soak plays it, in this process:
// the worker's side. Writes its findings as lines to _pOut (see DataSoak.cpp)
// and returns the exit code the program would end with.
int RunDataSoakWorker(const std::string& _strDataFolder, bool _bUnsafe, std::FILE* _pOut);

struct SDataSoakOptions
{
    // The program that runs a worker: "PROGRAM --worker FOLDER [--unsafe]".
    std::string m_strProgram;
    // The shipped data, copied once per job; never changed.
    std::string m_strBundledData;
    // Without the master file's checks: the damaged file is read for what it
    // holds instead of refused for not matching its record.
    bool m_bUnsafe = false;
    unsigned m_uJobs = 1;
    std::chrono::seconds m_TimeLimit{120};
    // No run started after this long, when set: the figures of what ran.
    std::chrono::seconds m_StopAfter{0};
};

struct SDataSoakResult
{
    SDataSoakCase m_Case;
    // Rules broken, each in words; empty when the run kept them all.
    std::vector<std::string> m_Failures;
    // The start was refused, with exit code 255 and the file named.
    bool m_bStartRefused = false;
    // The damage brought nothing new to the log (the file was not read, or
    // read without a word).
    bool m_bUnnoticed = false;
    // The clean run opens none of the run's files.
    bool m_bUnread = false;
    // The damages left every file as it was (nothing of the kind in it):
    // the run is the clean one and is not made.
    bool m_bUntouched = false;
    // How each field went, in words.
    std::string m_strFields;
    double m_fSeconds = 0.0;
};

// The coordinator: a clean run first, whose log and fields the damaged runs
// are held against, then the cases on as many copies of the data as jobs.
class CDataSoak
{
public:
    explicit CDataSoak(const SDataSoakOptions& _Options);
    ~CDataSoak();
    CDataSoak(const CDataSoak&) = delete;
    CDataSoak& operator=(const CDataSoak&) = delete;

    // The clean run; false, with why, when it does not play every field.
    bool RunBaseline(std::string& _strWhy);
    // The files (relative, with '/') the clean run opened.
    const std::set<std::string>& GetReadFiles() const;
    // Calls _Done after each case, in the order they end.
    std::vector<SDataSoakResult> Run(const std::vector<SDataSoakCase>& _Cases,
                                     void (*_Done)(const SDataSoakResult&, void*) = nullptr,
                                     void* _pContext = nullptr);

private:
    struct SImpl;
    SImpl* m_pImpl;
};
} // namespace TestSupport
