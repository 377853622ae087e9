// OLE: running objects on top of COM and Automation.
#pragma once

#include "objbase.h"
#include "oleauto.h"
#include "ocidl.h"

struct IRunnableObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Run(void* bind_context) = 0;
    virtual BOOL STDMETHODCALLTYPE IsRunning() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRunning(BOOL lock, BOOL last_unlock_closes) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL contained) = 0;
};
extern const IID IID_IRunnableObject;
KO_INTERFACE_IID(IRunnableObject)

extern "C" {
HRESULT WINAPI OleInitialize(LPVOID reserved);
void WINAPI OleUninitialize();
// Puts an object into the running state: objects without IRunnableObject
// are always running, so the answer is S_OK for them.
HRESULT WINAPI OleRun(IUnknown* object);
}
