#pragma once

#include <QLabel>
#include <QString>

namespace mbgen::app {

// Sets the caption of a label that sizes itself to its text, keeping its top left corner.
inline void SetLabelCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  label->adjustSize();
}

}  // namespace mbgen::app
