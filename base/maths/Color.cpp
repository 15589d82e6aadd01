#include "base/maths/Color.h"

const CColor& colorWhite()
{
    static const CColor s_Value(1.0f, 1.0f, 1.0f, 1.0f);
    return s_Value;
}

const CColor& colorBlack()
{
    static const CColor s_Value(0.0f, 0.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorRed()
{
    static const CColor s_Value(1.0f, 0.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorGreen()
{
    static const CColor s_Value(0.0f, 1.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorBlue()
{
    static const CColor s_Value(0.0f, 0.0f, 1.0f, 1.0f);
    return s_Value;
}
