#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include "acquisition/period.h"
#include "files/log_file.h"
#include "frame/edition.h"
#include "frame/logger_state.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/settings_window.h"
#include "ui/text_room.h"
#include "ui/widgets.h"

namespace {

constexpr int kSwatch = 12;

QIcon Swatch(TColor c) {
  QPixmap pixmap(kSwatch, kSwatch);
  pixmap.fill(ToQColor(c));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
  p.end();
  QIcon icon(pixmap);
  // A hidden channel's box is disabled; it still shows which colour its line has.
  icon.addPixmap(pixmap, QIcon::Disabled);
  return icon;
}

}  // namespace

TForm1::TForm1(TLogFiles& files, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), files_(files), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form1"));
  setFont(QFont(QStringLiteral("Arial"), 8));
  BuildMenu();
  auto* client = new QWidget(this);
  client->setFixedSize(737, 497);
  setCentralWidget(client);
  BuildControls(client);
  statusBar()->setSizeGripEnabled(false);  // shows the Connect scan's progress and log trouble
  // The window's size follows its content; the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm1::BuildMenu() {
  Plik1 = menuBar()->addMenu(QStringLiteral("File"));
  Plik1->setObjectName(QStringLiteral("Plik1"));
  Otwrz1 = Named(Plik1->addAction(QStringLiteral("Open")), "Otwrz1");
  Zapisz1 = Named(Plik1->addAction(QStringLiteral("Save as")), "Zapisz1");
  Drukuj1 = Named(Plik1->addAction(QStringLiteral("Print")), "Drukuj1");
  Zakocz1 = Named(Plik1->addAction(QStringLiteral("Finish")), "Zakocz1");
  Personalizacja1 = menuBar()->addMenu(QStringLiteral("Settings"));
  Personalizacja1->setObjectName(QStringLiteral("Personalizacja1"));
  rdladanychpomiarowych1 =
      Named(Personalizacja1->addAction(QStringLiteral("Settings")), "rdladanychpomiarowych1");
  Pomoc1 = menuBar()->addMenu(QStringLiteral("Help"));
  Pomoc1->setObjectName(QStringLiteral("Pomoc1"));
  Oprogramie1 = Named(Pomoc1->addAction(QStringLiteral("About...")), "Oprogramie1");

  connect(Otwrz1, &QAction::triggered, this, [this] { Call(OnOpen); });
  connect(Zapisz1, &QAction::triggered, this, [this] { Call(OnSaveAs); });
  connect(Drukuj1, &QAction::triggered, this, &TForm1::Drukuj1Click);
  connect(Zakocz1, &QAction::triggered, this, &TForm1::Zakocz1Click);
  connect(rdladanychpomiarowych1, &QAction::triggered, this, &TForm1::rdladanychpomiarowych1Click);
  connect(Oprogramie1, &QAction::triggered, this, &TForm1::Oprogramie1Click);
}

