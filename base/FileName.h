// CFileName names every file the program touches, held split into directory,
// name and extension. Slashes are normalised to backslashes, so two spellings
// of one path compare equal. A text that is not a valid file name is refused
// with a report: the name stays empty (or, for Set, as it was).
#pragma once

#include "base/DirName.h"
#include "base/Extension.h"
#include "base/String.h"

namespace Base
{
class CFileName
{
public:
    CFileName() = default;
    CFileName(const CString& _strFullPath);
    CFileName(const char* _szFullPath) : CFileName(CString(_szFullPath)) {}

    // False, with the previous value kept, when the text is refused.
    bool Set(const CString& _strFullPath);
    static CFileName FromString(const CString& _strFullPath) { return CFileName(_strFullPath); }
    // The directory followed by the file's full name; misuse is reported.
    static CFileName Combine(const CDirName& _dirName, const CFileName& _fileName);
    static const CFileName& GetEmpty();

    const CDirName& GetSubDirectory() const { return m_dirName; }
    const CExtension& GetExtension() const { return m_Extension; }
    const CString& GetFileNameNoExt() const { return m_strName; }
    // The name, and "." with the extension when there is one.
    CString GetFileName() const;
    CString GetFullFileName() const;
    // The full name as the system spells it, with '/' between its parts: how
    // messages and the log name files.
    CString GetShownName() const;
    void SetExtension(const CExtension& _extension);

    // An empty name is valid only with an extension (".png").
    bool IsValid() const;

    bool operator==(const CFileName& _Other) const;
    bool operator!=(const CFileName& _Other) const { return !(*this == _Other); }
    // Byte order of the full names: the order of every map keyed by file name.
    bool operator<(const CFileName& _Other) const { return GetFullFileName() < _Other.GetFullFileName(); }

private:
    CDirName m_dirName;
    CExtension m_Extension;
    CString m_strName;
};
} // namespace Base
