// libFuzzer target: any bytes as the content of config.nexo, read from memory.
// A load either fails with a text or gives settings that save and load back to the same file.
#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/config_file.h"

namespace {

TConfigLoad Parse(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ParseConfiguration(buffer, StartSettings());
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_config: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TConfigLoad load = Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!load.Ok) {
    if (load.Error.isEmpty()) Fail("failed load without an error text");
    return 0;
  }
  if (load.Settings.ChannelCount < 1 || load.Settings.ChannelCount > 9) Fail("channel count out of 1..9");
  const QByteArray saved = ConfigurationBytes(load.Settings);
  if (saved.count("\r\n") != kConfigLines) Fail("saved file is not 49 lines");
  const TConfigLoad again = Parse(saved);
  if (!again.Ok) Fail("saved settings do not load");
  if (ConfigurationBytes(again.Settings) != saved) Fail("settings changed on save and load");
  return 0;
}
