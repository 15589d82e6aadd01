// CDirName is a directory path held normalised: backslashes between parts and
// one at the end, or empty for "here". A text that is not a valid directory is
// refused with a report and leaves the name empty.
#pragma once

#include "base/Array.h"
#include "base/String.h"

namespace Base
{
class CDirName
{
public:
    CDirName() = default;
    CDirName(const CString& _strPath);
    CDirName(const char* _szPath) : CDirName(CString(_szPath)) {}

    const CString& GetPath() const { return m_strPath; }
    bool IsValid() const { return IsValidPath(m_strPath); }
    // Neither a drive, nor a network path, nor rooted at a backslash.
    bool IsRelative() const;
    bool IsNetwork() const;

    // Joining an absolute or network path, or one that gives an invalid
    // directory, is reported and leaves this directory as it is.
    CDirName operator+(const CDirName& _dirName) const;
    // The parts between backslashes.
    void GetParts(CArray<CString>& _Parts) const;
    // Each text and a backslash, unchecked.
    void Append(const CArray<CString>& _Parts);

    bool operator==(const CDirName& _Other) const { return m_strPath == _Other.m_strPath; }
    bool operator!=(const CDirName& _Other) const { return m_strPath != _Other.m_strPath; }
    bool operator<(const CDirName& _Other) const { return m_strPath < _Other.m_strPath; }

    // Slashes become backslashes and a non-empty path ends with one.
    static CString Normalise(const CString& _strPath);
    static bool IsValidPath(const CString& _strNormalised);

private:
    CString m_strPath;
};
} // namespace Base
