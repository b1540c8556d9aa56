// The window at rest: its controls, its dialog, and Browse with every kind of source. No
// conversion runs here.

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include "WindowTestSupport.h"
#include "analysis/AnalysedTable.h"
#include "app/CvMBThread.h"
#include "app/VerdictText.h"
#include "interop/ImportReport.h"
#include "source/ReadDescription.h"

using namespace mbgen::app;
using namespace mbgen::app::test;

namespace {

// What a Browse leaves in the window.
struct Shown {
  // ReadWindow fills these by position, so the order here must match the order of its braced list.
  // Eight neighbours share the type QString, and a swap would compile and put one control's text
  // under another's name.
  QString name, maxCodes, keySet, wildcard, ruleCount, rules, output, start;
  bool single = false, multiple = false;
};

// The output field is read from fileEdit, which holds the path of the table to be written, not of
// the source that was opened. The rule count comes from Label10 and the start of the entries from
// Label7.
Shown ReadWindow(const TForm1& f) {
  return {f.nameEdit->text(),         f.CodeMaxEdit->text(), f.codesEdit->text(),
          f.QcodeEdit->text(),        f.Label10->text(),     f.Memo1->toPlainText(),
          f.fileEdit->text(),         f.Label7->text(),      f.RadioButton1->isChecked(),
          f.RadioButton2->isChecked()};
}

// Everything a user can see change, for tests that expect nothing to change.
QStringList Snapshot(const TForm1& f) {
  // The list is compared by position, which works because two snapshots of one window walk the
  // same children in the same order.
  QStringList s;
  // findChildren searches the whole tree, so controls nested inside the group boxes are included.
  for (const QObject* child : f.findChildren<QObject*>()) {
    if (auto* label = qobject_cast<const QLabel*>(child)) s << label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(child)) s << edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(child)) {
      // Gives one string of two digits per button, enabled then checked: "10" is a button that can
      // be pressed but is not checked. Radio buttons and the check box come through here too.
      s << QString::number(button->isEnabled()) + QString::number(button->isChecked());
    }
  }
  // Memo1 is a QPlainTextEdit, which none of the casts above match, so its text has to be added by
  // name. The converting flag makes a started run count as a change even if no control shows it.
  s << f.Memo1->toPlainText() << QString::number(f.converting());
  return s;
}

}  // namespace

// QTest calls the private slots. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row, with init before and cleanup after each row.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A new window for each test and each data row, so fields filled by one row cannot make the next
  // one pass.
  void init() { window_ = std::make_unique<WindowUnderTest>(); }
  void cleanup() { window_.reset(); }

  void startsAsDesigned();
  void controlsSitWhereDesigned_data();
  void controlsSitWhereDesigned();
  void reportButtonFitsItsGroup();
  void focusFollowsTabOrder();
  void openDialogTakesExistingTextFiles();
  void chineseTextRenders();
  void accessLettersPressButtons_data();
  void accessLettersPressButtons();

  void browseShowsDescription();
  void browseOfBadSourceDisablesConvert_data();
  void browseOfBadSourceDisablesConvert();
  void browseWithDialogCancelledChangesNothing();
  void cancelWhileIdleChangesNothing();
  void verdictTextPutsTheMessageFirstAndTheReasonsAfterIt();
  void fixesNameTheCommandForATerminal_data();
  void fixesNameTheCommandForATerminal();
  void errorsOfATableReadNameTheirFix();

 private:
  // Usable only between init and cleanup. The _data slots run before init, when window_ is null,
  // so they must not call this.
  TForm1& form() { return *window_->form; }
  std::unique_ptr<WindowUnderTest> window_;
  // Outlives the windows: it is one directory for all tests of the run, so a file written by one
  // test is still there for the next. Unlike the window it can be used in the _data slots.
  QTemporaryDir dir_;
};

