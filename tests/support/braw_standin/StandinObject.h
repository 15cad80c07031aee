#pragma once

#include "StandinRecorder.h"

#include "StandinSdkValues.h"

#include <atomic>
#include <string>
#include <utility>

namespace braw_standin {

// The reference counting and interface lookup shared by every stand-in object. Each Release is
// recorded as "<name>.Release".
template <typename Interface>
class Object : public Interface {
public:
    Object(std::string name, const BrawIID& iid) : m_name(std::move(name)), m_iid(iid) {}
    virtual ~Object() = default;

    HRESULT QueryInterface(const BrawIID& iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        if (iid == m_iid || iid == IID_IUnknown) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        return queryOther(iid, out);
    }
    uint32_t AddRef() override { return ++m_references; }
    uint32_t Release() override {
        Recorder::instance().record(m_name + ".Release");
        const uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Other interfaces the object hands out; *out is left untouched when there is none.
    virtual HRESULT queryOther(const BrawIID& iid, void** out) { return E_NOINTERFACE; }

    const std::string m_name;

private:
    const BrawIID m_iid;
    std::atomic<uint32_t> m_references{1};
};

// The injected result of a call when there is one, else S_OK with the value written through out.
template <typename T>
HRESULT answer(HRESULT injected, T* out, const T& value) {
    if (out == nullptr)
        return E_POINTER;
    if (injected != S_OK)
        return injected;
    *out = value;
    return S_OK;
}

// The same for a new object or string, made only when the call succeeds.
template <typename T, typename Make>
HRESULT handOut(HRESULT injected, T* out, Make make) {
    if (out == nullptr)
        return E_POINTER;
    if (injected != S_OK)
        return injected;
    *out = make();
    return S_OK;
}

} // namespace braw_standin
