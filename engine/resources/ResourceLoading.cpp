#include "engine/resources/ResourceLoading.h"

#include "base/Exception.h"
#include "engine/resources/formats/AhsDocument.h"

namespace Engine
{
void ParseBody(CAhsDocument& _Document, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    if (!_Document.Parse(_Reader, _uLength))
        throw Base::CException("Document.Parse(_Reader, _uLength)",
                               "The ahs text is damaged: " + _Document.GetParseError());
}

const CAhsNode& RequireNode(const CAhsNode& _Parent, const char* _szName, const char* _szExpression,
                            const char* _szMessage)
{
    const CAhsNode* pNode = _Parent.FindNode(_szName);
    if (pNode == nullptr)
        throw Base::CException(_szExpression, _szMessage);
    return *pNode;
}
} // namespace Engine
