// The window with conversions running: Convert, Cancel, Browse and notices while a worker runs,
// messages of the worker, and closing the window under a worker. A run is held at a known
// point through the worker's probes, never by waiting a while.

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <atomic>

#include "WindowTestSupport.h"
#include "app/CvMBThread.h"
#include "compiler/ScanTextBlock.h"

using namespace mbgen::app;
using namespace mbgen::app::test;

namespace {

constexpr int kTimeout = 60000;  // sanitizer builds are slow; nothing here waits this long

const QString kCompiling = QString::fromUtf8("编译码表...");
const QString kHeader = QString::fromUtf8("保存文件头...");
const QString kFormationCodes = QString::fromUtf8("保存组词编码...");
const QString kIndex = QString::fromUtf8("保存索引信息...");
const QString kEntries = QString::fromUtf8("保存码表...");

// The entry section of Entries(n): per entry the two lengths, three code units and one word unit.
QString FinalSize(int entries) {
  return QString::number(entries * 12) + QStringLiteral(" OK!");
}

}  // namespace

class ConversionWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void convertRunsToCompletion_data();
  void convertRunsToCompletion();
  void reportMeasuresTheSourceThenItsTable();
  void everyPhaseShowsWithItsExactCounter();
  void keyErrorIsShownWhileTheWorkerWaits();
  void failureShowsOneMessage_data();
  void failureShowsOneMessage();

  void cancelBeforeTheRunBegins();
  void cancelDuringTheWriteLeavesEarlierFile();
  void browseDuringConversion_data();
  void browseDuringConversion();
  void noticeOfAnotherWorkerIsIgnored();
  void convertWaitsForForgottenWorker();

  void closingDuringConversion_data();
  void closingDuringConversion();

 private:
  TForm1& form() { return *window_->form; }
  QString writeSource(const QString& name, const QStringList& lines) {
    return WriteFile(*dir_, name, SourceBytes(lines));
  }
  // Waits until every worker has ended and the window, if there is one, has handled its notice.
  bool settle() {
    return QTest::qWaitFor(
        [this] {
          if (TConvertMBThread::LiveCount() != 0) return false;
          return !window_ || !window_->form ||
                 (!form().converting() && form().runningThreadId() == 0);
        },
        kTimeout);
  }
  // A gate or a stepper that cleanup() opens, so that a failed test leaves no worker waiting.
  std::shared_ptr<Gate> makeGate() {
    auto gate = std::make_shared<Gate>();
    unblock_.push_back([gate] { gate->open(); });
    return gate;
  }
  std::shared_ptr<PhaseStepper> makeStepper() {
    auto stepper = std::make_shared<PhaseStepper>();
    unblock_.push_back([stepper] { stepper->releaseAll(); });
    return stepper;
  }
  QStringList folder() const {
    return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  std::unique_ptr<WindowUnderTest> window_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::vector<std::function<void()>> unblock_;
};

void ConversionWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  window_ = std::make_unique<WindowUnderTest>();
  window_->form->show();
}

void ConversionWindowTest::cleanup() {
  // A test that failed half way may leave a worker waiting; none may outlive its test.
  for (const auto& open : unblock_) open();
  unblock_.clear();
  QVERIFY(settle());
  window_.reset();
  dir_.reset();
}

void ConversionWindowTest::convertRunsToCompletion_data() {
  QTest::addColumn<bool>("sorted");
  QTest::newRow("pending list") << false;
  QTest::newRow("sorted source") << true;
}

