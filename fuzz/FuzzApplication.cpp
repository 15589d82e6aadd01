/*
 * Runs resource loads on in-memory bytes and traps if a resource survives them. One application,
 * built on first use, owns the manager that the other functions share, so the count checked after
 * a load covers the whole process. A caller with only a body first wraps it with WithHeader, then
 * passes the result to LoadFromStream; types from other layers must be registered before either
 * call.
 */
#include "fuzz/FuzzApplication.h"

#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/formats/ResourceFileHeader.h"

namespace FuzzSupport
{
namespace
{
class CFuzzApplication : public Engine::CApplication
{
public:
    CFuzzApplication()
    {
        m_Manager.SetDataFolder(Base::CDirName("/nonexistent-fuzz-data/"));
        m_Manager.Init();
        m_Manager.SetDeferredLoading(false);
    }
    ~CFuzzApplication() override = default;

    void SetGui(Engine::IGuiManager* _pGuiManager) { m_pGuiManager = _pGuiManager; }

    Engine::CResourceManager m_Manager;
};

CFuzzApplication& GetApplication()
{
    static CFuzzApplication s_Application;
    return s_Application;
}
} // namespace

Engine::CResourceManager& GetResourceManager()
{
    return GetApplication().m_Manager;
}

void SetGuiManager(Engine::IGuiManager* _pGuiManager)
{
    GetApplication().SetGui(_pGuiManager);
}

void CheckNothingLeft()
{
    if (GetResourceManager().GetResourceCount() != 0)
        __builtin_trap();
}

void LoadFromStream(const Base::CString& _strExtension, const void* _pFile, size_t _Size)
{
    {
        Base::CBuffer File(_pFile, _Size);
        Base::CStreamReader Reader(&File);
        const Base::CString strName = "Data/Fuzz/input." + _strExtension;
        try
        {
            // The handle dies with the try block, and the reader and buffer with the outer one, so
            // the count below sees only what outlives them. Exceptions other than
            // Base::CException, such as CFatal, skip the check and reach the caller.
            Engine::CResourceHandle Resource =
                GetResourceManager().LoadResourceFromStream(strName, Base::CFileName(strName), Reader,
                                                            Base::CCRCString(_strExtension),
                                                            static_cast<uint32_t>(_Size));
        }
        catch (const Base::CException&)
        {
        }
    }
    CheckNothingLeft();
}

// A type that is unknown or has no header yields the body alone.
Base::CString WithHeader(const Base::CString& _strExtension, const uint8_t* _pBody, size_t _Size)
{
    Base::CBuffer File;
    const Engine::CResourceInfo* pInfo =
        GetResourceManager().GetLoaderManager()->FindInfo(Base::CCRCString(_strExtension));
    {
        Base::CStreamWriter Writer(&File);
        if (pInfo != nullptr && pInfo->m_bHasHeader)
        {
            Engine::CResourceFileHeader Header(false);
            Header.SetFromInfo(*pInfo);
            Header.SetDataLength(static_cast<uint32_t>(_Size));
            // Length and CRC come from the actual body, so the header matches even damaged
            // content.
            Header.SetDataCRC(Base::CCRC32(_pBody, _Size));
            Header.Write(Writer);
        }
        Writer.WriteBytes(_pBody, static_cast<uint32_t>(_Size));
        Writer.Flush();
    }
    // The explicit size keeps zero bytes inside the data.
    return Base::CString(reinterpret_cast<const char*>(File.GetData()), File.GetSize());
}
// Copies the spans, not the rows, so the row tables must outlive this object.
CRegisteredTypes::CRegisteredTypes(std::initializer_list<Rows> _Loaders, std::initializer_list<Rows> _Savers)
    : m_Loaders(_Loaders), m_Savers(_Savers)
{
    // This finishes building the application before this constructor returns, so a static
    // CRegisteredTypes is destroyed first and its destructor still finds a live manager.
    Engine::CResourceManager& Manager = GetResourceManager();
    for (Rows Loaders : m_Loaders)
        Manager.GetLoaderManager()->Register(Loaders);
    for (Rows Savers : m_Savers)
        Manager.GetSaverManager()->Register(Savers);
}

CRegisteredTypes::~CRegisteredTypes()
{
    Engine::CResourceManager& Manager = GetResourceManager();
    for (auto It = m_Savers.rbegin(); It != m_Savers.rend(); ++It)
        Manager.GetSaverManager()->Unregister(*It);
    for (auto It = m_Loaders.rbegin(); It != m_Loaders.rend(); ++It)
        Manager.GetLoaderManager()->Unregister(*It);
}
} // namespace FuzzSupport
