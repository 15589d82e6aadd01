// An ahs text body as a tree of CAhsNode under a root named "ROOT": parsed
// from a reader by loaders, built and written back by savers. Damaged text is
// reported and parsing stops cleanly; a tree that cannot be written so that
// it reads back the same is refused.
#pragma once

#include <cstdint>

#include "base/String.h"

#include "engine/resources/formats/AhsArena.h"
#include "engine/resources/formats/AhsNode.h"

namespace Base
{
class CStreamReader;
class CStreamWriter;
} // namespace Base

namespace Engine
{
class CAhsDocument
{
public:
    // Nesting deeper than this below the root is refused when parsing.
    static constexpr uint32_t kMaxDepth = 256;

    CAhsDocument();
    ~CAhsDocument();
    CAhsDocument(const CAhsDocument&) = delete;
    CAhsDocument& operator=(const CAhsDocument&) = delete;

    CAhsNode* GetRoot() const { return m_pRoot; }

    // Names the file whose text is parsed while it lives, for the reports a
    // parse makes and goes on after (they are not thrown, so no loader can
    // add the name to them). The resource loader opens one around each load.
    class CSourceScope
    {
    public:
        explicit CSourceScope(const Base::CString& _strName);
        ~CSourceScope();
        CSourceScope(const CSourceScope&) = delete;
        CSourceScope& operator=(const CSourceScope&) = delete;

    private:
        const Base::CString m_strName;
        const Base::CString* m_pPrevious;
    };

    // Reads up to the end of the reader (or a NUL byte); the data size is not
    // needed. The tree holds whatever was read; false when the text was
    // damaged (unbalanced braces, nesting too deep), which is also reported.
    bool Parse(Base::CStreamReader& _Reader, uint32_t _DataSize = 0);
    // What damaged the text the last parse read, with the line where it is;
    // empty after a parse that read it whole.
    const Base::CString& GetParseError() const { return m_strParseError; }
    // Writes the tree with CR LF line ends and one tab per level. A node whose
    // name or value would not read back the same, or a tree nesting deeper
    // than a parse reads, is reported and nothing is written; the result is
    // then false.
    bool Write(Base::CStreamWriter& _Writer) const;

private:
    // Parsed nodes live here; declared first, so it outlives the tree.
    CAhsArena m_Arena;
    CAhsNode* m_pRoot;
    Base::CString m_strParseError;
};
} // namespace Engine