void ConversionWindowTest::convertRunsToCompletion() {
  QFETCH(bool, sorted);
  const QString source = writeSource(QStringLiteral("table.txt"), GoodSource(Entries(30)));
  window_->browse(source);
  form().CheckSort->setChecked(sorted);
  QTest::mouseClick(form().ConvertButton, Qt::LeftButton);

  QVERIFY(form().converting());
  QVERIFY(form().recordedThreadId());
  QVERIFY(!form().ConvertButton->isEnabled());
  QVERIFY(settle());

  QCOMPARE(form().Label8->text(), QStringLiteral("30"));
  QCOMPARE(form().Label9->text(), FinalSize(30));
  QVERIFY(!form().recordedThreadId());
  QVERIFY(!form().ConvertButton->isEnabled());
  QVERIFY(window_->shown.empty());
  QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("table.mb"))).size() > 0, true);
  QCOMPARE(folder(), (QStringList{QStringLiteral("table.mb"), QStringLiteral("table.txt")}));

  // Another conversion needs another Browse.
  window_->browse(source);
  QVERIFY(form().ConvertButton->isEnabled());
}

// The report button measures the source just read and, once a run has written it, the
// table; the page goes to the user's cache, never beside the source.
void ConversionWindowTest::reportMeasuresTheSourceThenItsTable() {
  QStandardPaths::setTestModeEnabled(true);
  QStringList pages;
  form().openReport = [&pages](const QString& page) { pages << page; };
  QVERIFY(!form().ReportButton->isEnabled());

  // 王 shares aaa with 一, the first of the 30: both are duplicates of GB 2312, 王 is not
  // first.
  QStringList entries = Entries(30);
  entries << QStringLiteral("王aaa");
  const QString source = writeSource(QStringLiteral("table.txt"), GoodSource(entries));
  window_->browse(source);
  QVERIFY(form().ReportButton->isEnabled());
  QCOMPARE(form().reportInput(), source);
  auto figure = [](const QByteArray& page, const char* key) {
    const QByteArray cell = QByteArray("data-key=\"") + key + "\" data-input=\"0\">";
    const qsizetype at = page.indexOf(cell);
    if (at < 0) return QByteArray("none");
    const qsizetype from = at + cell.size();
    return page.mid(from, page.indexOf('<', from) - from);
  };
  form().ReportButton->click();
  QCOMPARE(pages.size(), 1);
  QVERIFY(!pages[0].startsWith(dir_->path()));
  QByteArray page = ReadFile(pages[0]);
  QVERIFY(page.contains(QFile::encodeName(source)));
  QCOMPARE(figure(page, "entries"), QByteArray("31"));
  QCOMPARE(figure(page, "characters"), QByteArray("31"));
  QCOMPARE(figure(page, "charsets.gb2312.duplicates"), QByteArray("2"));
  QCOMPARE(figure(page, "charsets.gb2312.notFirst"), QByteArray("1"));

  form().ConvertButton->click();
  QVERIFY(settle());
  const QString table = dir_->filePath(QStringLiteral("table.mb"));
  QCOMPARE(form().reportInput(), table);
  form().ReportButton->click();
  QCOMPARE(pages.size(), 2);
  page = ReadFile(pages[1]);
  QVERIFY(page.contains(QFile::encodeName(table)));
  QCOMPARE(figure(page, "entries"), QByteArray("31"));
  QCOMPARE(figure(page, "charsets.gb2312.notFirst"), QByteArray("1"));
  QVERIFY(window_->shown.empty());
  QCOMPARE(folder(), (QStringList{QStringLiteral("table.mb"), QStringLiteral("table.txt")}));
}

void ConversionWindowTest::everyPhaseShowsWithItsExactCounter() {
  auto stepper = makeStepper();
  form().workerProbes.phase = [stepper](std::u16string_view phase) { stepper->arrive(phase); };
  // The worker is held before its run, so that what the window shows now is the reset alone:
  // a worker that ran on would hand its first phase over while Convert starts it.
  auto gate = makeGate();
  form().workerProbes.started = [gate] { gate->arrive(); };
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(Entries(12))));
  form().ConvertButton->click();
  // The reset takes effect at once, before the thread runs.
  QCOMPARE(form().Label8->text(), QStringLiteral("0"));
  QCOMPARE(form().Label9->text(), kCompiling);
  gate->open();

  struct Expected {
    QString phase, counter;
  };
  const Expected phases[] = {{kHeader, "0"},
                             {kFormationCodes, "0"},
                             {kIndex, "0"},
                             {kEntries, "0"},
                             {FinalSize(12), "12"}};
  for (const Expected& expected : phases) {
    QCOMPARE(stepper->next(), expected.phase);
    // The worker is held right after it handed the phase over; the window shows both texts.
    QTRY_COMPARE_WITH_TIMEOUT(form().Label9->text(), expected.phase, kTimeout);
    QCOMPARE(form().Label8->text(), expected.counter);
    stepper->release();
  }
  QVERIFY(settle());
  QCOMPARE(form().Label8->text(), QStringLiteral("12"));
  QCOMPARE(form().Label9->text(), FinalSize(12));
}

