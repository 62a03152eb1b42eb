// The module file itself as a host sees it: exports, calling convention,
// version resource and manifest.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

#if defined(__i386__)
// A callee that removes its own arguments gives 24 for six of them and 16 for four. One that
// leaves them to the caller gives 0.
struct StackCall {
  BOOL result;
  int popped;  // bytes of arguments the callee removed from the stack on return
};

// Calls `fn` with `count` 32-bit arguments, the stack pointer at `residue`
// modulo 16 at the call instruction (after the arguments are pushed), as a
// host built by another compiler may call: 32-bit Windows keeps the stack
// aligned to 4 bytes only. The stack is poisoned first (e2e::PoisonStack).
__attribute__((noinline)) StackCall CallWithStackAt(void* fn, int count, const INT32* args, int residue) {
  // Chosen so that the pushes end at the wanted residue. Residue 4 with six arguments: 4 + 24 =
  // 28, 28 & 15 = 12, padding 4; from a 16-byte boundary the stack drops by 4 and then 24, and -28
  // modulo 16 is 4.
  const int padding = (16 - ((residue + 4 * count) & 15)) & 15;
  int saved, after;
  void* target = fn;
  int remaining = count;
  const INT32* from = args;
  int pad = padding;
  e2e::PoisonStack();
  // EDI keeps the original stack pointer and EBX the mark above the arguments; both survive the
  // call because a callee must preserve them. ECX counts down, so the last argument is pushed
  // first and args[0] ends at the lowest address. ESI takes the stack pointer as the callee left
  // it, before EDI puts the old one back, so this function gets its own stack back whatever was
  // popped.
  asm volatile(
      "movl %%esp, %%edi\n\t"
      "andl $-16, %%esp\n\t"
      "subl %%ebx, %%esp\n\t"
      "movl %%esp, %%ebx\n\t"  // where the arguments start: the callee must pop back to it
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
      : "=D"(saved), "=S"(after), "+a"(target), "+c"(remaining), "+d"(from), "+b"(pad)
      :
      : "memory", "cc");
  (void)saved;
  // The assembly has replaced these variables: `target` holds the returned EAX, `pad` the address
  // above the arguments and `after` the stack pointer after the call. With six arguments, equal
  // addresses give 24 bytes popped; `after` 24 below `pad` gives 0.
  return {static_cast<BOOL>(reinterpret_cast<INT_PTR>(target)), 4 * count - (pad - after)};
}
#endif

std::wstring QueryString(const std::vector<BYTE>& info, const wchar_t* key) {
  // The block name is the language 0x0411 and the code page 0x04B0 (1200), the pair that the
  // Translation check expects.
  std::wstring path = std::wstring(L"\\StringFileInfo\\041104b0\\") + key;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return L"<missing>";
  return static_cast<const wchar_t*>(value);
}

// Cuts each character to one byte, which is right for ASCII alone; it is used for messages, while
// the comparisons stay on wide strings.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

E2E_SCENARIO(ExportsPopTheirOwnArguments) {
#if !defined(__i386__)
  e2e::Skip("x86-64 has a single calling convention, in which the caller owns the stack");
#else
  // The calls below go through `direct`: the wrappers in the Module would pop their own arguments
  // and hide what the export does.
  const e2e::Module& m = e2e::module();
  recorder::options().passSleepOn = false;
  const INT32 four[] = {0, 0, 7, 0};  // an undefined phase: no waiting, one frame
  const INT32 six[] = {0, 0, 0, 0, 7, 0};
  struct Export {
    const char* name;
    void* fn;
    int count;
  } exports[] = {
      {"OneFingerInjection", reinterpret_cast<void*>(m.direct.oneFingerInjection), 4},
      {"OneFingerInjectionRelative", reinterpret_cast<void*>(m.direct.oneFingerInjectionRelative), 4},
      {"TwoFingerInjection", reinterpret_cast<void*>(m.direct.twoFingerInjection), 6},
      {"TwoFingerInjectionAbsolute", reinterpret_cast<void*>(m.direct.twoFingerInjectionAbsolute), 6},
      {"TwoFingerInjectionTovi", reinterpret_cast<void*>(m.direct.twoFingerInjectionTovi), 6},
  };
  for (const auto& e : exports) {
    if (!e.fn) continue;
    const int popped = CallWithStackAt(e.fn, e.count, e.count == 4 ? four : six, 0).popped;
    E2E_CHECK(popped == 4 * e.count, std::string(e.name) + " popped " + std::to_string(popped) + " bytes");
  }
#endif
}