void WindowTest::startsAsDesigned() {
  TForm1& f = form();
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  QCOMPARE(f.windowTitle(), QString::fromUtf8("Unicode版输入法大词库码表生成器 By Pelkavan"));
  // The size includes the frame, which the window system may report only some time after the
  // window is exposed, hence the polling comparison.
  QTRY_COMPARE(f.frameGeometry().size(), QSize(380, 414));

  // These captions are what the labels hold until a source is opened. A successful Browse puts a
  // number in Label7 and clears Label8 and Label9, as browseShowsDescription checks.
  QCOMPARE(f.Label7->text(), QStringLiteral("startinfo"));
  QCOMPARE(f.Label8->text(), QStringLiteral("countinfo"));
  QCOMPARE(f.Label9->text(), QStringLiteral("sizeinfo"));
  QCOMPARE(f.Label10->text(), QStringLiteral("RuleNum"));
  QVERIFY(!f.Label10->isEnabled());

  // The window displays a description but does not edit it, so the fields must be read-only as
  // well as empty. The object name in the failure message tells which of the five broke the rule.
  for (QLineEdit* edit : {f.fileEdit, f.nameEdit, f.codesEdit, f.CodeMaxEdit, f.QcodeEdit}) {
    QVERIFY2(edit->text().isEmpty() && edit->isReadOnly(), qPrintable(edit->objectName()));
  }
  QVERIFY(f.Memo1->toPlainText().isEmpty() && f.Memo1->isReadOnly());
  for (QPushButton* off : {f.ConvertButton, f.Button1, f.Button2, f.Button3, f.ReportButton}) {
    QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
  }
  // Button4, the cancel button, is enabled although nothing runs; cancelWhileIdleChangesNothing
  // covers pressing it in that state.
  for (QPushButton* on : {f.OpenButton, f.Button4, f.ExitButton}) {
    QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
  }
  // Neither button may be preselected, since a checked one would state a property of a table that
  // has not been read.
  QVERIFY(!f.RadioButton1->isChecked() && !f.RadioButton2->isChecked());
  QVERIFY(!f.CheckSort->isChecked());
  QVERIFY(!f.converting());
  QVERIFY(!f.recordedThreadId());

  const QFont font = f.font();
  // pixelSize returns -1 for a font set in points, so this also requires the size to have been
  // given in pixels. With the MS Sans Serif family the size is not checked.
  if (font.family() != QStringLiteral("MS Sans Serif")) QCOMPARE(font.pixelSize(), 11);
}

