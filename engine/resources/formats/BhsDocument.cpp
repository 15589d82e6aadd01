/*
 * Reads and writes a chunk tree depth first, each chunk as a header, then its children, then its
 * own data. Reading attaches a chunk before its content is known, fills it recursively and
 * validates it last, so damage marks the chunk while reading goes on. Writing refreshes the CRCs
 * before the first header goes out, because headers carry them.
 */
#include "engine/resources/formats/BhsDocument.h"

#include "base/Assert.h"
#include "base/String.h"

namespace Engine
{
namespace
{
void WriteChunkHeader(CBhsChunk* _pChunk, Base::IBinaryStreamWriter& _Writer)
{
    _Writer.Write(_pChunk->GetID());
    // The recorded size leaves out the chunk's own header but counts those of its descendants: a
    // parent of one 8-byte leaf records 24.
    _Writer.Write(static_cast<uint32_t>(_pChunk->GetTotalSize() - CBhsChunk::HeaderSize));
    _Writer.Write(_pChunk->GetChildCount());
    _Writer.Write(_pChunk->GetCRC().GetValue());
}

void WriteOwnData(CBhsChunk* _pChunk, Base::IBinaryStreamWriter& _Writer)
{
    _pChunk->GetReader().SetPosition(0);
    _Writer.WriteBuffer(_pChunk->GetData());
}
} // namespace

CBhsDocument::CBhsDocument() : m_pRoot(new CBhsChunk(RootID, Base::CCRC32()))
{
}

CBhsDocument::~CBhsDocument()
{
    delete m_pRoot;
}

bool CBhsDocument::Read(Base::IBinaryStreamReader& _Reader)
{
    uint32_t id = 0;
    uint32_t uSize = 0;
    uint32_t uCount = 0;
    uint32_t uCrc = 0;
    _Reader.Read(id).Read(uSize).Read(uCount).Read(uCrc);
    BASE_ASSERT(id == ('R'<< 24|'o'<<16|'o'<<8|'t'));

    m_uDamagedChunks = 0;
    ReadChildren(m_pRoot, _Reader, uSize, uCount, 1);
    // With 20 damaged chunks, 16 are told singly and this line tells the other 4.
    if (m_uDamagedChunks > ToldDamagedChunks)
    {
        const Base::CString strMessage = "and " + Base::ConvertToString(m_uDamagedChunks - ToldDamagedChunks) +
                                         " more damaged chunks";
        Base::AssertMsg(false, "pChunk->IsValid()", strMessage.c_str(), "", 0);
    }
    m_pRoot->Validate(Base::CCRC32(uCrc), uSize);
    BASE_ASSERT(m_pRoot->IsValid());
    return true;
}

void CBhsDocument::ReadChildren(CBhsChunk* _pParent, Base::IBinaryStreamReader& _Reader,
                                uint32_t _uSize, uint32_t _uCount, uint32_t _uDepth)
{
    const uint32_t uStart = _Reader.GetPosition();
    // The size is tested only between chunks, so a child with a false size can still run past its
    // parent's end.
    while (_pParent->GetChildCount() < _uCount && !_Reader.EndOfStream() &&
           _Reader.GetPosition() - uStart < _uSize)
    {
        uint32_t id = 0;
        uint32_t uSize = 0;
        uint32_t uCount = 0;
        uint32_t uCrc = 0;
        _Reader.Read(id).Read(uSize).Read(uCount).Read(uCrc);
        CBhsChunk* pChunk = _pParent->AddChild(id, Base::CCRC32(uCrc));

        const uint32_t uContentStart = _Reader.GetPosition();
        bool bTooDeep = false;
        if (uCount != 0)
        {
            // The root's children are read at depth 1. A chunk at depth 256 that claims children
            // is not descended into, so its whole content becomes own data below.
            bTooDeep = _uDepth >= MaxDepth;
            if (!bTooDeep)
                ReadChildren(pChunk, _Reader, uSize, uCount, _uDepth + 1);
        }
        // Whatever the children left of the content is own data: all of a
        // leaf's content, nothing of a sound inner chunk's.
        const uint32_t uConsumed = _Reader.GetPosition() - uContentStart;
        // Children may have consumed more than uSize; without this test the unsigned subtraction
        // would wrap to a huge length.
        if (uConsumed < uSize)
            _Reader.ReadTo(pChunk->GetWriter(), uSize - uConsumed);

        const bool bValid = pChunk->Validate(Base::CCRC32(uCrc), uSize, false);
        // This has to follow Validate, which sets the valid flag anew.
        if (bTooDeep)
            pChunk->Invalidate();
        // TellDamage counts as it answers, so it stands last and runs only for damaged chunks.
        if ((!bValid || bTooDeep) && TellDamage())
        {
            BASE_ASSERT_MSG(!bTooDeep, "bhs chunks nested too deep");
            Base::Assert(bValid, "m_bValid", "", 0);
            BASE_ASSERT(pChunk->IsValid());
        }
    }
}

bool CBhsDocument::TellDamage()
{
    return ++m_uDamagedChunks <= ToldDamagedChunks;
}

// A chunk never holds both own data and children when it is built here; one
// read from a damaged file may. Its children go first, as reading takes them
// first, so a tree that was read writes back as it reads.
bool CBhsDocument::Write(Base::IBinaryStreamWriter& _Writer)
{
    m_pRoot->UpdateCRC();
    WriteChunkHeader(m_pRoot, _Writer);
    WriteChildren(m_pRoot, _Writer);
    WriteOwnData(m_pRoot, _Writer);
    return true;
}

void CBhsDocument::WriteChildren(CBhsChunk* _pParent, Base::IBinaryStreamWriter& _Writer)
{
    for (CBhsChunk* pChunk = _pParent->GetFirstChild(); pChunk != nullptr;
         pChunk = pChunk->GetNextSibling())
    {
        // The header already states the size and child count of what the next two calls write.
        WriteChunkHeader(pChunk, _Writer);
        WriteChildren(pChunk, _Writer);
        WriteOwnData(pChunk, _Writer);
    }
}
} // namespace Engine