void ConversionWindowTest::keyErrorIsShownWhileTheWorkerWaits() {
  // The third entry's code begins with f, which is not a key of abcde.
  QStringList entries = Entries(2);
  entries << QString::fromUtf8("错fa") << Entries(5).mid(2);
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(entries)));
  form().ConvertButton->click();
  QVERIFY(settle());

  QCOMPARE(window_->shown.size(), std::size_t{1});
  const WindowUnderTest::Shown& box = window_->shown[0];
  QCOMPARE(box.kind, MessageBoxKind::Information);
  // The message as it stands, then the line and why on a line of its own.
  QCOMPARE(box.text, QString::fromUtf8("错fa") +
                         QString::fromStdU16String(std::u16string(mbgen::kKeyError1)) +
                         QStringLiteral("\nline 12: the code 'fa' begins with 'f', which is not "
                                        "a key; the table holds only the entries before this "
                                        "line"));
  QVERIFY(box.onWindowThread);
  // The window showed the exact counter with the box, while the scan waited.
  QCOMPARE(box.counter, QStringLiteral("2"));
  QCOMPARE(box.phase, kCompiling);
  // The file is written from the entries before the bad one.
  QCOMPARE(form().Label8->text(), QStringLiteral("2"));
  QCOMPARE(form().Label9->text(), FinalSize(2));
}

void ConversionWindowTest::failureShowsOneMessage_data() {
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QString>("reason");
  QTest::newRow("source gone") << "source gone"
                               << "cannot open";
  QTest::newRow("output is a folder") << "output folder"
                                      << "the output path is a folder";
}

void ConversionWindowTest::failureShowsOneMessage() {
  QFETCH(QString, failure);
  QFETCH(QString, reason);
  QStringList lines = GoodSource(Entries(3));
  const QString source = writeSource(QStringLiteral("table.txt"), lines);
  window_->browse(source);
  QVERIFY(form().ConvertButton->isEnabled());
  if (failure == "source gone") QVERIFY(QFile::remove(source));
  if (failure == "output folder") QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("table.mb")));

  form().ConvertButton->click();
  QVERIFY(settle());
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QCOMPARE(window_->shown[0].kind, MessageBoxKind::Error);
  QVERIFY2(window_->shown[0].text.contains(reason), qPrintable(window_->shown[0].text));
  QVERIFY(window_->shown[0].onWindowThread);
  QVERIFY(!form().Label9->text().endsWith(QStringLiteral(" OK!")));
  QVERIFY(!form().ConvertButton->isEnabled());
  if (failure == "output folder") {
    QVERIFY(QFileInfo(dir_->filePath(QStringLiteral("table.mb"))).isDir());
  } else {
    QVERIFY(!folder().contains(QStringLiteral("table.mb")));
  }
}

void ConversionWindowTest::cancelBeforeTheRunBegins() {
  auto gate = makeGate();
  form().workerProbes.started = [gate] { gate->arrive(); };
  const QByteArray earlier("an earlier table");
  WriteFile(*dir_, QStringLiteral("table.mb"), earlier);
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(Entries(5))));
  form().ConvertButton->click();
  QVERIFY(gate->waitForArrival());

  form().Button4->click();
  QVERIFY(!form().converting());
  QVERIFY(!form().recordedThreadId());
  QVERIFY(!form().ConvertButton->isEnabled());
  gate->open();
  QVERIFY(settle());

  QCOMPARE(form().Label8->text(), QStringLiteral("0"));
  QCOMPARE(form().Label9->text(), kCompiling);
  QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("table.mb"))), earlier);
  QCOMPARE(folder(), (QStringList{QStringLiteral("table.mb"), QStringLiteral("table.txt")}));
  QVERIFY(window_->shown.empty());
}

