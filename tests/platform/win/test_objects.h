// Small COM objects for the stand-in's tests: a counted object with a
// chosen set of interfaces, and a class factory that makes such objects.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <cstdlib>

#include "ko_win_standin.h"
#include "windows.h"

// An interface of the tests' own.
struct ITestThing : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Value(LONG* value) = 0;
};
DEFINE_GUID(IID_ITestThing, 0x6a3c1f20, 0x1111, 0x4a4a, 0x9b, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44,
            0x55);
KO_INTERFACE_IID(ITestThing)

// Counts its references; answers IUnknown, ITestThing and, when asked to,
// IDispatch (whose default value is `value`) and IRunnableObject.
class test_object : public ITestThing, public IDispatch, public IRunnableObject {
public:
    explicit test_object(LONG value = 7, bool dispatch = false, bool runnable = false)
        : value_(value), dispatch_(dispatch), runnable_(runnable) {}
    virtual ~test_object() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_ITestThing)
            *object = static_cast<ITestThing*>(this);
        else if (dispatch_ && riid == IID_IDispatch)
            *object = static_cast<IDispatch*>(this);
        else if (runnable_ && riid == IID_IRunnableObject)
            *object = static_cast<IRunnableObject*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; } // the test owns the object

    HRESULT STDMETHODCALLTYPE Value(LONG* value) override {
        *value = value_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = value_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(void*) override {
        ++runs;
        return S_OK;
    }
    BOOL STDMETHODCALLTYPE IsRunning() override { return runs > 0; }
    HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

    ULONG refs = 0;
    int runs = 0;

private:
    LONG value_;
    bool dispatch_;
    bool runnable_;
};

// Makes heap objects that delete themselves at their last release.
class test_factory : public IClassFactory {
public:
    class made : public test_object {
    public:
        using test_object::test_object;
        ULONG STDMETHODCALLTYPE Release() override {
            ULONG n = --refs;
            if (n == 0)
                delete this;
            return n;
        }
    };

    explicit test_factory(LONG value) : value_(value) {}
    virtual ~test_factory() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto p = new made(value_);
        p->AddRef();
        HRESULT hr = p->QueryInterface(riid, object);
        p->Release();
        ++created;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    ULONG refs = 0;
    int created = 0;

private:
    LONG value_;
};

// Records message boxes and waits while it lives; restores the defaults after.
class ui_recorder {
public:
    ui_recorder() {
        ko_win::set_message_box_handler([this](const ko_win::message_box_call& call) {
            boxes.push_back(call);
            return IDOK;
        });
        ko_win::set_sleep_handler([this](DWORD ms) { sleeps.push_back(ms); });
    }
    ~ui_recorder() {
        ko_win::set_message_box_handler(nullptr);
        ko_win::set_sleep_handler(nullptr);
    }
    std::vector<ko_win::message_box_call> boxes;
    std::vector<DWORD> sleeps;
};

// Points the registry at a fresh file of its own while it lives.
class temp_registry {
public:
    temp_registry() {
        char pattern[] = "/tmp/ko_registry_XXXXXX";
        dir = mkdtemp(pattern);
        file = dir + "/registry.reg";
        ko_win::set_registry_file(file);
    }
    ~temp_registry() {
        ko_win::set_registry_file("");
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string dir;
    std::string file;
};

// Runs a call that changes what the whole process shares (its environment,
// its current folder) in a child process of its own: the text it answers, or
// how the child ended without one.
inline std::string text_in_child(const std::function<std::string()>& call) {
    int answer[2];
    if (::pipe(answer) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            ::close(answer[0]);
            ::alarm(60);
            const std::string text = call();
            size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = ::write(answer[1], text.data() + done, text.size() - done);
                if (n <= 0)
                    _exit(1);
                done += static_cast<size_t>(n);
            }
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    ::close(answer[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(answer[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                   : "ended with status " + std::to_string(WEXITSTATUS(status));
    return text;
}

// Runs a call that could wait for ever in a child process, which an alarm
// ends should it wait: the call's answer as text, or how the child ended
// without one.
inline std::string answer_in_child(const std::function<long()>& call) {
    return text_in_child([&] { return std::to_string(call()); });
}
