// A sink of an events dispinterface, which has no members: it answers for
// that interface, IDispatch and IUnknown, and only counts the references a
// connection point takes on it.
#pragma once

#include "dispatch_members.h"

namespace ko_test {

class counting_sink : public dispatch_members<IDispatch> {
public:
    explicit counting_sink(const IID& events) : f_events(events) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != f_events)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    ULONG refs = 1;

private:
    IID f_events;
};

} // namespace ko_test
