// A host that makes the gesture library refuse: three gestures its checks
// refuse before any frame, an interval out of range, a hold cancelled from
// another thread, and a tap that plays. After each call (made with the last
// error cleared, which a TRUE leaves as the platform left it) it prints the
// answer and what MorvanaGetGestureProblem says, one line each:
//   NAME -> RESULT, last error E: TEXT
//
// usage: refusing_host GESTURES_DLL   (the dry-run Morvana.dll beside it)
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HMODULE library = nullptr;

template <typename Fn>
Fn Find(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void Report(const char* name, long result) {
  const DWORD error = GetLastError();
  const auto problem = Find<INT32(WINAPI*)(WCHAR*, INT32)>("MorvanaGetGestureProblem");
  WCHAR text[400] = {};
  if (problem) problem(text, 400);
  std::string ascii;
  for (const WCHAR* p = text; *p; ++p) ascii += *p < 0x80 ? char(*p) : '?';
  std::printf("%s -> %ld, last error %lu: %s\n", name, result, error, ascii.c_str());
}

DWORD WINAPI CancelSoon(LPVOID) {
  Sleep(150);
  Find<BOOL(WINAPI*)()>("MorvanaCancelGesture")();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  library = LoadLibraryA(argv[1]);
  if (!library) return 3;
  const auto drag = Find<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32)>("MorvanaDrag");
  const auto pinch = Find<BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32)>("MorvanaPinch");
  const auto hold = Find<BOOL(WINAPI*)(INT32, INT32, INT32)>("MorvanaHold");
  const auto tap = Find<BOOL(WINAPI*)(INT32, INT32)>("MorvanaTap");
  const auto interval = Find<INT32(WINAPI*)(INT32)>("MorvanaSetGestureInterval");
  Report("MorvanaDrag", (SetLastError(0), drag(100, 540, 2500, 540, 100)));        // its 8th move leaves the screen
  Report("MorvanaPinch", (SetLastError(0), pinch(1800, 540, 100, 100, 0, 100)));   // its down lies by the right edge
  Report("MorvanaHold", (SetLastError(0), hold(500, 500, -5)));                    // a negative duration
  Report("MorvanaSetGestureInterval", (SetLastError(0), interval(200)));
  HANDLE canceller = CreateThread(nullptr, 0, &CancelSoon, nullptr, 0, nullptr);
  Report("MorvanaHold", (SetLastError(0), hold(960, 540, 3000)));                  // cancelled after about 150 ms
  WaitForSingleObject(canceller, INFINITE);
  CloseHandle(canceller);
  Report("MorvanaTap", (SetLastError(0), tap(300, 300)));
  return 0;
}