void WindowTest::controlsSitWhereDesigned_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");
  // The row name is also the object name that the test searches for, so it must match the control
  // exactly. Captions are decoded as UTF-8 because they hold Chinese text.
  const auto row = [](const char* name, const char* kind, const char* parent, const char* caption,
                      int left, int top, int width, int height) {
    // The values must be streamed in the order and with the types of the addColumn calls above;
    // QTest stops the program on a mismatch.
    QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent)
                        << QString::fromUtf8(caption) << QRect(left, top, width, height);
  };
  row("GroupBox1", "QGroupBox", "Form1", "创建输入法码表", 7, 8, 359, 369);
  row("Label1", "QLabel", "GroupBox1", "码表源文件", 24, 24, 60, 13);
  row("Label7", "QLabel", "GroupBox1", "startinfo", 120, 16, 37, 13);
  row("Label8", "QLabel", "GroupBox1", "countinfo", 184, 16, 44, 13);
  row("Label9", "QLabel", "GroupBox1", "sizeinfo", 250, 16, 35, 13);
  row("Label2", "QLabel", "GroupBox1", "输入法码表名", 24, 48, 72, 13);
  row("fileEdit", "QLineEdit", "GroupBox1", "", 104, 44, 233, 21);
  // Positions are relative to the parent, not to the form. GroupBox2 is at (24, 80) in GroupBox1
  // and GroupBox3 at (24, 72) in GroupBox2, which puts GroupBox3 at (48, 152) in GroupBox1.
  row("GroupBox2", "QGroupBox", "GroupBox1", "码表文件信息", 24, 80, 313, 129);
  row("Label3", "QLabel", "GroupBox2", "输入法名", 24, 24, 48, 13);
  row("nameEdit", "QLineEdit", "GroupBox2", "", 80, 20, 121, 21);
  row("Label4", "QLabel", "GroupBox2", "码元集", 24, 48, 36, 13);
  row("codesEdit", "QLineEdit", "GroupBox2", "", 80, 44, 121, 21);
  row("Label5", "QLabel", "GroupBox2", "最大码长", 216, 24, 48, 13);
  row("CodeMaxEdit", "QLineEdit", "GroupBox2", "", 272, 20, 25, 21);
  row("Label6", "QLabel", "GroupBox2", "查询键", 216, 48, 36, 13);
  row("QcodeEdit", "QLineEdit", "GroupBox2", "", 272, 44, 25, 21);
  row("GroupBox3", "QGroupBox", "GroupBox2", "信息元", 24, 72, 193, 41);
  row("RadioButton1", "QRadioButton", "GroupBox3", "单符", 27, 16, 57, 17);
  row("RadioButton2", "QRadioButton", "GroupBox3", "多符", 106, 16, 65, 17);
  row("CheckSort", "QCheckBox", "GroupBox2", "已排序码表", 224, 80, 84, 25);
  row("GroupBox4", "QGroupBox", "GroupBox1", "构词规则", 24, 216, 313, 105);
  // The empty caption here is not a check of the content: the test reads no text from a
  // QPlainTextEdit, and startsAsDesigned looks at the memo itself.
  row("Memo1", "QPlainTextEdit", "GroupBox4", "", 16, 16, 225, 81);
  row("Label10", "QLabel", "GroupBox4", "RuleNum", 256, 8, 44, 13);
  row("Button1", "QPushButton", "GroupBox4", "添加", 256, 24, 49, 19);
  row("Button2", "QPushButton", "GroupBox4", "修改", 256, 51, 49, 20);
  row("Button3", "QPushButton", "GroupBox4", "删除", 256, 78, 49, 19);
  // The ampersand belongs to the caption that text() returns and makes W the access letter, which
  // accessLettersPressButtons relies on.
  row("OpenButton", "QPushButton", "GroupBox1", "浏览(&W)", 42, 333, 65, 23);
  row("ConvertButton", "QPushButton", "GroupBox1", "转换(&V)", 115, 333, 62, 23);
  row("Button4", "QPushButton", "GroupBox1", "取消(&C)", 188, 333, 57, 23);
  row("ExitButton", "QPushButton", "GroupBox1", "退出(&E)", 254, 333, 65, 23);
  // Not of the design: in the room under CheckSort (reportButtonFitsItsGroup).
  row("ReportButton", "QPushButton", "GroupBox2", "统计报告(&R)", 224, 106, 80, 19);
}

void WindowTest::controlsSitWhereDesigned() {
  QFETCH(QString, kind);
  QFETCH(QString, parent);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  // The search goes down through the nested groups, so a control in the wrong group is still found
  // and then fails on its parent's name, which says more than a missing control would.
  auto* control = form().findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control);
  // className gives the exact class, so replacing a control by a subclass that has its own
  // Q_OBJECT fails here although a cast would accept it.
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  // The form is not shown in this test, so the geometry must already be set when the window is
  // constructed.
  QCOMPARE(control->geometry(), geometry);
  QString text;
  // At most one of these casts succeeds for a control. Push buttons, radio buttons and check boxes
  // all go through QAbstractButton; for the memo text stays null, which compares equal to an empty
  // caption.
  if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) text = group->title();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
  QCOMPARE(text, caption);
}

// The one control that is not of the design lies inside its group and covers no other.
void WindowTest::reportButtonFitsItsGroup() {
  TForm1& f = form();
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  const QRect button = f.ReportButton->geometry();
  // contentsRect and the geometry of a direct child are both in GroupBox2's coordinates, so they
  // can be compared as they are. The button spans 224 to 303 across and 106 to 124 down, in a
  // group of 313 by 129.
  QVERIFY(f.GroupBox2->contentsRect().contains(button));
  // Direct children only: the radio buttons inside GroupBox3 have positions relative to that
  // group, and comparing those with the button would mean nothing. The nearest neighbour is
  // CheckSort, whose last row is 104 while the button starts at 106.
  for (QWidget* other : f.GroupBox2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == f.ReportButton) continue;
    QVERIFY2(!other->geometry().intersects(button), qPrintable(other->objectName()));
  }
}

