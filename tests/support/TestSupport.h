// Helpers shared by every test binary: recording assertion reports and
// turning the fatal handler into an exception a test can expect.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TestSupport
{
// Collects every assertion report made while it lives.
class CAssertionRecorder
{
public:
    CAssertionRecorder();
    ~CAssertionRecorder();
    CAssertionRecorder(const CAssertionRecorder&) = delete;
    CAssertionRecorder& operator=(const CAssertionRecorder&) = delete;

    const std::vector<std::string>& GetReports() const;
    size_t GetCount() const { return GetReports().size(); }
    // True when some report contains the text.
    bool Contains(const std::string& _strText) const;
    void Clear();

private:
    void* m_pPreviousSink;
};

// Thrown by the fatal handler that CFatalThrows installs.
struct CFatalThrown
{
    std::string m_strReport;
};

class CFatalThrows
{
public:
    CFatalThrows();
    ~CFatalThrows();
    CFatalThrows(const CFatalThrows&) = delete;
    CFatalThrows& operator=(const CFatalThrows&) = delete;

private:
    void* m_pPreviousHandler;
};

// Sets an environment variable (null unsets it) and puts back the old value.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* _szName, const char* _szValue);
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_strName;
    std::string m_strPrevious;
    bool m_bHadValue;
};

// Runs the work in a child process of its own, where what this process held
// before hides nothing of the work's peak memory. The guard is a hang guard
// far above the work's cost, not a measure of its speed: a child still busy
// after it is ended and counts as failed, as does work that answers false.
struct SChildCost
{
    bool m_bSucceeded = false;
    long m_PeakGrowthKilobytes = 0;
};
SChildCost RunInChild(const std::function<bool()>& _Work, unsigned _uGuardSeconds);

// A fresh empty folder under the system's temporary folder, removed with the object.
class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::string& GetPath() const { return m_strPath; }
    std::string Join(const std::string& _strName) const { return m_strPath + "/" + _strName; }

private:
    std::string m_strPath;
};
} // namespace TestSupport
