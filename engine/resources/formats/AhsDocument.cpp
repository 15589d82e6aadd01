#include "engine/resources/formats/AhsDocument.h"

#include <algorithm>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// What each byte is to the parser, looked up once per byte instead of a chain
// of comparisons: the scanning loops below run over every byte of the body.
enum : uint8_t
{
    kNul = 1,
    kBlank = 2,   // space or tab
    kLineEnd = 4, // CR or LF
    kOpen = 8,
    kClose = 16,
    kAlnum = 32,
    kSpace = kBlank | kLineEnd,
    kBrace = kOpen | kClose,
    kEndsName = kNul | kSpace | kBrace,
    kEndsValue = kNul | kLineEnd | kBrace,
};

struct CCharClasses
{
    uint8_t m_Class[256] = {};

    constexpr CCharClasses()
    {
        m_Class[0] = kNul;
        m_Class[uint8_t(' ')] = m_Class[uint8_t('\t')] = kBlank;
        m_Class[uint8_t('\r')] = m_Class[uint8_t('\n')] = kLineEnd;
        m_Class[uint8_t('{')] = kOpen;
        m_Class[uint8_t('}')] = kClose;
        for (int c = 0; c < 256; ++c)
        {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                m_Class[c] = kAlnum;
        }
    }
};

constexpr CCharClasses kClasses;

inline uint8_t ClassOf(char _c)
{
    return kClasses.m_Class[static_cast<uint8_t>(_c)];
}

#ifdef __SSE2__
// Where in the 16 bytes at _p a byte is at most _Most (unsigned) or a brace:
// every byte that can end a name or a value is one of these, and few others
// are, so a scan looks at 16 bytes at a time and checks only the candidates.
inline unsigned Candidates(const char* _p, __m128i _Most)
{
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
    const __m128i Low = _mm_cmpeq_epi8(_mm_min_epu8(Bytes, _Most), Bytes);
    const __m128i Open = _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('{'));
    const __m128i Close = _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('}'));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(Low, _mm_or_si128(Open, Close))));
}
#endif

// The first byte from _p on (or _pEnd) with a class in _Stop, which holds
// neither kBlank nor kLineEnd.
inline const char* FindFirstOf(const char* _p, const char* _pEnd, uint8_t _Stop)
{
    // Often there is nothing to skip (a name follows at once).
    if (_p != _pEnd && (ClassOf(*_p) & _Stop) != 0)
        return _p;
#ifdef __SSE2__
    // Blanks, line ends and the rarer control bytes are skipped 16 at a time.
    const __m128i One = _mm_set1_epi8(1);
    const __m128i Most = _mm_set1_epi8(' ' - 1);
    for (; _pEnd - _p >= 16; _p += 16)
    {
        // b - 1 (wrapping) is at most 0x1F exactly for 1 <= b <= 0x20.
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
        const __m128i Less = _mm_sub_epi8(Bytes, One);
        const __m128i Skipped = _mm_cmpeq_epi8(_mm_min_epu8(Less, Most), Less);
        for (unsigned Mask = ~static_cast<unsigned>(_mm_movemask_epi8(Skipped)) & 0xFFFFu;
             Mask != 0; Mask &= Mask - 1)
        {
            const char* p = _p + __builtin_ctz(Mask);
            if ((ClassOf(*p) & _Stop) != 0)
                return p;
        }
    }
#endif
    while (_p != _pEnd && (ClassOf(*_p) & _Stop) == 0)
        ++_p;
    return _p;
}