E2E_SCENARIO(EveryExportRunsOnAStackAlignedToFourBytesOnly) {
#if !defined(__i386__)
  e2e::Skip("the x86-64 calling convention keeps the stack aligned to 16 bytes");
#else
  // Each export's gesture, played once with ordinary calls and then once with
  // the stack pointer at each multiple of 4 modulo 16: every call must return
  // the same, pop its arguments and submit byte for byte the same records.
  const e2e::Module& m = e2e::module();
  recorder::options().passSleepOn = false;
  e2e::SetCursor(700, 500);
  // Each row of `calls` must hold `count` values in the export's parameter order, with phase and
  // mode last, since both ways of calling read exactly that many.
  struct Gesture {
    const char* name;
    void* fn;
    int count;
    std::vector<std::vector<INT32>> calls;
  } gestures[] = {
      {"TwoFingerInjection", reinterpret_cast<void*>(m.direct.twoFingerInjection), 6,
       {{200, 100, 0, 0, PhaseDown, 0}, {390, 0, 610, 0, PhaseMove, ModeFree}, {0, 450, 0, 0, PhaseMove, ModeVertical},
        {1800, 0, 0, 0, PhaseMove, ModeHorizontal}, {0, 0, 0, 0, PhaseMove, ModeStepUp}, {0, 0, 0, 0, PhaseUp, ModeFree},
        {1, 2, 3, 4, 7, 0}}},
      {"OneFingerInjection", reinterpret_cast<void*>(m.direct.oneFingerInjection), 4,
       {{10, 10, PhaseDown, 0}, {40, 0, PhaseMove, ModeFree}, {0, 30, PhaseMove, ModeVertical},
        {20, 0, PhaseMove, ModeHorizontal}, {0, 0, PhaseUp, 0}, {1, 2, 7, 0}}},
      {"OneFingerInjectionRelative", reinterpret_cast<void*>(m.direct.oneFingerInjectionRelative), 4,
       {{500, 400, PhaseDown, 0}, {40, 0, PhaseMove, ModeFree}, {0, 30, PhaseMove, ModeVertical},
        {20, 0, PhaseMove, ModeHorizontal}, {0, 0, PhaseUp, 0}, {1, 2, 7, 0}}},
      {"TwoFingerInjectionAbsolute", reinterpret_cast<void*>(m.direct.twoFingerInjectionAbsolute), 6,
       {{1700, 300, 1900, 300, PhaseDown, 0}, {410, 300, 590, 300, PhaseMove, ModeFree},
        {0, 350, 0, 0, PhaseMove, ModeVertical}, {450, 0, 0, 0, PhaseMove, ModeHorizontal},
        {0, 0, 0, 0, PhaseUp, ModeHorizontal}, {1, 2, 3, 4, 7, 0}}},
      {"TwoFingerInjectionTovi", reinterpret_cast<void*>(m.direct.twoFingerInjectionTovi), 6,
       {{400, 300, 600, 300, PhaseDown, 0}, {0, 300, 1000, 300, PhaseMove, 0}, {0, 0, 0, 0, PhaseUp, 0},
        {1, 2, 3, 4, 7, 0}, {0, 0, 1919, 0, PhaseMove, 0}}},
  };
  for (const Gesture& g : gestures) {
    if (!g.fn) continue;
    struct Played {
      std::vector<BOOL> results;
      std::vector<recorder::Frame> frames;
    };
    // A residue of -1 means an ordinary call through a typed pointer; 0 to 12 goes through
    // CallWithStackAt.
    auto play = [&](int residue) {
      // An up call first: it ends whatever an earlier scenario left going
      // (TwoFingerInjection's Direct3D line-up and step count last until one).
      const INT32 up[] = {0, 0, 0, 0, PhaseUp, 0};
      // The four-argument exports take the phase third, and `up + 2` begins two places later, so
      // it reads 0, 0, PhaseUp, 0.
      CallWithStackAt(g.fn, g.count, g.count == 4 ? up + 2 : up, 0);
      recorder::Clear();
      Played played;
      for (const std::vector<INT32>& args : g.calls) {
        BOOL result;
        if (residue < 0) {
          // `g.fn` bypasses the poisoning wrapper, so the ordinary call does it here;
          // CallWithStackAt poisons by itself.
          e2e::PoisonStack();
          result = g.count == 4 ? reinterpret_cast<e2e::OneFingerFn>(g.fn)(args[0], args[1], args[2], args[3])
                                : reinterpret_cast<e2e::TwoFingerFn>(g.fn)(args[0], args[1], args[2], args[3],
                                                                           args[4], args[5]);
        } else {
          const StackCall call = CallWithStackAt(g.fn, g.count, args.data(), residue);
          E2E_CHECK(call.popped == 4 * g.count, std::string(g.name) + " popped " + std::to_string(call.popped) +
                                                    " bytes with the stack at " + std::to_string(residue));
          result = call.result;
        }
        // Results are kept apart from frames because a call may submit nothing, such as
        // TwoFingerInjectionTovi with a pair 1920 wide, and still has to answer the same.
        played.results.push_back(result);
      }
      played.frames = recorder::frames();
      return played;
    };
    const Played ordinary = play(-1);
    // Instructions such as movaps fault on an address that is not a multiple of 16, so an export
    // that relies on the incoming alignment for its locals can crash at some of these.
    for (int residue : {0, 4, 8, 12}) {
      const Played aligned = play(residue);
      const std::string where = std::string(g.name) + " with the stack at " + std::to_string(residue) + " mod 16";
      E2E_CHECK(aligned.results == ordinary.results, where + ": other results");
      bool same = aligned.frames.size() == ordinary.frames.size();
      for (size_t f = 0; same && f < aligned.frames.size(); ++f) {
        const auto& a = aligned.frames[f].contacts;
        const auto& b = ordinary.frames[f].contacts;
        same = a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
      }
      E2E_CHECK(same, where + ": other records");
    }
  }
#endif
}