void WindowTest::focusFollowsTabOrder() {
  // ReportButton is left out, so its place in the order is not tested. Disabled controls such as
  // ConvertButton are listed, because the chain holds them even while the Tab key passes over
  // them.
  const QStringList expected = {"OpenButton",   "ConvertButton", "ExitButton", "fileEdit",
                                "RadioButton1", "RadioButton2",  "nameEdit",   "codesEdit",
                                "CodeMaxEdit",  "QcodeEdit",     "CheckSort",  "Memo1",
                                "Button1",      "Button2",       "Button3",    "Button4"};
  QStringList chain;
  QWidget* w = form().OpenButton;
  // The focus chain is a ring, so the walk ends on returning to OpenButton. The condition has to
  // come after the body, as it is already met at the start. Labels, groups and inner widgets are
  // in the ring too and are filtered out by name.
  do {
    if (expected.contains(w->objectName())) chain << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form().OpenButton);
  QCOMPARE(chain, expected);
}

void WindowTest::openDialogTakesExistingTextFiles() {
  // The dialog is inspected as the form set it up, without being opened.
  const QFileDialog* d = form().OpenDialog1;
  QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("Unicode Text File (*.txt)")});
  // The suffix is what a file dialog appends to a name typed without one, so typing "table" means
  // table.txt.
  QCOMPARE(d->defaultSuffix(), QStringLiteral("txt"));
  QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
  QVERIFY(d->testOption(QFileDialog::ReadOnly));
}

void WindowTest::chineseTextRenders() {
  // Every character must come out as a glyph of some font, not as the missing-glyph box 0.
  const QString text = QString::fromUtf8("码表源文件输入法构词规则已排序码表编译码表...");
  QTextLayout layout(text, form().Label1->font());
  // The three calls must come in this order; without a created line the layout has no glyph runs
  // to look at.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  // There is one run per font used. Characters that the label's font lacks come from fallback
  // fonts and land in runs of their own, which is why the message names the run's font.
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      QVERIFY2(index != 0, qPrintable(run.rawFont().familyName()));
      ++glyphs;
    }
  }
  // Guards against a loop that saw nothing: with no runs at all the index check would pass. Each
  // character of the text is one UTF-16 unit and is expected to give one glyph.
  QCOMPARE(glyphs, text.size());
}

void WindowTest::accessLettersPressButtons_data() {
  // Only buttons enabled in a new window are listed. Convert (V) and the report button (R) start
  // disabled, so their letters would produce no click.
  QTest::addColumn<char>("letter");
  QTest::addColumn<QString>("button");
  QTest::newRow("Browse") << 'W' << QStringLiteral("OpenButton");
  QTest::newRow("Cancel") << 'C' << QStringLiteral("Button4");
  QTest::newRow("Exit") << 'E' << QStringLiteral("ExitButton");
}

