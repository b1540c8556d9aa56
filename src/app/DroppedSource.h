#pragma once

#include <QString>

class QMimeData;

namespace mbgen::app {

// What was dropped on the window: the one source file to open as Browse opens a chosen
// file, or why nothing is opened (a folder, several files, no file on this computer).
struct DroppedSource {
  QString path;     // the file to open; empty when refused
  QString refusal;  // why not, for a message box; empty when there is a file
};

DroppedSource SourceFromDrop(const QMimeData& data);

}  // namespace mbgen::app
