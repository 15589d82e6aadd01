#include "engine/render/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/app/CreateStates.h"
#include "engine/render/CgShaderManager.h"
#include "engine/render/ShaderCompiler.h"
#include "engine/render/ShaderParameter.h"
#include "engine/render/ShaderProgram.h"
#include "platform/cg/Cg.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/ResourceHostApplication.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace Cg = Platform::Cg;
using Engine::CScript;
using Engine::CTypedResourceHandle;

std::string Text(const Base::CBuffer& _Buffer)
{
    return std::string(reinterpret_cast<const char*>(_Buffer.GetData()), _Buffer.GetSize());
}

// A Cg shader manager with the Direct3D 9 compilers, as the renderer sets it
// up, and a recording renderer in the application the shaders reach.
class ShaderTest : public ResourceDataFixtures::CResourceDataTest
{
protected:
    ShaderTest() : m_Renderer(Engine::CUInt2(64, 64), Engine::CUInt2(64, 64))
    {
        m_App.SetRenderer(&m_Renderer);
        m_Renderer.Init();
        m_Manager.SetVertexCompiler(new Engine::CD3D9VertexShaderCompiler());
        m_Manager.SetPixelCompiler(new Engine::CD3D9PixelShaderCompiler());
    }

    ~ShaderTest() override { m_Renderer.Release(); }

    CTypedResourceHandle<CScript> Load(const char* _szExtension, const std::string& _strName,
                                       const std::string& _strText)
    {
        return LoadBody(_szExtension, _strName, _strText);
    }
    CTypedResourceHandle<CScript> DefaultVertexSource()
    {
        return Load("vssource", "Shaders/Default.vssource", Text(m_Manager.GetDefaultVertexShaderSource()));
    }
    CTypedResourceHandle<CScript> DefaultPixelSource()
    {
        return Load("pssource", "Shaders/Default.pssource", Text(m_Manager.GetDefaultPixelShaderSource()));
    }

    TestSupport::CFatalThrows m_Fatal;
    TestSupport::CAssertionRecorder m_Reports;
    Engine::CRecordingRenderer m_Renderer;
    Engine::CCgShaderManager m_Manager;
};

// Both default sources become shaders on programs of their stage's profile
// with the parameter the renderer feeds; the renderer is asked for the device
// shader and the constants; destroying the shader lets the program go.
TEST_F(ShaderTest, DefaultShadersCompileAndFeedTheirParameter)
{
    const float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Engine::CVertexShader* pVertex = m_Manager.CreateVertexShader("DefaultVertexShader", DefaultVertexSource());
    ASSERT_NE(pVertex, nullptr);
    auto* pVertexProgram = Base::DynamicCast<Engine::CCgShaderProgram>(pVertex->GetProgram());
    ASSERT_NE(pVertexProgram, nullptr);
    EXPECT_TRUE(pVertexProgram->IsCompiled());
    EXPECT_EQ(pVertexProgram->GetProfile(), Cg::Value::ProfileVs20);
    EXPECT_FALSE(pVertexProgram->GetCompiledCode().empty());
    pVertex->SetParameter("ModelProjMatrix", afMatrix);
    pVertex->SetParameter("ModelProjMatrix", afMatrix);
    EXPECT_EQ(pVertexProgram->GetParameterCount(), 1u);
    pVertex->Bind();

    Engine::CPixelShader* pPixel = m_Manager.CreatePixelShader("DefaultPixelShader", DefaultPixelSource());
    ASSERT_NE(pPixel, nullptr);
    auto* pPixelProgram = Base::DynamicCast<Engine::CCgShaderProgram>(pPixel->GetProgram());
    ASSERT_NE(pPixelProgram, nullptr);
    EXPECT_TRUE(pPixelProgram->IsCompiled());
    EXPECT_EQ(pPixelProgram->GetProfile(), Cg::Value::ProfilePs11);
    Engine::CShaderParameter* pDecal = pPixelProgram->GetParameter("decal");
    ASSERT_NE(pDecal, nullptr);
    EXPECT_EQ(pPixelProgram->FindParameter(Base::CCRCString("decal")), pDecal);

    const auto& Calls = m_Renderer.GetCalls();
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "CreateVertexShader"), Calls.end());
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "CreatePixelShader"), Calls.end());
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    m_Manager.DestroyVertexShader(pVertex);
    m_Manager.DestroyPixelShader(pPixel);
    m_Manager.DestroyVertexShader(nullptr);
    EXPECT_EQ(m_Manager.GetVertexCompiler()->GetProgramCount(), 0u);
    EXPECT_EQ(m_Manager.GetPixelCompiler()->GetProgramCount(), 0u);
}