void WindowTest::accessLettersPressButtons() {
  QFETCH(char, letter);
  QFETCH(QString, button);
  TForm1& f = form();
  f.show();
  // Access letters are shortcuts and are delivered only in the active window, so being shown is
  // not enough here.
  QApplication::setActiveWindow(&f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  // The spy has to exist before the key is sent, or the click could pass uncounted.
  QSignalSpy clicked(f.findChild<QPushButton*>(button), &QPushButton::clicked);
  QTest::keyClick(&f, letter, Qt::AltModifier);
  // A button pressed by its access letter shows itself pressed for a moment, then clicks.
  QTRY_COMPARE(clicked.count(), 1);
}

void WindowTest::browseShowsDescription() {
  // The last line has no CR LF: it is not part of the description.
  QByteArray bytes = SourceBytes(
      {QStringLiteral("Name=测试"), QStringLiteral("MaxCodes=12"), QStringLiteral("MaxElement=2"),
       QStringLiteral("UsedCodes=cbacba"), QStringLiteral("WildChar=z"),
       QStringLiteral("NumRules=1"), QStringLiteral("ce2=p11+p12+p21+p22"),
       QStringLiteral("[Text]"), QString::fromUtf8("工ab")});
  const QString path = WriteFile(dir_, QStringLiteral("table.txt"), bytes);
  window_->browse(path);

  TForm1& f = form();
  // Counts how often Browse asked for a file. Together with the empty list of message boxes it
  // shows that the source was taken at the first attempt and without complaint.
  QCOMPARE(window_->dialogs, 1);
  QVERIFY(window_->shown.empty());
  QVERIFY(f.ConvertButton->isEnabled());
  const Shown s = ReadWindow(f);
  QCOMPARE(s.name, QString::fromUtf8("测试"));
  QCOMPARE(s.maxCodes, QStringLiteral("12"));
  // The source says "cbacba": the window shows the key set sorted and with repeats removed.
  QCOMPARE(s.keySet, QStringLiteral("abc"));
  QCOMPARE(s.wildcard, QStringLiteral("z"));
  QCOMPARE(s.ruleCount, QStringLiteral("1"));
  QCOMPARE(s.rules, QStringLiteral("ce2=p11+p12+p21+p22"));
  // The output path is proposed from the source path, in the same directory with .txt replaced by
  // .mb.
  QCOMPARE(s.output, dir_.filePath(QStringLiteral("table.mb")));
  // The byte-order mark, then 8 lines of text with their CR LF: the entries begin after them.
  int start = 1;
  for (const char* line : {"Name=测试", "MaxCodes=12", "MaxElement=2", "UsedCodes=cbacba",
                           "WildChar=z", "NumRules=1", "ce2=p11+p12+p21+p22", "[Text]"}) {
    // Counts 16-bit units, not bytes, so the line is decoded first: "Name=测试" is 7 units plus 2
    // for CR LF, 9 in all. The eight lines add 9, 13, 14, 18, 12, 12, 21 and 8 to the initial 1,
    // giving 108.
    start += QString::fromUtf8(line).size() + 2;
  }
  QCOMPARE(s.start, QString::number(start));
  // MaxElement=2 in the source selects the second radio button.
  QVERIFY(!s.single && s.multiple);
  // The status labels are cleared, and size themselves to their new captions.
  QCOMPARE(f.Label8->text(), QString());
  QCOMPARE(f.Label9->text(), QString());
  QCOMPARE(f.Label7->size(), f.Label7->sizeHint());
}

void WindowTest::browseOfBadSourceDisablesConvert_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: the file does not exist
  QTest::addColumn<int>("kind");          // -1: no message box
  QTest::addColumn<QString>("message");   // the box begins with this text, or contains it
  QTest::addColumn<QString>("reason");    // what the box says after it, in words
  QTest::addColumn<bool>("fieldsFilled");

  // Replaces part of a line of the good description. The search is case-sensitive and a text that
  // is not found changes nothing, so a row must quote the good line exactly or it would test a
  // valid source.
  const auto withLine = [](const QString& from, const QString& to) {
    QStringList lines = GoodDescription();
    lines.replaceInStrings(from, to);
    return SourceBytes(lines);
  };
  // The kinds travel as int so that the enum need not be registered as a type for QTest columns.
  const int info = static_cast<int>(MessageBoxKind::Information);
  const int error = static_cast<int>(MessageBoxKind::Error);
  QTest::newRow("no byte-order mark")
      << SourceBytes(GoodDescription()).mid(2) << info << QString::fromUtf8("格式错误")
      << QStringLiteral("\nthe file does not begin with the bytes FF FE") << false;
  // 13 is the first value above the limit; browseShowsDescription opens a source with 12, so both
  // sides of the boundary are covered.
  QTest::newRow("maximum code length above 12")
      << withLine(QStringLiteral("MaxCodes=4"), QStringLiteral("MaxCodes=13")) << info
      << QStringLiteral("MB has someError")
      << QStringLiteral("\nthe maximum code length (MaxCodes=) is above 12") << true;
  // The lower-case keys are accepted and only 'C' is named, which shows that case matters in the
  // key set.
  QTest::newRow("key not allowed")
      << withLine(QStringLiteral("UsedCodes=edcbaabc"), QStringLiteral("UsedCodes=abC")) << info
      << QStringLiteral("MB has someError")
      << QStringLiteral("\nthe key set (UsedCodes=) holds 'C'") << true;
  QTest::newRow("rule count not matching")
      << withLine(QStringLiteral("NumRules=2"), QStringLiteral("NumRules=3")) << info
      << QStringLiteral("MB has someError") << QStringLiteral("\nNumRules= is missing or") << true;
  // What a run would fail on is refused here, before any worker starts.
  QTest::newRow("empty wildcard") << withLine(QStringLiteral("WildChar=z"),
                                              QStringLiteral("WildChar="))
                                  << info << QStringLiteral("MB has someError")
                                  << QStringLiteral("\nthe wildcard key (WildChar=) is empty")
                                  << true;
  // The character repeated 129 times is one 16-bit unit each, which is the number in the message;
  // counted in UTF-8 bytes it would be 387.
  QTest::newRow("name too long") << withLine(QString::fromUtf8("Name=测试五笔"),
                                             QStringLiteral("Name=") + QString(129, u'名'))
                                 << info << QStringLiteral("MB has someError")
                                 << QStringLiteral("\nthe name (Name=) has 129 units") << true;
  // A valid-looking name is lost here because of how its value starts, so the box has to point to
  // the line and not merely report a missing name.
  QTest::newRow("value read as a rule line")
      << withLine(QString::fromUtf8("Name=测试五笔"), QStringLiteral("Name=cangjie5")) << info
      << QStringLiteral("MB has someError")
      << QStringLiteral(
             "\nline 1: Name=cangjie5 was read as a rule line because its value "
             "begins with 'ca'")
      << true;
  // The reason is empty, and an empty text is contained in any other, so this row checks the
  // message alone. The fields are filled even though the box is an error.
  QTest::newRow("maximum code length not a number")
      << withLine(QStringLiteral("MaxCodes=4"), QStringLiteral("MaxCodes=four")) << error
      << QStringLiteral("'four'") << QString() << true;
  QTest::newRow("key in another case")
      << withLine(QStringLiteral("MaxCodes=4"), QStringLiteral("maxcodes=4")) << error
      << QStringLiteral("MaxCodes= is missing (keys are case-sensitive)")
      << QStringLiteral(
             "\nline 2: MaxCodes= is missing (keys are case-sensitive): this line "
             "reads 'maxcodes=4'")
      << true;
  // A single byte is half a unit, so there is nothing to decode and the fields stay empty.
  QTest::newRow("no complete unit")
      << QByteArray("\xFF", 1) << error << QStringLiteral("no complete 16-bit unit")
      << QStringLiteral(" (in a terminal, mbgen import writes one from UTF-8 text)") << false;
  // The window cannot write a source: the fix is the command to type in a terminal.
  const QString bad = dir_.filePath(QStringLiteral("bad.txt"));
  // The file starts with the UTF-8 byte-order mark. The last hex escape ends before the N of Name,
  // since N is not a hex digit. The path in the expected command must be that of bad.txt, where
  // the test writes the bytes.
  QTest::newRow("UTF-8 text") << QByteArray("\xEF\xBB\xBFName=x\r\n") << info
                              << QString::fromUtf8("格式错误")
                              << QStringLiteral(
                                     "\nfor UTF-8 or UTF-16BE text, type 'mbgen import ") +
                                     bad +
                                     QString::fromUtf8(
                                         " -o SOURCE.txt' in a terminal to write it as a source, "
                                         "then open SOURCE.txt with 浏览")
                              << false;
  QByteArray lineFeeds = SourceBytes(GoodDescription());
  // Works on the little-endian bytes: CR LF is four bytes and LF two. The lengths are given
  // because the literals contain zero bytes, at which a QByteArray built without a length would
  // end.
  lineFeeds.replace(QByteArray("\r\0\n\0", 4), QByteArray("\n\0", 2));
  QTest::newRow("line feeds alone")
      << lineFeeds << error << QStringLiteral("is not a valid integer value")
      << QStringLiteral(
             "\nline 1: the description holds a line feed (LF) that ends no line: lines "
             "end with CR LF, so what follows it runs on in the same line, as in a "
             "source saved with LF line ends; type 'mbgen import ") +
             bad + QStringLiteral(" -o ") + bad +
             QString::fromUtf8(
                 "' in a terminal to write it with CR LF, then open it again with 浏览")
      << true;
  // The empty array tells the test to browse to a path that it does not write.
  QTest::newRow("missing file") << QByteArray() << error << QStringLiteral("cannot open")
                                << QString() << false;
}

