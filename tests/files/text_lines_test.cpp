#include "files/text_lines.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Every line of `bytes`, or "<error>" as the last entry when the reader stopped on one.
QList<QByteArray> Lines(const QByteArray& bytes, qsizetype maxLine = 1 << 20) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  TLineReader reader(buffer, maxLine);
  QList<QByteArray> lines;
  QByteArray line;
  for (;;) {
    const TLineReader::TStatus status = reader.Next(&line);
    if (status == TLineReader::lrEnd) break;
    if (status == TLineReader::lrError) {
      lines.append("<error>");
      break;
    }
    lines.append(line);
  }
  return lines;
}

TEST(LineReader, LineEnds) {
  const struct {
    QByteArray bytes;
    QList<QByteArray> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"\r", {""}},
      {QByteArray("a\0b\r\n", 5), {QByteArray("a\0b", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes.toPercentEncoding().constData();
}

TEST(LineReader, LineEndsAcrossReadChunks) {
  // The reader takes 64 KiB at a time: put the CR of a line end on the last byte of a chunk.
  const QByteArray first(64 * 1024 - 1, 'x');
  EXPECT_EQ(Lines(first + "\r\nnext"), (QList<QByteArray>{first, "next"}));
  EXPECT_EQ(Lines(first + "\rnext"), (QList<QByteArray>{first, "next"}));
  EXPECT_EQ(Lines(first + "\r"), (QList<QByteArray>{first}));
  const QByteArray big(300 * 1024, 'y');  // a line over several chunks
  EXPECT_EQ(Lines("a\r\n" + big + "\r\nb"), (QList<QByteArray>{"a", big, "b"}));
}

TEST(LineReader, TooLongLineKeepsItsFirstBytes) {
  const QByteArray chunk(64 * 1024, 'x');  // the reader's read size
  const QByteArray big(200000, 'z');
  const struct {
    QByteArray bytes;
    QList<QByteArray> lines;
  } cases[] = {
      {"abc\r\n12345\r\n", {"abc", "12345"}},
      {"abc\r\n123456\r\nnext", {"abc", "12345", "next"}},
      {"abc\r\n123456", {"abc", "12345"}},
      {"123456\r\r\n", {"12345", ""}},
      {"123456\n\r", {"12345", ""}},
      {"a\n" + big + "\r\nb", {"a", "zzzzz", "b"}},
      {"a\n" + big, {"a", "zzzzz"}},
      // The line end of a cut line on a chunk's last byte, then right after it.
      {chunk.left(chunk.size() - 1) + "\r\nnext", {"xxxxx", "next"}},
      {chunk.left(chunk.size() - 1) + "\rnext", {"xxxxx", "next"}},
      {chunk + "\r\nnext", {"xxxxx", "next"}},
      {chunk + chunk + "\r", {"xxxxx"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lines(c.bytes, 5), c.lines) << c.bytes.left(20).toPercentEncoding().constData();
}

}  // namespace
