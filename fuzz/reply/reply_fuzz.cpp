// libFuzzer target: every way the program handles a meter's reply, on arbitrary bytes.
// Input: up to 80 bytes; the first 65 are the reply buffer's contents (zero bytes included), the
// rest is ignored beyond its length. Invariants that break call __builtin_trap.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "device/commands.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 80) return 0;
  std::array<char, kBufferSize> original{};
  std::memcpy(original.data(), data, std::min(size, original.size()));

  const size_t length = ::strnlen(original.data(), original.size());
  Check(ReplyText(original).size() == length);
  auto at = [&](size_t position) { return position <= length ? original[position - 1] : 0; };

  const bool accepted = AcceptReply(original);
  Check(accepted == (at(6) == '.' || at(1) == '+' || at(1) == '-' || at(7) == '.'));
  Check(!accepted || length > 0);
  const TFamily family = FamilyOf(original);
  const TReplyFix expectedFix = at(6) == '.' ? rfNone : at(7) == '.' ? rfDropFirst : rfInsertPoint;
  Check(family.Fix == expectedFix);

  for (TReplyFix fix : {rfNone, rfInsertPoint, rfDropFirst}) {
    std::array<char, kBufferSize> reply = original;
    Normalise(reply, fix);
    for (size_t i = 8; i < kBufferSize; ++i) Check(reply[i] == original[i]);
    if (fix == rfNone) Check(reply == original);
    if (fix == rfInsertPoint) {
      Check(reply[5] == '.' && reply[6] == original[5]);
      for (size_t i = 0; i < 5; ++i) Check(reply[i] == original[i]);
      Check(reply[7] == original[7]);
    }
    if (fix == rfDropFirst) {
      for (size_t i = 0; i < 7; ++i) Check(reply[i] == original[i + 1]);
      Check(reply[7] == original[7]);
    }

    const std::string value = ValueText(reply);
    Check(value.size() <= 7);
    Check(std::memcmp(value.data(), reply.data(), value.size()) == 0);
    for (char c : value) Check(static_cast<unsigned char>(c) >= 0x20);
    // It stops only where it must: at 7 characters or at a zero or control byte.
    Check(value.size() == 7 || static_cast<unsigned char>(reply[value.size()]) < 0x20);
    Check(std::isfinite(Temperature(value)));
  }
  Check(std::isfinite(Temperature(std::string_view(reinterpret_cast<const char*>(data), size))));
  return 0;
}