void WindowTest::browseOfBadSourceDisablesConvert() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, kind);
  QFETCH(QString, message);
  QFETCH(QString, reason);
  QFETCH(bool, fieldsFilled);

  // A good source first, so that Convert is enabled and the fields are full.
  window_->browse(WriteFile(dir_, QStringLiteral("good.txt"), SourceBytes(GoodSource({}))));
  QVERIFY(form().ConvertButton->isEnabled());
  QVERIFY(window_->shown.empty());

  // missing.txt must stay unwritten by all tests, because they share the directory.
  const QString path = bytes.isEmpty() ? dir_.filePath(QStringLiteral("missing.txt"))
                                       : WriteFile(dir_, QStringLiteral("bad.txt"), bytes);
  window_->browse(path);
  QVERIFY(!form().ConvertButton->isEnabled());
  // Exactly one box: the reasons are added to the message's own box and do not open a second one.
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QCOMPARE(static_cast<int>(window_->shown[0].kind), kind);
  const QString& text = window_->shown[0].text;
  QVERIFY2(text.contains(message), qPrintable(text));
  QVERIFY2(text.contains(reason), qPrintable(text));
  // The message as it stands comes first; the explanation follows it.
  if (kind == static_cast<int>(MessageBoxKind::Information)) {
    // With a reason the message must be followed directly by a line feed, as in "格式错误\nthe file
    // does not begin with...". Error boxes are exempt, since their message may stand further
    // inside the text.
    QVERIFY2(text.startsWith(message + (reason.isEmpty() ? QString() : QStringLiteral("\n"))),
             qPrintable(text));
  }

  const Shown s = ReadWindow(form());
  if (fieldsFilled) {
    // The name is the good description's unless the row changed its line.
    const bool nameChanged =
        !bytes.contains(SourceBytes({QString::fromUtf8("Name=测试五笔")}).mid(2));
    // The name is compared only when the encoded name line is found in the row's bytes, so rows
    // that replace it skip this check.
    if (!nameChanged) QCOMPARE(s.name, QString::fromUtf8("测试五笔"));
    // The output path follows the refused source, so bad.mb has replaced the good.mb of the first
    // Browse.
    QCOMPARE(s.output, dir_.filePath(QStringLiteral("bad.mb")));
    QVERIFY(!s.start.isEmpty());
  } else {
    // The fields of the good source are gone, and nothing of the bad one came in.
    for (const QString& field :
         {s.name, s.maxCodes, s.keySet, s.wildcard, s.ruleCount, s.rules, s.output, s.start}) {
      QCOMPARE(field, QString());
    }
    QVERIFY(!s.single && !s.multiple);
  }
}

