/*
 * Compiles small AngelScript programs against the engine's registered script API, runs them and
 * compares the texts they record with expected lists. A fixture registers the API and adds
 * accessors that hand engine objects to scripts through file-level pointers. A test points one of
 * these at an object on its own stack, runs a script and sets it back to null. Table-driven cases
 * cover maths, strings, file names and vectors. Longer tests keep a program, cut-scene or sound
 * player alive over several steps, and there the order of release matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/maths/Color.h"
#include "base/maths/Vector2.h"
#include "engine/animation/Rtc.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/app/Localizer.h"
#include "engine/app/Mouse.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "engine/sound/DirectSSoundTrack.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/dsound/SoundBuffer.h"
#include "scripting/EngineScriptApi.h"
#include "tests/engine/sound/WaveFiles.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualAudioOutput.h"

using ScriptFixture::Records;

namespace
{
// Records what it is asked to play; makes no tracks.
class CRecordingSoundPlayer : public Engine::CSoundPlayer
{
public:
    // Keeps only the last part of the path, so Data/Sounds/Theme.wav is stored as Theme.wav.
    // Callers get null for every request and have to cope with having no track.
    Engine::CSoundTrack* CreateTrack(const Engine::CTypedResourceHandle<Engine::CSound>& _Sound) override
    {
        m_Requests.push_back(_Sound->GetFileName().GetFileName());
        return nullptr;
    }
    std::vector<std::string> m_Requests;
};

// The script accessors are plain function pointers and cannot capture a test's locals, so the
// objects reach them through these pointers. They own nothing: a test sets one before its script
// runs and clears it before the object leaves scope.
Engine::CLocalizer* g_pLocalizer = nullptr;
Engine::CSoundMixer* g_pMixer = nullptr;
Engine::CRtcPlayer* g_pRtcPlayer = nullptr;
Engine::CMouse* g_pMouse = nullptr;

// The engine's script API as the game registers it, plus the test's record
// functions and accessors to the objects a game would hand out.
class EngineScriptApiTest : public ScriptFixture::CScriptTest
{
protected:
    void RegisterScriptApi() override
    {
        {
            // Lives only for this inner block, so the reports copied out below come from the two
            // API registrations and not from the test functions registered afterwards.
            TestSupport::CAssertionRecorder Assertions;
            Scripting::RegisterEngineScriptAPI(m_pCompiler.get());
            Scripting::RegisterSoundScriptAPI(m_pCompiler.get());
            m_RegistrationReports = Assertions.GetReports();
        }
        ScriptFixture::RegisterRecordFunctions(m_pCompiler.get());
        // The unary plus turns the captureless lambda into an ordinary function pointer. The
        // pointer is read at each call, so a test may set it after the API has been registered.
        ASSERT_TRUE(Scripting::RegisterGlobalFunction(m_pCompiler.get(), "CLocalizer@ GetLocalizer()",
                                                      +[]() { return g_pLocalizer; }));
        ASSERT_TRUE(Scripting::RegisterGlobalFunction(m_pCompiler.get(), "CSoundMixer@ GetMixer()",
                                                      +[]() { return g_pMixer; }));
        ASSERT_TRUE(Scripting::RegisterGlobalFunction(m_pCompiler.get(), "CRtcPlayer@ GetRtcPlayer()",
                                                      +[]() { return g_pRtcPlayer; }));
        ASSERT_TRUE(Scripting::RegisterGlobalFunction(m_pCompiler.get(), "CMouseInfo@ GetMouse()",
                                                      +[]() { return g_pMouse; }));
    }

    // Runs "void main()" of the source; false when it did not build or run to
    // its end.
    bool Run(const std::string& _strSource)
    {
        // Records are shared between runs; without this a run would be compared together with the
        // texts of the one before.
        Records().clear();
        // One project name for every run: the last program goes first.
        ReleasePrograms();
        Scripting::CAngelScriptProgram* pProgram = Compile(_strSource);
        // A null program and one that failed to compile are both reported as false, so a test that
        // must tell a build error from a failed run calls Compile itself.
        if (pProgram == nullptr || !pProgram->IsCompiled())
            return false;
        return pProgram->Execute({});
    }

    // Filled while the API is registered and read later by the test that expects it to be empty.
    std::vector<std::string> m_RegistrationReports;

    // One table row: the statements placed inside main, and the records they must leave, in call
    // order.
    struct SCase
    {
        const char* m_szBody;
        std::vector<std::string> m_Expected;
    };
    void RunCases(const std::vector<SCase>& _Cases)
    {
        for (const SCase& Case : _Cases)
        {
            // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the
            // printed body tells which row it was.
            EXPECT_TRUE(Run(std::string("void main() { ") + Case.m_szBody + " }")) << Case.m_szBody;
            EXPECT_EQ(Records(), Case.m_Expected) << Case.m_szBody;
        }
    }
    // The list is emptied after the releases so that no program is released a second time. Tests
    // that destroy the compiler or a sound player themselves call this first.
    void ReleasePrograms()
    {
        for (Engine::CProgram* pProgram : m_Programs)
            Release(pProgram);
        m_Programs.clear();
    }
};

TEST_F(EngineScriptApiTest, EveryRegistrationIsAcceptedAndScriptsStillBuild)
{
    // A refused registration logs "b" and leaves the engine refusing every
    // later script.
    EXPECT_EQ(m_RegistrationReports, std::vector<std::string>{});
    EXPECT_FALSE(m_Messages.Contains("Invalid configuration"));
    // Declares a variable of many registered types, which fails to build if one of them is
    // missing. The recorded numbers pin enum values that scripts see: BrazilianPortuguese is 6,
    // MyComputer 235, RightButton 4, Music 1, Swedish 7 and Error 0.
    EXPECT_TRUE(Run("class CHandler : IEventHandler { void OnEnd(CRtc@ r) {} }\n"
                    "void main() { CColor c = colorWhite; CFileName f; CFloat2 v = float2_Up; CFloat3 w; CSize2f s;"
                    " CMaterial m; Language l = BrazilianPortuguese; ScanCode k = MyComputer; MouseButton b = RightButton;"
                    " SoundType t = Music; CRtcEventHandler h; CKeyEventHandler kh; CMouseButtonEventHandler mh;"
                    " RecordInt(l); RecordInt(k); RecordInt(b); RecordInt(t); RecordInt(Swedish); RecordInt(Error); }"));
    EXPECT_EQ(Records(), (std::vector<std::string>{"6", "235", "4", "1", "7", "0"}));
}

// The fuzz seed that uses the whole API must keep building as the API moves,
// or the fuzzer starts from a text the compiler refuses early.
TEST_F(EngineScriptApiTest, TheApiFuzzSeedBuilds)
{
    // The corpus is reached from the fixtures folder by going up two levels, so moving either
    // folder breaks this path.
    std::ifstream File(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../fuzz/corpus/script_compile/seed-engine-api");
    // Stops here if the seed cannot be opened; otherwise an empty text would go to the compiler
    // and the failure would point at the wrong thing.
    ASSERT_TRUE(File.good());
    std::ostringstream Text;
    Text << File.rdbuf();
    // The seed is only compiled, never executed, so what it does at run time has no part in the
    // result.
    Scripting::CAngelScriptProgram* pProgram = Compile(Text.str());
    ASSERT_NE(pProgram, nullptr);
    EXPECT_TRUE(pProgram->IsCompiled());
}

// Rounding follows the sign: Ceil(-2.5) goes up to -2, Floor(-0.5) down to -1, and Round takes
// halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Round(-0.4) must print as 0.000000,
// without a minus sign.
TEST_F(EngineScriptApiTest, Maths)
{
    // Zero and negative numbers do not count as powers of two, so -64 gives 0 where 64 gives 1.
    // Text conversions read the leading number and ignore the rest: "42abc" gives 42 and "2.5x"
    // gives 2.5, while a text with no number gives 0.
    RunCases({
        {"RecordInt(Ceil(2.5)); RecordInt(Ceil(-2.5)); RecordInt(Ceil(-2.0)); RecordInt(Ceil(0));", {"3", "-2", "-2", "0"}},
        {"RecordInt(Floor(-2.0)); RecordInt(Floor(2.9)); RecordInt(Floor(-0.5));", {"-2", "2", "-1"}},
        {"RecordFloat(Round(2.5)); RecordFloat(Round(-2.5)); RecordFloat(Round(-0.4)); RecordFloat(Trunc(-1.7));",
         {"3.000000", "-3.000000", "0.000000", "-1.000000"}},
        // The arc cosine of -1 is pi, not 0.
        {"RecordFloat(ACos(-1)); RecordFloat(ACos(1)); RecordFloat(ACos(0));", {"3.141593", "0.000000", "1.570796"}},
        {"RecordFloat(Sqrt(2.25)); RecordFloat(Cos(0)); RecordFloat(Sin(0));", {"1.500000", "1.000000", "0.000000"}},
        {"RecordInt(IsPowerOf2(0) ? 1 : 0); RecordInt(IsPowerOf2(1) ? 1 : 0); RecordInt(IsPowerOf2(64) ? 1 : 0);"
         " RecordInt(IsPowerOf2(-64) ? 1 : 0); RecordInt(IsPowerOf2(6) ? 1 : 0);",
         {"0", "1", "1", "0", "0"}},
        {"float f = 0.5; uint u = 7; Record(ConvertToString(f)); Record(ConvertToString(u));"
         " RecordInt(ConvertToUInt(\"\")); RecordInt(ConvertToUInt(\"42abc\")); RecordFloat(ConvertToFloat(\"2.5x\"));"
         " RecordFloat(ConvertToFloat(\"none\"));",
         {"0.5", "7", "0", "42", "2.500000", "0.000000"}},
    });
}

// GetSubString takes a start and a length. On "hello", (1, 3) gives "ell", (3, 100) is cut at the
// end to "lo", and a start of 9 gives an empty text. A failed search returns 4294967295, the
// largest 32-bit unsigned value, so a script must compare with that and not with a negative
// number.
TEST_F(EngineScriptApiTest, Strings)
{
    // The second argument of GetLastIndexOf is the lowest place allowed: in "xaxax" the last x
    // from 1 on is at 4, and from 5 on there is none. ReplaceAll looks again at its own output, so
    // "abbb" with "ab" to "a" shrinks through "abb" and "ab" to "a". Characters are read and
    // written as numbers: storing 98 at index 0 turns "cat" into "bat".
    RunCases({
        {"CString s = \"hello\"; RecordInt(s.GetLength()); Record(s.GetSubString(1, 3)); Record(s.GetSubString(3, 100));"
         " Record(s.GetSubString(9, 1)); Record(s.ToUpper());",
         {"5", "ell", "lo", "", "HELLO"}},
        {"CString s = \"abcabc\"; RecordInt(s.GetFirstIndexOf(\"c\", 0)); RecordInt(s.GetFirstIndexOf(\"c\", 3));"
         " RecordInt(s.GetFirstIndexOf(\"z\", 0)); RecordInt(s.GetFirstIndexOf(\"a\", 99));",
         {"2", "5", "4294967295", "4294967295"}},
        // An empty text is found at every place up to the end: the last is
        // the text's length, as for the engine's strings.
        {"CString s = \"xaxax\"; RecordInt(s.GetLastIndexOf(\"x\", 1)); RecordInt(s.GetLastIndexOf(\"x\", 5));"
         " RecordInt(s.GetLastIndexOf(\"\", 0)); RecordInt(s.GetLastIndexOf(\"\", 4));"
         " CString e; RecordInt(e.GetLastIndexOf(\"\", 0));",
         {"4", "4294967295", "5", "5", "4294967295"}},
        {"CString s = \"abbb\"; RecordInt(s.ReplaceAll(\"ab\", \"a\") ? 1 : 0); Record(s);"
         " RecordInt(s.ReplaceAll(\"q\", \"r\") ? 1 : 0); Record(s); CString e; RecordInt(e.ReplaceAll(\"a\", \"b\") ? 1 : 0);",
         {"1", "a", "0", "a", "0"}},
        {"CString s = \"abc\"; RecordInt(s.ContainsAny(\"xc\", 0) ? 1 : 0); RecordInt(s.ContainsAny(\"a\", 1) ? 1 : 0);"
         " RecordInt(s.IsEmpty() ? 1 : 0); s.Clear(); RecordInt(s.IsEmpty() ? 1 : 0);",
         {"1", "0", "0", "1"}},
        {"CString a = \"ab\"; CString b = \"ac\"; RecordInt(a < b ? 1 : 0); RecordInt(a == \"ab\" ? 1 : 0);"
         " RecordInt(a.opCmp(a)); RecordInt(b.opCmp(a)); Record(a + b); a += \"!\"; Record(a); Record(\"<\" + a);",
         {"1", "1", "0", "1", "abac", "ab!", "<ab!"}},
        {"CString s = \"cat\"; s[0] = 98; RecordInt(s[2]); Record(s);", {"116", "bat"}},
    });
}

TEST_F(EngineScriptApiTest, AnIndexOutsideTheTextIsAScriptExceptionNotARead)
{
    // A script exception ends the run through the fatal handler.
    TestSupport::CFatalThrows Fatal;
    // The bad indexes are the length itself (3 for "abc"), a negative one, one far past the end,
    // and a write to an empty text.
    for (const char* szBody : {"CString s = \"abc\"; int8 c = s[3]; RecordInt(c);",
                               "CString s = \"abc\"; int8 c = s[-1]; RecordInt(c);",
                               "CString s = \"abc\"; int8 c = s[100000]; RecordInt(c);", "CString s; s[0] = 65; Record(s);"})
    {
        Records().clear();
        // Compiled directly and not through Run, whose false could also mean that the script did
        // not build; here it must build and then fail while running.
        Scripting::CAngelScriptProgram* pProgram = Compile(std::string("void main() { ") + szBody + " }");
        ASSERT_NE(pProgram, nullptr);
        ASSERT_TRUE(pProgram->IsCompiled()) << szBody;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { pProgram->Execute({}); })) << szBody;
        // An empty list shows that the exception came at the index, before the Record call after
        // it.
        EXPECT_TRUE(Records().empty()) << szBody;
    }
}

// Forward slashes come back as backslashes in the full name. An assigned file name carries its
// text along, and one that was never set is not valid.
TEST_F(EngineScriptApiTest, FileNames)
{
    RunCases({
        {"CFileName f; f.Set(\"Data/Sounds/Music.ogg\"); Record(f.GetFullFileName()); Record(f.GetFileName());"
         " Record(f.GetFileNameNoExt()); RecordInt(f.IsValid() ? 1 : 0); CFileName g; g = f; Record(g.GetFileName());"
         " CFileName h; RecordInt(h.IsValid() ? 1 : 0);",
         {"Data\\Sounds\\Music.ogg", "Music.ogg", "Music", "1", "Music.ogg", "0"}},
    });
}

// The y axis points down: with a = (3, 4), -a + float2_Up - float2_Left is (-3, -4) + (0, -1) -
// (-1, 0) = (-2, -5). Normalising a gives (0.6, 0.8), times 10 gives y = 8, and taking away
// float2_Down leaves 7. Multiplying two vectors is the dot product, so a * float2_XAxis is 3.
TEST_F(EngineScriptApiTest, Vectors)
{
    // In the three-component row v = (2, 3, 6) has length 7. After w = v * 2 - v and w += v, w is
    // 2v, so w.z is 12 and v * w is 2 * 49 = 98. Normalising v makes z 6 / 7 = 0.857143.
    RunCases({
        // Equal within 0.000001 per component.
        {"CFloat2 a; a.x = 1; a.y = 2; CFloat2 b = a; b.x += 0.0000005; b.y -= 0.0000005; RecordInt(a == b ? 1 : 0);"
         " b.x = 1.00001; RecordInt(a == b ? 1 : 0);",
         {"1", "0"}},
        {"CFloat2 a; a.x = 3; a.y = 4; RecordFloat(a.GetNorm()); RecordFloat(a.GetNorm2()); RecordFloat(a * float2_XAxis);"
         " CFloat2 b = a * 2; RecordFloat(b.y); b /= 4; RecordFloat(b.x); b = -a + float2_Up - float2_Left; RecordFloat(b.x);"
         " RecordFloat(b.y); a.Normalize(); RecordFloat(a.x); a *= 10; RecordFloat(a.y); a -= float2_Down; RecordFloat(a.y);",
         {"5.000000", "25.000000", "3.000000", "8.000000", "1.500000", "-2.000000", "-5.000000", "0.600000", "8.000000",
          "7.000000"}},
        {"CFloat3 v; v.x = 2; v.y = 3; v.z = 6; RecordFloat(v.GetNorm()); CFloat3 w = v * 2 - v; w += v; RecordFloat(w.z);"
         " RecordFloat(v * w); w = (-w) / 2; RecordFloat(w.x); CFloat3 n; RecordFloat(n.GetNorm()); v.Normalize();"
         " RecordFloat(v.z); v *= 7; v -= v; RecordFloat(v.GetNorm2()); v /= 1;",
         {"7.000000", "12.000000", "98.000000", "-2.000000", "0.000000", "0.857143", "0.000000"}},
        {"CSize2f s; s.width = 3; s.height = 4; RecordFloat(s.width * s.height);", {"12.000000"}},
    });
}

TEST_F(EngineScriptApiTest, DividingOrNormalisingBadlyIsReportedAndGoesOn)
{
    // Has to exist before the script runs, as the reports counted below are written during the
    // run.
    ScriptFixture::CLogLines Log;
    EXPECT_TRUE(Run("void main() { CFloat2 a = float2_Right; a /= 0; CFloat2 z; z.Normalize(); RecordFloat(z.x);"
                    " CFloat3 w; w.Normalize(); w = w / 0; }"));
    EXPECT_EQ(Records(), (std::vector<std::string>{"0.000000"}));
    // The script divides by zero twice, once in place on a CFloat2 and once as an expression on a
    // CFloat3, and normalises a zero vector of each type. The checks ask for at least two lines of
    // each report, not for an exact number.
    EXPECT_GE(Log.Count("_f != 0"), 2u);
    EXPECT_GE(Log.Count("norm2 > 0.0f"), 2u);
}

TEST_F(EngineScriptApiTest, AssigningASharedColourChangesItForEveryone)
{
    // A copy, not a reference: it has to keep the first value while the script changes the shared
    // colour.
    const CColor Red = colorRed();
    EXPECT_TRUE(Run("void main() { RecordFloat(colorRed.r); RecordFloat(colorWhite.b); RecordFloat(colorBlue.r);"
                    " CColor c = colorGreen; RecordFloat(c.g); colorRed.g = 0.5; }"));
    EXPECT_EQ(Records(), (std::vector<std::string>{"1.000000", "1.000000", "0.000000", "1.000000"}));
    // The script's write is visible to C++ as well, since colorRed in a script names the engine's
    // own object and not a copy.
    EXPECT_FLOAT_EQ(colorRed().g, 0.5f);
    // A newly built program still reads 0.5, so the change belongs to the process and not to the
    // program that made it.
    EXPECT_TRUE(Run("void main() { RecordFloat(colorRed.g); colorRed.g = 0; }"));
    EXPECT_EQ(Records(), (std::vector<std::string>{"0.500000"}));
    EXPECT_EQ(colorRed(), Red);
    // Puts the colour back even if a script above failed half-way, because later tests in the same
    // process read the same object. The cast is needed as the accessor gives only const access.
    const_cast<CColor&>(colorRed()) = Red;
}

TEST_F(EngineScriptApiTest, LocalizerLookUps)
{
    Engine::CTypedResourceHandle<Engine::CLocalizedTexts> Texts =
        Manager().GetNamedResource<Engine::CLocalizedTexts>("Data/Script.ahslocalizedtexts");
    // Both entries share the identifier "Play", so only the language the script selects decides
    // which text comes back.
    Texts->AddLocalizedText({Engine::Language::English, "Play", "Play"});
    Texts->AddLocalizedText({Engine::Language::German, "Play", "Spielen"});
    // The entries were added by hand and not loaded from a file, so the resource is marked as
    // loaded here, before the script asks whether texts are available.
    Texts->SetLoaded();
    Engine::CLocalizer Localizer;
    Localizer.SetTexts(Texts);
    g_pLocalizer = &Localizer;
    EXPECT_TRUE(Run("void main() { CLocalizer@ l = GetLocalizer(); RecordInt(l.AreTextsAvailable() ? 1 : 0);"
                    " l.SetLanguage(English); Record(l.LocalizeText(\"Play\")); l.SetLanguage(German);"
                    " Record(l.LocalizeText(\"Play\")); }"));
    g_pLocalizer = nullptr;
    EXPECT_EQ(Records(), (std::vector<std::string>{"1", "Play", "Spielen"}));
}

// An identifier kept in a script object sits at a 4-byte boundary: the
// localizer, checked for alignment in sanitized builds, still reads it.
TEST_F(EngineScriptApiTest, LocalizerTakesIdentifiersKeptInScriptObjects)
{
    Engine::CTypedResourceHandle<Engine::CLocalizedTexts> Texts =
        Manager().GetNamedResource<Engine::CLocalizedTexts>("Data/Script.ahslocalizedtexts");
    Texts->AddLocalizedText({Engine::Language::English, "Play", "Play"});
    Texts->AddLocalizedText({Engine::Language::English, "Quit", "Quit"});
    Texts->SetLoaded();
    Engine::CLocalizer Localizer;
    Localizer.SetTexts(Texts);
    g_pLocalizer = &Localizer;
    // Handed on through a parameter, as a queue of hints hands on its texts;
    // the int moves the copy on the stack to the other 4-byte boundary.
    EXPECT_TRUE(Run("class Kept { CString m_a; CString m_b; Kept@ m_Next; }"
                    " CString Say(int _i, const CString&in _s) { return GetLocalizer().LocalizeText(_s); }"
                    " CString Say(const CString&in _s) { return GetLocalizer().LocalizeText(_s); }"
                    " void main() { Kept@ k = Kept(); k.m_a = \"Play\"; k.m_b = \"Quit\";"
                    " GetLocalizer().SetLanguage(English); Record(Say(k.m_a)); Record(Say(1, k.m_b));"
                    " Record(Say(1, k.m_a)); Record(Say(k.m_b)); }"));
    g_pLocalizer = nullptr;
    // The four calls pair each member with each overload of Say, so both kept identifiers are read
    // with and without the int in front of them.
    EXPECT_EQ(Records(), (std::vector<std::string>{"Play", "Quit", "Play", "Quit"}));
}

TEST_F(EngineScriptApiTest, SoundVolumesAndGlobals)
{
    Engine::CSoundMixer Mixer;
    g_pMixer = &Mixer;
    // Without a sound player the globals do nothing, and do not fail.
    EXPECT_TRUE(Run("void main() { CSoundMixer@ m = GetMixer(); m.SetGeneralVolume(Music, 0.25);"
                    " RecordFloat(m.GetGeneralVolume(Music)); RecordFloat(m.GetGeneralVolume(FX));"
                    " PauseAllSounds(FX); ResumeAllSounds(FX); StopAllSounds(); }"));
    g_pMixer = nullptr;
    // Only the music volume was set; effects must still report the starting value of 1.
    EXPECT_EQ(Records(), (std::vector<std::string>{"0.250000", "1.000000"}));
    EXPECT_FLOAT_EQ(Mixer.GetGeneralVolume(Engine::SoundType::Music), 0.25f);
}
TEST_F(EngineScriptApiTest, CutSceneFromScriptAndAHandleKeptPastItsEnd)
{
    Engine::CRtcPlayer Player;
    g_pRtcPlayer = &Player;
    WriteResource("Data/Cut/Intro.ahsrtc", "ROOT\n{\nScenes\n{\n}\n}\n");
    // g_Rtc is a script global, so it keeps its value between runs of this program and the later
    // entry points find the same cut-scene. The empty file name must give a null handle and not
    // end the script, which is the second "1" recorded.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatcher : IEventHandler { void OnEnded(CRtc@ r) { Record("ended"); } }
CRtc@ g_Rtc;
CWatcher g_Watcher;
void main()
{
    CFileName f; f.Set("Data/Cut/Intro.ahsrtc");
    @g_Rtc = GetRtcPlayer().CreateRtcFromFile(f);
    RecordInt(g_Rtc is null ? 0 : 1);
    CFileName none;
    RecordInt(GetRtcPlayer().CreateRtcFromFile(none) is null ? 1 : 0);
    // Dropped by the script, kept by its subscription.
    CRtcEventHandler h; h.SetCallback(g_Watcher, RtcEvent(g_Watcher.OnEnded));
    g_Rtc.RegisterToEventRtcEnded(h);
    g_Rtc.Play();
    RecordInt(g_Rtc.NextScene() ? 1 : 0);
}
void Destroy() { GetRtcPlayer().DestroyRtc(null); GetRtcPlayer().DestroyRtc(g_Rtc); }
void Use() { g_Rtc.Stop(); Record("after"); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The cut-scene's data stays unloaded: the cut-scene waits for it.
    Manager().SetDeferredLoading(true);
    EXPECT_TRUE(pProgram->Execute({}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"1", "1", "0"}));
    ASSERT_EQ(Player.GetRtcList().GetSize(), 1u);
    Engine::CRtc* pRtc = Player.GetRtcList()[0];
    // This handle only observes: it does not keep the cut-scene alive, which lets the test see
    // later that it is gone.
    const Base::CHandle<Engine::CRtc> Rtc(pRtc);
    Records().clear();
    // Raises the event by hand. The handler variable was local to main, which has returned, so
    // "ended" can be recorded only if the subscription kept the callback.
    pRtc->GetEventRtcEnded().Call(pRtc);
    EXPECT_EQ(Records(), (std::vector<std::string>{"ended"}));

    // Changes which function the same program runs. Compiling again would give a new g_Rtc that
    // refers to nothing.
    pProgram->SetEntryPoint("Destroy");
    EXPECT_TRUE(pProgram->Execute({}));
    // The cut-scene is checked only after this update, which comes between the request to destroy
    // it and its expected end.
    Player.Update(0.1f);
    EXPECT_FALSE(Rtc.IsAlive());
    // The script still holds the handle: its use is an exception, not a
    // read of the freed cut-scene.
    TestSupport::CFatalThrows Fatal;
    Records().clear();
    pProgram->SetEntryPoint("Use");
    EXPECT_TRUE(ScriptFixture::FailsAlone([&] { pProgram->Execute({}); }));
    // Use records "after" behind its call to Stop, so an empty list proves that the script ended
    // at the call.
    EXPECT_TRUE(Records().empty());
    g_pRtcPlayer = nullptr;
}

// A cut-scene file that is missing or damaged ends the script with the
// loader's own words (which file, and why), as a sound file does.
TEST_F(EngineScriptApiTest, ACutSceneFileThatCannotBeReadIsRefusedWithTheLoadersWords)
{
    Engine::CRtcPlayer Player;
    g_pRtcPlayer = &Player;
    // The damaged file is written straight to disk, so its folder has to be made first. m_Dir is
    // the folder that scripts address as Data.
    std::filesystem::create_directories(m_Dir.Join("Cut"));
    // Three header lines with nothing after them: the file can be opened but has no content to
    // read. The file for the "Missing" case is never created.
    std::ofstream(m_Dir.Join("Cut/Broken.ahsrtc"), std::ios::binary) << "ZRA\nahs\nrtc\n";
    TestSupport::CFatalThrows Fatal;
    TestSupport::CLogRecorder Log;
    for (const std::string strName : {"Missing", "Broken"})
    {
        SCOPED_TRACE(strName);
        Records().clear();
        // Run must succeed and "null" must be recorded: the script receives a null handle and goes
        // on to its end.
        EXPECT_TRUE(Run("void main() { CFileName f; f.Set(\"Data/Cut/" + strName +
                        ".ahsrtc\"); Record(GetRtcPlayer().CreateRtcFromFile(f) is null ? \"null\" : \"made\"); }"));
        // One log serves both cases, but the message holds the file name, so neither can pass on
        // the other's line.
        EXPECT_TRUE(Log.Contains("CRtcPlayer.CreateRtcFromFile refused Data\\Cut\\" + strName + ".ahsrtc"));
        EXPECT_EQ(Records(), std::vector<std::string>{"null"});
    }
    EXPECT_EQ(Player.GetRtcList().GetSize(), 0u);
    g_pRtcPlayer = nullptr;
}

// The script engine goes first: the cut-scene's subscriptions let their
// handlers go with it, not when the cut-scene ends later.
TEST_F(EngineScriptApiTest, ACutSceneOutlivingTheScriptEngineKeepsNoHandler)
{
    Engine::CRtcPlayer Player;
    g_pRtcPlayer = &Player;
    WriteResource("Data/Cut/Intro.ahsrtc", "ROOT\n{\nScenes\n{\n}\n}\n");
    // The script keeps no handle to the cut-scene; after main returns, the test reaches it through
    // the player's list.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatcher : IEventHandler { void OnEnded(CRtc@ r) { Record("ended"); } }
CWatcher g_Watcher;
void main()
{
    CFileName f; f.Set("Data/Cut/Intro.ahsrtc");
    CRtcEventHandler h; h.SetCallback(g_Watcher, RtcEvent(g_Watcher.OnEnded));
    GetRtcPlayer().CreateRtcFromFile(f).RegisterToEventRtcEnded(h);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The cut-scene waits for its data.
    Manager().SetDeferredLoading(true);
    EXPECT_TRUE(pProgram->Execute({}));
    ASSERT_EQ(Player.GetRtcList().GetSize(), 1u);
    // The programs are released while the compiler still exists, then the compiler goes, and only
    // after that is the event raised. Another order would not test a cut-scene that outlives the
    // script engine.
    ReleasePrograms();
    m_pCompiler.reset();
    Engine::CRtc* pRtc = Player.GetRtcList()[0];
    const Base::CHandle<Engine::CRtc> Rtc(pRtc);
    Records().clear();
    pRtc->GetEventRtcEnded().Call(pRtc);
    // The subscription was made while the engine lived, so an empty list shows that raising the
    // event no longer reaches the script's handler.
    EXPECT_EQ(Records(), std::vector<std::string>{});
    g_pRtcPlayer = nullptr;
}

TEST_F(EngineScriptApiTest, MousePosition)
{
    Engine::CMouse Mouse;
    Mouse.SetPosition(CFloat2(3.0f, 4.0f));
    g_pMouse = &Mouse;
    EXPECT_TRUE(Run("void main() { CFloat2 p = GetMouse().GetPosition(); RecordFloat(p.x); RecordFloat(p.y);"
                    " RecordInt(LeftButton); RecordInt(MiddleButton); RecordInt(Escape); RecordInt(RightControl); }"));
    g_pMouse = nullptr;
    // LeftButton and Escape are both 1 because they come from separate enums, one for mouse
    // buttons and one for keys.
    EXPECT_EQ(Records(), (std::vector<std::string>{"3.000000", "4.000000", "1", "2", "1", "157"}));
}
TEST_F(EngineScriptApiTest, SoundGlobalsAskTheApplicationsPlayer)
{
    auto pOwnedPlayer = std::make_unique<CRecordingSoundPlayer>();
    CRecordingSoundPlayer* pPlayer = pOwnedPlayer.get();
    // The application gets a plain pointer while the test keeps ownership, so it has to be cleared
    // below before the player is destroyed.
    m_App.m_pSoundPlayer = pOwnedPlayer.get();
    Scripting::CAngelScriptProgram* pProgram = Compile(
        "void main() { CFileName m; m.Set(\"Data/Sounds/Theme.wav\"); CFileName s; s.Set(\"Data/Sounds/Beep.wav\");"
        " PlayMusic(m, true); PlaySound(s, false); PauseAllSounds(FX); ResumeAllSounds(FX); StopAllSounds();"
        " RecordFloat(GetMixer() is null ? -1 : 0); }");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The music's stream is read at once; the sound's request stays pending,
    // never decoded.
    WriteResource("Data/Sounds/Theme.wav", TestWave::MakeWave(2, 44100, 16, TestWave::MakeSine(2, 44100, 4410, 8000)));
    WriteResource("Data/Sounds/Beep.wav", "not decoded");
    Manager().SetDeferredLoading(true);
    EXPECT_TRUE(pProgram->Execute({}));
    // Two requests in call order: PlayMusic and PlaySound each ask for a track, and the pause,
    // resume and stop calls ask for none.
    EXPECT_EQ(pPlayer->m_Requests, (std::vector<std::string>{"Theme.wav", "Beep.wav"}));
    ReleasePrograms();
    m_App.m_pSoundPlayer = nullptr;
    pOwnedPlayer.reset();
}

// Music streamed from its file, effects loaded whole, both heard through the
// real player on a virtual device clock; pausing and resuming from script
// touch only the named type.
TEST_F(EngineScriptApiTest, StreamedMusicAndWholeSoundsPauseAndResumeByType)
{
    auto pOutput = std::make_unique<TestSupport::CVirtualAudioOutput>();
    // Taken before the pointer is moved into the player. Moving a unique_ptr does not move the
    // object, so the reference stays valid for as long as the player keeps the output.
    TestSupport::CVirtualAudioOutput& Output = *pOutput;
    auto pOwnedPlayer = std::make_unique<Engine::CDirectSSoundPlayer>(std::move(pOutput));
    Engine::CDirectSSoundPlayer& Player = *pOwnedPlayer;
    Player.Activate();
    m_App.m_pSoundPlayer = pOwnedPlayer.get();
    const std::string strWave = TestWave::MakeWave(2, 44100, 16, TestWave::MakeSine(2, 44100, 88200, 8000));
    WriteResource("Data/Sounds/Theme.wav", strWave);
    WriteResource("Data/Sounds/Click.wav", strWave);
    // The mixer finds a sound's type by its full file name. Theme.wav gets an entry that makes it
    // Music; Click.wav gets none and is expected to count as FX.
    Engine::CSoundMixEntry MusicEntry;
    MusicEntry.m_Type = Engine::SoundType::Music;
    Player.GetSoundMixer()->SetMixEntry(Base::CFileName("Data/Sounds/Theme.wav").GetFullFileName(), MusicEntry);

    ASSERT_TRUE(Run("void main() { CFileName m; m.Set(\"Data/Sounds/Theme.wav\"); PlayMusic(m, true);"
                    " CFileName s; s.Set(\"Data/Sounds/Click.wav\"); PlaySound(s, false); }"));
    ASSERT_EQ(Player.GetTrackCount(), 2u);
    // Tracks stand in the order the script started them. Both pointers are used through all the
    // steps below, although each Run releases the program before it: the tracks do not depend on
    // the script that started them.
    Engine::CSoundTrack* pMusic = Player.GetTrack(0);
    Engine::CSoundTrack* pClick = Player.GetTrack(1);
    EXPECT_TRUE(pMusic->GetSound()->IsStreamedSound());
    EXPECT_FALSE(pClick->GetSound()->IsStreamedSound());
    EXPECT_EQ(pMusic->GetSoundType(), Engine::SoundType::Music);
    EXPECT_EQ(pClick->GetSoundType(), Engine::SoundType::FX);
    EXPECT_TRUE(pMusic->IsLooping());
    EXPECT_FALSE(pClick->IsLooping());

    // Whether each track's play cursor moves over a few frames.
    auto Moves = [&](Engine::CSoundTrack* _pTrack) {
        auto Cursor = [_pTrack]() {
            uint32_t uPlay = 0;
            // The cast to the DirectSound track gives access to its buffer; it holds because these
            // tracks come from the player created above. The write cursor is not needed, hence the
            // null.
            static_cast<Engine::CDirectSSoundTrack*>(_pTrack)->GetBuffer()->GetCurrentPosition(&uPlay, nullptr);
            return uPlay;
        };
        const uint32_t uBefore = Cursor();
        for (int i = 0; i < 4; ++i)
        {
            // The device clock moves first and the player then updates by the same amount. Four
            // frames of 1/32 s make 0.125 s for each measurement.
            Output.Advance(1.0 / 32.0);
            Player.Update(1.0f / 32.0f);
        }
        // Tests for a difference, not for growth, since the cursor of a looping buffer jumps back
        // to the start.
        return Cursor() != uBefore;
    };
    struct SStep
    {
        const char* m_szBody;
        bool m_bMusicMoves;
        bool m_bClickMoves;
    };
    // The steps build on each other, so their order matters: after the second and third both types
    // are paused, the fourth resumes music alone, and the fifth swaps the two within one script.
    // They take 6 * 0.125 = 0.75 s of device time, which the click, not being looped, has to
    // outlast.
    const SStep aSteps[] = {
        {"", true, true},
        {"PauseAllSounds(Music);", false, true},
        {"PauseAllSounds(FX);", false, false},
        {"ResumeAllSounds(Music);", true, false},
        {"PauseAllSounds(Music); ResumeAllSounds(FX);", false, true},
        {"ResumeAllSounds(Music);", true, true},
    };
    for (const SStep& Step : aSteps)
    {
        SCOPED_TRACE(Step.m_szBody);
        ASSERT_TRUE(Run(std::string("void main() { ") + Step.m_szBody + " }"));
        // Both cursors are read over the same frames.
        const bool bMusic = Moves(pMusic);
        EXPECT_EQ(bMusic, Step.m_bMusicMoves);
        // The click is judged by its buffer's playing state, because calling Moves again would
        // advance the clock and measure it over other frames than the music.
        EXPECT_EQ(static_cast<Engine::CDirectSSoundTrack*>(pClick)->GetBuffer()->IsPlaying(), Step.m_bClickMoves);
    }
    ASSERT_TRUE(Run("void main() { StopAllSounds(); }"));
    // An update with no elapsed time is enough for the stopped tracks to leave the list.
    Player.Update(0.0f);
    EXPECT_EQ(Player.GetTrackCount(), 0u);

    // A missing file is refused where the script names it, and the script
    // goes on; a file whose data cannot be read at once is refused with the
    // loader's words.
    TestSupport::CFatalThrows Fatal;
    TestSupport::CLogRecorder Log;
    // Only the first four bytes of a wave header, so the file exists but holds no sound data.
    std::ofstream(m_Dir.Join("Sounds/Broken.wav"), std::ios::binary) << "RIFF";
    // Each call is tried with each file. The expected message names both, so the four cases can
    // share one log without passing on each other's lines.
    for (const char* szCall : {"PlayMusic", "PlaySound"})
    {
        for (const char* szFile : {"Missing.wav", "Broken.wav"})
        {
            Records().clear();
            EXPECT_TRUE(Run(std::string("void main() { CFileName m; m.Set(\"Data/Sounds/") + szFile + "\"); " +
                            szCall + "(m, true); Record(\"on\"); }"))
                << szCall;
            EXPECT_TRUE(Log.Contains(std::string(szCall) + " refused Data\\Sounds\\" + szFile)) << szCall;
            // "on" comes after the refused call, so its presence shows that the script was not
            // ended.
            EXPECT_EQ(Records(), std::vector<std::string>{"on"}) << szCall;
            Player.Update(0.1f);
        }
    }
    EXPECT_EQ(Player.GetTrackCount(), 0u);
    // Programs go first, then the application's pointer, then the player, so that neither a script
    // nor the application is left with a destroyed player.
    ReleasePrograms();
    m_App.m_pSoundPlayer = nullptr;
    pOwnedPlayer.reset();
}
} // namespace