// The first byte from _p on (or _pEnd) with a class in _Stop: kEndsName, or
// kEndsValue (all of whose bytes are below 14, with the tab); *_pbTab is set
// when a tab that does not stop the scan comes before it.
template <uint8_t _Stop>
inline const char* FindEnd(const char* _p, const char* _pEnd, bool* _pbTab)
{
    static_assert(_Stop == kEndsName || _Stop == kEndsValue);
#ifdef __SSE2__
    const __m128i Most = _mm_set1_epi8(_Stop == kEndsName ? ' ' : 13);
    for (; _pEnd - _p >= 16; _p += 16)
    {
        for (unsigned Mask = Candidates(_p, Most); Mask != 0; Mask &= Mask - 1)
        {
            const char* p = _p + __builtin_ctz(Mask);
            if ((ClassOf(*p) & _Stop) != 0)
                return p;
            *_pbTab |= *p == '\t';
        }
    }
#endif
    for (; _p != _pEnd; ++_p)
    {
        if ((ClassOf(*_p) & _Stop) != 0)
            break;
        *_pbTab |= *_p == '\t';
    }
    return _p;
}

// The file the parse reads, when a loader said.
thread_local const Base::CString* t_pSource = nullptr;

// Works on the body in one piece (the reader's own buffer, or one copy of a
// stream's bytes): a virtual peek and skip per character would cost far more.
// The end of the text and a NUL byte inside it both read as 0 and end the
// text.
class CAhsParser
{
public:
    CAhsParser(const uint8_t* _pBody, size_t _Size, CAhsNode* _pRoot, CAhsArena& _Arena,
               Base::CString& _strError)
        : m_pBegin(reinterpret_cast<const char*>(_pBody)), m_pText(m_pBegin),
          m_pEnd(m_pText + _Size), m_pRoot(_pRoot), m_Arena(_Arena), m_strError(_strError)
    {
    }

