#pragma once

#include "Manager/BlackmagicRawAPI.h"

// Holds one reference of an SDK object and releases it at the end of the scope.
template <typename Interface>
class zkComPtr {
public:
    zkComPtr() = default;
    ~zkComPtr() { reset(); }
    zkComPtr(const zkComPtr&) = delete;
    zkComPtr& operator=(const zkComPtr&) = delete;

    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    Interface& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Releases the object held, then gives the address an SDK call fills.
    Interface** out() {
        reset();
        return &m_object;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }

    void reset() {
        if (m_object != nullptr)
            m_object->Release();
        m_object = nullptr;
    }
    // Hands the reference over to the caller.
    Interface* detach() {
        Interface* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    Interface* m_object = nullptr;
};

// Releases the object when there is one and nulls the pointer.
template <typename Interface>
void zkRelease(Interface*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