void WindowTest::browseWithDialogCancelledChangesNothing() {
  window_->browse(WriteFile(dir_, QStringLiteral("good.txt"), SourceBytes(GoodSource({}))));
  const QStringList before = Snapshot(form());
  // A null path plays the part of a dialog closed without a choice.
  window_->browse(QString());
  // Proves that the second dialog was really opened, so the unchanged window is the result of
  // cancelling and not of a Browse that did nothing.
  QCOMPARE(window_->dialogs, 2);
  QCOMPARE(Snapshot(form()), before);
  // Equal snapshots would also result if Convert had been disabled both times, so its state is
  // checked separately.
  QVERIFY(form().ConvertButton->isEnabled());
}

void WindowTest::cancelWhileIdleChangesNothing() {
  window_->browse(WriteFile(dir_, QStringLiteral("good.txt"), SourceBytes(GoodSource({}))));
  const QStringList before = Snapshot(form());
  // click() runs the handler before it returns, so the snapshot that follows already sees its
  // effects.
  form().Button4->click();
  QCOMPARE(Snapshot(form()), before);
  // No worker thread object may exist after the click: cancelling must not create one.
  QCOMPARE(TConvertMBThread::LiveCount(), 0);
}

// Expands to a main function that creates the application object and the test object and runs the
// slots. The members defined after it only need to be declared in the class by this point.
QTEST_MAIN(WindowTest)
// The box's text: the message as it stands, then each failed check and note on a line.
void WindowTest::verdictTextPutsTheMessageFirstAndTheReasonsAfterIt() {
  // The text starts with the byte-order mark as one unit, like a source file already decoded, so
  // the description can be read from memory.
  std::u16string source(1, u'\xFEFF');
  for (std::u16string_view line : {u"Name=cangjie5", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                   u"NumRules=0", u"[Text]", u"一a"}) {
    source += std::u16string(line) + u"\r\n";
  }
  QCOMPARE(
      QString::fromStdString(VerdictText(mbgen::ReadDescriptionFromUnits(source, "t.txt"))),
      QStringLiteral("MB has someError\n"
                     "NumRules= is missing or its first character is not the number of rule lines\n"
                     "line 1: Name=cangjie5 was read as a rule line because its value begins with "
                     "'ca', so it sets no Name= value"));
}

