/*
 * Keeps each shared colour in a function-local static, built on the first call, so static
 * initialisers elsewhere can use it whatever the initialisation order.
 */
#include "base/maths/Color.h"

const CColor& colorWhite()
{
    static CColor s_Value(1.0f, 1.0f, 1.0f, 1.0f);
    return s_Value;
}

const CColor& colorBlack()
{
    static CColor s_Value(0.0f, 0.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorRed()
{
    static CColor s_Value(1.0f, 0.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorGreen()
{
    static CColor s_Value(0.0f, 1.0f, 0.0f, 1.0f);
    return s_Value;
}

const CColor& colorBlue()
{
    static CColor s_Value(0.0f, 0.0f, 1.0f, 1.0f);
    return s_Value;
}
