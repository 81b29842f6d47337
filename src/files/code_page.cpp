#include "files/code_page.h"

#include <QStringDecoder>
#include <array>
#include <unordered_map>

namespace {

constexpr const char* kCodePage = "windows-1250";

// The 256 characters of the code page, by byte, and the way back. Built from Qt's converter once;
// encoding through the table writes exactly the byte that reads back as the same character (no
// "best fit" look-alikes, no converter state carried across calls).
struct TCodePage {
  bool Valid = false;
  std::array<char16_t, 256> Character{};
  std::unordered_map<char16_t, char> Byte;

  TCodePage() {
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid()) return;
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = char(b);
    const QString text = decoder.decode(all);
    if (decoder.hasError() || text.size() != 256) return;
    for (int b = 0; b < 256; ++b) {
      Character[b] = text.at(b).unicode();
      Byte.emplace(Character[b], char(b));
    }
    Valid = true;
  }
};

const TCodePage& CodePage() {
  static const TCodePage table;  // built once; C++ makes the first use thread-safe
  return table;
}

}  // namespace

QString FromCodePage(QByteArrayView bytes) {
  const TCodePage& page = CodePage();
  if (!page.Valid) return QString::fromLatin1(bytes);
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = QChar(page.Character[static_cast<unsigned char>(bytes[i])]);
  return text;
}

QByteArray ToCodePage(const QString& text) {
  const TCodePage& page = CodePage();
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out.append('?');  // a character beyond the 16-bit range: never in the code page
      ++i;
      continue;
    }
    if (!page.Valid) {
      out.append(c.unicode() < 256 ? char(c.unicode()) : '?');
      continue;
    }
    const auto found = page.Byte.find(c.unicode());
    out.append(found == page.Byte.end() ? '?' : found->second);
  }
  return out;
}
