// mbgen-gui-bench SOURCE OUT [--sorted]
//
// Converts SOURCE into OUT the way the window does, through TConvertMBThread and its Qt host,
// with the progress shown on two labels of an offscreen window, and prints the wall seconds from
// reading the description to the completion notice. Messages go to standard error.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/CvMBThread.h"
#include "app/ProgressView.h"
#include "app/WindowHost.h"
#include "conversion/RunConversion.h"
#include "source/Description.h"
#include "source/ReadDescription.h"

namespace {

using mbgen::app::WorkerEvent;
using mbgen::app::WorkerMessage;

// Receives the worker's events in the GUI thread and passes them to progress_, which is handed
// both labels and a callback into report(). The window also decides when the event loop ends and
// remembers whether a failure was reported, so main() can read both outcomes after exec() returns.
class BenchWindow : public QWidget {
 public:
  BenchWindow()
      : count_(new QLabel(this)),
        phase_(new QLabel(this)),
        progress_(count_, phase_, [this](const WorkerMessage& message) { report(message); }) {}

  // The host and the thread id are taken first because Start() receives the worker by move, after
  // which this pointer is null. progress_ then follows the worker through the host alone.
  void start(std::unique_ptr<mbgen::app::TConvertMBThread> worker) {
    auto host = worker->host();
    threadId_ = worker->ThreadID();
    mbgen::app::TConvertMBThread::Start(std::move(worker));
    progress_.follow(std::move(host), threadId_);
  }
  bool failed() const { return failed_; }

 protected:
  // The cast has no type check, so an event posted to this window with a custom type must be a
  // WorkerEvent.
  void customEvent(QEvent* event) override {
    const WorkerEvent::Contents contents = static_cast<WorkerEvent*>(event)->contents();
    if (contents.kind == mbgen::app::kHandoverEvent) progress_.takeHandover();
    if (contents.kind == mbgen::app::WM_CONVERTDONE) {
      progress_.finish(contents.value);
      // finish() runs before quit() so that the view has dealt with the end before exec() returns.
      // A completion notice carrying another thread's id leaves the loop running.
      if (contents.value == threadId_) QApplication::quit();
    }
  }

 private:
  void report(const WorkerMessage& message) {
    // A failure only sets the flag here; the loop still waits for the completion notice.
    if (message.kind == WorkerMessage::Kind::Failure) failed_ = true;
    std::fprintf(stderr, "mbgen-gui-bench: %s\n",
                 QString::fromStdU16String(message.text).toUtf8().constData());
  }

  QLabel* count_;
  QLabel* phase_;
  // Declared after the labels because members are initialised in declaration order and the
  // constructor hands both pointers to it.
  mbgen::app::ProgressView progress_;
  std::uint64_t threadId_ = 0;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  // Must come before QApplication is constructed, which is when Qt picks its platform plugin. A
  // value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  bool sorted = false;
  std::string paths[2];
  int given = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sorted") == 0) {
      sorted = true;
    } else if (given < 2) {
      paths[given++] = argv[i];
    } else {
      // A third path makes the count 3, and it stays there, so the test for exactly 2 below
      // rejects the call.
      given = 3;
    }
  }
  if (given != 2) {
    std::fputs("usage: mbgen-gui-bench SOURCE OUT [--sorted]\n", stderr);
    return 64;
  }

  // Started after QApplication exists, so Qt's own startup is not in the figure.
  const auto begin = std::chrono::steady_clock::now();
  const mbgen::Description description = mbgen::ReadDescription(paths[0]);
  if (!description.convertible()) {
    std::fprintf(stderr, "mbgen-gui-bench: %s: %s\n", paths[0].c_str(),
                 description.message.c_str());
    return 1;
  }
  mbgen::ConversionInputs inputs = mbgen::InputsFromDescription(description, sorted);
  inputs.outputPath = paths[1];

  BenchWindow window;
  window.start(std::make_unique<mbgen::app::TConvertMBThread>(std::move(inputs), &window));
  QApplication::exec();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
  // A failed conversion prints no time, so standard output holds either one number or nothing.
  if (window.failed()) return 1;
  std::printf("%.6f\n", seconds.count());
  return 0;
}
