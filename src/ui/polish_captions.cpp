#include "ui/polish_captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"

namespace {

struct TCaption {
  const char* Control;  // the object name
  const char* Text;
};

// The main window's menus and controls; the main button's and the markers button's captions
// follow the run and the markers, in the edition's language.
constexpr TCaption kMainCaptions[] = {
    {"Plik1", "Plik"},
    {"Otwrz1", "Otwórz"},
    {"Zapisz1", "Zapisuj jako"},
    {"Drukuj1", "Drukuj"},
    {"Zakocz1", "Zakończ"},
    {"Personalizacja1", "Ustawienia"},
    {"rdladanychpomiarowych1", "Ustawienia"},
    {"Pomoc1", "Pomoc"},
    {"Oprogramie1", "O programie..."},
    {"GroupBox1", "Temperatura[°C]"},
    {"Label3", "Mierzony kanał:"},
    {"Label1", "Okres pomiaru"},
    {"Label17", "Opóźnienie pomiaru"},
};

constexpr TCaption kSettingsCaptions[] = {
    {"Label1", "Nazwy punktów pomiarowych"},
    {"Label3", "Ilość pkt. pomiarowych"},
    {"BitBtn1", "Zamknij"},
    {"CheckBox1", "Płynący"},
    {"CheckBox11", "Ręczny zakres temperatury"},
    {"Label2", "Długość okna [min]"},
    {"Label5", "Temperatura [°C]"},
    {"Label6", "Długość procesu [min]"},
    {"GroupBox2", "Alarmy"},
    {"GroupBox1", "Wykres"},
    {"Button1", "Zapisz ustawienia"},
};

void SetCaption(QObject* control, const QString& text) {
  if (auto* menu = qobject_cast<QMenu*>(control))
    menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(control))
    action->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
}

// The settings window is a child of the main window: the main window's own controls are looked
// for in its menu bar and its client area only.
QObject* MainControl(TForm1& f, const char* name) {
  const QString objectName = QString::fromLatin1(name);
  if (QObject* inMenu = f.menuBar()->findChild<QObject*>(objectName)) return inMenu;
  return f.centralWidget()->findChild<QObject*>(objectName);
}

}  // namespace

void ApplyPolishCaptions(TForm1& f, TForm3& s) {
  f.Chart().SetTitle(QString::fromUtf8("Wykres temperatury"));
  f.Chart().SetAxisTitle(TAxis::Bottom, QString::fromUtf8("Czas"));
  f.Chart().SetAxisTitle(TAxis::Left, QString::fromUtf8("Temperatura"));
  f.setWindowTitle(PolishMainTitle());
  for (const TCaption& c : kMainCaptions) SetCaption(MainControl(f, c.Control), QString::fromUtf8(c.Text));
  f.ShowMarkersShown(false);
  f.ShowRunPhase(TRunPhase::Idle);

  s.setWindowTitle(QString::fromUtf8("Ustawienia"));
  for (const TCaption& c : kSettingsCaptions)
    SetCaption(s.findChild<QObject*>(QString::fromLatin1(c.Control)), QString::fromUtf8(c.Text));
}
