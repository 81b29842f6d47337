#include "files/text_lines.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "frame/texts.h"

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

TEST(LineReader, TooLongLineStopsWithAnError) {
  EXPECT_EQ(Lines("abc\r\n12345\r\n", 5), (QList<QByteArray>{"abc", "12345"}));
  EXPECT_EQ(Lines("abc\r\n123456\r\n", 5), (QList<QByteArray>{"abc", "<error>"}));
  EXPECT_EQ(Lines("abc\r\n123456", 5), (QList<QByteArray>{"abc", "<error>"}));

  QByteArray bytes = "a\n" + QByteArray(200000, 'z');
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TLineReader reader(buffer, 1000);
  QByteArray line;
  EXPECT_EQ(reader.Next(&line), TLineReader::lrLine);
  EXPECT_EQ(reader.Next(&line), TLineReader::lrError);
  EXPECT_EQ(reader.ErrorText(), LineTooLongText(2));
}

}  // namespace
