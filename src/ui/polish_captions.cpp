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
QString U(const char* text) { return QString::fromUtf8(text); }
}  // namespace

void ApplyPolishCaptions(TForm1& f, TForm3& s) {
  f.Chart1->SetTitle(U("Wykres temperatury"));
  f.Chart1->SetAxisTitle(TAxis::Bottom, U("Czas"));
  f.Chart1->SetAxisTitle(TAxis::Left, U("Temperatura"));
  f.setWindowTitle(PolishMainTitle());
  f.Plik1->setTitle(U("Plik"));
  f.Otwrz1->setText(U("Otwórz"));
  f.Zapisz1->setText(U("Zapisuj jako"));
  f.Drukuj1->setText(U("Drukuj"));
  f.Zakocz1->setText(U("Zakończ"));
  f.Personalizacja1->setTitle(U("Ustawienia"));
  f.rdladanychpomiarowych1->setText(U("Ustawienia"));
  f.Pomoc1->setTitle(U("Pomoc"));
  f.Oprogramie1->setText(U("O programie..."));
  f.GroupBox1->setTitle(U("Temperatura[°C]"));
  f.Label3->setText(U("Mierzony kanał:"));
  f.Button1->setText(U("Włącz markery"));
  f.OpenComm->setText(U("&Połącz"));
  f.Label1->setText(U("Okres pomiaru"));
  f.Label17->setText(U("Opóźnienie pomiaru"));

  s.setWindowTitle(U("Ustawienia"));
  s.Label1->setText(U("Nazwy punktów pomiarowych"));
  s.Label3->setText(U("Ilość pkt. pomiarowych"));
  s.BitBtn1->setText(U("Zamknij"));
  s.CheckBox1->setText(U("Płynący"));
  s.CheckBox11->setText(U("Ręczny zakres temperatury"));
  s.Label2->setText(U("Długość okna [min]"));
  s.Label5->setText(U("Temperatura [°C]"));
  s.Label6->setText(U("Długość procesu [min]"));
  s.GroupBox2->setTitle(U("Alarmy"));
  s.GroupBox1->setTitle(U("Wykres"));
  s.Button1->setText(U("Zapisz ustawienia"));
}
