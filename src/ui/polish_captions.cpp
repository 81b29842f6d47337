/*
 * Writes fixed Polish texts onto the chart, menus, labels and buttons of the main window and the
 * settings window. Each caption is passed through Utf8, so it is read from the source as UTF-8.
 */
#include "ui/polish_captions.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"

namespace {
// fromUtf8 keeps letters such as ó, ł and the degree sign intact, because the literals are UTF-8
// bytes.
QString Utf8(const char* text) { return QString::fromUtf8(text); }
}  // namespace

void ApplyPolishCaptions(TForm1& f, TForm3& s) {
  f.Chart1->SetTitle(Utf8("Wykres temperatury"));
  f.Chart1->SetAxisTitle(TAxis::Bottom, Utf8("Czas"));
  f.Chart1->SetAxisTitle(TAxis::Left, Utf8("Temperatura"));
  f.setWindowTitle(PolishMainTitle());
  f.Plik1->setTitle(Utf8("Plik"));
  f.Otwrz1->setText(Utf8("Otwórz"));
  f.Zapisz1->setText(Utf8("Zapisuj jako"));
  f.Drukuj1->setText(Utf8("Drukuj"));
  f.Zakocz1->setText(Utf8("Zakończ"));
  f.Personalizacja1->setTitle(Utf8("Ustawienia"));
  f.rdladanychpomiarowych1->setText(Utf8("Ustawienia"));
  f.Pomoc1->setTitle(Utf8("Pomoc"));
  f.Oprogramie1->setText(Utf8("O programie..."));
  f.GroupBox1->setTitle(Utf8("Temperatura[°C]"));
  f.Label3->setText(Utf8("Mierzony kanał:"));
  // Matches MarkersCaption(false) in Polish, the caption for hidden markers, so it must be changed
  // together with that function.
  f.Button1->setText(Utf8("Włącz markery"));
  // Matches RunPhaseCaption for Idle. The ampersand makes P the keyboard shortcut.
  f.OpenComm->setText(Utf8("&Połącz"));
  f.Label1->setText(Utf8("Okres pomiaru"));
  f.Label17->setText(Utf8("Opóźnienie pomiaru"));

  s.setWindowTitle(Utf8("Ustawienia"));
  s.Label1->setText(Utf8("Nazwy punktów pomiarowych"));
  s.Label3->setText(Utf8("Ilość pkt. pomiarowych"));
  s.BitBtn1->setText(Utf8("Zamknij"));
  s.CheckBox1->setText(Utf8("Płynący"));
  s.CheckBox11->setText(Utf8("Ręczny zakres temperatury"));
  s.Label2->setText(Utf8("Długość okna [min]"));
  s.Label5->setText(Utf8("Temperatura [°C]"));
  s.Label6->setText(Utf8("Długość procesu [min]"));
  s.GroupBox2->setTitle(Utf8("Alarmy"));
  s.GroupBox1->setTitle(Utf8("Wykres"));
  // The settings window's labels and group titles are set here as well, in one call.
  s.Button1->setText(Utf8("Zapisz ustawienia"));
}
