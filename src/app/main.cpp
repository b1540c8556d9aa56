// mbgen-gui: the window of the code-table generator.
//
//   mbgen-gui [SOURCE]   opens the window, on SOURCE as if Browse had chosen it
//   mbgen-gui --help, --version   print and exit 0, with or without a display
//
// A hidden option, --screenshot PNG, opens SOURCE, converts it, saves a picture of the window
// once the conversion has ended, and quits; messages go to standard error instead of boxes.

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/CvMBThread.h"
#include "app/cvmb.h"

namespace {

using mbgen::app::MessageBoxKind;
using mbgen::app::TForm1;

// Converts the source shown in the window, then saves the window as a picture and quits.
void TakeScreenshot(TForm1& form, const QString& picture, int& status) {
  form.showMessageBox = [](MessageBoxKind, const QString& text) {
    std::fprintf(stderr, "mbgen-gui: %s\n", text.toUtf8().constData());
  };
  auto* poll = new QTimer(&form);
  QObject::connect(poll, &QTimer::timeout, &form, [&form, picture, &status, poll] {
    if (form.converting()) return;
    poll->stop();
    if (!form.grab().save(picture)) {
      std::fprintf(stderr, "mbgen-gui: cannot save %s\n", picture.toLocal8Bit().constData());
      status = 1;
    }
    form.close();
  });
  QTimer::singleShot(0, &form, [&form, poll] {
    form.ConvertButton->click();
    poll->start(20);
  });
}

// The program's name, version and command line, for the application that exists; returns
// the hidden option, --screenshot.
QCommandLineOption DescribeProgram(QCommandLineParser& parser) {
  QCoreApplication::setApplicationName(QStringLiteral("mbgen-gui"));
  QCoreApplication::setApplicationVersion(QStringLiteral(MBGEN_VERSION));
  parser.setApplicationDescription(
      QStringLiteral("The window of mbgen: read a code-table source, check its description "
                     "and convert it into a .mb code table."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("source"),
                               QStringLiteral("A source to open as if Browse had chosen it."),
                               QStringLiteral("[SOURCE]"));
  QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                QStringLiteral("Convert SOURCE, save the window, quit."),
                                QStringLiteral("PNG"));
  screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(screenshot);
  return screenshot;
}

// --help and --version need no window system: they are answered before the application
// that opens the display exists, so that they work on a console, over ssh, in a package
// check. Returns the status to exit with, or none when the window is wanted.
std::optional<int> AnswerHelpOrVersion(int& argc, char* argv[]) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") break;
    asked |= word == "-h" || word == "--help" || word == "-?" || word == "--help-all" ||
             word == "-v" || word == "--version";
  }
  if (!asked) return std::nullopt;
  QCoreApplication core(argc, argv);
  QCommandLineParser parser;
  DescribeProgram(parser);
  // Options of the window system (-platform ...) are no error here: the window reads them.
  parser.parse(QCoreApplication::arguments());
  QByteArray text;
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    text = parser.helpText().toUtf8();
  } else {
    text = (QStringLiteral("mbgen-gui ") + QStringLiteral(MBGEN_VERSION) + u'\n').toUtf8();
  }
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "mbgen-gui: write error: %s\n", std::strerror(errno));
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The usage line names the program as a user types it, not the path it was started by.
  static char name[] = "mbgen-gui";
  if (argc > 0) argv[0] = name;
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv)) return *answered;
  int status = 0;
  {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption screenshot = DescribeProgram(parser);
    parser.process(app);

    const QStringList sources = parser.positionalArguments();
    if (sources.size() > 1 || (parser.isSet(screenshot) && sources.isEmpty())) {
      std::fputs(parser.helpText().toLocal8Bit().constData(), stderr);
      return 64;
    }

    TForm1 form;
    form.show();
    if (!sources.isEmpty()) {
      const QString source = sources.front();
      form.OpenDialog1->setDirectory(QFileInfo(source).absolutePath());
      QTimer::singleShot(0, &form, [&form, source] { form.OpenSource(source); });
    }
    // Queued after the source has been opened.
    if (parser.isSet(screenshot)) TakeScreenshot(form, parser.value(screenshot), status);
    const int loop = app.exec();
    if (status == 0) status = loop;
  }
  // Closing the window asked a running conversion to stop and forgot it; the program ends now,
  // without waiting for it and without running the destructors of static objects under it.
  if (mbgen::app::TConvertMBThread::LiveCount() > 0) {
    std::fflush(nullptr);
    std::quick_exit(status);
  }
  return status;
}
