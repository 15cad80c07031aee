#pragma once

#include "String/qvUtf8String.h"

#include <map>

// Premiere's blend-mode numbers and their names; the gaps are numbers Premiere does not use.
static const std::map<int, qvUtf8String> mapBlendMode = {
    {0, "Normal"},
    {1, "Dissolve"},
    {3, "Darken"},
    {4, "Multiply"},
    {5, "Color Burn"},
    {6, "Linear Burn"},
    {7, "Darker Color"},
    {9, "Lighten"},
    {10, "Screen"},
    {11, "Color Dodge"},
    {12, "Linear Dodge (Add)"},
    {13, "Lighter Color"},
    {15, "Overlay"},
    {16, "Soft Light"},
    {17, "Hard Light"},
    {18, "Vivid Light"},
    {19, "Linear Light"},
    {20, "Pin Light"},
    {21, "Hard Mix"},
    {23, "Difference"},
    {24, "Exclusion"},
    {25, "Substract"},
    {26, "Divide"},
    {28, "Hue"},
    {29, "Saturation"},
    {30, "Color"},
    {31, "Luminosity"},
};
