// A whole bhs chunk tree: owns the root chunk "Root" and reads or writes the
// tree, taking care of every chunk's size, child count and CRC. Loaders read
// one from the bytes after the resource file header; savers build and write one.
#pragma once

#include <cstdint>

#include "base/BinaryStreamReader.h"
#include "base/BinaryStreamWriter.h"
#include "base/Uncopyable.h"
#include "engine/resources/formats/BhsChunk.h"

namespace Engine
{
class CBhsDocument : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CBhsDocument, Base::IUncopyable)
public:
    static constexpr uint32_t RootID = MakeChunkID("Root");
    // Chunks nested deeper than this are refused: their content is kept as
    // opaque data and they are marked invalid.
    static constexpr uint32_t MaxDepth = 256;
    // Damaged chunks told one by one in a read; those after them are told in
    // one count at its end. Every report is a line written to the log at
    // once, and a damaged file can hold a chunk every 16 bytes.
    static constexpr uint32_t ToldDamagedChunks = 16;

    CBhsDocument();
    ~CBhsDocument() override;

    CBhsChunk* GetRoot() const { return m_pRoot; }

    // Reads a whole tree into the root. Damage is reported and leaves the
    // chunks concerned invalid; reading never fails as such.
    bool Read(Base::IBinaryStreamReader& _Reader);
    // Recomputes every CRC, then writes the tree.
    bool Write(Base::IBinaryStreamWriter& _Writer);

private:
    void ReadChildren(CBhsChunk* _pParent, Base::IBinaryStreamReader& _Reader, uint32_t _uSize,
                      uint32_t _uCount, uint32_t _uDepth);
    void WriteChildren(CBhsChunk* _pParent, Base::IBinaryStreamWriter& _Writer);
    // Whether the next damaged chunk of this read is still told by itself;
    // counts it either way.
    bool TellDamage();

    CBhsChunk* m_pRoot;
    uint32_t m_uDamagedChunks = 0;
};
} // namespace Engine
