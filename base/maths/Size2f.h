// A width and a height in floats: sizes of windows, sprites and text areas.
#pragma once

class CSize2f
{
public:
    float width;
    float height;

    CSize2f() : width(0.0f), height(0.0f) {}
    CSize2f(float _fWidth, float _fHeight) : width(_fWidth), height(_fHeight) {}

    bool operator==(const CSize2f& _Other) const
    {
        return width == _Other.width && height == _Other.height;
    }
    bool operator!=(const CSize2f& _Other) const { return !(*this == _Other); }
};
