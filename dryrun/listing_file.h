// Where the dry run's listing goes: standard error, or a file opened for
// appending and shared, so that each entry, handed over in one write, lands
// whole after whatever another thread or process wrote before it. Writers
// of one file in several processes also take turns through a mutex named
// after the file: the platform's reference does not say that one append
// lands whole beside another process's (and Wine's can land on each other).
// Each entry costs one wait on that mutex and one write. Buffered
// (MORVANA_DRY_RUN_FLUSH=exit), entries wait in 64 KiB until Flush, a full
// buffer or Close, and are then written the same way.
// A listing that cannot be opened or written is said once, on standard
// error and to the debugger, and the run goes on without it.
#pragma once

#include <windows.h>

#include <string>

namespace dry_run {

class ListingFile {
 public:
  // `path`: a file, or "-" for standard error. Creates the file if need be.
  // `buffered`: entries wait for Flush (else each is written at once).
  void Open(const std::wstring& path, bool buffered = false);
  // Unbuffered: one write, and the text is in the file when this returns.
  void Write(const std::string& text);
  // Writes what waits in the buffer (nothing when unbuffered).
  void Flush();
  void Close();

 private:
  void GiveUp(const std::string& what, DWORD error);
  void WriteNow(const char* text, size_t size);

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  HANDLE fileMutex_ = nullptr;  // the file's mutex, shared by every process writing it
  bool ownsHandle_ = false;
  bool givenUp_ = false;
  bool wroteAny_ = false;
  bool buffered_ = false;
  std::string buffer_;
  std::string name_;
};

// Says `message` once on standard error and to the debugger's output, as
// "Morvana dry run: MESSAGE".
void Complain(const std::string& message);

// UTF-8, for messages and the listing.
std::string Utf8(const std::wstring& text);

}  // namespace dry_run
