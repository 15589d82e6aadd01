// Shared by the tests of the engine's resource data types: an application
// with a resource manager, the engine's loader and saver registries, and
// resource files built from ahs bodies (authored fixtures or inline text).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/resources/AhsDocument.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceSaver.h"
#include "engine/resources/ResourceLoaderManager.h"
#include "engine/resources/ResourceSaverManager.h"
#include "tests/engine/resources/LoaderFixtures.h"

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
    Engine::CResourceHandle LoadBody(const char* _szExtension, const std::string& _strName,
                                     const std::string& _strBody)
    {
        Engine::CResourceInfo* pInfo = m_Loaders.FindInfo(Base::CCRCString(_szExtension));
        EXPECT_NE(pInfo, nullptr) << _szExtension;
        if (pInfo == nullptr)
            return Engine::CResourceHandle();
        Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        Base::CStreamReader Reader(&File);
        Engine::CResourceHandle Resource = pInfo->m_pLoader->CreateResource(_strName);
        pInfo->m_pLoader->LoadResource(Resource, Base::CFileName(_strName), Reader, pInfo,
                                       Engine::ResourceCheck::CheckHeader, Base::CCRC32::Null(), 0);
        return Resource;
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

    CDataApplication m_App;
    Engine::CResourceLoaderManager m_Loaders;
    Engine::CResourceSaverManager m_Savers;
};
} // namespace ResourceDataFixtures
