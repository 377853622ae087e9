// The root interface of every object and the class-object interface.
// Interfaces are abstract classes whose virtual functions keep the platform's
// slot order; implementations count references and delete themselves.
#pragma once

#include "guiddef.h"
#include "winerror.h"

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                                     void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;

extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;

// Binds an interface to its identifier and name for the interface holder
// (utilcls.h). Write it in the interface's own namespace, after the IID_
// constant: KO_INTERFACE_IID(IFoo) uses IID_IFoo.
#define KO_INTERFACE_IID(I)                                                                        \
    inline const IID& ko_interface_iid(const I*) {                                                 \
        return IID_##I;                                                                            \
    }                                                                                              \
    inline const char* ko_interface_name(const I*) {                                               \
        return #I;                                                                                 \
    }

KO_INTERFACE_IID(IUnknown)
KO_INTERFACE_IID(IClassFactory)
