// The one way chronex's Win32 files include <windows.h>: a fixed target version (MinGW-w64 picks
// an old default), and the lean headers without the min and max macros; and the lookup of a
// system function at run time.
#ifndef CHRONEX_CORE_WIN32_H_
#define CHRONEX_CORE_WIN32_H_

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // Windows 7: the oldest system the runner's pipe flags need
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

/// The function `name` of a system library, looked up at run time: for a call that older systems
/// lack, or one whose library costs too much to load at every start. The library is loaded first
/// when it is not loaded yet. nullptr when the library or the function is not there.
template <typename TFunction>
TFunction SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  // Through a plain pointer: GCC warns about a cast between unrelated function types.
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

#endif  // CHRONEX_CORE_WIN32_H_
