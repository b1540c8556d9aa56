/*
 * Builds the widget tree of the window in code, once, and wires its buttons. Small helpers create
 * a control, name it and place it at fixed pixels; BuildControls() calls them from the outer group
 * inwards, because a parent must exist before its children. The tab order, the open dialog and the
 * click connections come last, as they need the finished controls. Qt parents own the widgets, so
 * nothing here is deleted by hand.
 */
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/cvmb.h"

// The controls of the window as the design lays them out: names, captions, positions and
// sizes, the tab order and the open dialog. What the window does with them is in cvmb.cpp.
namespace mbgen::app {
namespace {

// The fallback is sized in pixels to fit the fixed layout: 8 points at 96 dots per inch are 8 * 96
// / 72 = 10.7 pixels, close to the 11 set here.
QFont DesignFont() {
  if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);
  return font;
}

// Returns the same pointer with its own type, so that creating, placing and assigning a control
// fit in one expression. The position is relative to the control's parent, not to the window.
template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top,
                  int width, int height) {
  // Captions are read as UTF-8 because they hold Chinese text; the object names in Place() are
  // plain Latin letters.
  return Place(new QLabel(QString::fromUtf8(caption), parent), name, left, top, width, height);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height) {
  return Place(new QPushButton(QString::fromUtf8(caption), parent), name, left, top, width, height);
}

