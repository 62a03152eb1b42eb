#include "problem.h"

#include "path.h"

namespace gestures {
namespace {

// The thread's text lives in a block of the process heap that its TLS slot
// points to; a thread that never had a problem has none. The slot is taken
// at the first problem (the library has no runtime to do it at load).
struct Stored {
  int length;
  WCHAR text[Problem::kCapacity];
};

DWORD slot = TLS_OUT_OF_INDEXES;

DWORD Slot() {
  DWORD index = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
  if (index != TLS_OUT_OF_INDEXES) return index;
  const DWORD mine = TlsAlloc();
  if (mine == TLS_OUT_OF_INDEXES) return mine;
  if (__atomic_compare_exchange_n(&slot, &index, mine, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return mine;
  TlsFree(mine);  // another thread took one first
  return index;
}

Stored* ThreadStored(bool create) {
  const DWORD index = create ? Slot() : __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  const DWORD lastError = GetLastError();  // TlsGetValue sets it; the caller's answer is still to come
  Stored* stored = static_cast<Stored*>(TlsGetValue(index));
  if (!stored && create) {
    stored = static_cast<Stored*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Stored)));
    if (stored && !TlsSetValue(index, stored)) {
      HeapFree(GetProcessHeap(), 0, stored);
      stored = nullptr;
    }
  }
  SetLastError(lastError);
  return stored;
}

}  // namespace

Problem& Problem::Add(const char* ascii) {
  while (*ascii && length < kCapacity - 1) text[length++] = WCHAR(*ascii++);
  text[length] = 0;
  return *this;
}

Problem& Problem::Add(long long number) {
  char digits[24];
  int count = 0;
  // Negated digit by digit, so that the most negative value needs no wider type.
  const bool negative = number < 0;
  do {
    const int digit = int(number % 10);
    digits[count++] = char('0' + (digit < 0 ? -digit : digit));
    number /= 10;
  } while (number != 0);
  if (negative) Add("-");
  char reversed[24];
  for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
  reversed[count] = 0;
  return Add(reversed);
}

Problem& Problem::Add(Point64 point) { return Add("(").Add(point.x).Add(", ").Add(point.y).Add(")"); }

void KeepProblem(const Problem& problem) {
  // An empty text needs no block: a thread without one reads length 0, and
  // only a thread that ends on a refusal leaves one for DllMain to free.
  if (!problem) {
    const DWORD lastError = GetLastError();
    ForgetThreadProblem();
    SetLastError(lastError);
    return;
  }
  Stored* stored = ThreadStored(true);
  if (!stored) return;
  stored->length = problem.length;
  for (int i = 0; i < stored->length; ++i) stored->text[i] = problem.text[i];
}

INT32 CopyProblem(WCHAR* text, INT32 capacity) {
  if (capacity < 0 || (!text && capacity > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const Stored* stored = ThreadStored(false);
  const int length = stored ? stored->length : 0;
  if (capacity >= 1) {
    const int copied = length < capacity - 1 ? length : capacity - 1;
    for (int i = 0; i < copied; ++i) text[i] = stored->text[i];
    text[copied] = 0;
  }
  return length;
}

void ForgetThreadProblem() {
  const DWORD index = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
  if (index == TLS_OUT_OF_INDEXES) return;
  if (void* stored = TlsGetValue(index)) {
    HeapFree(GetProcessHeap(), 0, stored);
    TlsSetValue(index, nullptr);
  }
}

void ForgetProblems() {
  ForgetThreadProblem();
  const DWORD index = __atomic_exchange_n(&slot, TLS_OUT_OF_INDEXES, __ATOMIC_ACQ_REL);
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
}

}  // namespace gestures
