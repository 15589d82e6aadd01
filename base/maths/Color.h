// An RGBA colour of four floats, each nominally 0 to 1: vertex and joint
// colours, material tints and the colour transformations of animations.
#pragma once

class CColor
{
public:
    float r;
    float g;
    float b;
    float a;

    CColor() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    CColor(float _r, float _g, float _b, float _a) : r(_r), g(_g), b(_b), a(_a) {}

    // Exact comparison: colours are compared to detect changes, not closeness.
    bool operator==(const CColor& _Other) const
    {
        return r == _Other.r && g == _Other.g && b == _Other.b && a == _Other.a;
    }
    bool operator!=(const CColor& _Other) const { return !(*this == _Other); }
};

// Componentwise product: how tints combine.
inline CColor Modulate(const CColor& _A, const CColor& _B)
{
    return CColor(_A.r * _B.r, _A.g * _B.g, _A.b * _B.b, _A.a * _B.a);
}

// The shared colours, built on first use. Scripts see them by these names
// and may assign to them, which changes them for the whole program, so the
// objects themselves are not const.
const CColor& colorWhite();
const CColor& colorBlack();
const CColor& colorRed();
const CColor& colorGreen();
const CColor& colorBlue();
