/*
 * Drives one conversion at a time from a window: a source path, browsed or dropped, becomes a
 * description, the description enables Convert, and Convert turns it into a worker with a recorded
 * thread identifier and termination flag. The worker answers through events, which customEvent
 * routes to the progress view or to WMConvertDone. That record decides whether a notice ends the
 * busy state or merely closes a run already forgotten. A new worker is held back while the
 * progress view still follows an old one, and started from the old one's notice. The report
 * measures the source last read or, after a successful run, the table written.
 */
#include "app/cvmb.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "analysis/ReportPage.h"
#include "analysis/TableStatistics.h"
#include "app/CvMBThread.h"
#include "app/DroppedSource.h"
#include "app/LabelCaption.h"
#include "app/VerdictText.h"
#include "app/WindowHost.h"
#include "app/WorkerEvent.h"
#include "base/SameFile.h"
#include "conversion/RunConversion.h"
#include "source/FailedCheckText.h"
#include "source/ReadDescription.h"

namespace mbgen::app {
namespace {

// A text that is wider than its edit shows from its beginning.
void ShowText(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  // setText leaves the cursor at the end, which would scroll a long path to its tail.
  edit->setCursorPosition(0);
}

void Untick(QRadioButton* button) {
  // A radio button of an exclusive group cannot be unticked by itself.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

// Reverses the QFile::encodeName that OpenSource applies, so a path goes to the core as bytes in
// the file system's encoding and comes back as the same text.
QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

// The controls must exist first: the progress view is given Label8 and Label9.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  BuildControls();
  setAcceptDrops(true);
  progress_ = std::make_unique<ProgressView>(
      Label8, Label9, [this](const WorkerMessage& message) { ShowWorkerMessage(message); });

  chooseSourceFile = [this]() -> QString {
    if (OpenDialog1->exec() != QDialog::Accepted) return {};
    // value(0) yields an empty string for an empty list, which OpenButtonClick treats like a
    // cancelled dialog.
    return OpenDialog1->selectedFiles().value(0);
  };
  showMessageBox = [this](MessageBoxKind kind, const QString& text) {
    const QString title = QCoreApplication::applicationName();
    if (kind == MessageBoxKind::Error) {
      QMessageBox::critical(this, title, text);
    } else {
      QMessageBox::information(this, title, text);
    }
  };
  openReport = [](const QString& page) { QDesktopServices::openUrl(QUrl::fromLocalFile(page)); };
  FormCreate();
}

// The order matters: the recorded run is asked to stop first, then the progress view and the
// held-back worker's host are cut off, and only then is that worker destroyed. Nothing here waits
// for a thread to end.
TForm1::~TForm1() {
  FormDestroy();
  // Nothing of a worker may reach the window from here on.
  progress_->detach();
  if (heldBack_) heldBack_->host()->detach();
  heldBack_.reset();
}

void TForm1::FormCreate() {
  Converting = false;
}

void TForm1::FormDestroy() {
  Button4Click();
}

void TForm1::ExitButtonClick() {
  close();
}

std::optional<std::uint64_t> TForm1::recordedThreadId() const {
  if (!ConvertThread) return std::nullopt;
  return ConvertThread->threadId;
}

void TForm1::OpenButtonClick() {
  const QString path = chooseSourceFile();
  // A cancelled dialog returns before OpenSource, so the shown source and a running conversion
  // stay as they are.
  if (path.isEmpty()) return;
  OpenSource(path);
}

void TForm1::OpenSource(const QString& path) {
  // Forgetting the run before description_ is replaced keeps its late notice from matching the
  // record; WMConvertDone would otherwise pair that run with the output path of the new source.
  Button4Click();
  ClearWindow();
  description_ = ReadDescription(QFile::encodeName(path).toStdString(), settings_);
  settings_ = description_.settings;
  if (description_.descriptionRead) ShowDescription();
  // Only a source that passed every check may be converted; the fields of any other are empty
  // or half filled.
  ConvertButton->setEnabled(description_.convertible());
  reportInput_ = description_.convertible() ? path : QString();
  reportIsSource_ = true;
  ReportButton->setEnabled(description_.convertible());
  ReportDescription(path);
  // The check comes last, so the window already shows the description when the box opens. A
  // refusal takes away Convert only; the report on the source stays available.
  if (description_.convertible() && RefuseOutput()) ConvertButton->setEnabled(false);
}

bool TForm1::RefuseOutput() {
  const auto refusal = OutputIsAnInput(description_.outputPath, {description_.sourcePath});
  if (!refusal) return false;
  showMessageBox(MessageBoxKind::Error, QString::fromStdString(*refusal));
  return true;
}

void TForm1::ClearWindow() {
  for (QLabel* label : {Label7, Label8, Label9, Label10}) SetLabelCaption(label, QString());
  for (QLineEdit* edit : {fileEdit, nameEdit, CodeMaxEdit, codesEdit, QcodeEdit}) edit->clear();
  Untick(RadioButton1);
  Untick(RadioButton2);
  Memo1->clear();
}

void TForm1::ShowDescription() {
  const Description& d = description_;
  ShowText(nameEdit, QString::fromStdU16String(d.name));
  ShowText(CodeMaxEdit, QString::fromStdU16String(d.maxCodesText));
  ShowText(codesEdit, QString::fromStdU16String(d.keySetText));
  ShowText(QcodeEdit, QString::fromStdU16String(d.wildcardText));
  SetLabelCaption(Label10, QString::fromStdU16String(d.ruleCountCaption));
  for (const std::u16string& line : d.ruleLines) {
    Memo1->appendPlainText(QString::fromStdU16String(line));
  }
  // ClearWindow has unticked both buttons, so a description with neither choice leaves both empty.
  if (d.maxElement == MaxElementChoice::Single) RadioButton1->setChecked(true);
  if (d.maxElement == MaxElementChoice::Multiple) RadioButton2->setChecked(true);
  ShowText(fileEdit, PathText(d.outputPath));
  SetLabelCaption(Label7, QString::number(d.settings.TextStart));
}

void TForm1::ReportDescription(const QString& path) {
  // The message as it stands, then what is wrong in words.
  const QString message = QString::fromStdString(VerdictText(description_));
  switch (description_.verdict) {
    case Verdict::Convertible:
      break;
    case Verdict::FormatError:
    case Verdict::SomeError:
      showMessageBox(MessageBoxKind::Information, message);
      break;
    case Verdict::InvalidNumber:
      showMessageBox(MessageBoxKind::Error, message);
      break;
    case Verdict::IoError:
      showMessageBox(MessageBoxKind::Error, path + QStringLiteral(": ") + message);
      break;
  }
}

void TForm1::ConvertButtonClick() {
  if (!ConvertThread && !Converting) {
    // A link to the source may have been made at the output path since Browse.
    if (RefuseOutput()) {
      ConvertButton->setEnabled(false);
      return;
    }
    try {
      auto worker = std::make_unique<TConvertMBThread>(
          InputsFromDescription(description_, CheckSort->isChecked()), this, workerProbes);
      // Identifier and flag are copied out before the worker is moved away. The shared flag lets
      // Cancel reach the run without touching the worker object.
      ConvertThread = RecordedWorker{worker->ThreadID(), worker->host()->flag()};
      runFailed_ = false;
      if (progress_->following()) {
        // A forgotten worker is still winding down; this one waits for its notice.
        heldBack_ = std::move(worker);
      } else {
        StartWorker(std::move(worker));
      }
    } catch (const std::exception& e) {
      // Converting is still false here, so dropping the record restores the idle state and Convert
      // can be pressed again.
      ConvertThread.reset();
      showMessageBox(MessageBoxKind::Error, QString::fromUtf8(e.what()));
      return;
    }
  }
  Converting = true;
  ConvertButton->setEnabled(false);
}

void TForm1::StartWorker(std::unique_ptr<TConvertMBThread> worker) {
  // Host and identifier are read before the move empties the pointer. If Start throws, follow is
  // not reached and the progress view does not take up a worker that never ran.
  std::shared_ptr<WindowHost> host = worker->host();
  const std::uint64_t threadId = worker->ThreadID();
  TConvertMBThread::Start(std::move(worker));
  progress_->follow(std::move(host), threadId);
}

// Asks the recorded run to stop and forgets it at once; without a record it does nothing, so
// closing and opening a source may call it freely. A held-back worker stays in heldBack_ with its
// flag set, until its turn comes or a later Convert replaces it.
void TForm1::Button4Click() {
  if (ConvertThread && Converting) {
    Converting = false;
    // Relaxed order is enough, since the flag publishes no other data.
    ConvertThread->flag->store(true, std::memory_order_relaxed);
    ConvertThread.reset();
  }
}

// Takes the notice of the recorded worker or of a forgotten one. Say worker 7 was cancelled and
// worker 9 is held back: the notice of 7 does not match the recorded 9, so Converting stays true,
// and once the view follows nobody, 9 starts. finish must therefore come before the test of
// following().
void TForm1::WMConvertDone(std::uint64_t wParam) {
  progress_->finish(wParam);
  if (ConvertThread && ConvertThread->threadId == wParam) {
    Converting = false;
    ConvertThread.reset();
    // A run that was not cancelled and did not fail has written its table.
    const QString table = PathText(description_.outputPath);
    if (!runFailed_ && QFile::exists(table)) {
      reportInput_ = table;
      // From now on the report input is a table, so the sorted box no longer has a say in how it
      // is loaded.
      reportIsSource_ = false;
    }
  }
  if (heldBack_ && !progress_->following()) {
    try {
      StartWorker(std::move(heldBack_));
    } catch (const std::exception& e) {
      heldBack_.reset();
      ConvertThread.reset();
      Converting = false;
      ConvertButton->setEnabled(true);
      showMessageBox(MessageBoxKind::Error, QString::fromUtf8(e.what()));
    }
  }
}

void TForm1::ReportButtonClick() {
  if (reportInput_.isEmpty()) return;
  const std::string input = QFile::encodeName(reportInput_).toStdString();
  std::string page;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The second argument is true for a written table whatever the box says; for a source it is
    // the state of the box.
    const AnalysedTable table =
        LoadAnalysedTable(input, !reportIsSource_ || CheckSort->isChecked());
    std::vector<Charset> sets;
    for (const std::string_view name : DefaultCharsets()) sets.push_back(*BuiltinCharset(name));
    const TableStatistics figures = ComputeStatistics(table, sets, nullptr);
    // The window measures without frequencies; the page points to the command that
    // takes them and defines every figure.
    page =
        ReportPage({{input, QString::fromStdU16String(table.content.name).toStdString(), &figures}},
                   {"mbgen stats", "--freq or --corpus", "mbgen stats --help",
                    std::string("mbgen-gui ") + MBGEN_VERSION, ReportDateNow()});
  } catch (const std::exception& e) {
    // Override cursors stack, so each path restores exactly once, here before the box opens so
    // that it does not appear under the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    showMessageBox(MessageBoxKind::Error, reportInput_ + QStringLiteral(": ") +
                                              QString::fromStdString(WindowErrorText(e)));
    return;
  }
  QGuiApplication::restoreOverrideCursor();
  // The page goes to the cache of the user, never beside the input.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // Only the last suffix is dropped: "a.b.txt" gives "report-a.b.html". Inputs that share a base
  // name share a page, and the later report replaces the earlier.
  const QString path =
      QDir(folder).filePath(QStringLiteral("report-") + QFileInfo(reportInput_).completeBaseName() +
                            QStringLiteral(".html"));
  QSaveFile file(path);
  // The folder must exist before open, because QSaveFile writes a temporary file beside the
  // target. The target changes only at commit, so a failed or short write leaves an earlier page
  // intact.
  if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
      file.write(page.data(), static_cast<qint64>(page.size())) !=
          static_cast<qint64>(page.size()) ||
      !file.commit()) {
    showMessageBox(MessageBoxKind::Error, path + QStringLiteral(": ") + file.errorString());
    return;
  }
  openReport(path);
}

