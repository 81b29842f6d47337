#include "proof/shown_readings.h"

#include <QLineEdit>
#include <QList>
#include <cmath>
#include <string_view>

#include "device/commands.h"
#include "files/code_page.h"
#include "support/form_controls.h"
#include "ui/main_window.h"

TShownReadings::TShownReadings(TForm1& form) {
  for (int k = 1; k <= 9; ++k) {
    // In the program's code page, as the log holds them: a garbled reply's bytes come back whole.
    initial_[k] = ToCodePage(ValueField(form, k)->text());
    connections_.push_back(
        QObject::connect(ValueField(form, k), &QLineEdit::textChanged, [this, k](const QString& text) {
          shown_.push_back({k, ToCodePage(text)});
        }));
  }
}

TShownReadings::~TShownReadings() {
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

TLoggedReadings LoggedReadings(const QByteArray& log, int channels,
                               const std::array<QByteArray, 10>& initial) {
  TLoggedReadings r;
  std::array<QByteArray, 10> last = initial;
  for (const QByteArray& line : log.split('\n').mid(3)) {
    const QList<QByteArray> fields = line.split('\t');
    // Row number, date and time first; the field after the last tab is the letter of a complete
    // row, or nothing yet in the unfinished one.
    for (int k = 1; k <= channels && 2 + k < int(fields.size()) - 1; ++k) {
      const QByteArray& value = fields[2 + k];
      ++r.Passes;
      if (value == "?0000.0") {
        ++r.Placeholders;
        continue;
      }
      r.Points[k] += std::isfinite(Temperature(std::string_view(value.constData(), size_t(value.size()))));
      if (value != last[k]) r.Readings.push_back({k, value});
      last[k] = value;
    }
  }
  return r;
}

std::size_t SameReadings(const std::vector<TReading>& shown, const std::vector<TReading>& logged) {
  std::size_t same = 0;
  while (same < shown.size() && same < logged.size() && shown[same] == logged[same]) ++same;
  return same;
}
