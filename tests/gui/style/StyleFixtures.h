// Shared by the style tests: an application whose resource manager loads at
// once, knows the engine's types and the style files, and holds a
// creation-instruction set and a few materials made in memory, so style
// bodies can name them without files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/style/Style.h"
#include "gui/style/StyleLoader.h"

namespace StyleFixtures
{
class CStyleApplication : public Engine::CApplication
{
public:
    Engine::CResourceManager m_Manager;
};

// The style file of a body (or, with "zrcci", the creation-instruction file):
// its header (true length and CRC), then the body.
inline std::string MakeStyleFile(const std::string& _strBody, const char* _szType = "zriss")
{
    Engine::CResourceInfo Info(Engine::ResourceEncoding::Ascii, "ahs", _szType, 1, true, nullptr, nullptr);
    Base::CBuffer File;
    {
        Base::CStreamWriter Writer(&File);
        Engine::CResourceFileHeader Header(false);
        Header.SetFromInfo(Info);
        Header.SetDataLength(static_cast<uint32_t>(_strBody.size()));
        Header.SetDataCRC(Base::CCRC32(_strBody.data(), _strBody.size()));
        Header.Write(Writer);
        Writer.WriteBytes(_strBody.data(), static_cast<uint32_t>(_strBody.size()));
    }
    return std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize());
}

class CStyleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Manager().SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/"));
        ASSERT_TRUE(Manager().Init());
        Manager().SetDeferredLoading(false);
        Manager().GetLoaderManager()->Register(GUI::GetStyleLoaderType());
        m_Set = Manager().GetNamedResource<GUI::CComponentCreationInstructionSet>("TestCCI");
        m_Button = Manager().GetNamedResource<Engine::CMaterial>("ButtonMaterial");
        m_ButtonDown = Manager().GetNamedResource<Engine::CMaterial>("ButtonDownMaterial");
    }
    void TearDown() override
    {
        m_Set.Release();
        m_Button.Release();
        m_ButtonDown.Release();
        Manager().GetLoaderManager()->Unregister(GUI::GetStyleLoaderType());
        Manager().Shutdown();
    }

    Engine::CResourceManager& Manager() { return m_Application.m_Manager; }

    // The body loaded as a style through the manager; a refused file throws.
    Engine::CTypedResourceHandle<GUI::CStyle> LoadStyle(const std::string& _strBody,
                                                        const char* _szName = "Data/GUI/Test.ahszriss")
    {
        const std::string strFile = MakeStyleFile(_strBody);
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        return Manager().LoadResourceFromStream(_szName, Base::CFileName(_szName), Reader,
                                                Base::CCRCString("ahszriss"),
                                                static_cast<uint32_t>(strFile.size()));
    }

    CStyleApplication m_Application;
    Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet> m_Set;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Button;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_ButtonDown;
};
} // namespace StyleFixtures
