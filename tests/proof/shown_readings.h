#pragma once

#include <QByteArray>
#include <QObject>
#include <array>
#include <vector>

class TForm1;

// What a reading the program showed must be found as in the log: the text of the channel's value
// field. The log holds every pass's value text; a field shows a new text only when it differs from
// the one it shows (a placeholder shows nothing and leaves the field as it was).
struct TReading {
  int Channel = 0;
  QByteArray Text;
  bool operator==(const TReading&) const = default;
};

// Records every text the main window's nine value fields show from now on, in the order shown.
class TShownReadings {
 public:
  explicit TShownReadings(TForm1& form);
  ~TShownReadings();
  TShownReadings(const TShownReadings&) = delete;
  TShownReadings& operator=(const TShownReadings&) = delete;

  const std::vector<TReading>& Shown() const { return shown_; }
  const std::array<QByteArray, 10>& Initial() const { return initial_; }

 private:
  std::vector<TReading> shown_;
  std::array<QByteArray, 10> initial_{};
  std::vector<QMetaObject::Connection> connections_;
};

struct TLoggedReadings {
  std::vector<TReading> Readings;      // what the fields must have shown, in the log's order
  std::array<long long, 10> Points{};  // readings the chart takes (a finite temperature), per channel
  long long Passes = 0;                // value fields, the placeholders included
  long long Placeholders = 0;
};

// The readings of a log of `channels` channels (rows of other widths are not expected), as the
// value fields must have shown them when they began with the texts `initial`.
TLoggedReadings LoggedReadings(const QByteArray& log, int channels,
                               const std::array<QByteArray, 10>& initial);

// The number of leading readings of `shown` that stand in `logged` in the same order.
std::size_t SameReadings(const std::vector<TReading>& shown, const std::vector<TReading>& logged);
