// A source dropped on the window, and the window refusing an output that is the source
// itself before any worker starts.

#include <unistd.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "WindowTestSupport.h"
#include "app/CvMBThread.h"

using namespace mbgen::app;
using namespace mbgen::app::test;

namespace {

// The caller owns the result. The drag and drop events keep only a pointer to it, so it must
// outlive them; a temporary written as *Urls(...) in the call to Drop lives until that whole call
// is over, which is long enough.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Drops data on the form as a user's drag and drop does: enter, then drop. Returns whether
// the window took the drag.
bool Drop(TForm1& form, const QMimeData& data) {
  const QPoint at(20, 20);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  // Qt sends no drop to a widget that did not accept the drag entering it, so a real drag would
  // end here too. A true result tells only that the enter event was accepted; what became of the
  // drop must be read from the window.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
  return true;
}

}  // namespace

class WindowDropAndRefusalTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, but after the _data function of that test. A _data
  // function must therefore not use window_ or dir_, which are null by then.
  void init() {
    window_ = std::make_unique<WindowUnderTest>();
    dir_ = std::make_unique<QTemporaryDir>();
  }
  void cleanup() {
    // The window goes first, so that it is gone before the folder with its source and output is
    // deleted from under it.
    window_.reset();
    dir_.reset();
  }

  void droppedSourceOpensAsBrowseDoes();
  void droppedBadSourceIsCheckedAsBrowseChecks();
  void dropOfNoOneSourceFileIsRefused_data();
  void dropOfNoOneSourceFileIsRefused();
  void outputThatIsTheSourceIsRefusedAtBrowse_data();
  void outputThatIsTheSourceIsRefusedAtBrowse();
  void outputMadeTheSourceAfterBrowseIsRefusedAtConvert();

 private:
  TForm1& form() { return *window_->form; }
  // Writes a good source with three entries into the folder of the current test and returns its
  // path, for Browse, a drop or a link.
  QString source(const QString& name) {
    return WriteFile(*dir_, name, SourceBytes(GoodSource(Entries(3))));
  }
  std::unique_ptr<WindowUnderTest> window_;
  std::unique_ptr<QTemporaryDir> dir_;  // a folder of its own for each test
};

void WindowDropAndRefusalTest::droppedSourceOpensAsBrowseDoes() {
  const QString path = source(QStringLiteral("table.txt"));
  QVERIFY(Drop(form(), *Urls({QUrl::fromLocalFile(path)})));
  // A drop names its file itself, so no file dialog may have been asked for.
  QCOMPARE(window_->dialogs, 0);
  QVERIFY(window_->shown.empty());
  QCOMPARE(form().nameEdit->text(), QString::fromUtf8("测试五笔"));
  // The output takes the folder and base name of the source: table.txt gives table.mb beside it.
  QCOMPARE(form().fileEdit->text(), dir_->filePath(QStringLiteral("table.mb")));
  QVERIFY(form().ConvertButton->isEnabled());
}

void WindowDropAndRefusalTest::droppedBadSourceIsCheckedAsBrowseChecks() {
  QStringList lines = GoodSource({});
  // Leaves the line in place with an empty value, so the source can be read but fails a check.
  lines.replaceInStrings(QStringLiteral("WildChar=z"), QStringLiteral("WildChar="));
  const QString path = WriteFile(*dir_, QStringLiteral("bad.txt"), SourceBytes(lines));
  QVERIFY(Drop(form(), *Urls({QUrl::fromLocalFile(path)})));
  QVERIFY(!form().ConvertButton->isEnabled());
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QVERIFY2(window_->shown[0].text.startsWith(QStringLiteral("MB has someError\n")),
           qPrintable(window_->shown[0].text));
}

// The column "what" chooses the URLs the test builds; "said" is a piece of the message that must
// answer them.
void WindowDropAndRefusalTest::dropOfNoOneSourceFileIsRefused_data() {
  QTest::addColumn<QString>("what");
  QTest::addColumn<QString>("said");
  QTest::newRow("a folder") << "folder"
                            << "is a folder";
  QTest::newRow("two files") << "two"
                             << "one source file at a time: 2 were dropped";
  QTest::newRow("no local file") << "remote"
                                 << "Only a file on this computer";
}

