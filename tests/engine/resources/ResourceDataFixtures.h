// Shared by the tests of the engine's resource data types: an application
// with a resource manager, the engine's loader and saver registries, resource
// files built from ahs bodies (authored fixtures or inline text), and a
// started manager over a temporary data folder for the types whose loaders
// request the files they name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"

namespace ResourceDataFixtures
{
class CDataApplication : public LoaderFixtures::CTestApplication
{
public:
    CDataApplication() { m_pAnimationPlayer = &m_Player; }
    ~CDataApplication() override { m_pAnimationPlayer = nullptr; }
    void RemovePlayer() { m_pAnimationPlayer = nullptr; }
    Engine::CAnimationPlayer m_Player;
};

inline std::string ReadFixture(const std::string& _strName)
{
    std::ifstream File(std::string(OSTRAVEL_TEST_FIXTURES) + "/resources/fixtures/" + _strName, std::ios::binary);
    EXPECT_TRUE(File.good()) << _strName;
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// Names, values and shape, one line per node, so two trees compare as texts.
inline std::string DescribeTree(const Engine::CAhsNode& _Node, int _Depth = 0)
{
    std::string strText = std::string(static_cast<size_t>(_Depth), ' ') + _Node.GetName() + " = " +
                          _Node.GetValue() + "\n";
    for (const Engine::CAhsNode* pChild = _Node.GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        strText += DescribeTree(*pChild, _Depth + 1);
    return strText;
}

inline std::string DescribeBody(const std::string& _strBody)
{
    Base::CBuffer Buffer(_strBody.data(), _strBody.size());
    Base::CStreamReader Reader(&Buffer);
    Engine::CAhsDocument Document;
    EXPECT_TRUE(Document.Parse(Reader, static_cast<uint32_t>(_strBody.size())));
    return DescribeTree(*Document.GetRoot());
}

class CResourceDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Loaders.Init());
        ASSERT_TRUE(m_Savers.Init());
    }
    void TearDown() override
    {
        m_Savers.Shutdown();
        m_Loaders.Shutdown();
    }

    // The file (header of the extension's type, then the body) loaded under
    // the name with the header and CRC checks; the loader's exceptions pass.
    // Types without a header are given the file's size, as the manager gives
    // them.
    Engine::CResourceHandle LoadBody(const char* _szExtension, const std::string& _strName,
                                     const std::string& _strBody)
    {
        Engine::CResourceInfo* pInfo = m_Loaders.FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return Engine::CResourceHandle();
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        return LoadFile(_szExtension, _strName,
                        std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize()));
    }

    // The body the extension's saver writes, without the header.
    std::string SaveBody(const char* _szExtension, const Engine::CResourceHandle& _Resource)
    {
        Engine::CResourceInfo* pInfo = m_Savers.FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return "";
        Base::CBuffer Body;
        {
            Base::CStreamWriter Writer(&Body);
            pInfo->m_pSaver->Save(_Resource, Writer);
        }
        return std::string(reinterpret_cast<const char*>(Body.GetData()), Body.GetSize());
    }

    // The whole file with its header, as the saver base writes it.
    std::string SaveFile(const char* _szExtension, const Engine::CResourceHandle& _Resource)
    {
        Engine::CResourceInfo* pInfo = m_Savers.FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return "";
        Base::CBuffer File;
        {
            Base::CStreamWriter Writer(&File);
            pInfo->m_pSaver->SaveResource(_Resource, Writer, *pInfo);
        }
        return std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize());
    }

    // A saved file (header included) read back into the resource of that name.
    Engine::CResourceHandle LoadFile(const char* _szExtension, const std::string& _strName,
                                     const std::string& _strFile)
    {
        Engine::CResourceInfo* pInfo = m_Loaders.FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return Engine::CResourceHandle();
        Base::CBuffer File(_strFile.data(), _strFile.size());
        Base::CStreamReader Reader(&File);
        Engine::CResourceHandle Resource = pInfo->m_pLoader->CreateResource(_strName);
        pInfo->m_pLoader->LoadResource(Resource, Base::CFileName(_strName), Reader, pInfo,
                                       Engine::ResourceCheck::CheckHeader, Base::CCRC32::Null(),
                                       static_cast<uint32_t>(File.GetSize()));
        return Resource;
    }

    CDataApplication m_App;
    Engine::CResourceLoaderManager m_Loaders;
    Engine::CResourceSaverManager m_Savers;
};

// A started resource manager over a temporary data folder, loading at once:
// for the types whose loaders request the files they name. Whatever a test
// still holds at its end is released before the manager shuts down, which
// then must find nothing left.
class CDataFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        Manager().SetDeferredLoading(false);
    }
    void TearDown() override
    {
        TestSupport::CFatalThrows Fatal;
        EXPECT_NO_THROW(Manager().Shutdown());
    }

    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    // Writes "Data/..." into the data folder, with the header of its
    // extension's type in front when the type has one.
    void WriteResource(const std::string& _strName, const std::string& _strBody)
    {
        const Base::CFileName FileName(_strName);
        Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(FileName);
        ASSERT_NE(pInfo, nullptr) << _strName;
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        const std::filesystem::path Path =
            std::filesystem::path(m_Dir.GetPath()) / _strName.substr(_strName.find('/') + 1);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }

    TestSupport::CTempDir m_Dir;
    LoaderFixtures::CTestApplication m_App;
};
} // namespace ResourceDataFixtures
