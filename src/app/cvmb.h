// Kept name: cvmb, the unit of the main window, TForm1.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/ProgressView.h"
#include "app/WorkerMessage.h"
#include "app/WorkerProbes.h"
#include "base/ConversionHost.h"
#include "source/Description.h"
#include "source/TSourceSettings.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace mbgen::app {

class TConvertMBThread;

enum class MessageBoxKind {
  Information,  // a message with an OK button
  Error,        // the error box of a failure
};

// Kept name: the main window (object name Form1). Pick a source with Browse, see its
// description, convert it or cancel the conversion. Every handler runs on the window thread. The
// window starts at most one worker at a time and never waits for one: it keeps the worker's thread
// identifier and termination flag, and learns from the posted WM_CONVERTDONE that the worker has
// ended.
class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The outer size of the design, frame included.
  static constexpr QSize kOuterSize{380, 414};

  // Kept names: the controls, in the order of the design. The window owns them
  // (Form1Controls.cpp builds them).
  QGroupBox* GroupBox1;        // 创建输入法码表: holds everything
  QPushButton* ConvertButton;  // 转换: Convert
  QPushButton* ExitButton;     // 退出: Exit
  QPushButton* OpenButton;     // 浏览: Browse
  QLabel* Label1;              // the caption 码表源文件 (source file)
  QLabel* Label2;              // the caption 输入法码表名 (before fileEdit)
  QLineEdit* fileEdit;         // the output path
  QGroupBox* GroupBox2;        // 码表文件信息: the description's values
  QLabel* Label3;              // the caption 输入法名 (name)
  QLabel* Label4;              // the caption 码元集 (key set)
  QGroupBox* GroupBox3;        // 信息元: the MaxElement= choice
  QRadioButton* RadioButton1;  // 单符: MaxElement=1
  QRadioButton* RadioButton2;  // 多符: MaxElement=2
  QLabel* Label5;              // the caption 最大码长 (maximum code length)
  QLabel* Label6;              // the caption 查询键 (wildcard key)
  QLineEdit* nameEdit;         // Name=
  QLineEdit* codesEdit;        // UsedCodes=, normalised
  QLineEdit* CodeMaxEdit;      // MaxCodes=
  QLineEdit* QcodeEdit;        // WildChar=
  QGroupBox* GroupBox4;        // 构词规则: the rules
  QPlainTextEdit* Memo1;       // the rule lines
  QPushButton* Button1;        // 添加 (add), never enabled
  QPushButton* Button2;        // 修改 (change), never enabled
  QPushButton* Button3;        // 删除 (delete), never enabled
  QFileDialog* OpenDialog1;    // the dialog of Browse
  QLabel* Label7;              // the unit at which the text block begins
  QLabel* Label8;              // the progress counter of a conversion
  QLabel* Label9;              // the phase of a conversion, then its outcome
  QLabel* Label10;             // the first character of NumRules=
  QPushButton* Button4;        // 取消: Cancel
  QCheckBox* CheckSort;        // 已排序码表: the source is sorted
  // Beside the design's controls: the report of mbgen stats on the source just read, or on
  // the table a run has written.
  QPushButton* ReportButton;

  // Kept names: the handlers, each named for what calls it.
  void ExitButtonClick();                    // Exit
  void OpenButtonClick();                    // Browse
  void ConvertButtonClick();                 // Convert
  void FormDestroy();                        // the window closes
  void FormCreate();                         // the window is built
  void Button4Click();                       // Cancel
  void WMConvertDone(std::uint64_t wParam);  // a worker's WM_CONVERTDONE arrived
  void ReportButtonClick();                  // 统计报告: Report

  // Browse once the dialog has returned this path: a recorded conversion is cancelled, the
  // window cleared, and the description of the source read and shown.
  void OpenSource(const QString& path);

  // The busy state.
  bool converting() const { return Converting; }
  std::optional<std::uint64_t> recordedThreadId() const;
  // The worker whose progress the window shows: the recorded one, or one that was forgotten
  // and is still winding down; 0 when none runs.
  std::uint64_t runningThreadId() const { return progress_->followedThreadId(); }

  // What the window does in place of its modal dialogs. By default, the open dialog (an empty
  // path when the user cancels it) and a message box; tests put their own here.
  std::function<QString()> chooseSourceFile;
  std::function<void(MessageBoxKind, const QString&)> showMessageBox;
  // Shows the report page written at this path; by default in the desktop's browser.
  std::function<void(const QString&)> openReport;
  // What the report measures now: the source just read, or the table of a finished run;
  // empty when there is nothing to measure.
  const QString& reportInput() const { return reportInput_; }
  // Handed to every worker the window creates from now on.
  WorkerProbes workerProbes;

 protected:
  void customEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A source file dropped on the window is opened as Browse opens a chosen one.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct RecordedWorker {
    std::uint64_t threadId;
    std::shared_ptr<TerminationFlag> flag;
  };

  void BuildControls();
  void ClearWindow();
  void ShowDescription();
  void ReportDescription(const QString& path);
  // Shows why the output may not be written (it is the source itself, by a link), before
  // any worker starts; false when there is no such reason.
  bool RefuseOutput();
  void StartWorker(std::unique_ptr<TConvertMBThread> worker);
  void ShowWorkerMessage(const WorkerMessage& message);
  void FitOuterSize();

  // Kept names: the busy state. The worker started and not yet forgotten; Converting is
  // set exactly when there is one.
  std::optional<RecordedWorker> ConvertThread;
  bool Converting = false;
  // A worker created by Convert while a forgotten one was still winding down; it starts when
  // that one's notice arrives. Owned by the window until then.
  std::unique_ptr<TConvertMBThread> heldBack_;

  TSourceSettings settings_;  // what the description reader keeps from one source to the next
  Description description_;
  std::unique_ptr<ProgressView> progress_;
  bool outerSizeFitted_ = false;
  QString reportInput_;
  bool reportIsSource_ = false;
  bool runFailed_ = false;  // the worker of the recorded run showed a failure
};

}  // namespace mbgen::app
