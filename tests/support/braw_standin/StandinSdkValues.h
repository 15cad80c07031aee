#pragma once

// What only the stand-in needs beyond the program's SDK interface: the ids of the interfaces that are
// handed out without being asked for by id, and the result codes of the stand-in's refusals.

#include "Manager/BlackmagicRawAPI.h"

inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);

inline constexpr BrawIID IID_IUnknown = MakeBrawIID(0);
inline constexpr BrawIID IID_IBlackmagicRawFactory = MakeBrawIID(1);
inline constexpr BrawIID IID_IBlackmagicRaw = MakeBrawIID(2);
inline constexpr BrawIID IID_IBlackmagicRawResourceManager = MakeBrawIID(5);
inline constexpr BrawIID IID_IBlackmagicRawClip = MakeBrawIID(10);
inline constexpr BrawIID IID_IBlackmagicRawClipGeometry = MakeBrawIID(14);
inline constexpr BrawIID IID_IBlackmagicRawPost3DLUT = MakeBrawIID(17);
inline constexpr BrawIID IID_IBlackmagicRawMetadataIterator = MakeBrawIID(18);
inline constexpr BrawIID IID_IBlackmagicRawJob = MakeBrawIID(19);
inline constexpr BrawIID IID_IBlackmagicRawFrame = MakeBrawIID(20);
inline constexpr BrawIID IID_IBlackmagicRawProcessedImage = MakeBrawIID(21);
inline constexpr BrawIID IID_IBlackmagicRawPipelineIterator = MakeBrawIID(22);
inline constexpr BrawIID IID_IBlackmagicRawPipelineDeviceIterator = MakeBrawIID(23);
inline constexpr BrawIID IID_IBlackmagicRawPipelineDevice = MakeBrawIID(24);