void WindowDropAndRefusalTest::dropOfNoOneSourceFileIsRefused() {
  QFETCH(QString, what);
  QFETCH(QString, said);
  // A source is open and may be converted; a refused drop changes none of that.
  window_->browse(source(QStringLiteral("good.txt")));
  QVERIFY(form().ConvertButton->isEnabled());
  const QString name = form().nameEdit->text();

  QList<QUrl> urls;
  if (what == "folder") {
    // The folder's name ends in .txt, so a check of the name alone would let it through.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub.txt")));
    urls << QUrl::fromLocalFile(dir_->filePath(QStringLiteral("sub.txt")));
  } else if (what == "two") {
    // Both files are good sources, so their number is the only ground for refusing them.
    urls << QUrl::fromLocalFile(source(QStringLiteral("a.txt")))
         << QUrl::fromLocalFile(source(QStringLiteral("b.txt")));
  } else {
    urls << QUrl(QStringLiteral("https://example.org/table.txt"));
  }
  // The drag itself is taken, since it carries URLs. The refusal comes at the drop, as a message
  // box.
  QVERIFY(Drop(form(), *Urls(urls)));
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QVERIFY2(window_->shown[0].text.contains(said), qPrintable(window_->shown[0].text));
  QCOMPARE(form().nameEdit->text(), name);
  QCOMPARE(form().fileEdit->text(), dir_->filePath(QStringLiteral("good.mb")));
  QVERIFY(form().ConvertButton->isEnabled());

  // A drag of no file at all is not taken.
  QMimeData text;
  // The text looks like a file name but the data holds no URL, so Drop must already fail at the
  // enter event.
  text.setText(QStringLiteral("table.txt"));
  QVERIFY(!Drop(form(), text));
}

void WindowDropAndRefusalTest::outputThatIsTheSourceIsRefusedAtBrowse_data() {
  QTest::addColumn<bool>("symbolic");
  // A hard link is a second name of the same file with no path to follow, so comparing resolved
  // paths would find only the symbolic link. Both rows are needed.
  QTest::newRow("hard link") << false;
  QTest::newRow("symbolic link") << true;
}

// table.mb, where the table of table.txt goes, is a link to table.txt: writing it would
// destroy the source.
void WindowDropAndRefusalTest::outputThatIsTheSourceIsRefusedAtBrowse() {
  QFETCH(bool, symbolic);
  const QString path = source(QStringLiteral("table.txt"));
  const QByteArray bytes = ReadFile(path);
  const QString output = dir_->filePath(QStringLiteral("table.mb"));
  if (symbolic) {
    QVERIFY(QFile::link(path, output));
  } else {
    // Qt's link() makes symbolic links on Unix, so the hard link needs the POSIX call, with paths
    // in the file system's encoding.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(output).constData()) ==
            0);
  }
  window_->browse(path);
  QVERIFY(!form().ConvertButton->isEnabled());
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QCOMPARE(window_->shown[0].kind, MessageBoxKind::Error);
  QVERIFY2(window_->shown[0].text.contains(QStringLiteral("is the same file as the input")),
           qPrintable(window_->shown[0].text));
  // The refusal must come before the output is opened for writing, since opening it through the
  // link could already empty the source.
  QCOMPARE(ReadFile(path), bytes);
}

void WindowDropAndRefusalTest::outputMadeTheSourceAfterBrowseIsRefusedAtConvert() {
  const QString path = source(QStringLiteral("table.txt"));
  const QByteArray bytes = ReadFile(path);
  window_->browse(path);
  QVERIFY(form().ConvertButton->isEnabled());
  // At Browse table.mb did not exist, so the check made there passed and Convert was enabled. Only
  // a second check at the click can see this link.
  QVERIFY(QFile::link(path, dir_->filePath(QStringLiteral("table.mb"))));

  form().ConvertButton->click();
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QCOMPARE(window_->shown[0].kind, MessageBoxKind::Error);
  QVERIFY2(window_->shown[0].text.contains(QStringLiteral("is the same file as the input")),
           qPrintable(window_->shown[0].text));
  // No worker was started: the window is idle and nothing runs.
  QVERIFY(!form().converting());
  QVERIFY(!form().recordedThreadId());
  QCOMPARE(form().runningThreadId(), std::uint64_t{0});
  QCOMPARE(TConvertMBThread::LiveCount(), 0);
  // The refusal also disables Convert, so a second click cannot start a run on the same pair of
  // files.
  QVERIFY(!form().ConvertButton->isEnabled());
  QCOMPARE(ReadFile(path), bytes);
}

QTEST_MAIN(WindowDropAndRefusalTest)
#include "WindowDropAndRefusalTest.moc"
