// Reads any text as every maths type: words missing, empty or not numbers
// must give values, never a read outside the text.
#include <cstddef>
#include <cstdint>

#include "base/maths/MathsText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _pData, size_t _Size)
{
    FuzzSupport::BeginInput();
    const Base::CString strText(reinterpret_cast<const char*>(_pData), _Size);
    const CFloat2 Vector2 = CFloat2::FromString(strText);
    const CFloat3 Vector3 = Base::ConvertToFloat3(strText);
    const CColor Color = Base::ConvertToColor(strText);
    const Maths::CTransformation Matrix = Base::ConvertToTransformation(strText);
    // Writing back exercises the float texts with whatever was read (NaN, inf).
    const size_t Length = Base::ConvertToString(Vector2).size() + Base::ConvertToString(Vector3).size() +
                          Base::ConvertToString(Color).size() + Base::ConvertToString(Matrix).size();
    (void)Length;
    return 0;
}