// The fields made here only display values: the user can select and copy the text but not type
// into it, while setText() still works.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  QLineEdit* edit = Place(new QLineEdit(parent), name, left, top, width, height);
  edit->setReadOnly(true);
  return edit;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption, int left, int top,
                     int width, int height) {
  return Place(new QGroupBox(QString::fromUtf8(caption), parent), name, left, top, width, height);
}

}  // namespace

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8("Unicode版输入法大词库码表生成器 By Pelkavan"));
  setFont(DesignFont());
  // The window background takes the button colour of the current palette, so it follows the system
  // colours instead of a fixed one.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);
  move(221, 114);
  resize(kOuterSize);

  GroupBox1 = MakeGroup(this, "GroupBox1", "创建输入法码表", 7, 8, 359, 369);
  Label1 = MakeLabel(GroupBox1, "Label1", "码表源文件", 24, 24, 60, 13);
  Label7 = MakeLabel(GroupBox1, "Label7", "startinfo", 120, 16, 37, 13);
  Label8 = MakeLabel(GroupBox1, "Label8", "countinfo", 184, 16, 44, 13);
  Label9 = MakeLabel(GroupBox1, "Label9", "sizeinfo", 250, 16, 35, 13);
  Label2 = MakeLabel(GroupBox1, "Label2", "输入法码表名", 24, 48, 72, 13);
  fileEdit = MakeEdit(GroupBox1, "fileEdit", 104, 44, 233, 21);

  // Positions add up through the nested groups: nameEdit at 80, 20 in this group, which is at 24,
  // 80 in GroupBox1 at 7, 8, stands at 111, 108 in the window.
  GroupBox2 = MakeGroup(GroupBox1, "GroupBox2", "码表文件信息", 24, 80, 313, 129);
  Label3 = MakeLabel(GroupBox2, "Label3", "输入法名", 24, 24, 48, 13);
  nameEdit = MakeEdit(GroupBox2, "nameEdit", 80, 20, 121, 21);
  Label4 = MakeLabel(GroupBox2, "Label4", "码元集", 24, 48, 36, 13);
  codesEdit = MakeEdit(GroupBox2, "codesEdit", 80, 44, 121, 21);
  Label5 = MakeLabel(GroupBox2, "Label5", "最大码长", 216, 24, 48, 13);
  CodeMaxEdit = MakeEdit(GroupBox2, "CodeMaxEdit", 272, 20, 25, 21);
  Label6 = MakeLabel(GroupBox2, "Label6", "查询键", 216, 48, 36, 13);
  QcodeEdit = MakeEdit(GroupBox2, "QcodeEdit", 272, 44, 25, 21);
  GroupBox3 = MakeGroup(GroupBox2, "GroupBox3", "信息元", 24, 72, 193, 41);
  // Both radio buttons need GroupBox3 as their parent: Qt makes radio buttons with the same parent
  // exclusive, so checking one clears the other.
  RadioButton1 =
      Place(new QRadioButton(QString::fromUtf8("单符"), GroupBox3), "RadioButton1", 27, 16, 57, 17);
  RadioButton2 = Place(new QRadioButton(QString::fromUtf8("多符"), GroupBox3), "RadioButton2", 106,
                       16, 65, 17);
  CheckSort = Place(new QCheckBox(QString::fromUtf8("已排序码表"), GroupBox2), "CheckSort", 224, 80,
                    84, 25);
  // Not of the design: under CheckSort, where the group has room, so that every control of
  // the design keeps its place.
  ReportButton = MakeButton(GroupBox2, "ReportButton", "统计报告(&R)", 224, 106, 80, 19);
  ReportButton->setEnabled(false);

  GroupBox4 = MakeGroup(GroupBox1, "GroupBox4", "构词规则", 24, 216, 313, 105);
  Memo1 = Place(new QPlainTextEdit(GroupBox4), "Memo1", 16, 16, 225, 81);
  Memo1->setReadOnly(true);
  // Tab moves on to the next control instead of being taken as text.
  Memo1->setTabChangesFocus(true);
  Label10 = MakeLabel(GroupBox4, "Label10", "RuleNum", 256, 8, 44, 13);
  Label10->setEnabled(false);
  Button1 = MakeButton(GroupBox4, "Button1", "添加", 256, 24, 49, 19);
  Button2 = MakeButton(GroupBox4, "Button2", "修改", 256, 51, 49, 20);
  Button3 = MakeButton(GroupBox4, "Button3", "删除", 256, 78, 49, 19);
  // Disabled controls still get a place in the tab order below, but Tab passes over them.
  for (QPushButton* unused : {Button1, Button2, Button3}) unused->setEnabled(false);

  // The letter after & is the Alt shortcut of a button. W, V, C and E here and R on ReportButton
  // must stay distinct, or a shortcut would no longer pick one button.
  OpenButton = MakeButton(GroupBox1, "OpenButton", "浏览(&W)", 42, 333, 65, 23);
  ConvertButton = MakeButton(GroupBox1, "ConvertButton", "转换(&V)", 115, 333, 62, 23);
  ConvertButton->setEnabled(false);
  Button4 = MakeButton(GroupBox1, "Button4", "取消(&C)", 188, 333, 57, 23);
  ExitButton = MakeButton(GroupBox1, "ExitButton", "退出(&E)", 254, 333, 65, 23);

  // The focus goes through each container in its own tab order, depth first.
  QWidget* const order[] = {OpenButton,   ConvertButton, ExitButton, fileEdit,    RadioButton1,
                            RadioButton2, nameEdit,      codesEdit,  CodeMaxEdit, QcodeEdit,
                            CheckSort,    Memo1,         Button1,    Button2,     Button3,
                            Button4,      ReportButton};
  // Each call links one control to the one before it, so the 17 controls take 16 calls and these
  // must run from first to last. Starting at 1 keeps order[i - 1] inside the array.
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }

  // One dialog serves as a child of the window for its whole life. It accepts a single existing
  // file, adds txt to a typed name without a suffix, and with ReadOnly offers no renaming,
  // deleting or creating of folders.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setNameFilter(QStringLiteral("Unicode Text File (*.txt)"));
  OpenDialog1->setDefaultSuffix(QStringLiteral("txt"));
  OpenDialog1->setOption(QFileDialog::ReadOnly, true);

  // Passing `this` as the context ends each connection when the window is destroyed, so a lambda
  // cannot run on a dead window. The lambdas also drop the checked flag that clicked carries.
  connect(OpenButton, &QPushButton::clicked, this, [this] { OpenButtonClick(); });
  connect(ConvertButton, &QPushButton::clicked, this, [this] { ConvertButtonClick(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
  connect(ReportButton, &QPushButton::clicked, this, [this] { ReportButtonClick(); });
}

}  // namespace mbgen::app