// Each fix in the window's words: the command to type in a terminal, and what to do here.
void WindowTest::fixesNameTheCommandForATerminal_data() {
  QTest::addColumn<int>("fix");
  QTest::addColumn<QString>("text");
  // Without a fix the note is just its line number and text, the part with which the other rows
  // begin too.
  QTest::newRow("none") << static_cast<int>(mbgen::SourceFix::None) << QStringLiteral("line 3: x");
  QTest::newRow("write as a source")
      << static_cast<int>(mbgen::SourceFix::WriteAsSource)
      << QString::fromUtf8(
             "line 3: x, type 'mbgen import t.txt -o SOURCE.txt' in a terminal to write it as a "
             "source, then open SOURCE.txt with 浏览");
  // Input and output are the same file here, so the user opens the same name again; the row above
  // writes to a new SOURCE.txt and has to name that one instead.
  QTest::newRow("write with CR LF")
      << static_cast<int>(mbgen::SourceFix::WriteWithCrLf)
      << QString::fromUtf8(
             "line 3: x; type 'mbgen import t.txt -o t.txt' in a terminal to write it with CR LF, "
             "then open it again with 浏览");
  QTest::newRow("list the lines")
      << static_cast<int>(mbgen::SourceFix::ListLines)
      << QStringLiteral("line 3: x; type 'mbgen check --lines t.txt' in a terminal to list them");
  QTest::newRow("drop control words")
      << static_cast<int>(mbgen::SourceFix::DropControlWords)
      << QStringLiteral("line 3: x (mbgen import drops such words)");
}

void WindowTest::fixesNameTheCommandForATerminal() {
  QFETCH(int, fix);
  QFETCH(QString, text);
  const mbgen::SourceNote note{3, "x", static_cast<mbgen::SourceFix>(fix)};
  QCOMPARE(QString::fromStdString(mbgen::WindowNoteText(note, "t.txt")), text);
}

// The errors of the report's reading, as the window words their fixes.
void WindowTest::errorsOfATableReadNameTheirFix() {
  // The number given to UnsoundTable is the count of problems shown in the text.
  QCOMPARE(QString::fromStdString(mbgen::WindowErrorText(mbgen::UnsoundTable(2))),
           QStringLiteral("the file is not sound (2 problems; mbgen verify lists them)"));
  QCOMPARE(QString::fromStdString(mbgen::WindowErrorText(
               mbgen::ForeignImportError("no key is free", mbgen::ImportFix::GiveWildcard))),
           QStringLiteral(
               "no key is free; in a terminal, mbgen import --wildcard KEY gives the table one"));
  // An error that carries no fix must come through word for word, with nothing appended.
  QCOMPARE(QString::fromStdString(mbgen::WindowErrorText(mbgen::Error("plain"))),
           QStringLiteral("plain"));
}

#include "WindowTest.moc"
