/*
 * Carries listing text to one destination for the dry run. Open settles the handle and, for a
 * file, the mutex; Write sends text straight on or gathers it in a buffer, and both routes meet in
 * WriteNow. A failure goes through GiveUp, whose flag turns later Write and Flush calls into
 * no-ops. Close sets the same flag and Open does not clear it, so one object serves one listing.
 */
#include "listing_file.h"

#include <cwchar>

namespace dry_run {
namespace {

// Ends in the number even when the system has no text for it: error 5 reads "Access is denied.
// (error 5)" on an English system, an unknown code just "(error N)". The system's text ends in a
// line break, trimmed here to keep the message on one line.
std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text ? text : "", length);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return (message.empty() ? "" : message + " ") + "(error " + std::to_string(error) + ")";
}

constexpr size_t kBufferSize = 64 * 1024;

bool WriteWhole(HANDLE handle, const char* text, size_t size) {
  DWORD written = 0;
  // A short write counts as a failure too, since an entry has to land whole.
  return WriteFile(handle, text, DWORD(size), &written, nullptr) && written == size;
}

bool WriteWhole(HANDLE handle, const std::string& text) { return WriteWhole(handle, text.data(), text.size()); }

// One name per file, however its path is spelled: its volume and file index.
HANDLE FileMutex(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return nullptr;
  wchar_t name[96];
  std::swprintf(name, 96, L"Local\\MorvanaDryRunListing-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
                info.nFileIndexHigh, info.nFileIndexLow);
  return CreateMutexW(nullptr, FALSE, name);
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  // The conversion call treats a length of zero as an error, so empty text returns early.
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

void ListingFile::Open(const std::wstring& path, bool buffered) {
  buffered_ = buffered;
  if (buffered_) buffer_.reserve(kBufferSize);
  if (path == L"-") {
    name_ = "standard error";
    handle_ = GetStdHandle(STD_ERROR_HANDLE);
    // Error 0 means there is no system text to add to the message.
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) GiveUp("this process has no standard error", 0);
    return;
  }
  name_ = "the listing " + Utf8(path);
  // Append-only access: every write goes to the end of the file as it is then.
  handle_ = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    GiveUp("cannot open " + name_, GetLastError());
    return;
  }
  ownsHandle_ = true;
  // If this comes back null, the listing still works, but its writes take no turns.
  fileMutex_ = FileMutex(handle_);
}

void ListingFile::Write(const std::string& text) {
  if (givenUp_) return;
  if (!buffered_) return WriteNow(text.data(), text.size());
  // With 65,000 bytes waiting, an entry of 1,000 would pass 65,536, so the buffer goes out first.
  // Flushing before the oversized case below also keeps entries in order.
  if (buffer_.size() + text.size() > kBufferSize) Flush();
  // An entry larger than the buffer goes out on its own.
  if (text.size() > kBufferSize) return WriteNow(text.data(), text.size());
  buffer_ += text;
}

void ListingFile::Flush() {
  if (buffer_.empty() || givenUp_) return;
  WriteNow(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void ListingFile::WriteNow(const char* text, size_t size) {
  // WAIT_ABANDONED (a writer ended while holding it) hands the turn over all the same.
  if (fileMutex_) WaitForSingleObject(fileMutex_, INFINITE);
  const bool written = WriteWhole(handle_, text, size);
  // Read before ReleaseMutex, which could change the last error.
  const DWORD error = written ? 0 : GetLastError();
  if (fileMutex_) ReleaseMutex(fileMutex_);
  if (!written) GiveUp("cannot write " + name_, error);
  // Updated after GiveUp, whose wording ("nothing" or "nothing more") depends on the earlier
  // writes.
  wroteAny_ = wroteAny_ || written;
}

void ListingFile::Close() {
  // Must come first, while the handle and mutex are still open.
  Flush();
  // Standard error belongs to the process and stays open.
  if (ownsHandle_) CloseHandle(handle_);
  if (fileMutex_) CloseHandle(fileMutex_);
  ownsHandle_ = false;
  fileMutex_ = nullptr;
  handle_ = INVALID_HANDLE_VALUE;
  givenUp_ = true;
}

void Complain(const std::string& message) {
  const std::string line = "Morvana dry run: " + message + "\n";
  const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE) WriteWhole(standardError, line);
  OutputDebugStringA(line.c_str());
}

void ListingFile::GiveUp(const std::string& what, DWORD error) {
  givenUp_ = true;
  const std::string message = what + (error ? ": " + SystemMessage(error) : "") +
                              "; every call is still answered, but nothing " + (wroteAny_ ? "more " : "") + "is listed";
  // Standard error itself failing: the debugger alone hears of it.
  if (handle_ == GetStdHandle(STD_ERROR_HANDLE)) {
    OutputDebugStringA(("Morvana dry run: " + message + "\n").c_str());
    return;
  }
  Complain(message);
}

}  // namespace dry_run