void TForm1::BuildControls(QWidget* client) {
  const QFont bold12(QStringLiteral("Arial"), 12, QFont::Bold);
  const QFont bold10(QStringLiteral("Arial"), 10, QFont::Bold);
  const QFont bold8(QStringLiteral("Arial"), 8, QFont::Bold);

  GroupBox1 =
      Place(new QGroupBox(QString::fromUtf8("Temperature [°C]"), client), "GroupBox1", 0, 0, 521, 129);
  GroupBox1->setFont(bold12);
  static const char* kInitialNames[10] = {"",          "Channel 1", "Channel 2",   "Channel 3", "123456789AB",
                                          "Channel 5", "Channel 6", "123456789AB", "Channel 8", "Channel 9"};
  for (int k = 1; k <= 9; ++k) {
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    NameLabel[k] = Place(new QLabel(QString::fromUtf8(kInitialNames[k]), GroupBox1),
                         QStringLiteral("Label%1").arg(k + 6), 8 + 176 * column, 32 + 32 * row, 88, 24);
    NameLabel[k]->setFont(bold10);
    ValueField[k] = Place(new QLineEdit(GroupBox1), QStringLiteral("Edit%1").arg(k + 2), 96 + 176 * column,
                          32 + 32 * row, 65, 27);
    ValueField[k]->setFont(bold12);
    MakeValueField(ValueField[k]);
    SetFieldColours(ValueField[k], kCream, std::nullopt);
  }

  Panel3 = Place(new QFrame(client), "Panel3", 528, 8, 105, 113);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Label1 = Place(new QLabel(QStringLiteral("Mesuring period"), Panel3), "Label1", 4, 2, 100, 14);
  Label1->setFont(bold8);
  Edit1 = Place(new QLineEdit(Panel3), "Edit1", 4, 18, 41, 21);
  Edit1->setFont(bold8);
  Label4 = Place(new QLabel(QStringLiteral("min"), Panel3), "Label4", 12, 40, 30, 13);
  Edit2 = Place(new QLineEdit(Panel3), "Edit2", 56, 18, 41, 21);
  Edit2->setFont(bold8);
  Label2 = Place(new QLabel(QStringLiteral("sec"), Panel3), "Label2", 64, 40, 30, 13);
  Label17 = Place(new QLabel(QStringLiteral("  Measuring delay"), Panel3), "Label17", 4, 56, 100, 14);
  TrackBar1 = Place(new QSlider(Qt::Horizontal, Panel3), "TrackBar1", 4, 76, 73, 28);
  TrackBar1->setRange(0, 26);
  TrackBar1->setPageStep(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  Label18 = Place(new QLabel(QStringLiteral("s"), Panel3), "Label18", 80, 80, 24, 14);
  QStringList delays;
  for (int position = TrackBar1->minimum(); position <= TrackBar1->maximum(); ++position)
    delays << DelayText(position, Edition().AddressedMeters);
  SetLaterTexts(Label18, delays);

  Panel2 = Place(new QFrame(client), "Panel2", 640, 8, 97, 73);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  OpenComm = Place(new QPushButton(QStringLiteral("&Connect"), Panel2), "OpenComm", 8, 8, 81, 57);
  OpenComm->setFont(QFont(QStringLiteral("Arial"), 10));
  SetLaterTexts(OpenComm, {Tr("&Connect", "&Połącz"), Tr("&Measure", "&Mierz"), Tr("&Suspend", "&Wstrzymaj"),
                           Tr("&Resume", "&Wznów")});

  Label6 = Place(new QLabel(QStringLiteral("ALARM !!!"), client), "Label6", 640, 88, 97, 26);
  Label6->setFont(QFont(QStringLiteral("Arial"), 15));
  Label6->setAutoFillBackground(true);
  QPalette alarm = Label6->palette();
  alarm.setColor(QPalette::Window, Qt::red);
  alarm.setColor(QPalette::WindowText, Qt::black);
  Label6->setPalette(alarm);
  Label6->hide();

  Chart1 = Place(new TChart(client), "Chart1", 0, 128, 641, 369);

  for (int k = 1; k <= 9; ++k) {
    LineBox[k] = Place(new QCheckBox(QStringLiteral("Channel %1").arg(k), client),
                       QStringLiteral("CheckBox%1").arg(k + 2), 648, 152 + 32 * (k - 1), 89, 17);
    ColorBox[k] =
        Place(new QComboBox(client), QStringLiteral("ColorBox%1").arg(k), 648, 168 + 32 * (k - 1), 81, 18);
    ColorBox[k]->setFont(bold8);
    ColorBox[k]->setIconSize(QSize(kSwatch, kSwatch));
    for (const TNamedColour& c : kStandardColours)
      ColorBox[k]->addItem(Swatch(c.Value), QString::fromLatin1(c.Name), QVariant(int(c.Value)));
    SelectColour(k, kStartColours[k - 1]);
    ColorBox[k]->setEnabled(false);
    connect(LineBox[k], &QCheckBox::toggled, this, [this, k] { CheckBoxClick(k); });
    // `activated` comes only from the user's choice, never from setCurrentIndex.
    connect(ColorBox[k], &QComboBox::activated, this, [this, k] { ColorBoxChange(k); });
  }

  Label3 = Place(new QLabel(QStringLiteral("Active channel:"), client), "Label3", 648, 446, 78, 14);
  Label16 = Place(new QLabel(QStringLiteral("0"), client), "Label16", 726, 446, 11, 14);
  SetLaterTexts(Label16, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                          QStringLiteral("8"), QStringLiteral("9")});
  Button1 = Place(new QPushButton(QStringLiteral("Markers ON"), client), "Button1", 648, 472, 81, 17);
  SetLaterTexts(Button1, {Tr("Markers ON", "Włącz markery"), Tr("Markers OFF", "Wyłącz markery")});

  connect(OpenComm, &QPushButton::clicked, this, [this] { Call(OnOpenComm); });
  connect(Button1, &QPushButton::clicked, this, [this] { Call(OnMarkers); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Call(OnMinutesChange); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Call(OnSecondsChange); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { Call(OnDelayChange); });
  for (QObject* o : {static_cast<QObject*>(Edit1), static_cast<QObject*>(Edit2)})
    connect(static_cast<QLineEdit*>(o), &QLineEdit::textChanged, this, [this] { Call(OnSettingsChanged); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { Call(OnSettingsChanged); });
}

void TForm1::FormCreate() {
  OpenComm->setEnabled(true);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                 ~Qt::WindowMaximizeButtonHint);
  files_.LogFileName.Set(QLatin1String(kDefaultLogName));
  const QString error = CreateLog(files_.LogFileName.Get());
  if (!error.isEmpty()) {
    // The window keeps the caption of its design; start-up goes on.
    Dialogs().Message(this, QCoreApplication::applicationName(), error);
    return;
  }
  SetShownTitle(this, StartupTitle() + files_.LogFileName.Get());
}

TColor TForm1::SelectedColour(int channel) const {
  const QComboBox* box = ColorBox[channel];
  return box->currentIndex() < 0 ? unlistedColour_[channel] : TColor(box->currentData().toInt());
}

void TForm1::SelectColour(int channel, TColor colour) {
  const int index = ColorBox[channel]->findData(QVariant(int(colour)));
  // A colour outside the list (a hand-edited configuration file) leaves no entry selected; the box
  // keeps the colour itself, so the next Save settings writes it back unchanged.
  unlistedColour_[channel] = colour;
  ColorBox[channel]->setCurrentIndex(index);
}

void TForm1::CheckBoxClick(int channel) {
  Chart1->SetLineColour(channel, SelectedColour(channel));
  Chart1->SetLineVisible(channel, LineBox[channel]->isChecked());
  ColorBox[channel]->setEnabled(LineBox[channel]->isChecked());
  Call(OnSettingsChanged);
}

void TForm1::ColorBoxChange(int channel) {
  Chart1->SetLineColour(channel, SelectedColour(channel));
  Call(OnSettingsChanged);
}

void TForm1::Drukuj1Click() {
  QPrinter printer(QPrinter::HighResolution);
  if (!Dialogs().ChoosePrinter(this, printer)) return;
  Chart1->SetLegendVisible(true);
  const QString error = Chart1->PrintLandscape(printer);
  Chart1->SetLegendVisible(false);
  if (!error.isEmpty()) Dialogs().Message(this, QCoreApplication::applicationName(), error);
}

void TForm1::rdladanychpomiarowych1Click() {
  if (!form3_) return;
  form3_->show();
  form3_->raise();
  form3_->activateWindow();
}

void TForm1::Oprogramie1Click() { Dialogs().Message(this, AboutCaption(), AboutText()); }

void TForm1::EndProgram() {
  Call(OnShutdown);
  QCoreApplication::exit(0);
}

void TForm1::Zakocz1Click() {
  if (!Dialogs().Confirm(this, CloseQuestion())) return;
  EndProgram();
}

bool TForm1::FormCloseQuery() {
  if (!Dialogs().Confirm(this, CloseQuestion())) return false;
  Call(OnShutdown);
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // thermolog-pl asks before its window closes; thermolog-en ends at once.
  if (!Edition().EnglishTexts) {
    if (!FormCloseQuery()) {
      event->ignore();
      return;
    }
  } else {
    Call(OnShutdown);
  }
  event->accept();
  QCoreApplication::exit(0);
}
