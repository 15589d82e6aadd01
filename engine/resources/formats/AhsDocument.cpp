#include "engine/resources/formats/AhsDocument.h"

#include <utility>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"

namespace Engine
{
namespace
{
bool IsSpace(char _c)
{
    return _c == ' ' || _c == '\t' || _c == '\r' || _c == '\n';
}

bool IsAlnum(char _c)
{
    return (_c >= '0' && _c <= '9') || (_c >= 'A' && _c <= 'Z') || (_c >= 'a' && _c <= 'z');
}

bool IsBrace(char _c)
{
    return _c == '{' || _c == '}';
}

// Works on the body taken from the reader in one piece: one copy of the text
// costs far less than a virtual peek and skip per character. The end of the
// text and a NUL byte inside it both read as 0 and end the text.
class CAhsParser
{
public:
    CAhsParser(const Base::CBuffer& _Body, CAhsNode* _pRoot, CAhsArena& _Arena)
        : m_pText(reinterpret_cast<const char*>(_Body.GetData())), m_pEnd(m_pText + _Body.GetSize()),
          m_pRoot(_pRoot), m_Arena(_Arena)
    {
    }

    bool Run()
    {
        ParseNodes(nullptr, 0);
        if (!m_bDamaged && m_pText != m_pEnd && *m_pText == 0)
            Base::AssertMsg(false, "c != 0", "ahs text ends at a NUL byte before the end of the data",
                            "", 0);
        return !m_bDamaged;
    }

private:
    char Current() const { return m_pText != m_pEnd ? *m_pText : 0; }
    // Never moves past a NUL, so the text ends there for good.
    void Next()
    {
        if (m_pText != m_pEnd && *m_pText != 0)
            ++m_pText;
    }
    bool AtEnd() const { return Current() == 0; }

    Base::CString ReadName()
    {
        char c = Current();
        if (c == 0 || IsBrace(c))
            return Base::CString();
        if (!IsAlnum(c))
        {
            Next();
            while (IsSpace(Current()))
                Next();
            c = Current();
            if (c == 0 || IsBrace(c))
                return Base::CString();
        }
        // Stops at a NUL, as Next() does.
        const char* pStart = m_pText;
        while (m_pText != m_pEnd && *m_pText != 0 && !IsSpace(*m_pText) && !IsBrace(*m_pText))
            ++m_pText;
        return Base::CString(pStart, static_cast<size_t>(m_pText - pStart));
    }

    static bool EndsValue(char _c) { return _c == 0 || _c == '\r' || _c == '\n' || IsBrace(_c); }

    Base::CString ReadValue()
    {
        // The blank that ended the name is dropped with the ones after it.
        if (EndsValue(Current()))
            return Base::CString();
        Next();
        char c = Current();
        while (c == ' ' || c == '\t')
        {
            Next();
            c = Current();
        }
        const char* pStart = m_pText;
        bool bTab = false;
        while (m_pText != m_pEnd && !EndsValue(*m_pText))
        {
            bTab |= *m_pText == '\t';
            ++m_pText;
        }
        Base::CString strValue(pStart, static_cast<size_t>(m_pText - pStart));
        if (bTab)
        {
            for (char& cValue : strValue)
                cValue = cValue == '\t' ? ' ' : cValue;
        }
        size_t Length = strValue.size();
        while (Length > 0 && strValue[Length - 1] == ' ')
            --Length;
        strValue.resize(Length);
        return strValue;
    }

    bool ReadOpenBrace()
    {
        char c = Current();
        while (c != 0 && !IsAlnum(c) && !IsBrace(c))
        {
            Next();
            c = Current();
        }
        if (c != '{')
            return false;
        Next();
        return true;
    }

    // A stray "{" is skipped here.
    bool ReadCloseBrace()
    {
        char c = Current();
        while (c != 0 && !IsAlnum(c) && c != '}')
        {
            Next();
            c = Current();
        }
        if (c != '}')
            return false;
        Next();
        return true;
    }

    void ReportDamage(const char* _szExpression, const char* _szMessage)
    {
        if (!m_bDamaged)
            Base::AssertMsg(false, _szExpression, _szMessage, "", 0);
        m_bDamaged = true;
    }

