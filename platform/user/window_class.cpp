// Window classes: registration by name (compared without case), atoms, and classes kept
// alive for their windows after they were unregistered.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// The class object sits behind its own allocation, so its address stays the same when the vector
// of entries grows or shifts. Windows, the use counts and the name pointers inside wc all depend
// on that address.
struct ClassEntry {
    std::unique_ptr<ClassObj> cls;
    ATOM atom = 0;
};

// An unregistered class that still has users moves from live to retired. Lookups search only live,
// so its name can be registered again while old windows keep the old object.
struct ClassRegistry {
    std::vector<ClassEntry> live;
    // Unregistered while windows of them lived; freed with their last window.
    std::vector<std::unique_ptr<ClassObj>> retired;
    // A class has a key here only while its count is above zero; UnregisterClassA relies on this
    // when it tests for the key alone.
    std::unordered_map<const ClassObj *, int> users;
    ATOM nextAtom = 0xC000;
};

ClassRegistry &Classes() {
    static ClassRegistry r;
    return r;
}

// The result points into the live vector, so it is good only until the next registration or
// unregistration.
ClassEntry *FindClass(LPCSTR name) {
    if (!name)
        return nullptr;
    for (auto &e : Classes().live) {
        if (IS_INTRESOURCE(name) ? e.atom == ATOM(uintptr_t(name))
                                 : strcasecmp(e.cls->name.c_str(), name) == 0)
            return &e;
    }
    return nullptr;
}

// With two windows on a retired class, the first release leaves the count at 1 and the second
// drops the key and frees the object. A class still in live is not found by the loop and stays
// registered with no users. A class without a count is ignored.
void ReleaseUse(const ClassObj *cls) {
    ClassRegistry &r = Classes();
    auto it = r.users.find(cls);
    if (it == r.users.end())
        return;
    if (--it->second > 0)
        return;
    r.users.erase(it);
    for (auto rit = r.retired.begin(); rit != r.retired.end(); ++rit) {
        if (rit->get() == cls) {
            r.retired.erase(rit);
            return;
        }
    }
}

} // namespace

// Only a textual name triggers the retry; an unknown atom or null fails at once. The caller gets a
// borrowed pointer, which survives unregistration only if a use was counted with ClassUseAdd.
const ClassObj *FindWindowClass(LPCSTR name) {
    ClassEntry *e = FindClass(name);
    if (!e && name && !IS_INTRESOURCE(name)) {
        // The standard controls need no set-up call before their first window.
        RegisterSystemControlClasses();
        e = FindClass(name);
    }
    return e ? e->cls.get() : nullptr;
}

void ClassUseAdd(const ClassObj *cls) {
    Classes().users[cls]++;
}

void ClassUseRelease(const ClassObj *cls) {
    ReleaseUse(cls);
}

} // namespace plat

using namespace plat;

ATOM RegisterClassA(const WNDCLASSA *wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    if (!IS_INTRESOURCE(wc->lpszClassName) && !wc->lpszClassName[0])
        return 0;
    if (IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    PlatLock lock(PlatMutex());
    if (FindClass(wc->lpszClassName))
        return 0;
    ClassRegistry &r = Classes();
    ClassEntry e;
    e.cls = std::make_unique<ClassObj>();
    e.cls->name = wc->lpszClassName;
    e.cls->wc = *wc;
    // Out-of-range sizes are adjusted rather than refused: -8 becomes 0 and 10000 becomes 4096.
    e.cls->wc.cbWndExtra = std::clamp(wc->cbWndExtra, 0, 4096);
    e.cls->wc.cbClsExtra = std::clamp(wc->cbClsExtra, 0, 4096);
    if (wc->lpszMenuName) {
        // An integer menu id is kept as text, so 12 gives "#12", while wc.lpszMenuName retains the
        // integer form.
        if (IS_INTRESOURCE(wc->lpszMenuName))
            e.cls->menuName = '#' + std::to_string(uintptr_t(wc->lpszMenuName));
        else
            e.cls->menuName = wc->lpszMenuName;
    }
    // The copied structure still points at the caller's strings, which may vanish after the call,
    // so the pointers are redirected to the registry's own copies.
    e.cls->wc.lpszClassName = e.cls->name.c_str();
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        e.cls->wc.lpszMenuName = e.cls->menuName.c_str();
    // Atoms of unregistered classes are not reused, so a stale atom finds nothing.
    e.atom = r.nextAtom++;
    // Zero is the failure result, so the counter skips it when it wraps past 0xFFFF.
    if (r.nextAtom == 0)
        r.nextAtom = 0xC000;
    ATOM atom = e.atom;
    r.live.push_back(std::move(e));
    return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    PlatLock lock(PlatMutex());
    ClassEntry *e = FindClass(className);
    if (!e)
        return FALSE;
    ClassRegistry &r = Classes();
    // Ownership is taken out before the erase, which would otherwise destroy the object and leaves
    // e unusable. If no window uses the class, it is freed on return.
    std::unique_ptr<ClassObj> cls = std::move(e->cls);
    r.live.erase(r.live.begin() + (e - r.live.data()));
    if (r.users.count(cls.get()))
        r.retired.push_back(std::move(cls));
    return TRUE;
}

// The name pointers in the copied structure refer to strings held by the class object, so they
// last only as long as it does.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA *wc) {
    if (!wc)
        return FALSE;
    PlatLock lock(PlatMutex());
    ClassEntry *e = FindClass(className);
    if (!e)
        return FALSE;
    *wc = e->cls->wc;
    return TRUE;
}

DWORD GetClassLongA(HWND hwnd, int index) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || !w->cls)
        return 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        return w->cls->wc.hbrBackground;
    case GCL_HCURSOR:
        return w->cls->wc.hCursor;
    case GCL_STYLE:
        return w->cls->wc.style;
    default:
        return 0;
    }
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Terminating first leaves an empty string when the handle turns out to be invalid.
    buffer[0] = 0;
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || !w->cls)
        return 0;
    // One byte is reserved for the terminator: "Button" with size 4 yields "But" and returns 3.
    const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// The change lands in the shared class object, so it affects all windows of that class, even a
// retired one. A return of 0 can mean failure or a previous value of 0.
DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || !w->cls)
        return 0;
    auto *cls = const_cast<ClassObj *>(w->cls); // the registry owns it; windows only point at it
    DWORD old = 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        old = cls->wc.hbrBackground;
        cls->wc.hbrBackground = HBRUSH(value);
        break;
    case GCL_HCURSOR:
        old = cls->wc.hCursor;
        cls->wc.hCursor = HCURSOR(value);
        break;
    case GCL_STYLE:
        old = cls->wc.style;
        cls->wc.style = UINT(value);
        break;
    default:
        return 0;
    }
    return old;
}