    bool Run()
    {
        m_strError.clear();
        ParseNodes(nullptr, 0, nullptr);
        if (!m_bDamaged && m_pText != m_pEnd && *m_pText == 0)
            Base::AssertMsg(false, "c != 0",
                            "ahs text ends at a NUL byte before the end of the data", "", 0);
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

    // Moves on while the bytes have none of the classes in _Stop; a NUL stops
    // every scan, so _Stop always holds kNul. Blanks and line ends never stop
    // it: it skips the line ends and indents between entries.
    void SkipUntil(uint8_t _Stop)
    {
        m_pText = FindFirstOf(m_pText, m_pEnd, _Stop);
    }

    // The name's bytes; empty when the line holds none.
    std::string_view ReadName()
    {
        char c = Current();
        if (c == 0 || IsBrace(c))
            return std::string_view();
        if ((ClassOf(c) & kAlnum) == 0)
        {
            Next();
            while ((ClassOf(Current()) & kSpace) != 0)
                Next();
            c = Current();
            if (c == 0 || IsBrace(c))
                return std::string_view();
        }
        const char* pStart = m_pText;
        bool bTab = false;
        m_pText = FindEnd<kEndsName>(m_pText, m_pEnd, &bTab);
        return std::string_view(pStart, static_cast<size_t>(m_pText - pStart));
    }

    // The value's bytes without the blanks around it; *_pbTab tells whether
    // tabs inside it must become spaces.
    std::string_view ReadValue(bool* _pbTab)
    {
        *_pbTab = false;
        // The blank that ended the name is dropped with the ones after it.
        if ((ClassOf(Current()) & kEndsValue) != 0)
            return std::string_view();
        Next();
        while ((ClassOf(Current()) & kBlank) != 0)
            Next();
        // Tabs become spaces and trailing spaces go, so trailing tabs go too.
        const char* const pStart = m_pText;
        bool bTab = false;
        m_pText = FindEnd<kEndsValue>(pStart, m_pEnd, &bTab);
        const char* pStop = m_pText;
        while (pStop != pStart && (ClassOf(pStop[-1]) & kBlank) != 0)
            --pStop;
        // A trailing tab alone makes a needless copy, nothing else.
        *_pbTab = bTab;
        return std::string_view(pStart, static_cast<size_t>(pStop - pStart));
    }

    bool ReadOpenBrace()
    {
        SkipUntil(kNul | kAlnum | kBrace);
        if (Current() != '{')
            return false;
        Next();
        return true;
    }

    // A stray "{" is skipped here.
    bool ReadCloseBrace()
    {
        SkipUntil(kNul | kAlnum | kClose);
        if (Current() != '}')
            return false;
        Next();
        return true;
    }

    static Base::CString TabsToSpaces(std::string_view _Value)
    {
        Base::CString strValue(_Value);
        for (char& c : strValue)
            c = c == '\t' ? ' ' : c;
        return strValue;
    }

    // The line of a place in the text, counted from 1: only asked for once
    // the text is damaged.
    uint32_t LineOf(const char* _pPlace) const
    {
        return 1u + static_cast<uint32_t>(std::count(m_pBegin, _pPlace, '\n'));
    }

    // _strError says what and where for whoever mends the file.
    void ReportDamage(const char* _szExpression, const char* _szMessage,
                      const Base::CString& _strError)
    {
        if (!m_bDamaged)
        {
            Base::AssertMsg(false, _szExpression, _szMessage, "", 0);
            m_strError = _strError;
        }
        m_bDamaged = true;
    }

    void ReportUnclosed(const CAhsNode* _pParent, const char* _pOpened)
    {
        ReportDamage("ReadCloseBrace()", "ahs text ends inside a block: a \"}\" is missing",
                     "a \"}\" is missing for the block \"" + _pParent->GetName() +
                         "\" opened on line " + Base::ConvertToString(LineOf(_pOpened)));
    }

    // Parsing goes on, so the report is all the file's author gets: it says
    // what stands there, and where. Told for the first such node only:
    // finding the line costs a scan of the text before it, and a text of
    // many top-level lines would cost that scan and a report per line.
    void ReportWrongTop(std::string_view _Name)
    {
        if (m_bToldWrongTop)
            return;
        m_bToldWrongTop = true;
        static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
        const bool bMark =
            static_cast<size_t>(m_pEnd - m_pBegin) >= 3 && std::equal(m_pBegin, m_pBegin + 3, kByteOrderMark);
        Base::CString strMessage = "Wrong format: ";
        if (bMark && _Name.data() <= m_pBegin + 3)
            strMessage += "the text starts with a byte-order mark before \"ROOT\"";
        else
            strMessage += "the top-level node \"" + Base::CString(_Name) + "\" on line " +
                          Base::ConvertToString(LineOf(_Name.data())) + " is not \"ROOT\"";
        if (t_pSource != nullptr)
            strMessage += " in " + *t_pSource;
        Base::AssertMsg(false, "_pParent != NULL || strName == \"ROOT\"", strMessage.c_str(), "", 0);
    }

    // _Depth is the level of the nodes read here: the root's children are at 1.
    // _pOpened is where the parent's "{" stands.
    void ParseNodes(CAhsNode* _pParent, uint32_t _Depth, const char* _pOpened)
    {
        if (AtEnd())
        {
            if (_pParent != nullptr)
                ReportUnclosed(_pParent, _pOpened);
            return;
        }
        for (;;)
        {
            const std::string_view Name = ReadName();
            if (!Name.empty())
            {
                uint32_t NameHash = 0;
                if (_pParent != nullptr)
                {
                    NameHash = CAhsArena::HashName(Name);
                    m_Arena.PrefetchName(NameHash);
                }
                bool bTab = false;
                const std::string_view Value = ReadValue(&bTab);
                CAhsNode* pCurrent = m_pRoot;
                if (_pParent == nullptr)
                {
                    // Several top-level nodes all merge into the root.
                    if (Name != "ROOT")
                        ReportWrongTop(Name);
                    m_pRoot->SetValue(bTab ? TabsToSpaces(Value) : Base::CString(Value));
                }
                else
                {
                    pCurrent = CAhsNode::CreateParsed(
                        m_Arena, Name, NameHash,
                        bTab ? std::string_view(TabsToSpaces(Value)) : Value);
                    _pParent->AddChildOnEnd(pCurrent);
                }
                if (ReadOpenBrace())
                {
                    const char* pOpened = m_pText - 1;
                    if (_Depth >= CAhsDocument::kMaxDepth)
                    {
                        ReportDamage("_Depth < 256", "ahs nesting is deeper than 256 levels",
                                     "nesting deeper than 256 levels on line " +
                                         Base::ConvertToString(LineOf(pOpened)));
                        m_bStopped = true;
                        return;
                    }
                    ParseNodes(pCurrent, _Depth + 1, pOpened);
                    if (m_bStopped)
                        return;
                }
            }
            if (!AtEnd() && ReadCloseBrace())
            {
                if (_pParent == nullptr)
                {
                    // Whatever follows would be dropped silently otherwise.
                    ReportDamage("_pParent != NULL", "ahs text has a \"}\" without its \"{\"",
                                 "the \"}\" on line " + Base::ConvertToString(LineOf(m_pText - 1)) +
                                     " has no \"{\"");
                    m_bStopped = true;
                }
                return;
            }
            if (AtEnd())
            {
                if (_pParent != nullptr)
                    ReportUnclosed(_pParent, _pOpened);
                return;
            }
        }
    }

    const char* const m_pBegin;
    const char* m_pText;
    const char* const m_pEnd;
    CAhsNode* m_pRoot;
    CAhsArena& m_Arena;
    Base::CString& m_strError;
    bool m_bDamaged = false;
    bool m_bStopped = false;
    bool m_bToldWrongTop = false;
};

constexpr size_t kMostKeptBody = 16u << 20;
thread_local Base::CBuffer t_Body;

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
    // The level of pNode below the root: a file nesting deeper than a parse
    // reads would never load again.
    uint32_t Depth = 0;
    while (pNode != nullptr)
    {
        if (Depth > CAhsDocument::kMaxDepth)
        {
            Base::AssertMsg(false, "Depth <= 256",
                            ("ahs tree nests deeper than 256 levels at \"" + pNode->GetName() +
                             "\" and cannot be written")
                                .c_str(),
                            "", 0);
            return false;
        }
        if (!IsWritableName(pNode->GetName()))
        {
            Base::AssertMsg(
                false, "IsWritableName(strName)",
                ("ahs node name cannot be written: \"" + pNode->GetName() + "\"").c_str(), "", 0);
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
            ++Depth;
            continue;
        }
        while (pNode != _pRoot && pNode->GetNextSibling() == nullptr)
        {
            pNode = pNode->GetParent();
            --Depth;
        }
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

CAhsDocument::CSourceScope::CSourceScope(const Base::CString& _strName)
    : m_strName(_strName), m_pPrevious(t_pSource)
{
    t_pSource = &m_strName;
}

CAhsDocument::CSourceScope::~CSourceScope()
{
    t_pSource = m_pPrevious;
}

CAhsDocument::CAhsDocument() : m_pRoot(new CAhsNode("ROOT", ""))
{
    m_pRoot->m_pArena = &m_Arena;
}

CAhsDocument::~CAhsDocument()
{
    CAhsNode::ReleaseArenaTree(m_pRoot, m_Arena);
    delete m_pRoot;
}

bool CAhsDocument::Parse(Base::CStreamReader& _Reader, uint32_t /*_DataSize*/)
{
    Base::AssertMsg(m_pRoot->GetChildCount() == 0, "m_pRoot->GetChildCount() == 0",
                    "you called a second parse before calling release on the first parse", "", 0);
    // A buffer in memory is parsed where it is; a stream's bytes are copied
    // once.
    const uint8_t* pInPlace = nullptr;
    uint32_t uInPlace = 0;
    if (_Reader.TakeInPlace(pInPlace, uInPlace))
        return CAhsParser(pInPlace, uInPlace, m_pRoot, m_Arena, m_strParseError).Run();
    // The copy's memory is kept for the thread's next parse, as the arena's
    // blocks are: a large body in fresh memory pays its page faults again on
    // every parse. Taken out while in use, so a parse inside a parse is safe.
    Base::CBuffer Body = std::move(t_Body);
    Body.Clear();
    _Reader.ReadAll(Body);
    const bool bParsed =
        CAhsParser(Body.GetData(), Body.GetSize(), m_pRoot, m_Arena, m_strParseError).Run();
    if (Body.GetCapacity() <= kMostKeptBody)
        t_Body = std::move(Body);
    return bParsed;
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