void ConversionWindowTest::cancelDuringTheWriteLeavesEarlierFile() {
  auto gate = makeGate();
  form().workerProbes.phase = [gate](std::u16string_view phase) {
    if (phase == u"保存文件头...") gate->arrive();
  };
  const QByteArray earlier("an earlier table");
  WriteFile(*dir_, QStringLiteral("table.mb"), earlier);
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(Entries(40))));
  form().ConvertButton->click();
  QVERIFY(gate->waitForArrival());

  form().Button4->click();
  QVERIFY(!form().converting());
  gate->open();
  QVERIFY(settle());

  // The worker still passed through the remaining phases, writing nothing more.
  QCOMPARE(form().Label8->text(), QStringLiteral("0"));
  QCOMPARE(form().Label9->text(), kEntries);
  QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("table.mb"))), earlier);
  QCOMPARE(folder(), (QStringList{QStringLiteral("table.mb"), QStringLiteral("table.txt")}));
  QVERIFY(window_->shown.empty());
  QVERIFY(!form().ConvertButton->isEnabled());
}

void ConversionWindowTest::browseDuringConversion_data() {
  QTest::addColumn<bool>("fileChosen");
  QTest::newRow("dialog dismissed") << false;
  QTest::newRow("file chosen") << true;
}

void ConversionWindowTest::browseDuringConversion() {
  QFETCH(bool, fileChosen);
  auto gate = makeGate();
  form().workerProbes.phase = [gate](std::u16string_view phase) {
    if (phase == u"保存文件头...") gate->arrive();
  };
  window_->browse(writeSource(QStringLiteral("first.txt"), GoodSource(Entries(20))));
  form().ConvertButton->click();
  QVERIFY(gate->waitForArrival());
  const auto first = form().recordedThreadId();

  QStringList second = GoodSource(Entries(3));
  second.replaceInStrings(QString::fromUtf8("测试五笔"), QString::fromUtf8("第二"));
  window_->browse(fileChosen ? writeSource(QStringLiteral("second.txt"), second) : QString());
  if (fileChosen) {
    // Cancelled before the new description was read, which is then shown in full.
    QVERIFY(!form().converting());
    QVERIFY(!form().recordedThreadId());
    QCOMPARE(form().nameEdit->text(), QString::fromUtf8("第二"));
    QCOMPARE(form().fileEdit->text(), dir_->filePath(QStringLiteral("second.mb")));
    QVERIFY(form().ConvertButton->isEnabled());
  } else {
    QVERIFY(form().converting());
    QCOMPARE(form().recordedThreadId(), first);
  }
  gate->open();
  QVERIFY(settle());

  QCOMPARE(folder().contains(QStringLiteral("first.mb")), !fileChosen);
  QCOMPARE(form().Label9->text() == FinalSize(20), !fileChosen);
  QVERIFY(!form().converting());
  // The notice of the cancelled worker changed nothing of the new description.
  QCOMPARE(form().ConvertButton->isEnabled(), fileChosen);
}

void ConversionWindowTest::noticeOfAnotherWorkerIsIgnored() {
  auto gate = makeGate();
  form().workerProbes.started = [gate] { gate->arrive(); };
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(Entries(4))));
  form().ConvertButton->click();
  QVERIFY(gate->waitForArrival());
  const auto recorded = form().recordedThreadId();
  QVERIFY(recorded);

  QCoreApplication::postEvent(form().window(), new WorkerEvent(WM_CONVERTDONE, *recorded + 1000));
  QCoreApplication::sendPostedEvents();
  QVERIFY(form().converting());
  QCOMPARE(form().recordedThreadId(), recorded);
  QCOMPARE(form().runningThreadId(), *recorded);

  gate->open();
  QVERIFY(settle());
  QCOMPARE(form().Label9->text(), FinalSize(4));
}

