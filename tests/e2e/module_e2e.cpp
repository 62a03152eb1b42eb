// The module file itself as a host sees it: exports, calling convention,
// version resource and manifest.
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e.h"

namespace {

#if defined(__i386__)
// Calls `fn` with `count` 32-bit arguments and returns how many bytes of
// arguments it removed from the stack on return: 4 × count for stdcall.
__attribute__((noinline)) int CalleePoppedBytes(void* fn, int count, const INT32* args) {
  int before, after;
  void* target = fn;
  int remaining = count;
  const INT32* from = args;
  asm volatile(
      "movl %%esp, %%edi\n\t"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%%edx,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "call *%%eax\n\t"
      "movl %%esp, %%esi\n\t"
      "movl %%edi, %%esp\n\t"
      : "=D"(before), "=S"(after), "+a"(target), "+c"(remaining), "+d"(from)
      :
      : "memory", "cc");
  return 4 * count - (before - after);
}
#endif

std::wstring QueryString(const std::vector<BYTE>& info, const wchar_t* key) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\041104b0\\") + key;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return L"<missing>";
  return static_cast<const wchar_t*>(value);
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

E2E_SCENARIO(ExportsPopTheirOwnArguments) {
#if !defined(__i386__)
  e2e::Skip("x86-64 has a single calling convention, in which the caller owns the stack");
#else
  const e2e::Module& m = e2e::module();
  recorder::options().passSleepOn = false;
  const INT32 four[] = {0, 0, 7, 0};  // an undefined phase: no waiting, one frame
  const INT32 six[] = {0, 0, 0, 0, 7, 0};
  struct Export {
    const char* name;
    void* fn;
    int count;
  } exports[] = {
      {"OneFingerInjection", reinterpret_cast<void*>(m.oneFingerInjection), 4},
      {"OneFingerInjectionRelative", reinterpret_cast<void*>(m.oneFingerInjectionRelative), 4},
      {"TwoFingerInjection", reinterpret_cast<void*>(m.twoFingerInjection), 6},
      {"TwoFingerInjectionAbsolute", reinterpret_cast<void*>(m.twoFingerInjectionAbsolute), 6},
      {"TwoFingerInjectionTovi", reinterpret_cast<void*>(m.twoFingerInjectionTovi), 6},
  };
  for (const auto& e : exports) {
    if (!e.fn) continue;
    const int popped = CalleePoppedBytes(e.fn, e.count, e.count == 4 ? four : six);
    E2E_CHECK(popped == 4 * e.count, std::string(e.name) + " popped " + std::to_string(popped) + " bytes");
  }
#endif
}

E2E_SCENARIO(VersionResourceReadsBackThroughThePlatform) {
  const e2e::Module& m = e2e::module();
  HRSRC version = FindResourceExW(m.handle, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), MAKELANGID(0x11, 0x01));
  E2E_CHECK(version != nullptr, "no RT_VERSION resource 1 in language 0x0411");

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(m.path.c_str(), &handle);
  std::vector<BYTE> info(size);
  E2E_CHECK(size && GetFileVersionInfoW(m.path.c_str(), 0, size, info.data()), "GetFileVersionInfoW failed");
  if (!size) return;

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  E2E_CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed,
            "no fixed file info");
  if (fixed) {
    E2E_CHECK(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 13, "FILEVERSION is not 1,0,0,13");
    E2E_CHECK(fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 13,
              "PRODUCTVERSION is not 1,0,0,13");
    E2E_CHECK(fixed->dwFileFlagsMask == 0x3F && fixed->dwFileFlags == 0, "file flags");
    E2E_CHECK(fixed->dwFileOS == VOS_NT_WINDOWS32 && fixed->dwFileType == VFT_DLL &&
                  fixed->dwFileSubtype == VFT2_UNKNOWN,
              "file OS or type");
    E2E_CHECK(fixed->dwFileDateMS == 0 && fixed->dwFileDateLS == 0, "file date");
  }

  DWORD* translation = nullptr;
  E2E_CHECK(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                           &length) &&
                length == 4 && translation && *translation == 0x04B00411,
            "Translation is not 0x0411 / 1200");

  struct Key {
    const wchar_t* name;
    const wchar_t* value;
  } keys[] = {
      {L"FileDescription", L"Tarnell Touch Injection module"}, {L"FileVersion", L"1.0.0.13"},
      {L"InternalName", L"Morvana.dll"},  {L"OriginalFilename", L"Morvana.dll"},
      {L"ProductName", L"Morvana.dll"},   {L"ProductVersion", L"1.0.0.13"},
  };
  for (const Key& key : keys) {
    const std::wstring got = QueryString(info, key.name);
    E2E_CHECK(got == key.value, Narrow(key.name) + " is \"" + Narrow(got) + "\"");
  }
  E2E_CHECK(QueryString(info, L"CompanyName") != L"<missing>", "CompanyName missing");
  E2E_CHECK(QueryString(info, L"LegalCopyright") != L"<missing>", "LegalCopyright missing");
}

E2E_SCENARIO(ManifestAsksForTheInvokersLevel) {
  const e2e::Module& m = e2e::module();
  HRSRC manifest = FindResourceExW(m.handle, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(2), MAKELANGID(0x09, 0x01));
  E2E_CHECK(manifest != nullptr, "no RT_MANIFEST resource 2 in language 0x0409");
  if (!manifest) return;
  HGLOBAL loaded = LoadResource(m.handle, manifest);
  const char* text = static_cast<const char*>(LockResource(loaded));
  const std::string xml(text, SizeofResource(m.handle, manifest));
  E2E_CHECK(xml.find("manifestVersion=\"1.0\"") != std::string::npos, "manifestVersion");
  E2E_CHECK(xml.find("level=\"asInvoker\"") != std::string::npos, "requestedExecutionLevel level");
  E2E_CHECK(xml.find("uiAccess=\"false\"") != std::string::npos, "uiAccess");
}