E2E_SCENARIO(VersionResourceReadsBackThroughThePlatform) {
  const e2e::Module& m = e2e::module();
  // The numbers are type 16, name 1 and a language made as 0x01 << 10 | 0x11 = 0x0411.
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
    // Each DWORD packs two parts, the first in the high word: 1.0 is 0x00010000 and 0.13 is 13.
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
  // The language is the low word and the code page the high one, and a length of 4 means a single
  // pair.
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
  // For these two only presence is required; their text is not compared.
  E2E_CHECK(QueryString(info, L"CompanyName") != L"<missing>", "CompanyName missing");
  E2E_CHECK(QueryString(info, L"LegalCopyright") != L"<missing>", "LegalCopyright missing");
}

E2E_SCENARIO(ManifestAsksForTheInvokersLevel) {
  const e2e::Module& m = e2e::module();
  // Manifests have type 24, and 2 is the name the platform uses for a DLL's manifest, where a
  // program's has 1.
  HRSRC manifest = FindResourceExW(m.handle, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(2), MAKELANGID(0x09, 0x01));
  E2E_CHECK(manifest != nullptr, "no RT_MANIFEST resource 2 in language 0x0409");
  if (!manifest) return;
  HGLOBAL loaded = LoadResource(m.handle, manifest);
  const char* text = static_cast<const char*>(LockResource(loaded));
  // Resource data need not end in a null, so the length comes from SizeofResource.
  const std::string xml(text, SizeofResource(m.handle, manifest));
  // These are plain substring searches: spelling, spacing and double quotes must match exactly,
  // while the order of attributes does not matter.
  E2E_CHECK(xml.find("manifestVersion=\"1.0\"") != std::string::npos, "manifestVersion");
  E2E_CHECK(xml.find("level=\"asInvoker\"") != std::string::npos, "requestedExecutionLevel level");
  E2E_CHECK(xml.find("uiAccess=\"false\"") != std::string::npos, "uiAccess");
}
