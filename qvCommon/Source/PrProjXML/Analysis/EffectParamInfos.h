#pragma once

// One effect parameter of a track item: its value and whether several keyframes animate it.
// The track items that hold these records give the defaults.
template <typename T>
struct EffectParamInfos {
    bool hasKeyframes = false;
    T value{};
};