void TForm1::ShowWorkerMessage(const WorkerMessage& message) {
  const QString text = QString::fromStdU16String(message.text);
  if (message.kind == WorkerMessage::Kind::Failure) {
    // Set before the box opens: a modal box runs its own event loop, and a notice handled there
    // must already see the failure.
    runFailed_ = true;
    showMessageBox(MessageBoxKind::Error, QString::fromUtf8("转换失败：") + text);
  } else {
    showMessageBox(MessageBoxKind::Information, text);
  }
}

// Only workers post events of their own types to the window: WM_CONVERTDONE and
// kHandoverEvent, both WorkerEvents.
void TForm1::customEvent(QEvent* event) {
  const WorkerEvent::Contents contents = static_cast<WorkerEvent*>(event)->contents();
  if (contents.kind == WM_CONVERTDONE) WMConvertDone(contents.value);
  if (contents.kind == kHandoverEvent) progress_->takeHandover();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts whatever carries URLs; which of them can be opened is decided at the drop, where a
  // refusal can be explained.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const DroppedSource dropped = SourceFromDrop(*event->mimeData());
  event->acceptProposedAction();
  if (dropped.path.isEmpty()) {
    showMessageBox(MessageBoxKind::Information, dropped.refusal);
    return;
  }
  OpenSource(dropped.path);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown repeatedly; fitting only once keeps a size the user has chosen since.
  if (outerSizeFitted_) return;
  outerSizeFitted_ = true;
  // The frame is known only once the window is on the screen.
  QTimer::singleShot(0, this, [this] { FitOuterSize(); });
}

// The design gives the outer size, frame included.
void TForm1::FitOuterSize() {
  // resize sets the inner size, so the frame is subtracted: with a frame adding 2 by 30, 380 by
  // 414 becomes 378 by 384.
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(kOuterSize - frame);
}

}  // namespace mbgen::app