void ConversionWindowTest::convertWaitsForForgottenWorker() {
  // Only the first worker is held, at the start of its write.
  auto gate = makeGate();
  auto started = std::make_shared<std::atomic<int>>(0);
  form().workerProbes.started = [started] { ++*started; };
  form().workerProbes.phase =
      [gate, held = std::make_shared<std::atomic<bool>>(false)](std::u16string_view phase) {
        if (phase == u"保存文件头..." && !held->exchange(true)) gate->arrive();
      };
  window_->browse(writeSource(QStringLiteral("first.txt"), GoodSource(Entries(20))));
  form().ConvertButton->click();
  QVERIFY(gate->waitForArrival());
  const auto first = form().recordedThreadId();

  // Browse forgets the first worker; Convert must not start the second while it runs.
  window_->browse(writeSource(QStringLiteral("second.txt"), GoodSource(Entries(6))));
  form().ConvertButton->click();
  QVERIFY(form().converting());
  QVERIFY(form().recordedThreadId() && form().recordedThreadId() != first);
  QCOMPARE(form().runningThreadId(), *first);
  QCoreApplication::processEvents();
  QCOMPARE(started->load(), 1);
  QVERIFY(!form().ConvertButton->isEnabled());

  gate->open();
  QVERIFY(settle());
  QCOMPARE(started->load(), 2);
  QCOMPARE(folder(), (QStringList{QStringLiteral("first.txt"), QStringLiteral("second.mb"),
                                  QStringLiteral("second.txt")}));
  QCOMPARE(form().Label8->text(), QStringLiteral("6"));
  QCOMPARE(form().Label9->text(), FinalSize(6));
}

void ConversionWindowTest::closingDuringConversion_data() {
  QTest::addColumn<QString>("heldAt");
  QTest::newRow("before the run") << "start";
  QTest::newRow("in the write") << "phase";
  QTest::newRow("waiting on a message") << "message";
}

void ConversionWindowTest::closingDuringConversion() {
  QFETCH(QString, heldAt);
  auto gate = makeGate();
  WorkerProbes& probes = form().workerProbes;
  if (heldAt == "start") probes.started = [gate] { gate->arrive(); };
  if (heldAt == "phase") {
    probes.phase = [gate](std::u16string_view phase) {
      if (phase == u"保存文件头...") gate->arrive();
    };
  }
  // A worker that ran on at once could ask its message before Convert has returned, and the
  // window would show it then; it is held before its run until Convert has returned.
  auto start = makeGate();
  if (heldAt == "message") {
    // The worker does not wait at the gate: the window's message is what it waits on.
    gate->open();
    probes.started = [start] { start->arrive(); };
    probes.waiting = [gate] { gate->arrive(); };
  } else {
    start->open();
  }
  QStringList entries = Entries(30);
  if (heldAt == "message") entries.insert(10, QString::fromUtf8("错fa"));
  const QByteArray earlier("an earlier table");
  WriteFile(*dir_, QStringLiteral("table.mb"), earlier);
  window_->browse(writeSource(QStringLiteral("table.txt"), GoodSource(entries)));
  form().ConvertButton->click();
  start->open();
  QVERIFY(gate->waitForArrival());

  form().ExitButton->click();
  window_->form.reset();
  gate->open();
  // Whatever the worker still does must not reach the destroyed window, now or when the
  // events it might have posted are delivered.
  QVERIFY(settle());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();

  QVERIFY(window_->shown.empty());
  QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("table.mb"))), earlier);
  QCOMPARE(folder(), (QStringList{QStringLiteral("table.mb"), QStringLiteral("table.txt")}));
  window_.reset();
}

QTEST_MAIN(ConversionWindowTest)
#include "ConversionWindowTest.moc"
