#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "app/cvmb.h"

namespace mbgen::app::test {

// A source as the tool reads it: UTF-16LE with a byte-order mark, every line ended by CR LF.
inline QByteArray SourceBytes(const QStringList& lines) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QString& line : lines) {
    for (QChar c : line + QStringLiteral("\r\n")) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
  }
  return bytes;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The description block of a good source with the key set abcde, then "[Text]".
inline QStringList GoodDescription() {
  return {QStringLiteral("Name=测试五笔"),
          QStringLiteral("MaxCodes=4"),
          QStringLiteral("MaxElement=2"),
          QStringLiteral("UsedCodes=edcbaabc"),
          QStringLiteral("WildChar=z"),
          QStringLiteral("NumRules=2"),
          QStringLiteral("ce2=p11+p12+p21+p22"),
          QStringLiteral("ca3=p11+p21+p31+p32"),
          QStringLiteral("[Text]")};
}

// A good source with these entries.
inline QStringList GoodSource(const QStringList& entries) {
  return GoodDescription() + entries;
}

// Entries of the key set abcde, each word with a code of its own.
inline QStringList Entries(int count) {
  QStringList entries;
  const QString keys = QStringLiteral("abcde");
  for (int i = 0; i < count; ++i) {
    const QString code = QString(keys[i % 5]) + keys[(i / 5) % 5] + keys[(i / 25) % 5];
    entries << QString(QChar(0x4E00 + i)) + code;
  }
  return entries;
}

// A place where a worker stops until the test lets it go on. The worker calls arrive(); the
// test waits for that with waitForArrival() and lets it go with open(). A gate opened before the
// worker arrives only records the arrival. Shared, so that a worker never outlives it.
class Gate {
 public:
  void arrive() {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // True once `count` workers have arrived; false after a minute without.
  bool waitForArrival(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return arrivals_ >= count; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  int arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  bool open_ = false;
};

// Holds a worker at each phase text that it hands over, until the test lets it go on.
class PhaseStepper {
 public:
  void arrive(std::u16string_view phase) {
    std::unique_lock lock(mutex_);
    arrived_.emplace_back(phase);
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_ >= arrived_.size() || free_; });
  }
  // The phase at which the worker waits now; empty after a minute without one.
  QString next() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::minutes(1),
                           [this] { return arrived_.size() > released_; })) {
      return {};
    }
    return QString::fromStdU16String(arrived_[released_]);
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      ++released_;
    }
    changed_.notify_all();
  }
  void releaseAll() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::u16string> arrived_;
  std::size_t released_ = 0;
  bool free_ = false;
};

// The real window with its modal dialogs replaced: Browse takes `choice` (empty: the user
// cancels the dialog), and message boxes are recorded with what the window showed meanwhile.
class WindowUnderTest {
 public:
  struct Shown {
    MessageBoxKind kind;
    QString text;
    QString counter;  // Label8 while the box was open
    QString phase;    // Label9 while the box was open
    bool onWindowThread;
  };

  WindowUnderTest() : form(std::make_unique<TForm1>()) {
    form->chooseSourceFile = [this] {
      ++dialogs;
      return choice;
    };
    form->showMessageBox = [this](MessageBoxKind kind, const QString& text) {
      shown.push_back({kind, text, form->Label8->text(), form->Label9->text(),
                       QThread::currentThread() == QCoreApplication::instance()->thread()});
    };
  }

  void browse(const QString& path) {
    choice = path;
    form->OpenButton->click();
  }

  std::unique_ptr<TForm1> form;
  QString choice;
  int dialogs = 0;
  std::vector<Shown> shown;
};

}  // namespace mbgen::app::test