// Programs are cached by name: a second shader of the same name shares the
// program without compiling again, another name gets its own, and the
// program goes with the last shader on it.
TEST_F(ShaderTest, ProgramsAreSharedByName)
{
    TestSupport::CLogRecorder Log;
    const CTypedResourceHandle<CScript> Source = DefaultVertexSource();
    Engine::CVertexShader* pFirst = m_Manager.CreateVertexShader("Default", Source);
    Engine::CVertexShader* pSecond = m_Manager.CreateVertexShader("Default", Source);
    Engine::CVertexShader* pOther = m_Manager.CreateVertexShader("Other", Source);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr && pOther != nullptr);
    EXPECT_EQ(pFirst->GetProgram(), pSecond->GetProgram());
    EXPECT_NE(pFirst->GetProgram(), pOther->GetProgram());
    EXPECT_EQ(Log.Count("Compiling Default"), 1u);
    Engine::CShaderCompiler* pCompiler = m_Manager.GetVertexCompiler();
    EXPECT_EQ(pCompiler->GetProgramCount(), 2u);

    m_Manager.DestroyVertexShader(pFirst);
    EXPECT_EQ(pCompiler->GetProgramCount(), 2u);
    EXPECT_TRUE(pSecond->GetProgram()->IsCompiled());
    m_Manager.DestroyVertexShader(pSecond);
    EXPECT_EQ(pCompiler->GetProgramCount(), 1u);
    m_Manager.DestroyVertexShader(pOther);
    EXPECT_EQ(pCompiler->GetProgramCount(), 0u);
}

// One parameter object per name, counted: released to zero it is forgotten
// and the next request makes a new one; the program's shutdown deletes what
// is left once, however many references remain. A name the program lacks is
// reported and still answered.
TEST_F(ShaderTest, ParametersAreSharedCountedAndReleased)
{
    Engine::CVertexShader* pShader = m_Manager.CreateVertexShader("Default", DefaultVertexSource());
    ASSERT_NE(pShader, nullptr);
    Engine::CShaderProgram* pProgram = pShader->GetProgram();

    Engine::CShaderParameter* pFirst = pProgram->GetParameter("ModelProjMatrix");
    Engine::CShaderParameter* pSecond = pProgram->GetParameter("ModelProjMatrix");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(pFirst->GetRefCount(), 2u);
    EXPECT_EQ(pProgram->FindParameter(Base::CCRCString("ModelProjMatrix")), pFirst);
    pProgram->ReleaseParameter(pFirst);
    EXPECT_EQ(pFirst->GetRefCount(), 1u);
    EXPECT_EQ(pProgram->FindParameter(Base::CCRCString("ModelProjMatrix")), pFirst);
    pProgram->ReleaseParameter(pSecond);
    EXPECT_EQ(pProgram->FindParameter(Base::CCRCString("ModelProjMatrix")), nullptr);
    EXPECT_EQ(pProgram->GetParameterCount(), 0u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    Engine::CShaderParameter* pMissing = pProgram->GetParameter("Missing");
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(pMissing->GetRegisterIndex(), 0);
    EXPECT_TRUE(m_Reports.Contains("Parameter Missing not found in shader Default"));

    // Held twice when the program goes: deleted once (the sanitizer checks).
    pProgram->GetParameter("ModelProjMatrix");
    pProgram->GetParameter("ModelProjMatrix");
    m_Manager.DestroyVertexShader(pShader);
    EXPECT_EQ(m_Manager.GetVertexCompiler()->GetProgramCount(), 0u);
}

// A text the runtime does not know is logged and reported, not fatal: the
// shader comes back on its uncompiled program, without a device shader, and
// goes with it. A text of the wrong stage fails the same way.
TEST_F(ShaderTest, UnknownShaderTextIsReportedNotFatal)
{
    TestSupport::CLogRecorder Log;
    const CTypedResourceHandle<CScript> Unknown =
        Load("pssource", "Shaders/Glow.pssource", "float4 main() : COLOR { return 1; }");
    for (const auto& [szName, Source] : {std::pair{"Glow", Unknown}, std::pair{"WrongStage", DefaultVertexSource()}})
    {
        SCOPED_TRACE(szName);
        m_Reports.Clear();
        Engine::CPixelShader* pShader = nullptr;
        EXPECT_NO_THROW(pShader = m_Manager.CreatePixelShader(szName, Source));
        ASSERT_NE(pShader, nullptr);
        EXPECT_FALSE(pShader->GetProgram()->IsCompiled());
        EXPECT_EQ(pShader->GetLibShader(), nullptr);
        EXPECT_TRUE(m_Reports.Contains("Shader program should be compiled before creating Shader"));
        EXPECT_EQ(m_Manager.GetPixelCompiler()->GetProgramCount(), 1u);
        m_Manager.DestroyPixelShader(pShader);
        EXPECT_EQ(m_Manager.GetPixelCompiler()->GetProgramCount(), 0u);
    }
    EXPECT_TRUE(Log.Contains("Compiling Glow"));
}

// An object text is taken as compiled, without the source path.
TEST_F(ShaderTest, CompiledObjectTextIsTakenAsBuilt)
{
    Engine::CVertexShader* pSource = m_Manager.CreateVertexShader("FromSource", DefaultVertexSource());
    ASSERT_NE(pSource, nullptr);
    const std::string strObject = pSource->GetProgram()->GetCompiledCode();
    const CTypedResourceHandle<CScript> Object = Load("vsobject", "Shaders/Default.vsobject", strObject);
    Engine::CVertexShader* pObject = m_Manager.CreateVertexShader("FromObject", Object);
    ASSERT_NE(pObject, nullptr);
    EXPECT_TRUE(pObject->GetProgram()->IsCompiled());
    EXPECT_EQ(pObject->GetProgram()->GetCompiledCode(), strObject);
    m_Manager.DestroyVertexShader(pObject);
    m_Manager.DestroyVertexShader(pSource);
}

// A shader program takes exactly one text: another one waiting is reported.
// Programs never run as scripts. A second compiler of a kind is reported.
TEST_F(ShaderTest, MisuseIsReported)
{
    Engine::CShaderCompiler* pCompiler = m_Manager.GetVertexCompiler();
    EXPECT_TRUE(pCompiler->AddScript(Load("vssource", "Shaders/Extra.vssource", "extra")));
    Engine::CVertexShader* pShader = m_Manager.CreateVertexShader("Default", DefaultVertexSource());
    EXPECT_TRUE(m_Reports.Contains("m_FilesToCompile.GetSize() == 1"));
    m_Manager.DestroyVertexShader(pShader);

    Engine::CVertexShader* pGood = m_Manager.CreateVertexShader("Good", DefaultVertexSource());
    ASSERT_NE(pGood, nullptr);
    m_Reports.Clear();
    EXPECT_FALSE(pGood->GetProgram()->Execute(Base::CArray<Engine::CScriptParameter>()));
    EXPECT_TRUE(m_Reports.Contains("Cannot execute a shader program"));
    m_Manager.DestroyVertexShader(pGood);

    m_Manager.SetPixelCompiler(new Engine::CD3D9PixelShaderCompiler());
    EXPECT_TRUE(m_Reports.Contains("!m_pPSCompiler"));
    EXPECT_NE(m_Manager.GetPixelCompiler(), nullptr);
}
} // namespace