    // _Depth is the level of the nodes read here: the root's children are at 1.
    void ParseNodes(CAhsNode* _pParent, uint32_t _Depth)
    {
        if (AtEnd())
        {
            if (_pParent != nullptr)
                ReportDamage("ReadCloseBrace()", "ahs text ends inside a block: a \"}\" is missing");
            return;
        }
        for (;;)
        {
            Base::CString strName = ReadName();
            if (!strName.empty())
            {
                Base::CString strValue = ReadValue();
                CAhsNode* pCurrent = m_pRoot;
                if (_pParent == nullptr)
                {
                    // Several top-level nodes all merge into the root.
                    Base::AssertMsg(strName == "ROOT", "_pParent != NULL || strName == \"ROOT\"",
                                    "Wrong format", "", 0);
                    m_pRoot->SetValue(strValue);
                }
                else
                {
                    pCurrent = new (m_Arena) CAhsNode(std::move(strName), std::move(strValue));
                    _pParent->AddChildOnEnd(pCurrent);
                }
                if (ReadOpenBrace())
                {
                    if (_Depth >= CAhsDocument::kMaxDepth)
                    {
                        ReportDamage("_Depth < 256", "ahs nesting is deeper than 256 levels");
                        m_bStopped = true;
                        return;
                    }
                    ParseNodes(pCurrent, _Depth + 1);
                    if (m_bStopped)
                        return;
                }
            }
            if (!AtEnd() && ReadCloseBrace())
            {
                if (_pParent == nullptr)
                {
                    // Whatever follows would be dropped silently otherwise.
                    ReportDamage("_pParent != NULL", "ahs text has a \"}\" without its \"{\"");
                    m_bStopped = true;
                }
                return;
            }
            if (AtEnd())
            {
                if (_pParent != nullptr)
                    ReportDamage("ReadCloseBrace()",
                                 "ahs text ends inside a block: a \"}\" is missing");
                return;
            }
        }
    }

    const char* m_pText;
    const char* const m_pEnd;
    CAhsNode* m_pRoot;
    CAhsArena& m_Arena;
    bool m_bDamaged = false;
    bool m_bStopped = false;
};

// A name must read back as itself: it starts with a letter or a digit and
// holds no blank, line end, brace or NUL.
bool IsWritableName(const Base::CString& _strName)
{
    if (_strName.empty() || !IsAlnum(_strName[0]))
        return false;
    for (char c : _strName)
    {
        if (IsSpace(c) || IsBrace(c) || c == 0)
            return false;
    }
    return true;
}

// A line end or a brace would end the value early and change the tree.
bool IsWritableValue(const Base::CString& _strValue)
{
    for (char c : _strValue)
    {
        if (c == '\r' || c == '\n' || IsBrace(c) || c == 0)
            return false;
    }
    return true;
}

bool CheckWritable(const CAhsNode* _pRoot)
{
    const CAhsNode* pNode = _pRoot;
    while (pNode != nullptr)
    {
        if (!IsWritableName(pNode->GetName()))
        {
            Base::AssertMsg(false, "IsWritableName(strName)",
                            ("ahs node name cannot be written: \"" + pNode->GetName() + "\"").c_str(),
                            "", 0);
            return false;
        }
        if (!IsWritableValue(pNode->GetValue()))
        {
            Base::AssertMsg(false, "IsWritableValue(strValue)",
                            ("ahs value of \"" + pNode->GetName() +
                             "\" holds a line end or a brace and cannot be written")
                                .c_str(),
                            "", 0);
            return false;
        }
        if (pNode->GetFirstChild() != nullptr)
        {
            pNode = pNode->GetFirstChild();
            continue;
        }
        while (pNode != _pRoot && pNode->GetNextSibling() == nullptr)
            pNode = pNode->GetParent();
        pNode = pNode == _pRoot ? nullptr : pNode->GetNextSibling();
    }
    return true;
}

// One line buffer serves every line of the tree.
void WriteNode(const CAhsNode* _pNode, Base::CStreamWriter& _Writer, uint32_t _Depth,
               Base::CString& _strLine)
{
    _strLine.assign(_Depth, '\t');
    _strLine += _pNode->GetName();
    _strLine += ' ';
    _strLine += _pNode->GetValue();
    _Writer.WriteLine(_strLine);
    const bool bBlock = _pNode->GetParent() == nullptr || _pNode->GetFirstChild() != nullptr;
    if (bBlock)
    {
        _strLine.assign(_Depth, '\t');
        _Writer.WriteLine(_strLine += '{');
    }
    for (const CAhsNode* pChild = _pNode->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
        WriteNode(pChild, _Writer, _Depth + 1, _strLine);
    if (bBlock)
    {
        _strLine.assign(_Depth, '\t');
        _Writer.WriteLine(_strLine += '}');
    }
}
} // namespace

CAhsDocument::CAhsDocument() : m_pRoot(new CAhsNode("ROOT", "")) {}

CAhsDocument::~CAhsDocument()
{
    delete m_pRoot;
}

bool CAhsDocument::Parse(Base::CStreamReader& _Reader, uint32_t /*_DataSize*/)
{
    Base::AssertMsg(m_pRoot->GetChildCount() == 0, "m_pRoot->GetChildCount() == 0",
                    "you called a second parse before calling release on the first parse", "", 0);
    Base::CBuffer Body;
    _Reader.ReadAll(Body);
    return CAhsParser(Body, m_pRoot, m_Arena).Run();
}

bool CAhsDocument::Write(Base::CStreamWriter& _Writer) const
{
    if (!CheckWritable(m_pRoot))
        return false;
    Base::CString strLine;
    WriteNode(m_pRoot, _Writer, 0, strLine);
    return true;
}
} // namespace Engine