namespace
{
// A recording renderer that can have both shader stages on, with a Cg
// shader manager of its own as the Direct3D 9 renderer keeps one.
class CShaderStagesRenderer : public Engine::CRecordingRenderer
{
public:
    explicit CShaderStagesRenderer(bool _bShadersOn) : CRecordingRenderer(Engine::CUInt2(64, 64), Engine::CUInt2(64, 64))
    {
        m_bUseVertexShader = _bShadersOn;
        m_bUsePixelShader = _bShadersOn;
        m_pShaderManager = new Engine::CCgShaderManager();
        m_pShaderManager->SetVertexCompiler(new Engine::CD3D9VertexShaderCompiler());
        m_pShaderManager->SetPixelCompiler(new Engine::CD3D9PixelShaderCompiler());
    }
};

// The create step makes the default shaders through the manager only for
// the stages the renderer uses; with shaders off, as in every back end, it
// finishes at once, logging nothing and compiling nothing.
TEST(DefaultShadersStep, MakesTheDefaultShadersOnlyForStagesInUse)
{
    TestSupport::CAssertionRecorder Reports;
    for (const bool bOn : {false, true})
    {
        SCOPED_TRACE(bOn);
        TestSupport::CResourceHostApplication App;
        CShaderStagesRenderer Renderer(bOn);
        App.SetRenderer(&Renderer);
        Renderer.Init();
        Engine::CShaderManager* pManager = Renderer.GetShaderManager();
        {
            TestSupport::CLogRecorder Log;
            Engine::CCreateDefaultShadersState State;
            EXPECT_TRUE(State.Update(0.0f));
            EXPECT_EQ(Log.Count("Compiling"), bOn ? 2u : 0u);
        }
        EXPECT_EQ(pManager->GetVertexCompiler()->GetProgramCount(), bOn ? 1u : 0u);
        EXPECT_EQ(pManager->GetPixelCompiler()->GetProgramCount(), bOn ? 1u : 0u);
        ASSERT_EQ(pManager->GetDefaultVertexShader() != nullptr, bOn);
        ASSERT_EQ(pManager->GetDefaultPixelShader() != nullptr, bOn);
        if (bOn)
        {
            EXPECT_EQ(pManager->GetDefaultVertexShader()->GetProgram()->GetName(), "DefaultVertexShader");
            EXPECT_TRUE(pManager->GetDefaultVertexShader()->GetProgram()->IsCompiled());
            EXPECT_TRUE(pManager->GetDefaultPixelShader()->GetProgram()->IsCompiled());
        }
        // The shaders go with their compilers, before the runtime context.
        Renderer.Release();
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}
} // namespace
